/*
 * Plays sounds through one cached wrapper per name, so playing a name again reuses its wrapper and
 * replaces the earlier callback and loop flag. The music runs through the same path and the same
 * map, with bgm as an extra reference to its wrapper. Its volume is kept twice: bgmVolume_ is the
 * level to return to, currentVolume the level in force.
 */
#include "minigames/shell/shell_sounds.hpp"

#include <algorithm>

#include "runtime/runtime.hpp"

namespace shell {

std::shared_ptr<SoundClass> ShellSounds::playLibrarySound(const std::string& name, bool loop,
                                                          std::function<void()> fun,
                                                          double startMs) {
  lastStarted = name;
  if (startMs < 0) startMs = 0;
  auto& wrapper = wrappers[name];
  if (!wrapper) {
    // Kept even when the symbol is missing, so the look-up fails (and logs) once per name.
    wrapper = std::make_shared<SoundClass>(cfg_.progressMs);
    if (cfg_.soundInitVar) wrapper->initVar();
    wrapper->load(name);
  }
  auto keep = wrapper;  // a callback run by playSound may touch the map
  // Set before playSound, which calls fun itself when there is no sound.
  keep->fun = std::move(fun);
  keep->loops = loop;
  keep->playSound(startMs);
  return keep;
}

std::shared_ptr<SoundClass> ShellSounds::playSound(const std::string& name, bool loop,
                                                   std::function<void()> fun) {
  return playLibrarySound(name, loop, std::move(fun), 0);
}

void ShellSounds::stopSound(const std::string& name) {
  const std::string key = name.empty() ? lastStarted : name;
  if (key.empty()) return;
  auto it = wrappers.find(key);
  if (it == wrappers.end()) return;
  it->second->stopSound();
  lastStarted.clear();
}

void ShellSounds::setVolume(double volume, const std::string& name) {
  volume = std::clamp(volume, 0.0, 1.0);
  if (name.empty()) {
    rt::Runtime::current().sounds().setMasterVolume(volume);
    return;
  }
  if (auto it = wrappers.find(name); it != wrappers.end()) it->second->setVolume(volume);
}

void ShellSounds::playBGM() {
  if (bgm) bgm->stopSound();
  bgm = playLibrarySound(cfg_.music, true, {}, 0);
  // Applies the level in force, so music that was switched off restarts silent.
  bgm->setVolume(currentVolume);
}

void ShellSounds::stopBGM() {
  if (bgm) bgm->stopSound();
}

void ShellSounds::stopMCSound(rt::Clip* clip) {
  if (!clip) return;
  for (const auto& c : clip->children())
    if (auto* child = c->asClip()) child->stop();
}

// A playing track is not touched here; the new level reaches it through setMusicOn or the next
// playBGM.
void ShellSounds::setBgmVolume(double v) {
  bgmVolume_ = v;
  if (cfg_.bgmVolumeSetsCurrent) currentVolume = v;
}

void ShellSounds::resetVolume() {
  bgmVolume_ = kMusicVolume;
  currentVolume = bgmVolume_;
}

void ShellSounds::setMusicOn(bool on) {
  // Switching off leaves bgmVolume_ alone: 0.5 goes to 0 and comes back as 0.5, while the track
  // itself is not stopped.
  currentVolume = on ? bgmVolume_ : 0;
  if (bgm) bgm->setVolume(currentVolume);
}

}  // namespace shell
