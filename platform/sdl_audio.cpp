/*
 * Plays sounds through SDL_mixer, each as a voice with its own id. start first tries the single
 * music stream for long sounds, then falls back to samples decoded whole into a cache and played
 * on a channel. When a sound ends, a callback only queues its id under the mutex; takeFinished
 * later frees the voice and reports it. The voices and the cache are used without a lock, so apart
 * from the callbacks, calls belong on one thread.
 */
#include "platform/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "runtime/log.hpp"

namespace platform {
namespace {

// The finish callback is a plain function; it finds the one live mixer through this.
// Lock order: gMutex, then the mixer's own mutex.
std::mutex gMutex;
// Not an owner. The destructor clears it under gMutex, so a callback finds either a live mixer or
// null.
SdlMixer* gInstance = nullptr;
// Weak, so that the device closes when the last user lets go of the mixer.
std::weak_ptr<SdlMixer> gShared;

constexpr int kInitialChannels = 16;

std::string mixError() { return Mix_GetError(); }

}  // namespace

SdlMixer::SdlMixer(Private) {}

// Returns the live mixer if there is one, else opens the device. Null means there is no audio;
// whatever was started before the failure is shut down again.
std::shared_ptr<SdlMixer> SdlMixer::create() {
  if (auto live = gShared.lock()) return live;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    rt::logWarn(std::string("no audio device (") + SDL_GetError() + "); sounds will be silent");
    return nullptr;
  }
  const int want = MIX_INIT_OGG | MIX_INIT_MP3;
  // A missing decoder is only a warning, since sounds in other formats can still play.
  if ((Mix_Init(want) & want) != want)
    rt::logWarn("audio: Ogg or MP3 decoding unavailable (" + mixError() + ")");
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    rt::logWarn("no audio device (" + mixError() + "); sounds will be silent");
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  auto m = std::make_shared<SdlMixer>(Private{});
  int freq = 44100, channels = 2;
  Uint16 fmt = AUDIO_S16SYS;
  // The device may run at another rate or channel count than asked for, and all later time and
  // offset arithmetic depends on the real values.
  Mix_QuerySpec(&freq, &fmt, &channels);
  m->rate_ = freq > 0 ? freq : 44100;
  // Bytes in one sample frame, which holds a sample for each channel: 2 channels of 16 bits give 2
  // * 16 / 8 = 4.
  m->frameBytes_ = std::max(1, channels * static_cast<int>(SDL_AUDIO_BITSIZE(fmt)) / 8);
  int n = Mix_AllocateChannels(kInitialChannels);
  {
    std::lock_guard<std::mutex> g(gMutex);
    std::lock_guard<std::mutex> l(m->mutex_);
    // The table maps each channel to the voice that plays on it; -1 means none.
    m->channelVoice_.assign(static_cast<size_t>(std::max(n, 0)), -1);
    gInstance = m.get();
  }
  Mix_ChannelFinished(&SdlMixer::onChannelFinished);
  Mix_HookMusicFinished(&SdlMixer::onMusicFinished);
  gShared = m;
  // For measuring: another budget in whole MB.
  if (const char* mb = std::getenv("TAMORELO_SOUND_BUDGET_MB")) {
    char* end = nullptr;
    unsigned long v = std::strtoul(mb, &end, 10);
    // Takes a number with nothing after it: "64" gives 64 << 20 = 67108864 bytes. The bound keeps
    // the shifted value within 32 bits.
    if (end != mb && *end == 0 && v < 4096)
      m->setDecodeBudget(static_cast<size_t>(v) << 20, kShortSound);
    else
      rt::logWarn(std::string("TAMORELO_SOUND_BUDGET_MB=") + mb + " is not a size in MB; ignored");
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  rt::logDebug("audio: " + std::to_string(m->rate_) + " Hz, " + std::to_string(channels) +
               " channels, driver " + (driver ? driver : "?"));
  return m;
}

SdlMixer::~SdlMixer() {
  // The callbacks go first, so the halts below report nothing. These calls stay outside gMutex: a
  // callback already holds the audio lock when it takes gMutex, and the opposite order here could
  // deadlock.
  Mix_ChannelFinished(nullptr);
  Mix_HookMusicFinished(nullptr);
  {
    std::lock_guard<std::mutex> g(gMutex);
    if (gInstance == this) gInstance = nullptr;
  }
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  // Voices go before the cache, because their views point into the cached samples.
  for (auto& [id, v] : voices_) release(v);
  voices_.clear();
  for (auto& [id, d] : cache_)
    if (d.chunk) Mix_FreeChunk(d.chunk);
  cache_.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Runs on the audio thread (or inside a halt on ours), with SDL_mixer's audio lock held.
void SdlMixer::onChannelFinished(int channel) {
  // Held for the whole callback, so the destructor cannot get past clearing the instance while the
  // mixer is in use here.
  std::lock_guard<std::mutex> g(gMutex);
  SdlMixer* m = gInstance;
  if (!m) return;
  std::lock_guard<std::mutex> l(m->mutex_);
  if (channel < 0 || static_cast<size_t>(channel) >= m->channelVoice_.size()) return;
  rt::VoiceId v = m->channelVoice_[static_cast<size_t>(channel)];
  if (v < 0) return;  // stopped by us: no completion
  m->channelVoice_[static_cast<size_t>(channel)] = -1;
  m->finished_.push_back(v);
}

// The same for the stream; a halt we asked for finds no voice.
void SdlMixer::onMusicFinished() {
  std::lock_guard<std::mutex> g(gMutex);
  SdlMixer* m = gInstance;
  if (!m) return;
  std::lock_guard<std::mutex> l(m->mutex_);
  if (m->musicVoice_ < 0) return;
  m->finished_.push_back(m->musicVoice_);
  m->musicVoice_ = -1;
}

// Decodes on first use and then answers from the cache. The result is never null, but its chunk is
// null when decoding failed. The pointer is good only until the entry is dropped, so start trims
// the cache after its last use of it.
SdlMixer::Decoded* SdlMixer::decoded(const std::shared_ptr<const rt::SoundData>& d) {
  auto it = cache_.find(d->id);
  if (it != cache_.end()) return &it->second;
  Decoded dec;
  dec.data = d;
  // SDL takes the size as an int, hence the upper bound. Empty data skips decoding and ends in the
  // failure branch below.
  if (d->bytes && d->size > 0 && d->size <= static_cast<size_t>(INT_MAX)) {
    SDL_RWops* rw = SDL_RWFromConstMem(d->bytes, static_cast<int>(d->size));
    dec.chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  }
  if (dec.chunk && dec.chunk->alen >= static_cast<Uint32>(frameBytes_)) {
    // Whole frames turned into time: 176400 bytes in frames of 4 are 44100 frames, which at 44100
    // Hz last 1000 ms.
    dec.lengthMs = static_cast<double>(dec.chunk->alen / static_cast<Uint32>(frameBytes_)) *
                   1000.0 / rate_;
  } else {
    // Logged once: the failed entry stays cached, and later plays are silent at once.
    rt::logWarn("sound " + d->name + " could not be decoded (" +
                (dec.chunk ? std::string("no samples") : mixError()) + "); it will play nothing");
    if (dec.chunk) Mix_FreeChunk(dec.chunk);
    dec.chunk = nullptr;
  }
  return &cache_.emplace(d->id, dec).first->second;
}

void SdlMixer::sweepCache() {
  // Decoded samples can be large; drop those of sounds nobody holds any more.
  for (auto it = cache_.begin(); it != cache_.end();) {
    // A decoded voice keeps only the sound's id, not the data, so an expired owner is not enough:
    // the samples may still be playing.
    bool used = std::any_of(voices_.begin(), voices_.end(),
                            [&](const auto& kv) { return kv.second.soundId == it->first; });
    if (!used && it->second.data.expired())
      dropDecoded(it++);
    else
      ++it;
  }
}

// Keeps the budget in step with the cache. The caller must know that no voice plays these samples.
void SdlMixer::dropDecoded(std::map<uint64_t, Decoded>::iterator it) {
  if (it->second.chunk) Mix_FreeChunk(it->second.chunk);
  budget_.forget(it->first);
  cache_.erase(it);
}

// Playing sounds are named to the budget so that it can spare them. A dropped sound is decoded
// again at its next start.
void SdlMixer::trimCache() {
  auto playing = [this](uint64_t id) {
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const auto& kv) { return kv.second.soundId == id; });
  };
  for (uint64_t id : budget_.over(playing)) {
    auto it = cache_.find(id);
    if (it != cache_.end()) dropDecoded(it);
  }
}

void SdlMixer::setDecodeBudget(size_t bytes, size_t shortBytes) {
  budget_.setLimits(bytes, shortBytes);
  trimCache();
}

// Finds a channel that no voice claims and that SDL_mixer reports idle. The mutex is released
// before each SDL_mixer call, because the callbacks take it while they hold the audio lock. Only
// start claims channels, so the result stays free until then.
int SdlMixer::freeChannel() {
  size_t n;
  {
    std::lock_guard<std::mutex> l(mutex_);
    n = channelVoice_.size();
  }
  for (size_t ch = 0; ch < n; ++ch) {
    {
      std::lock_guard<std::mutex> l(mutex_);
      if (channelVoice_[ch] >= 0) continue;
    }
    if (Mix_Playing(static_cast<int>(ch)) == 0) return static_cast<int>(ch);
  }
  // All busy: grow rather than drop a sound.
  int grown = Mix_AllocateChannels(static_cast<int>(std::max<size_t>(n * 2, kInitialChannels)));
  // Any growth is enough. With 16 busy channels it asks for 32 and returns 16, the first new one.
  if (grown <= static_cast<int>(n)) return -1;
  {
    std::lock_guard<std::mutex> l(mutex_);
    channelVoice_.resize(static_cast<size_t>(grown), -1);
  }
  return static_cast<int>(n);
}

// Combines the voice's own volume with the master volume: 0.5 * 0.5 = 0.25, which is 32 on
// SDL_mixer's scale of 128.
void SdlMixer::applyVolume(const Voice& v) const {
  double level = std::clamp(v.volume * master_, 0.0, 1.0);
  int device = static_cast<int>(std::lround(level * MIX_MAX_VOLUME));
  if (v.music)
    Mix_VolumeMusic(device);
  else if (v.channel >= 0)
    Mix_Volume(v.channel, device);
}

// Clears each field after freeing it, so a second call does nothing.
void SdlMixer::release(Voice& v) {
  if (v.view) Mix_FreeChunk(v.view);  // frees the view only; the samples stay cached
  v.view = nullptr;
  if (v.music) Mix_FreeMusic(v.music);  // halts it if it still plays
  v.music = nullptr;
  // Let go only after the music is freed, since the stream reads from these bytes while it exists.
  v.held.reset();
  v.channel = -1;
}

// Returns -1 when nothing can be played. A start or volume that is not finite is replaced, and a
// negative loop count means none.
rt::VoiceId SdlMixer::start(const std::shared_ptr<const rt::SoundData>& d, double startMs,
                            int loops, double volume) {
  if (!d || !d->valid) return -1;
  sweepCache();
  if (rt::VoiceId s = startStreamed(d, startMs, loops, volume); s >= 0) return s;
  Decoded* dec = decoded(d);
  if (!dec || !dec->chunk) return -1;
  Mix_Chunk* chunk = dec->chunk;
  budget_.touch(d->id, chunk->alen);
  if (!std::isfinite(startMs) || startMs < 0) startMs = 0;
  startMs = std::min(startMs, dec->lengthMs);

  Voice v;
  v.soundId = d->id;
  v.loops = std::max(loops, 0);
  v.volume = std::clamp(std::isfinite(volume) ? volume : 1.0, 0.0, 1.0);
  v.lengthMs = dec->lengthMs;
  // Start on a whole sample frame.
  const auto fb = static_cast<Uint32>(frameBytes_);
  Uint32 totalFrames = chunk->alen / fb;
  // Starting inside a frame would mix up the channels. At 44100 Hz, 10.01 ms is 441.441 frames, so
  // it starts at frame 441 and the stored offset is 10 ms.
  auto offFrames =
      static_cast<Uint32>(std::min<double>(std::floor(startMs * rate_ / 1000.0), totalFrames));
  v.offsetMs = static_cast<double>(offFrames) * 1000.0 / rate_;
  rt::VoiceId id = next_++;

  // A start at or past the end still makes a voice, so the caller gets an id and takeFinished
  // reports its end like any other.
  if (offFrames >= totalFrames) {
    // Nothing left to play: it ends at once.
    v.startTicks = SDL_GetTicks64();
    voices_.emplace(id, v);
    {
      std::lock_guard<std::mutex> l(mutex_);
      finished_.push_back(id);
    }
    trimCache();
    return id;
  }
  // The view shares the cached samples instead of copying them. It begins at the offset, so each
  // loop returns there and not to the beginning of the sound.
  v.view = Mix_QuickLoad_RAW(chunk->abuf + offFrames * fb, (totalFrames - offFrames) * fb);
  if (!v.view) {
    rt::logWarn("sound " + d->name + ": cannot play (" + mixError() + ")");
    return -1;
  }
  int ch = freeChannel();
  if (ch < 0) {
    rt::logWarn("sound " + d->name + ": no mixer channel (" + mixError() + ")");
    Mix_FreeChunk(v.view);
    return -1;
  }
  {
    // Claimed before playing, so an end that comes at once is not lost.
    std::lock_guard<std::mutex> l(mutex_);
    channelVoice_[static_cast<size_t>(ch)] = id;
  }
  v.channel = ch;
  // Set before playing, because a channel keeps the volume of the sound it played last.
  applyVolume(v);
  v.startTicks = SDL_GetTicks64();
  if (Mix_PlayChannel(ch, v.view, v.loops) < 0) {
    {
      std::lock_guard<std::mutex> l(mutex_);
      // Without this the channel would look taken for good and freeChannel would pass over it.
      if (channelVoice_[static_cast<size_t>(ch)] == id) channelVoice_[static_cast<size_t>(ch)] = -1;
    }
    rt::logWarn("sound " + d->name + ": cannot play (" + mixError() + ")");
    Mix_FreeChunk(v.view);
    return -1;
  }
  voices_.emplace(id, v);
  trimCache();  // after the voice is held, so its own samples are kept
  return id;
}

// Here -1 is not an error: it sends start on to the decoded way.
rt::VoiceId SdlMixer::startStreamed(const std::shared_ptr<const rt::SoundData>& d,
                                    double startMs, int loops, double volume) {
  // Written as a negated comparison so that a duration that is NaN is turned down as well.
  if (!(d->durationMs >= streamFromMs_) || !d->bytes || d->size == 0 ||
      d->size > static_cast<size_t>(INT_MAX))
    return -1;
  if (!std::isfinite(startMs) || startMs < 0) startMs = 0;
  // The stream's loops go back to the beginning, not to an offset.
  if (loops > 0 && startMs > 0) return -1;
  if (startMs >= d->durationMs) return -1;  // ends at once: the decoded way reports that
  for (const auto& [vid, v] : voices_)
    if (v.music) return -1;  // the one stream is taken
  SDL_RWops* rw = SDL_RWFromConstMem(d->bytes, static_cast<int>(d->size));
  Mix_Music* music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
  if (!music) return -1;  // decoded whole instead
  Voice v;
  v.soundId = d->id;
  v.music = music;
  v.held = d;
  v.loops = std::max(loops, 0);
  v.volume = std::clamp(std::isfinite(volume) ? volume : 1.0, 0.0, 1.0);
  v.lengthMs = d->durationMs;
  v.offsetMs = startMs;
  rt::VoiceId id = next_++;
  {
    std::lock_guard<std::mutex> l(mutex_);
    // Claimed before playing, like a channel, so that an immediate end finds its voice.
    musicVoice_ = id;
  }
  applyVolume(v);
  v.startTicks = SDL_GetTicks64();
  // SDL_mixer counts plays, not loops back; 0 would also be one play.
  if (Mix_FadeInMusicPos(music, v.loops + 1, 0, startMs / 1000.0) < 0) {
    {
      std::lock_guard<std::mutex> l(mutex_);
      if (musicVoice_ == id) musicVoice_ = -1;
    }
    Mix_FreeMusic(music);
    return -1;
  }
  voices_.emplace(id, std::move(v));
  return id;
}

// Ends a voice without reporting it; an unknown id is ignored. The claim is withdrawn before the
// halt, because the halt runs the finish callback, which would otherwise queue the id.
void SdlMixer::stop(rt::VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  Voice& v = it->second;
  bool halt = false;
  {
    std::lock_guard<std::mutex> l(mutex_);
    if (v.channel >= 0 && channelVoice_[static_cast<size_t>(v.channel)] == id) {
      channelVoice_[static_cast<size_t>(v.channel)] = -1;
      halt = true;
    }
    // The stream itself is halted when release frees the music, by which time the callback finds
    // no voice.
    if (v.music && musicVoice_ == id) musicVoice_ = -1;
    // An end that came just before the stop is not reported.
    finished_.erase(std::remove(finished_.begin(), finished_.end(), id), finished_.end());
  }
  // Only if the channel is still ours: once it ended, it may already play another voice.
  if (halt) Mix_HaltChannel(v.channel);
  release(v);
  voices_.erase(it);
}

// The voice keeps its volume without the master part, so a later master change can be applied to
// it afresh.
void SdlMixer::setVolume(rt::VoiceId id, double volume) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  it->second.volume = std::clamp(std::isfinite(volume) ? volume : 1.0, 0.0, 1.0);
  applyVolume(it->second);
}

// Worked out from the clock, not asked of the device. With a length of 1000 ms, an offset of 200
// and one loop, a pass lasts 800 ms: after 900 ms the position is 200 + 100 = 300, and from 1600
// ms on it stays at 1000. An unknown voice gives 0.
double SdlMixer::position(rt::VoiceId id) const {
  auto it = voices_.find(id);
  if (it == voices_.end()) return 0;
  const Voice& v = it->second;
  double pass = v.lengthMs - v.offsetMs;
  if (pass <= 0) return v.lengthMs;
  auto elapsed = static_cast<double>(SDL_GetTicks64() - v.startTicks);
  if (elapsed >= pass * (static_cast<double>(v.loops) + 1)) return v.lengthMs;
  return v.offsetMs + std::fmod(elapsed, pass);
}

void SdlMixer::setMasterVolume(double v) {
  master_ = std::clamp(std::isfinite(v) ? v : 1.0, 0.0, 1.0);
  for (const auto& [id, voice] : voices_) applyVolume(voice);
}

void SdlMixer::setAmbient(bool on) {
  rt::logInfo("audio: the ambient playback mode has no effect on this platform");
  Mixer::setAmbient(on);
}

// Call this regularly: an ended voice keeps its resources until then, and an ended stream still
// blocks the next one.
std::vector<rt::VoiceId> SdlMixer::takeFinished(double) {
  std::vector<rt::VoiceId> done;
  {
    std::lock_guard<std::mutex> l(mutex_);
    // Swapped out so that the voices are released without the mutex, since freeing a chunk or
    // music takes the audio lock.
    done.swap(finished_);
  }
  std::vector<rt::VoiceId> out;
  out.reserve(done.size());
  for (rt::VoiceId id : done) {
    auto it = voices_.find(id);
    // Ids whose voice is already gone are not reported.
    if (it == voices_.end()) continue;
    release(it->second);
    voices_.erase(it);
    out.push_back(id);
  }
  return out;
}

int SdlMixer::channelCount() const {
  std::lock_guard<std::mutex> l(mutex_);
  return static_cast<int>(channelVoice_.size());
}

bool SdlMixer::streamed(rt::VoiceId id) const {
  auto it = voices_.find(id);
  return it != voices_.end() && it->second.music;
}

// Gives -1 for an unknown voice and for a streamed one, which uses no channel.
int SdlMixer::channelOf(rt::VoiceId id) const {
  auto it = voices_.find(id);
  return it == voices_.end() ? -1 : it->second.channel;
}

// Passing -1 to Mix_Volume reads the volume without changing it.
int SdlMixer::deviceVolume(rt::VoiceId id) const {
  int ch = channelOf(id);
  return ch < 0 ? -1 : Mix_Volume(ch, -1);
}

}  // namespace platform
