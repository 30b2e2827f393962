#pragma once
// The two sliding panels and the treasure: the map panel (with the music switch) on the map,
// the page panel (home button, module 1's scroll-bar button) over a module, and the chest a
// finished module earns. A tap on the chest or on the page panel's home button leaves the
// module. Which treasure each level shows is drawn once per run.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/host_part.hpp"
#include "host/module_slot.hpp"
#include "runtime/sound.hpp"

namespace host {

class Panels {
 public:
  struct Links {
    std::function<void()> home;  // leave the module
  };
  // `scrollVisible` is the host's scroll-bar state, which module 1 sets too: "HideScroll"
  // or "ShowScroll", naming what the next tap on the button does.
  Panels(rt::Clip& host, std::string& scrollVisible, const ModuleSlot& slot, Links links)
      : host_(host), scrollVisible_(scrollVisible), slot_(slot), links_(std::move(links)) {}

  // --- start-up, in this order ---
  void setUp();            // the named clips
  void resetForOpening();  // the chest hidden and tappable, the scroll-bar button hidden
  void arm();              // both panels tappable; the page panel hidden
  void drawTreasureOrder();

  // --- around a module ---
  void showForModule();  // the page panel closed, the map panel hidden
  // Back on the map: the chest hidden, the map panel shown; the page panel goes once it
  // has rolled back.
  void showMap();
  // Module 1's story starts: the arrow of the story and the scroll-bar button.
  void storyStarted();
  // The module is finished; `n` is the level it unlocks. Once per module visit.
  void showTreasure(int n);

  const rt::ClipPtr& musicSwitch() const { return musicSwitch_; }
  const rt::ClipPtr& pagePanel() const { return pagePanel_; }
  // The treasure shown for each level, level 1 first (frames of Treasure_mc).
  const std::vector<int>& treasureOrder() const { return treasureOrder_; }

 private:
  void panelTapped(rt::Clip& panel, rt::Event& e);
  void startRollBack(rt::Clip& panel);  // one frame back per displayed frame
  void rollBack(rt::Clip& panel);
  void hidePagePanelWhenClosed();
  void toggleStoryBar();
  void treasureTapped(const rt::Event& e);
  void keepBarPlace(const rt::DisplayPtr& bar);

  rt::Clip& host_;
  std::string& scrollVisible_;
  const ModuleSlot& slot_;
  Links links_;
  rt::ClipPtr pagePanel_, mapPanel_, pageArrow_, scrollButton_, musicSwitch_, treasure_, chest_;
  std::vector<int> treasureOrder_;
  bool treasureShown_ = false;  // this module visit has had its treasure
  double treasureShownAt_ = 0;
  std::shared_ptr<rt::Sound> treasureVoice_;
  std::shared_ptr<rt::SoundChannel> voiceChannel_;
  // Module 1's control bar and its shown place, taken when its story first starts; hidden
  // is 200 px below. Moves always end on one of the two, whatever moved the bar before.
  std::weak_ptr<rt::DisplayObject> bar_;
  double barShownY_ = 0;
};

}  // namespace host
