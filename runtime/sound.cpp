#include "runtime/sound.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "runtime/loader.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace rt {
namespace {

uint64_t nextSoundId() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void probeInto(SoundData& d) {
  d.valid = probeAudio(d.bytes, d.size, d.format, d.durationMs);
  if (!d.valid) {
    d.durationMs = 0;
    d.format = AudioFormat::Unknown;
  }
}

// Files larger than this are no sound of ours; refusing them keeps a stray file from
// filling memory.
constexpr size_t kMaxSoundFile = 64u << 20;

std::shared_ptr<const SoundData> silentData(std::string name) {
  auto d = std::make_shared<SoundData>();
  d->name = std::move(name);
  d->id = nextSoundId();
  return d;
}

}  // namespace

namespace {

// Both ways of making sound data end here: probed, and a log line when unreadable.
std::shared_ptr<SoundData> probed(std::shared_ptr<SoundData> d) {
  d->id = nextSoundId();
  if (d->size == 0) d->bytes = nullptr;
  probeInto(*d);
  if (!d->valid)
    logWarn("sound " + d->name + (d->package.empty() ? "" : " (" + d->package + ")") +
            ": not a readable WAV, Ogg Vorbis or MP3; it will play nothing");
  return d;
}

}  // namespace

std::shared_ptr<SoundData> SoundData::fromBytes(std::string name, std::string package,
                                                const uint8_t* bytes, size_t size, bool copy) {
  if (copy) {
    std::vector<uint8_t> owned;
    if (bytes && size > 0) owned.assign(bytes, bytes + size);
    return fromBytes(std::move(name), std::move(package), std::move(owned));
  }
  auto d = std::make_shared<SoundData>();
  d->name = std::move(name);
  d->package = std::move(package);
  if (bytes && size > 0) {
    d->bytes = bytes;
    d->size = size;
  }
  return probed(std::move(d));
}

std::shared_ptr<SoundData> SoundData::fromBytes(std::string name, std::string package,
                                                std::vector<uint8_t> owned) {
  auto d = std::make_shared<SoundData>();
  d->name = std::move(name);
  d->package = std::move(package);
  d->owned = std::move(owned);
  d->bytes = d->owned.data();
  d->size = d->owned.size();
  return probed(std::move(d));
}

// ---------------------------------------------------------------------------- channel

SoundChannel::SoundChannel(std::shared_ptr<const SoundData> data, VoiceId voice, double volume)
    : data_(std::move(data)), voice_(voice), volume_(volume) {}

SoundChannel::~SoundChannel() {
  // The system holds every playing channel, so this only happens to a channel it has let
  // go of; stop the voice all the same rather than leave it sounding unowned.
  if (voice_ >= 0 && system_) {
    system_->mixer().stop(voice_);
    system_->forget(voice_);
  }
}

double SoundChannel::position() const {
  if (voice_ >= 0 && system_) return system_->mixer().position(voice_);
  return lastPosition_;
}

void SoundChannel::stop() {
  if (voice_ < 0 || !system_) return;
  VoiceId v = voice_;
  SoundSystem* sys = system_;
  lastPosition_ = sys->mixer().position(v);
  voice_ = -1;
  system_ = nullptr;
  sys->mixer().stop(v);
  // May drop the system's reference to this channel; nothing of it is touched after.
  sys->forget(v);
}

void SoundChannel::setVolume(double v) {
  volume_ = v;
  if (voice_ >= 0 && system_) system_->mixer().setVolume(voice_, v * system_->groupVolume(data_.get()));
}

void SoundChannel::finished() {
  if (voice_ < 0) return;  // stopped meanwhile: no completion
  lastPosition_ = data_ ? data_->durationMs : 0;
  voice_ = -1;
  system_ = nullptr;
  emit(Ev::SoundComplete);
}

// ---------------------------------------------------------------------------- sound

std::shared_ptr<Sound> Sound::fromLibrary(std::string_view name) {
  auto d = Runtime::current().library().sound(name);
  if (!d) return nullptr;
  return std::make_shared<Sound>(std::move(d));
}

std::shared_ptr<Sound> Sound::fromFile(std::string_view path) {
  std::string p(path);
  if (!isSafeRelativePath(p)) {
    logWarn("sound file refused (not a path under the app folder): " + p);
    return std::make_shared<Sound>(silentData(p));
  }
  std::string full = Runtime::current().options().appDir;
  if (!full.empty() && full.back() != '/') full += '/';
  full += p;
  std::vector<uint8_t> bytes;
  std::string why;
  auto got = Runtime::current().files().read(full, kMaxSoundFile, bytes, why);
  if (got != Files::Read::Ok) {
    if (got == Files::Read::Missing) why = "no such file";
    logWarn("sound file " + p + ": " + why + "; it will play nothing");
    return std::make_shared<Sound>(silentData(p));
  }
  return std::make_shared<Sound>(SoundData::fromBytes(p, "", std::move(bytes)));
}

const std::string& Sound::name() const {
  static const std::string kNone;
  return data_ ? data_->name : kNone;
}

std::shared_ptr<SoundChannel> Sound::play(double startMs, int loops, SoundTransform t) {
  if (!valid()) return std::make_shared<SoundChannel>(data_, -1, t.volume);
  if (!std::isfinite(startMs) || startMs < 0) startMs = 0;
  return Runtime::current().sounds().start(data_, startMs, loops, t.volume);
}

// ---------------------------------------------------------------------------- system

SoundSystem::~SoundSystem() {
  for (auto& [v, c] : channels_) {
    c->lastPosition_ = mixer_->position(v);
    c->voice_ = -1;
    c->system_ = nullptr;
    mixer_->stop(v);
  }
}

std::shared_ptr<SoundChannel> SoundSystem::start(const std::shared_ptr<const SoundData>& d,
                                                 double startMs, int loops, double volume) {
  VoiceId v = d && d->valid ? mixer_->start(d, startMs, loops, volume * groupVolume(d.get())) : -1;
  auto c = std::make_shared<SoundChannel>(d, v, volume);
  if (v < 0) return c;  // inert: never completes
  c->system_ = this;
  channels_[v] = c;
  return c;
}

void SoundSystem::stopAll() {
  // Stopping changes the map; work on a copy that keeps the channels alive meanwhile.
  std::vector<std::shared_ptr<SoundChannel>> all;
  for (auto& [v, c] : channels_) all.push_back(c);
  for (auto& c : all) c->stop();
  // Channels started by a listener of a stop (none should be) are silenced too.
  for (auto& [v, c] : channels_) mixer_->stop(v);
  channels_.clear();
}

void SoundSystem::stopPackage(std::string_view package) {
  std::vector<std::shared_ptr<SoundChannel>> hit;
  for (auto& [v, c] : channels_)
    if (c->data() && c->data()->package == package) hit.push_back(c);
  for (auto& c : hit) c->stop();
}

void SoundSystem::update(double now) {
  for (VoiceId v : mixer_->takeFinished(now)) {
    auto it = channels_.find(v);
    if (it == channels_.end()) continue;
    // A listener may start or stop other sounds; the channel is kept alive by `c`.
    auto c = std::move(it->second);
    channels_.erase(it);
    c->finished();
  }
}

void SoundSystem::forget(VoiceId v) {
  auto it = channels_.find(v);
  if (it == channels_.end()) return;
  // Release after the erase so a destructor running now sees a consistent map.
  auto keep = std::move(it->second);
  channels_.erase(it);
}

double SoundSystem::groupVolume(const SoundData* d) const {
  return d && musicNames_.count(d->name) ? musicVolume_ : effectsVolume_;
}

void SoundSystem::setMusicVolume(double v) {
  musicVolume_ = std::clamp(v, 0.0, 1.0);
  applyGroupVolumes();
}

void SoundSystem::setEffectsVolume(double v) {
  effectsVolume_ = std::clamp(v, 0.0, 1.0);
  applyGroupVolumes();
}

void SoundSystem::applyGroupVolumes() {
  for (auto& [v, c] : channels_) mixer_->setVolume(v, c->volume() * groupVolume(c->data()));
}

void stopAllSounds() { Runtime::current().sounds().stopAll(); }

}  // namespace rt
