#include "host/panels.hpp"

#include <algorithm>

#include "host/levels.hpp"
#include "runtime/random.hpp"
#include "runtime/runtime.hpp"
#include "runtime/tween.hpp"

namespace host {

namespace {

constexpr const char* kHidden = "HideScroll";
constexpr const char* kShown = "ShowScroll";
constexpr const char* kStoryBar = "Main_mc.Movie_mc.bar";
constexpr double kTreasureFadeMs = 1000;
constexpr const char* kTreasureVoice = "HostTapTreasure";  // "Tap the treasure!"

// A tap anywhere on the home button (its parts included) counts as a tap on it.
bool tappedChildNamed(const rt::DisplayObject* target, const rt::DisplayObject& panel, std::string_view name) {
  for (auto* o = target; o && o != &panel; o = o->parent())
    if (o->name() == name) return true;
  return false;
}

}  // namespace

void Panels::setUp() {
  scrollVisible_ = kHidden;
  treasureOrder_.clear();
  treasure_ = namedClip(host_, "Treasure_mc");
  chest_ = namedClip(host_, "Treasure_mc.Box_mc");
  treasureVoice_ = rt::Sound::fromLibrary(kTreasureVoice);
  pagePanel_ = namedClip(host_, "PageUI_mc");
  mapPanel_ = namedClip(host_, "MainUI_mc");
  pageArrow_ = namedClip(host_, "PageUI_mc.Panel_mc.Arrow_mc");
  scrollButton_ = namedClip(host_, "PageUI_mc.Panel_mc.ScorllBar_mc");
  musicSwitch_ = namedClip(host_, "MainUI_mc.Panel_mc.MusicControl_mc");
}

void Panels::resetForOpening() {
  if (treasure_) {
    treasure_->setVisible(false);
    treasure_->on(rt::Ev::Tap, "PressTreasure", host_, [this](rt::Clip&, rt::Event& e) { treasureTapped(e); });
  }
  if (chest_) chest_->gotoAndStop(1);
  if (scrollButton_) scrollButton_->setVisible(false);
}

void Panels::arm() {
  for (const auto& panel : {mapPanel_, pagePanel_}) {
    if (!panel) continue;
    panel->setButtonMode(true);
    panel->on(rt::Ev::Tap, "UIMove", host_, [this](rt::Clip&, rt::Event& e) {
      if (auto* p = e.current<rt::Clip>()) panelTapped(*p, e);
    });
  }
  if (scrollButton_)
    scrollButton_->on(rt::Ev::Tap, "ScrollBarStatus", host_, [this](rt::Clip&) { toggleStoryBar(); });
  if (pagePanel_) pagePanel_->setVisible(false);
}

void Panels::drawTreasureOrder() {
  std::vector<int> left;
  for (int i = 1; i <= kLevelCount; ++i) left.push_back(i);
  treasureOrder_.clear();
  while (!left.empty()) treasureOrder_.push_back(rt::takeRandom(left));
}

void Panels::panelTapped(rt::Clip& panel, rt::Event& e) {
  // A sliding panel carries its home button under a finger still tapping where the other
  // buttons were (or where the closed panel's tab was): only the home button of a panel
  // standing open leaves the module.
  bool standingOpen = panel.currentFrame() == panel.totalFrames() && !panel.isPlaying() &&
                      !panel.has(rt::Ev::EnterFrame, "UIBack");
  if (panel.currentFrame() == 1) {
    panel.gotoAndPlay(2);
  } else if (panel.currentFrame() == panel.totalFrames()) {
    startRollBack(panel);
  }
  if (standingOpen && tappedChildNamed(e.target, panel, "Home_mc")) links_.home();
}

void Panels::startRollBack(rt::Clip& panel) {
  panel.on(rt::Ev::EnterFrame, "UIBack", host_, [this](rt::Clip&, rt::Event& e) {
    if (auto* p = e.current<rt::Clip>()) rollBack(*p);
  });
}

void Panels::rollBack(rt::Clip& panel) {
  panel.prevFrame();
  if (panel.currentFrame() != 1) return;
  if (pageArrow_) pageArrow_->gotoAndStop(1);
  panel.off(rt::Ev::EnterFrame, "UIBack");
}

void Panels::showForModule() {
  treasureShown_ = false;
  bar_.reset();
  if (pagePanel_) {
    // A roll-back still running from the last module must not hide the new panel.
    pagePanel_->off(rt::Ev::EnterFrame, "UIBack");
    pagePanel_->off(rt::Ev::EnterFrame, "CurrentFrame");
    pagePanel_->setVisible(true);
    pagePanel_->gotoAndStop(1);
  }
  if (pageArrow_) pageArrow_->gotoAndStop(1);
  if (mapPanel_) {
    mapPanel_->off(rt::Ev::EnterFrame, "UIBack");
    mapPanel_->setVisible(false);
    mapPanel_->gotoAndStop(1);
  }
}

void Panels::showMap() {
  if (treasure_) treasure_->setVisible(false);
  if (voiceChannel_) voiceChannel_->stop();
  voiceChannel_.reset();
  if (mapPanel_) mapPanel_->setVisible(true);
  if (pagePanel_)
    pagePanel_->on(rt::Ev::EnterFrame, "CurrentFrame", host_,
                   [this](rt::Clip&) { hidePagePanelWhenClosed(); });
}

void Panels::hidePagePanelWhenClosed() {
  if (!pagePanel_) return;
  if (pagePanel_->currentFrame() == 1) {
    pagePanel_->off(rt::Ev::EnterFrame, "CurrentFrame");
    pagePanel_->setVisible(false);
    if (scrollButton_) scrollButton_->setVisible(false);
    return;
  }
  // Home tapped while the panel was still sliding open: it stops open on the map; roll it
  // back so that it goes, instead of staying over the map panel.
  if (pagePanel_->currentFrame() == pagePanel_->totalFrames() && !pagePanel_->isPlaying() &&
      !pagePanel_->has(rt::Ev::EnterFrame, "UIBack")) {
    startRollBack(*pagePanel_);
  }
}

void Panels::keepBarPlace(const rt::DisplayPtr& bar) {
  if (bar && bar_.lock() != bar) {
    bar_ = bar;
    barShownY_ = bar->y();
  }
}

void Panels::storyStarted() {
  if (!slot_.inUse()) return;
  if (pageArrow_) pageArrow_->gotoAndStop(3);
  if (pagePanel_) pagePanel_->gotoAndStop(1);
  if (scrollButton_) scrollButton_->setVisible(true);
  // Module 1 calls this as its story starts, before it moves its bar: the bar still
  // stands where the story shows it. A later start (after seeking back) keeps that place.
  auto root = slot_.moduleClip();
  keepBarPlace(root ? root->find(kStoryBar) : nullptr);
}

// Each tap moves the bar from where it stands to its hidden or its shown place; a move
// still running (the module's own, or the last tap's) gives way to it.
void Panels::toggleStoryBar() {
  auto root = slot_.moduleClip();
  auto bar = root ? root->find(kStoryBar) : nullptr;
  if (!bar) return;
  keepBarPlace(bar);
  double y = bar->y();
  if (scrollVisible_ == kHidden) {
    rt::tween(bar, rt::TweenProp::Y, rt::Ease::RegularOut, y, barShownY_ + 200, 1000);
    scrollVisible_ = kShown;
  } else {
    rt::tween(bar, rt::TweenProp::Y, rt::Ease::ElasticOut, y, barShownY_, 2000);
    scrollVisible_ = kHidden;
  }
}

// Once per module visit: a module whose ending runs twice (two right answers in quick
// succession) must not fade the chest out and slide the panel in again.
void Panels::showTreasure(int n) {
  if (!slot_.inUse() || treasureShown_) return;
  if (!treasure_) return;
  treasureShown_ = true;
  int index = n - 2;
  int count = static_cast<int>(treasureOrder_.size());
  if (index < 0 || index >= count) {
    rt::logWarn("host: ShowTreasure(" + std::to_string(n) + ") is not a level result");
    index = std::clamp(index, 0, std::max(0, count - 1));
  }
  treasure_->gotoAndStop(treasureOrder_.empty() ? 1 : treasureOrder_[index]);
  treasure_->setVisible(true);
  if (chest_) chest_->gotoAndPlay(2);
  // Just above the module: below the page panel, Mask_mc, levelNum_mc (and the quit
  // dialog, when it is up).
  int module = host_.getChildIndex(slot_.loader().get()), own = host_.getChildIndex(treasure_.get());
  if (module < 0)
    host_.setChildIndex(treasure_.get(), std::max(0, host_.numChildren() - 4));
  else
    host_.setChildIndex(treasure_.get(), own < module ? module : module + 1);
  rt::tween(treasure_, rt::TweenProp::Alpha, rt::Ease::RegularOut, 0, 1, kTreasureFadeMs);
  treasureShownAt_ = rt::getTimer();
  // Said once the chest can be collected, so that the words and the chance come together.
  rt::setTimeout(host_, kTreasureFadeMs, [this](rt::Clip&) {
    if (slot_.inUse() && treasureShown_ && treasureVoice_) voiceChannel_ = treasureVoice_->play();
  });
  if (pagePanel_) pagePanel_->gotoAndPlay(2);
  if (scrollButton_) scrollButton_->setVisible(false);
}

// The dimming round the chest lies inside Treasure_mc, over the whole module: it takes the
// taps a child goes on making as a game ends, and only the chest and its treasure collect
// it, once they have faded in.
void Panels::treasureTapped(const rt::Event& e) {
  if (!treasureShown_ || rt::getTimer() - treasureShownAt_ < kTreasureFadeMs) return;
  if (!tappedChildNamed(e.target, *treasure_, "Box_mc") && !tappedChildNamed(e.target, *treasure_, "Item_mc"))
    return;
  if (pagePanel_) {
    pagePanel_->gotoAndStop(1);
    pagePanel_->setVisible(false);
  }
  links_.home();
}

}  // namespace host
