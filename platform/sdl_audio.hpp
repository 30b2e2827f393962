#pragma once
// Real sound output on SDL_mixer. Each sound is decoded from memory when first played and
// kept decoded within a byte budget (DecodeBudget: long sounds not playing go first, least
// recently played first); one let go is decoded again when next played. A voice plays a
// view of the decoded samples that begins at its start offset, so every loop goes back to
// that offset. A long sound (narration, music) plays streamed instead, decoded as it plays,
// when SDL_mixer's one stream is free and its loops (if any) go back to its beginning. End notices come from the audio thread and are handed to the
// main loop through takeFinished().
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/decode_budget.hpp"
#include "runtime/sound.hpp"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace platform {

class SdlMixer : public rt::Mixer {
 public:
  // Opens the audio device (44100 Hz stereo); nullptr, with a log line, when there is none.
  // One mixer drives the device at a time: a second call gives the same one.
  static std::shared_ptr<SdlMixer> create();
  ~SdlMixer() override;
  SdlMixer(const SdlMixer&) = delete;
  SdlMixer& operator=(const SdlMixer&) = delete;

  rt::VoiceId start(const std::shared_ptr<const rt::SoundData>& d, double startMs, int loops,
                    double volume) override;
  void stop(rt::VoiceId v) override;
  void setVolume(rt::VoiceId v, double volume) override;
  double position(rt::VoiceId v) const override;
  void setMasterVolume(double v) override;
  double masterVolume() const override { return master_; }
  void setAmbient(bool on) override;
  std::vector<rt::VoiceId> takeFinished(double now) override;

  // For tests and diagnostics.
  int channelCount() const;
  int channelOf(rt::VoiceId v) const;   // -1 when the voice is not playing
  int deviceVolume(rt::VoiceId v) const;  // the channel's SDL_mixer volume, 0..128, or -1
  size_t cachedSounds() const { return cache_.size(); }
  size_t decodedBytes() const { return budget_.bytes(); }
  // Decoded samples kept of sounds not playing; a sound of at most `shortBytes` decoded is
  // an effect, let go only after the longer ones.
  void setDecodeBudget(size_t bytes, size_t shortBytes);
  // Sounds at least this long play streamed when they can (+inf: never).
  void setStreamFrom(double ms) { streamFromMs_ = ms; }
  bool streamed(rt::VoiceId v) const;

  // 6 MB: about 35 s of 44.1 kHz stereo, the lesson's recent lines and all its effects.
  static constexpr size_t kDecodeBudget = size_t{6} << 20;
  static constexpr size_t kShortSound = size_t{512} << 10;  // about 3 s
  static constexpr double kStreamFromMs = 20000;  // 3.5 MB decoded

 private:
  struct Private {};

 public:
  explicit SdlMixer(Private);

 private:
  struct Decoded {
    std::weak_ptr<const rt::SoundData> data;
    Mix_Chunk* chunk = nullptr;  // nullptr: it failed to decode
    double lengthMs = 0;
  };
  struct Voice {
    uint64_t soundId;
    Mix_Chunk* view = nullptr;  // borrows the decoded samples from the cache
    Mix_Music* music = nullptr;  // streamed instead; reads the bytes `held` keeps
    std::shared_ptr<const rt::SoundData> held;
    int channel = -1;
    uint64_t startTicks = 0;
    double offsetMs = 0;
    double lengthMs = 0;
    int loops = 0;
    double volume = 1;
  };

  Decoded* decoded(const std::shared_ptr<const rt::SoundData>& d);
  void sweepCache();
  void trimCache();
  void dropDecoded(std::map<uint64_t, Decoded>::iterator it);
  int freeChannel();
  void applyVolume(const Voice& v) const;
  void release(Voice& v);
  rt::VoiceId startStreamed(const std::shared_ptr<const rt::SoundData>& d, double startMs,
                            int loops, double volume);
  static void onChannelFinished(int channel);
  static void onMusicFinished();

  int rate_ = 44100;
  int frameBytes_ = 4;
  double master_ = 1;
  double streamFromMs_ = kStreamFromMs;
  std::map<uint64_t, Decoded> cache_;
  DecodeBudget budget_{kDecodeBudget, kShortSound};
  std::map<rt::VoiceId, Voice> voices_;
  rt::VoiceId next_ = 1;

  // Shared with the audio thread, under mutex_. Never held while calling SDL_mixer, which
  // takes the audio lock that the finish callback runs under.
  mutable std::mutex mutex_;
  std::vector<rt::VoiceId> channelVoice_;  // per mixer channel: the voice it plays, or -1
  std::vector<rt::VoiceId> finished_;
  rt::VoiceId musicVoice_ = -1;  // the voice the stream plays, or -1
};

}  // namespace platform
