/*
 * Wraps one library sound and tracks at most one playback at a time. load chooses the sound, and
 * playSound starts a channel with an end handler and a progress timer. A pause, a stop or the
 * natural end drops the channel and halts the timer, and _position then holds the place for
 * resume.
 */
#include "minigames/shell/sound_class.hpp"

#include "modules/common/kit.hpp"

namespace shell {

SoundClass::~SoundClass() {
  // The channel can outlive the wrapper, so its handler is removed. The playback itself is not
  // stopped.
  if (_channel) _channel->off(rt::Ev::SoundComplete, "SoundClass");
  if (timer_) timer_->stop();
}

void SoundClass::initVar() {
  loops = false;
  _position = 0;
  _volume = 1;
}

void SoundClass::load(std::string_view name) {
  // An empty name keeps the current url, so the same sound is fetched again.
  if (!name.empty()) url = std::string(name);
  if (!volumeSet_) _volume = 1;
  _sound = lesson::librarySound(url);
}

rt::SoundTransform& SoundClass::sound_from() {
  if (!_sound_transform) _sound_transform.emplace();
  return *_sound_transform;
}

std::shared_ptr<rt::SoundChannel> SoundClass::playSound(double startMs, int loopCount,
                                                        std::optional<rt::SoundTransform> t) {
  if (!_sound) {
    // Without a sound the callback still runs, so a caller waiting for the end is not left
    // hanging.
    if (fun) {
      auto f = fun;
      f();
    }
    return nullptr;
  }
  // A playback tracked before plays on to its own end without reporting here.
  untrack();
  _channel = _sound->play(startMs, loopCount, t.value_or(rt::SoundTransform{}));
  _channel->on(rt::Ev::SoundComplete, "SoundClass", *this, &SoundClass::completeFun);
  startTimer();
  status_ = "play";
  // The wrapper's volume wins over the one in t: with 0.5 in t and _volume at 1, the channel is
  // set to 1.
  if (_channel->volume() != _volume) {
    sound_from().volume = _volume;
    _channel->setVolume(_volume);
  }
  return _channel;
}

void SoundClass::untrack() {
  if (_channel) _channel->off(rt::Ev::SoundComplete, "SoundClass");
  _channel.reset();
}

void SoundClass::completeFun() {
  // The cleanup comes before the signals, so it cannot undo a playback that a listener starts.
  untrack();
  stopTimer();
  status_ = "complete";
  emit(rt::Ev::SoundComplete);
  if (fun) {
    auto f = fun;  // the callback may replace fun
    f();
  }
  if (loops) playSound(0);
}

void SoundClass::pause() {
  if (!_channel) return;
  // The position must be read before untrack drops the channel.
  _position = _channel->position();
  _channel->stop();
  untrack();
  stopTimer();
  status_ = "pause";
}

void SoundClass::resume() { playSound(_position); }

void SoundClass::stopSound() {
  if (!_channel) return;
  _channel->stop();
  untrack();
  stopTimer();
  _position = 0;
  status_ = "stop";
}

void SoundClass::seek(double ms) {
  if (!_sound) return;
  stopSound();
  playSound(ms);
}

void SoundClass::seekPercent(double fraction) {
  if (!_sound) return;
  // The argument is a fraction, not a percentage: with a length of 8000, 0.25 seeks to 2000.
  seek(_sound->length() * fraction);
}

double SoundClass::position() const { return _channel ? _channel->position() : _position; }

double SoundClass::length() const { return _sound ? _sound->length() : 0; }

void SoundClass::setVolume(double v) {
  _volume = v;
  volumeSet_ = true;
  if (_channel && _channel->volume() != v) {
    sound_from().volume = v;
    _channel->setVolume(v);
  }
}

void SoundClass::startTimer() {
  if (!timer_) {
    timer_ = std::make_shared<rt::Timer>(progressMs_);
    timer_->on(rt::Ev::Timer, "progressFun", *this, &SoundClass::progressFun);
  }
  timer_->reset();
  timer_->start();
  // The first Progress goes out at once instead of one interval later.
  progressFun();
}

void SoundClass::stopTimer() {
  if (timer_) timer_->stop();
}

void SoundClass::progressFun() {
  if (_channel) emit(rt::Ev::Progress);
}

}  // namespace shell
