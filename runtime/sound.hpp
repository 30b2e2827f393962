#pragma once
// Sounds, playback channels and the mixer backends behind them.
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/events.hpp"

namespace rt {

enum class AudioFormat : uint8_t { Unknown, Wav, Ogg, Mp3 };

// Encoded sound bytes as a package or a file holds them. Immutable and shared.
struct SoundData {
  std::string name;     // library symbol or file path ("common/BgSound.mp3")
  std::string package;  // the package it came from; "" for files
  AudioFormat format = AudioFormat::Unknown;
  double durationMs = 0;  // 0 and !valid when the bytes could not be read
  bool valid = false;
  const uint8_t* bytes = nullptr;  // points into `owned` or into the package's mapped code
  size_t size = 0;
  std::vector<uint8_t> owned;
  uint64_t id = 0;  // unique per process, for backend caches

  // Sniffs the format and reads the duration; invalid data gives valid = false.
  static std::shared_ptr<SoundData> fromBytes(std::string name, std::string package,
                                              const uint8_t* bytes, size_t size, bool copy);
  // The same, keeping `owned` as its bytes.
  static std::shared_ptr<SoundData> fromBytes(std::string name, std::string package,
                                              std::vector<uint8_t> owned);
};

// Format and duration of WAV (PCM), Ogg Vorbis and MP3 data; false when unreadable.
bool probeAudio(const uint8_t* bytes, size_t size, AudioFormat& format, double& durationMs);

struct SoundTransform {
  double volume = 1;
  double pan = 0;
};

using VoiceId = int64_t;  // < 0: nothing plays

// A mixer plays sounds for the runtime. The real one drives the audio device; the virtual
// one runs on the virtual clock and records what played.
class Mixer {
 public:
  virtual ~Mixer() = default;
  // startMs: offset into the sound; loops: how many times it loops back to startMs.
  virtual VoiceId start(const std::shared_ptr<const SoundData>& d, double startMs, int loops,
                        double volume) = 0;
  virtual void stop(VoiceId v) = 0;
  virtual void setVolume(VoiceId v, double volume) = 0;
  virtual double position(VoiceId v) const = 0;  // ms into the sound
  virtual void setMasterVolume(double v) = 0;
  virtual double masterVolume() const = 0;
  virtual void setAmbient(bool on) { ambient_ = on; }
  bool ambient() const { return ambient_; }
  // Voices that have played to their end since the last call.
  virtual std::vector<VoiceId> takeFinished(double now) = 0;
  // When the next voice will finish, for the virtual clock; +inf for real output.
  virtual double nextFinish() const { return std::numeric_limits<double>::infinity(); }

 private:
  bool ambient_ = false;
};

class VirtualMixer : public Mixer {
 public:
  explicit VirtualMixer(const class Clock& clock) : clock_(clock) {}
  VoiceId start(const std::shared_ptr<const SoundData>& d, double startMs, int loops,
                double volume) override;
  void stop(VoiceId v) override;
  void setVolume(VoiceId v, double volume) override;
  double position(VoiceId v) const override;
  void setMasterVolume(double v) override { master_ = v; }
  double masterVolume() const override { return master_; }
  std::vector<VoiceId> takeFinished(double now) override;
  double nextFinish() const override;

  // What played: one record per start.
  struct Record {
    std::string name;
    std::string package;
    double startMs;   // offset into the sound
    int loops;
    double volume;    // latest volume
    double startedAt; // clock time
    double stoppedAt = -1;  // clock time of stop or end; -1 while playing
    bool completed = false;
  };
  const std::vector<Record>& records() const { return records_; }
  std::vector<const Record*> playing() const;
  bool isPlaying(std::string_view name) const;
  int playCount(std::string_view name) const;  // times a sound of that name was started
  // Latest record of that name, or nullptr.
  const Record* last(std::string_view name) const;

 private:
  struct Voice {
    std::shared_ptr<const SoundData> data;
    double startMs;
    int loops;
    double startedAt;
    double volume;
    size_t record;
    double endsAt;
  };
  const class Clock& clock_;
  std::map<VoiceId, Voice> voices_;
  std::vector<Record> records_;
  VoiceId next_ = 1;
  double master_ = 1;
};

class SoundChannel : public EventDispatcher {
 public:
  SoundChannel(std::shared_ptr<const SoundData> data, VoiceId voice, double volume);
  ~SoundChannel() override;
  double position() const;  // ms; kept after stop
  void stop();
  double volume() const { return volume_; }
  void setVolume(double v);
  bool playing() const { return voice_ >= 0; }
  const SoundData* data() const { return data_.get(); }
  // Called by the sound system when the voice has ended.
  void finished();

 private:
  friend class SoundSystem;
  std::shared_ptr<const SoundData> data_;
  VoiceId voice_;
  double volume_;
  double lastPosition_ = 0;
  class SoundSystem* system_ = nullptr;  // set while the voice plays; cleared by the system
};

class Sound {
 public:
  explicit Sound(std::shared_ptr<const SoundData> data) : data_(std::move(data)) {}
  // A library symbol; nullptr when there is none (the log line is the caller's).
  static std::shared_ptr<Sound> fromLibrary(std::string_view name);
  // A file relative to the app folder; an unreadable file gives a silent sound.
  static std::shared_ptr<Sound> fromFile(std::string_view path);
  double length() const { return data_ ? data_->durationMs : 0; }
  bool valid() const { return data_ && data_->valid; }
  const std::string& name() const;
  // A silent sound gives an inert channel that never completes.
  std::shared_ptr<SoundChannel> play(double startMs = 0, int loops = 0, SoundTransform t = {});
  const std::shared_ptr<const SoundData>& data() const { return data_; }

 private:
  std::shared_ptr<const SoundData> data_;
};

// The runtime's view of all playing channels.
class SoundSystem {
 public:
  explicit SoundSystem(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
  ~SoundSystem();  // stops what still plays and detaches the channels
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;
  Mixer& mixer() { return *mixer_; }
  std::shared_ptr<SoundChannel> start(const std::shared_ptr<const SoundData>& d, double startMs,
                                      int loops, double volume);
  void stopAll();
  void stopPackage(std::string_view package);
  void setMasterVolume(double v) { mixer_->setMasterVolume(v); }
  // Two volumes a parent sets apart, 0 to 1: the sounds marked as music, and all others
  // (voices and effects). A playback sounds at its own volume times its group's; a change
  // reaches what plays now.
  void markAsMusic(std::string soundName) { musicNames_.insert(std::move(soundName)); }
  void setMusicVolume(double v);
  void setEffectsVolume(double v);
  double musicVolume() const { return musicVolume_; }
  double effectsVolume() const { return effectsVolume_; }
  double groupVolume(const SoundData* d) const;
  // Delivers completions (Ev::SoundComplete on the channel).
  void update(double now);
  double nextFinish() const { return mixer_->nextFinish(); }
  void forget(VoiceId v);

 private:
  std::shared_ptr<Mixer> mixer_;
  // The playing channels, held: a channel plays on though its owner let it go.
  std::map<VoiceId, std::shared_ptr<SoundChannel>> channels_;
  std::set<std::string, std::less<>> musicNames_;
  double musicVolume_ = 1, effectsVolume_ = 1;
  void applyGroupVolumes();
};

// Shorthands on the current runtime.
void stopAllSounds();

}  // namespace rt
