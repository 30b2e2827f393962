#pragma once
// AppIndex: the app's main timeline. Frame 1 stops and runs the set-up; from then on the
// host is driven by taps, per-frame callbacks and timers. It owns one part per job and wires
// them together:
//
//   LevelMap      level buttons, the mascot and its walks, the locked-level notice, the win
//                 ending and the progress store
//   ModuleSlot    the lesson module of the level being played, and its level badge
//   Panels        the map panel and the page panel, module 1's scroll bar, the treasure
//   Music         the jingle, the background music and its switch
//   QuitDialog    Back/Home brings it up, Yes quits, No goes back; leaving for the background quits
//   PromoPicture  the downloaded picture shown after the opening
//   Gate, Corner  the parents' corner behind its gate: the children, their daily time and
//                 what they played, the volumes, full screen
//   Picker        who plays, when more than one child does; PlayTime counts their time
//
// AppIndex itself runs the opening, and the two crossings between map and module: a level
// reached opens its module under the page panel (LoadGame); leaving it records the result
// and returns to the map (BackHome). What play scripts read is published in the constructor.
#include <memory>
#include <string>
#include <vector>

#include "contract/module_contract.hpp"
#include "host/control.hpp"
#include "host/corner/child_screens.hpp"
#include "host/corner/children.hpp"
#include "host/corner/corner.hpp"
#include "host/corner/gate.hpp"
#include "host/corner/play_time.hpp"
#include "host/level_map.hpp"
#include "host/module_slot.hpp"
#include "host/music.hpp"
#include "host/panels.hpp"
#include "host/promo_picture.hpp"
#include "host/quit_dialog.hpp"
#include "runtime/clip.hpp"
#include "runtime/loader.hpp"

namespace host {

class AppIndex : public rt::Clip, public contract::Host, public Control {
 public:
  AppIndex();
  ~AppIndex() override;

  // --- contract::Host: what modules call ---
  void ShowTreasure(int n) override { panels_.showTreasure(n); }
  void PageUIChange() override { panels_.storyStarted(); }

  // --- Control: what tests and tools steer ---
  void setGameArray(std::vector<std::string> files) override { slot_.setFiles(std::move(files)); }
  std::vector<int> treasureOrder() const override { return panels_.treasureOrder(); }
  bool slotInUse() const override { return slot_.inUse(); }
  bool levelTapsEnabled() const override { return map_.tapsEnabled(); }

 private:
  void setup();
  // The opening: loads and shows over the covered map, then hands over to it.
  void LogoLoad();
  void LogoLoaderComplete();
  void StartSetting();
  // The map's start, once: the music, the ending when all is done, the reached levels.
  void CallSound();
  void LoadGame(int level);
  void BackHome();
  void TimeOff();  // before quitting: the music must not start any more
  void raise(const rt::DisplayPtr& obj) { quitDialog_.raise(obj); }
  // Among the map's own children: right below the stage mask (and the badge above it).
  void placeOnMap(const rt::DisplayPtr& obj);
  // The child who plays: chosen at start (one child, --child, or the picker).
  void childPicked(int child);
  void beginPlay();
  void playAs(int child);
  void startPlayTime();
  // Every second of play: the day's time over, or a new day.
  void checkPlayTime();
  void gatePassed();

  rt::ClipPtr cover_, mask2_, mask_;  // the covers of the opening; the stage mask
  std::shared_ptr<rt::Loader> Openldr;
  int OpeningTime = 0;  // ms
  bool setUp_ = false;
  bool started_ = false;  // StartSetting has run

  // In the order they are built and wired (see the constructor).
  QuitDialog quitDialog_;
  Music music_;
  LevelMap map_;
  ModuleSlot slot_;
  Panels panels_;
  PromoPicture promo_;
  Children children_;
  PlayTime playTime_;
  Gate gate_;
  Corner corner_;
  Picker picker_;
  RestSign restSign_;
  int child_ = 0;          // who plays
  bool picking_ = false;   // the picker is up or due after the opening
  bool playing_ = false;   // the map is armed for the child
};

}  // namespace host
