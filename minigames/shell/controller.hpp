#pragma once
// The page controller MV_4 of modules 6 and 7: its timeline holds the start, title, game and
// end pages on frames 7, 20, 40 and 60; landing on one closes the active page object and
// builds the next. It is also the one service object that pages and actors call for
// look-ups, sounds, the music button, the input lock, the black frame, the game's tuning
// constants, the running score and (module 7) the star pool.
//
// The one object is built from parts by role, each in its own file: the pages
// (PageSwitcher), the sounds (ShellSounds), the lock and black frame (InputLock), the
// display effects (DisplayEffects), the clip playing (ClipPlayer) and the time text
// (TimeText). The calls below only hand over to them; the fields are the parts' own, under
// the names pages, actors, tests and play scripts know.
#include <any>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "minigames/shell/actor.hpp"
#include "minigames/shell/clip_player.hpp"
#include "minigames/shell/config.hpp"
#include "minigames/shell/effects.hpp"
#include "minigames/shell/input_lock.hpp"
#include "minigames/shell/page.hpp"
#include "minigames/shell/page_switcher.hpp"
#include "minigames/shell/shell_sounds.hpp"
#include "minigames/shell/sound_class.hpp"
#include "minigames/shell/time_text.hpp"
#include "runtime/clip.hpp"
#include "runtime/loader.hpp"
#include "runtime/stage.hpp"

namespace shell {

class GameFrame;
class EndFrame;

class MV_4 : public rt::Clip, public DisplayEffects, public TimeText {
  // The parts, first: the fields below refer into them.
  const ShellConfig& cfg_;
  PageSwitcher pages_;
  ShellSounds sounds_;
  InputLock lock_;
  ClipPlayer clips_;

 public:
  // The controller's page frames and the labels the pages jump to.
  static constexpr int kSetUpFrame = 1, kStartFrame = 7, kTitleFrame = 20, kGameFrame = 40,
                       kEndFrame = 60;
  static constexpr const char* kStartLabel = "start";
  static constexpr const char* kRestartLabel = "s1";  // the end page's main button

  explicit MV_4(const ShellConfig& config);
  ~MV_4() override;
  const ShellConfig& config() const { return cfg_; }

  // --- pages
  void initFrame(int index) { pages_.initFrame(index); }
  void enterPage(const std::string& name) { pages_.enterPage(name); }
  void clearPage() { pages_.clearPage(); }
  std::shared_ptr<Page> initClass(const std::string& name) { return pages_.initClass(name); }
  std::shared_ptr<GameFrame> initGameFrame() { return pages_.initGameFrame(); }
  std::shared_ptr<EndFrame> initEndFrame() { return pages_.initEndFrame(); }
  std::shared_ptr<GameFrame> superInitGameFrame() { return pages_.superInitGameFrame(); }
  std::shared_ptr<EndFrame> superInitEndFrame() { return pages_.superInitEndFrame(); }
  // Replaces the module's game page (tests, and the games as they come); empty: none.
  void setGamePage(GamePageFactory f) { pages_.setGamePage(std::move(f)); }

  // --- look-ups
  rt::ClipPtr getLibraryElement(std::string_view name) const;
  static rt::DisplayPtr getClipElement(std::string_view name, const rt::Container* parent);
  rt::ClipPtr getLoaderElement(std::string_view name, const rt::Loader* loader) const {
    return getLibraryElement(name);
  }
  template <class T>
  static std::shared_ptr<T> getClipElementAs(std::string_view name, const rt::Container* parent) {
    return std::dynamic_pointer_cast<T>(getClipElement(name, parent));
  }

  // --- sounds
  std::shared_ptr<SoundClass> playLibrarySound(const std::string& name, bool loop = false,
                                               std::function<void()> fun = {},
                                               double startMs = 0) {
    return sounds_.playLibrarySound(name, loop, std::move(fun), startMs);
  }
  std::shared_ptr<SoundClass> playSound(const std::string& name, bool loop = false,
                                        std::function<void()> fun = {}) {
    return sounds_.playSound(name, loop, std::move(fun));
  }
  void stopSound(const std::string& name = "") { sounds_.stopSound(name); }
  void setVolume(double volume, const std::string& name = "") { sounds_.setVolume(volume, name); }
  void playBGM() { sounds_.playBGM(); }
  void stopBGM() { sounds_.stopBGM(); }
  static void stopMCSound(rt::Clip* clip) { ShellSounds::stopMCSound(clip); }

  // --- lock, black frame, music button
  bool lock() const { return lock_.locked(); }
  void setLock(bool on) { lock_.set(on, mc_voice()); }
  std::shared_ptr<rt::Sprite> mc_lock() { return lock_.rect(); }
  std::shared_ptr<rt::Shape> mc_mask() { return lock_.frame(); }
  rt::ClipPtr mc_voice();
  void showVoice(bool shown);

  // --- clip playing (display effects and the time text come with DisplayEffects and
  // TimeText): the pair shares the one callback slot `_pmc_fun`.
  void playClip(const rt::ClipPtr& clip, std::function<void()> fun = {}, int startFrame = 0) {
    clips_.play(clip, std::move(fun), startFrame);
  }
  void backPlayClip(const rt::ClipPtr& clip, std::function<void()> fun = {}) {
    clips_.playBack(clip, std::move(fun));
  }

  // --- score, star pool
  static std::string getScore(unsigned value, unsigned length = 3);
  std::shared_ptr<Actor> getStar();
  void recycleStar(const std::shared_ptr<Actor>& star);

  // --- the game's tuning table, as its package handed it over in the row; T's defaults
  // when the row holds no table of that type.
  template <class T>
  const T& constants() const {
    if (const auto* table = std::any_cast<const T*>(&cfg_.tuning); table && *table) return **table;
    static const T none;
    return none;
  }

  // --- fields
  rt::Stage& STAGE() const;
  static constexpr const rt::Loader* LOADER = nullptr;
  std::vector<std::string>& vec_page = pages_.names;
  std::shared_ptr<Page>& as_frame = pages_.active;
  std::map<std::string, std::shared_ptr<SoundClass>, std::less<>>& _obj_sound = sounds_.wrappers;
  std::string& _sound_url = sounds_.lastStarted;
  std::shared_ptr<SoundClass>& bgm = sounds_.bgm;
  double bgm_volume() const { return sounds_.bgmVolume(); }
  void setBgmVolume(double v) { sounds_.setBgmVolume(v); }
  double& current_volume = sounds_.currentVolume;
  std::function<void()>& _pmc_fun = clips_.callback;
  unsigned lev_index = 0;
  std::deque<std::shared_ptr<Actor>> recycle_star;

 private:
  void setUp();
  void init();
  void superInit();
  void initFirstFrame();
  void enterPageFrame(int index);
  void setGameStart(const char* value);
  void voiceHandle();
  void removeFun();
  void addChildFun() { lock_.raiseFrame(); }

  rt::Clip* _mc_skin = nullptr;
  std::weak_ptr<rt::Clip> voice_;
};

}  // namespace shell
