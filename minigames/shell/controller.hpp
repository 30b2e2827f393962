#pragma once
// The page controller MV_4 of modules 6 and 7: its timeline holds the start, title, game and
// end pages on frames 7, 20, 40 and 60; landing on one closes the active page object and
// builds the next. It is also the one service object that pages and actors call for
// look-ups, sounds, the music button, the input lock, the black frame, the game's tuning
// constants, the running score and (module 7) the star pool.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "minigames/shell/actor.hpp"
#include "minigames/shell/config.hpp"
#include "minigames/shell/page.hpp"
#include "minigames/shell/sound_class.hpp"
#include "runtime/clip.hpp"
#include "runtime/loader.hpp"
#include "runtime/stage.hpp"

namespace shell {

class GameFrame;
class EndFrame;

class MV_4 : public rt::Clip {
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
  void initFrame(int index);
  void enterPage(const std::string& name);
  void clearPage();
  std::shared_ptr<Page> initClass(const std::string& name);
  std::shared_ptr<GameFrame> initGameFrame();
  std::shared_ptr<EndFrame> initEndFrame();
  std::shared_ptr<GameFrame> superInitGameFrame();  // a plain game page
  std::shared_ptr<EndFrame> superInitEndFrame();    // an end page without a score
  // Replaces the module's game page (tests, and the games as they come); empty: none.
  void setGamePage(GamePageFactory f) { gamePage_ = std::move(f); }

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
                                               double startMs = 0);
  std::shared_ptr<SoundClass> playSound(const std::string& name, bool loop = false,
                                        std::function<void()> fun = {});
  void stopSound(const std::string& name = "");
  void setVolume(double volume, const std::string& name = "");
  void playBGM();
  void stopBGM();
  static void stopMCSound(rt::Clip* clip);

  // --- lock, black frame, music button
  bool lock() const;
  void setLock(bool on);
  std::shared_ptr<rt::Sprite> mc_lock();
  std::shared_ptr<rt::Shape> mc_mask();
  rt::ClipPtr mc_voice();

  // --- display effects (effects.cpp): tints, filters and their pointer-input variants
  // touch only the object given (nothing for an empty one); the clip-playing pair shares
  // the one callback slot `_pmc_fun`.
  static void reMoveColor(rt::DisplayObject* obj);
  static void changeColor1(rt::DisplayObject* obj);
  static void changeColor2(rt::DisplayObject* obj);
  static void changeShadow(rt::DisplayObject* obj);
  static void changeRed(rt::DisplayObject* obj);
  static void changeLight(rt::DisplayObject* obj, double blurX, double blurY, uint32_t color,
                          int quality, double strength);
  static void changeMatrix(rt::DisplayObject* obj);
  static void changeBlur(rt::DisplayObject* obj, double blurX = 4, double blurY = 4,
                         int quality = 1);
  static void changeShadowFilter(rt::DisplayObject* obj, double distance = 4, double angle = 45,
                                 uint32_t color = 0, double alpha = 1, double blurX = 4,
                                 double blurY = 4, double strength = 1, int quality = 1,
                                 bool inner = false, bool knockout = false,
                                 bool hideObject = false);
  static void reMoveLight(rt::DisplayObject* obj);
  static void reMoveMatrix(rt::DisplayObject* obj);
  static void reMoveFilters(rt::DisplayObject* obj);
  static void changeColorEnabled1(rt::DisplayObject* obj);
  static void changeColorEnabled2(rt::DisplayObject* obj);
  static void changeLightEnabled(rt::DisplayObject* obj, double blurX, double blurY,
                                 uint32_t color, int quality, double strength);
  static void changeMatrixEnabled(rt::DisplayObject* obj);
  static void reMoveColorEnabled(rt::DisplayObject* obj);
  static void reMoveLightEnabled(rt::DisplayObject* obj);
  static void reMoveMatrixEnabled(rt::DisplayObject* obj);
  static void reMoveFiltersEnabled(rt::DisplayObject* obj);
  // Plays the clip on top of the controller (from `startFrame` unless 0) and calls
  // `_pmc_fun` at its last frame.
  void playClip(const rt::ClipPtr& clip, std::function<void()> fun = {}, int startFrame = 0);
  // Steps the clip back one frame per displayed frame, where it stands, and calls `_pmc_fun`
  // at its frame 1.
  void backPlayClip(const rt::ClipPtr& clip, std::function<void()> fun = {});
  std::function<void()> _pmc_fun;
  // Seconds as a clock ("06:40", style 1) or in units ("6分40秒", styles 2 and 3).
  static std::string getTimer(double seconds, bool showHours = false, int style = 1,
                              bool showSeconds = true);

  // --- score, star pool
  static std::string getScore(unsigned value, unsigned length = 3);
  std::shared_ptr<Actor> getStar();
  void recycleStar(const std::shared_ptr<Actor>& star);

  // --- fields
  rt::Stage& STAGE() const;
  static constexpr const rt::Loader* LOADER = nullptr;
  std::vector<std::string> vec_page;
  std::shared_ptr<Page> as_frame;
  std::map<std::string, std::shared_ptr<SoundClass>, std::less<>> _obj_sound;
  std::string _sound_url;
  std::shared_ptr<SoundClass> bgm;
  double bgm_volume() const { return bgmVolume_; }
  void setBgmVolume(double v);
  double current_volume = 0.5;
  unsigned lev_index = 0;
  std::deque<std::shared_ptr<Actor>> recycle_star;
  // The game's tuning table, as its package handed it over in the row; T's defaults when
  // the row holds no table of that type.
  template <class T>
  const T& constants() const {
    if (const auto* table = std::any_cast<const T*>(&cfg_.tuning); table && *table) return **table;
    static const T none;
    return none;
  }

 private:
  void setUp();
  void init();
  void superInit();
  void initFirstFrame();
  void enterPageFrame(int index);
  void setGameStart(const char* value);
  void voiceHandle();
  void removeFun();
  void addChildFun();
  void raiseMask();
  void showVoice(bool shown);

  const ShellConfig& cfg_;
  GamePageFactory gamePage_;
  double bgmVolume_ = 0.5;
  rt::Clip* _mc_skin = nullptr;
  std::shared_ptr<rt::Sprite> lock_;
  std::shared_ptr<rt::Shape> mask_;
  std::weak_ptr<rt::Clip> voice_;
  bool voiceLooked_ = false;
  bool raising_ = false;
};

}  // namespace shell
