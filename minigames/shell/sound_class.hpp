#pragma once
// The sound wrapper: one library sound that plays from a position, pauses, resumes, stops,
// seeks, keeps a volume, repeats when asked and calls back when a playback ends.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/events.hpp"
#include "runtime/sound.hpp"
#include "runtime/time.hpp"

namespace shell {

// Sends Ev::Progress (read position() and length()) while it tracks a playback, and
// Ev::SoundComplete when a tracked playback ends.
class SoundClass : public rt::EventDispatcher {
 public:
  explicit SoundClass(double progressMs = 1000) : progressMs_(progressMs) {}
  ~SoundClass() override;

  void initVar();  // loops off, position 0, volume 1
  void load(std::string_view name);
  // Starts a tracked playback; nullptr when there is no sound (after calling fun).
  std::shared_ptr<rt::SoundChannel> playSound(double startMs = 0, int loops = 0,
                                              std::optional<rt::SoundTransform> t = {});
  void pause();
  void resume();
  void stopSound();
  void seek(double ms);
  void seekPercent(double fraction);

  double position() const;
  double length() const;
  double volume() const { return _volume; }
  void setVolume(double v);
  const std::shared_ptr<rt::Sound>& sound() const { return _sound; }
  void setSound(std::shared_ptr<rt::Sound> s) { _sound = std::move(s); }
  const std::shared_ptr<rt::SoundChannel>& channel() const { return _channel; }
  const std::string& status_info() const { return status_; }
  // The one transform every volume change goes through; made on first use.
  rt::SoundTransform& sound_from();

  std::string url;
  std::function<void()> fun;
  bool loops = false;

 private:
  void completeFun();
  void progressFun();
  void untrack();
  void startTimer();
  void stopTimer();

  std::shared_ptr<rt::Sound> _sound;
  std::shared_ptr<rt::SoundChannel> _channel;
  double _position = 0;
  double _volume = 1;
  bool volumeSet_ = false;
  std::optional<rt::SoundTransform> _sound_transform;
  std::shared_ptr<rt::Timer> timer_;
  std::string status_ = "init";
  double progressMs_;
};

}  // namespace shell
