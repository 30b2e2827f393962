// The title jingle, the looping background music and its switch, and the pause while a
// module runs.
#include "host/music.hpp"

#include "runtime/runtime.hpp"

namespace host {

namespace {
constexpr double kBackgroundDelayMs = 1500;
}

void Music::load() {
  background_ = rt::Sound::fromFile("common/BgSound.mp3");
  title_ = rt::Sound::fromFile("common/Title.mp3");
  // Both follow the music volume a parent sets; every other sound the voices' and effects'.
  auto& sounds = rt::Runtime::current().sounds();
  sounds.markAsMusic("common/BgSound.mp3");
  sounds.markAsMusic("common/Title.mp3");
}

void Music::start(rt::ClipPtr musicSwitch) {
  switch_ = std::move(musicSwitch);
  // Only this timer's id is kept, so cancelStart drops the music's start while the switch still
  // becomes tappable.
  startTimer_ = rt::setTimeout(host_, kBackgroundDelayMs, [this](rt::Clip&) { startBackground(); });
  rt::setTimeout(host_, kBackgroundDelayMs, [this](rt::Clip&) { enableSwitch(); });
  if (title_) titleChannel_ = title_->play(0);
}

void Music::startBackground() {
  backgroundStarted_ = true;
  playFrom(0);
}

void Music::enableSwitch() {
  if (switch_) switch_->on(rt::Ev::Tap, "MusicControl", host_, [this](rt::Clip&) { toggle(); });
}

// Each play puts a new channel in channel_, so the completion listener has to be attached again
// every time.
void Music::playFrom(int positionMs) {
  if (background_) channel_ = background_->play(positionMs);
  attachComplete();
}

void Music::pause() {
  if (!channel_) return;
  // Read before the stop, as playFrom needs it to go on. With no channel yet it stays 0, the
  // track's beginning.
  pausePosition_ = static_cast<int>(channel_->position());
  channel_->stop();
}

void Music::loopAgain() {
  // Must come before playFrom replaces channel_, or the listener would come off the new channel
  // and the music would end after one more round.
  detachComplete();
  playFrom(0);
}

void Music::attachComplete() {
  if (channel_)
    channel_->on(rt::Ev::SoundComplete, "FnSoundComplete", host_, [this](rt::Clip&) { loopAgain(); });
}

void Music::detachComplete() {
  if (channel_) channel_->off(rt::Ev::SoundComplete, "FnSoundComplete");
}

void Music::toggle() {
  if (switchedOn_) {
    pause();
    detachComplete();
    if (switch_) switch_->gotoAndStop(2);
    switchedOn_ = false;
  } else {
    playFrom(pausePosition_);
    if (switch_) switch_->gotoAndStop(1);
    switchedOn_ = true;
  }
}

void Music::pauseForModule() {
  // Without this, a module opened 1 s after start would have the music begin over it 0.5 s later.
  cancelStart();
  if (backgroundStarted_ && channel_) {
    pause();
    detachComplete();
  }
}

void Music::resumeAfterModule() {
  // The start may have been cancelled, so this marks the music as begun; otherwise the next
  // pauseForModule would leave it playing.
  backgroundStarted_ = true;
  if (switchedOn_) {
    playFrom(pausePosition_);
  } else if (channel_) {
    pause();
    detachComplete();
  }
}

void Music::cancelStart() { rt::clearTimeout(startTimer_); }

}  // namespace host
