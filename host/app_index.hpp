#pragma once
// AppIndex: the app's main timeline. Frame 1 stops and runs the set-up; from then on the
// host is driven by taps, per-frame callbacks and timers: the opening, the level map, the
// module slot, the two panels, the treasure, the music and the promotional picture.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "contract/module_contract.hpp"
#include "host/control.hpp"
#include "host/levels.hpp"
#include "host/music.hpp"
#include "runtime/clip.hpp"
#include "runtime/loader.hpp"
#include "runtime/net.hpp"
#include "runtime/picture.hpp"
#include "runtime/sound.hpp"
#include "runtime/store.hpp"
#include "runtime/time.hpp"
#include "runtime/tween.hpp"

namespace host {

class AppIndex : public rt::Clip, public contract::Host, public Control {
 public:
  AppIndex();
  ~AppIndex() override;

  // --- state (names as the lessons and play scripts know them) ---
  std::vector<std::string> GameArray;  // module file per level, without the package extension
  // The mascot path clips' frame at each level, level 1 first (0: the artwork lacks it).
  std::vector<int> RunningFrameArray, RunningBackFrameArray;
  std::vector<int> TreasureArray, TreasureRandomArray;
  int GameNum = 0;
  int NowLevel = 0;
  int LockOpenNum = 0;
  std::string GameFinish = "NO";
  int OpeningTime = 0;
  std::string AdSwitch;
  std::string Ad_server, Ad_file, Ad_code;
  std::shared_ptr<rt::Store> image_data;

  // --- start-up, lifecycle, quit dialog ---
  void LogoLoad();
  void LogoLoaderComplete();
  void StartSetting();
  void handleActivate();
  void handleDeactivate();
  void handleKeys(rt::Event& e);
  void cancelMAG();
  void quitApp();  // the quit dialog's Yes button
  void TimeOff();

  // --- level map and progress ---
  // Once, on the map's first frame: the mascot at the level the progress store names.
  void placeMascot();
  void LockClick(rt::Event& e);
  void RunningManGo2();
  void RunningManBackGo();
  void RunningManGoTime();
  void RunningManGo();
  void ClosePassword();
  void LockOpen(int n);
  void ShowLock(int n);
  void enableLevelTaps();
  void disableLevelTaps();
  void progressUpdate();
  void mapReturn();

  // --- module slot ---
  void LoadGame();
  void onLoaderComplete();
  void levelNumShow();
  void TamStop();
  void BackHome();

  // --- panels and treasure ---
  void UIMove(rt::Clip& panel, rt::Event& e);
  void UIBack(rt::Clip& panel);
  void CurrentFrame();
  void PageUIChange() override;
  void ScrollBarStatus();
  void Treasure();
  void ShowTreasure(int n) override;
  void PressTreasure();

  // The map's start: the music, the ending when all is done, the open levels' buttons.
  void CallSound();

  // --- promotional picture ---
  void intStatus();
  void announceStatus(rt::Event& e);
  void adStatus(rt::Event& e);  // the request's status handler
  void adError(rt::Event& e);   // its error handler
  void onImageLoaded();
  void add_();
  void photo_fun();
  void bitmapclick();
  void adCLOSR();

  // --- Control ---
  void setGameArray(std::vector<std::string> files) override { GameArray = std::move(files); }
  std::vector<int> treasureOrder() const override { return TreasureRandomArray; }
  bool slotInUse() const override { return slotInUse_; }
  bool levelTapsEnabled() const override { return levelTaps_; }

  // The module in the slot, or nullptr (not loaded yet, failed, or not a module).
  rt::ClipPtr moduleClip() const;
  contract::Module* module() const;

 private:
  void setup();
  // UIMove and UIBack as listeners of the panel itself.
  void panelTapped(rt::Event& e);
  void panelFrame(rt::Event& e);
  rt::ClipPtr childClip(std::string_view path) const;
  rt::ClipPtr levelButton(int level) const;
  rt::ClipPtr tamOf(const rt::ClipPtr& pathClip) const;
  // Makes `obj` the topmost child, below the quit dialog while that is up.
  void raise(const rt::DisplayPtr& obj);
  bool dialogUp() const;
  void keepDialogOnTop();
  void openAdStore();
  void adPictureFailed();

  // Named children, taken at set-up.
  rt::ClipPtr cover_, mask2_, mask_, wave_, runningMan_, runningManBack_, winEnding_, password_,
      levelNum_, treasure_, box_, pageUI_, mainUI_;
  std::array<rt::ClipPtr, kLevelCount> levels_;
  rt::ClipPtr PassHomeBtn, PassWrongMc, ScrollBarMc, MusicControlMc, pageArrow_;
  rt::ClipPtr closeApp_, ADMc;  // library instances, added and removed as needed

  std::shared_ptr<rt::Loader> Openldr, ldr;
  Music music_{*this};
  std::shared_ptr<rt::NetworkMonitor> adMonitor_;
  std::shared_ptr<rt::UrlLoader> adLoader_;
  std::shared_ptr<rt::PictureLoader> adDecoder_;
  std::shared_ptr<rt::Container> adHolder_;  // the promotional picture's container
  std::string adRequest_, adUrl_;            // the request's address; the shown picture's link
  // Module 1's control bar and its shown place, taken when its story first starts; hidden
  // is 200 px below. Moves always end on one of the two, whatever moved the bar before.
  std::weak_ptr<rt::DisplayObject> bar_;
  double barShownY_ = 0;

  std::shared_ptr<rt::Store> progress_;  // TextPass: the highest level opened
  std::string moduleRequest_;  // the slot's last request, for play scripts and debugging
  bool setUp_ = false;
  bool started_ = false;    // StartSetting has run
  bool slotInUse_ = false;  // from LoadGame until BackHome
  bool treasureShown_ = false;  // this module visit has had its treasure
  bool levelTaps_ = false;
};

}  // namespace host
