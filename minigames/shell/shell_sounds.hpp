#pragma once
// The controller's sounds: one wrapper per library sound name, the background music and its
// volume, which the music button switches off and on.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "minigames/shell/config.hpp"
#include "minigames/shell/sound_class.hpp"
#include "runtime/clip.hpp"

namespace shell {

class ShellSounds {
 public:
  static constexpr double kMusicVolume = 0.5;
  explicit ShellSounds(const ShellConfig& config) : cfg_(config) {}

  std::shared_ptr<SoundClass> playLibrarySound(const std::string& name, bool loop = false,
                                               std::function<void()> fun = {},
                                               double startMs = 0);
  std::shared_ptr<SoundClass> playSound(const std::string& name, bool loop = false,
                                        std::function<void()> fun = {});
  // Without a name: the last one started.
  void stopSound(const std::string& name = "");
  // Without a name: all output.
  void setVolume(double volume, const std::string& name = "");
  void playBGM();
  void stopBGM();
  // Stops every clip among the clip's children.
  static void stopMCSound(rt::Clip* clip);

  double bgmVolume() const { return bgmVolume_; }
  void setBgmVolume(double v);
  // The music at its volume (and the volume itself) as at the start.
  void resetVolume();
  // The music button: off silences the music, on gives it its volume back.
  void setMusicOn(bool on);

  std::map<std::string, std::shared_ptr<SoundClass>, std::less<>> wrappers;  // `_obj_sound`
  std::string lastStarted;                                                  // `_sound_url`
  std::shared_ptr<SoundClass> bgm;
  double currentVolume = kMusicVolume;  // `current_volume`: the music's volume now

 private:
  const ShellConfig& cfg_;
  double bgmVolume_ = kMusicVolume;
};

}  // namespace shell
