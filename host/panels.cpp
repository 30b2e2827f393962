// The map panel and the page panel, module 1's scroll-bar toggle and the treasure reward.
#include <algorithm>

#include "host/app_index.hpp"
#include "runtime/log.hpp"
#include "runtime/random.hpp"
#include "runtime/runtime.hpp"
#include "runtime/tween.hpp"

namespace host {

namespace {

// A tap anywhere on the home button (its parts included) counts as a tap on it.
bool tappedChildNamed(const rt::DisplayObject* target, const rt::DisplayObject& panel, std::string_view name) {
  for (auto* o = target; o && o != &panel; o = o->parent())
    if (o->name() == name) return true;
  return false;
}

}  // namespace

void AppIndex::UIMove(rt::Clip& panel, rt::Event& e) {
  if (panel.currentFrame() == 1) {
    panel.gotoAndPlay(2);
  } else if (panel.currentFrame() == panel.totalFrames()) {
    panel.on(rt::Ev::EnterFrame, "UIBack", *this, &AppIndex::panelFrame);
  }
  if (tappedChildNamed(e.target, panel, "Home_mc")) BackHome();
}

// A panel's own listeners: the panel is the event's object.
void AppIndex::panelTapped(rt::Event& e) {
  if (auto* panel = e.current<rt::Clip>()) UIMove(*panel, e);
}

void AppIndex::panelFrame(rt::Event& e) {
  if (auto* panel = e.current<rt::Clip>()) UIBack(*panel);
}

void AppIndex::UIBack(rt::Clip& panel) {
  panel.prevFrame();
  if (panel.currentFrame() != 1) return;
  if (pageArrow_) pageArrow_->gotoAndStop(1);
  panel.off(rt::Ev::EnterFrame, "UIBack");
}

void AppIndex::CurrentFrame() {
  if (!pageUI_) return;
  if (pageUI_->currentFrame() == 1) {
    pageUI_->off(rt::Ev::EnterFrame, "CurrentFrame");
    pageUI_->setVisible(false);
    if (ScrollBarMc) ScrollBarMc->setVisible(false);
    return;
  }
  // Home tapped while the panel was still sliding open: it stops open on the map; roll it
  // back so that it goes, instead of staying over the map panel.
  if (pageUI_->currentFrame() == pageUI_->totalFrames() && !pageUI_->isPlaying() &&
      !pageUI_->has(rt::Ev::EnterFrame, "UIBack")) {
    pageUI_->on(rt::Ev::EnterFrame, "UIBack", *this, &AppIndex::panelFrame);
  }
}

void AppIndex::PageUIChange() {
  if (!slotInUse_) return;
  if (pageArrow_) pageArrow_->gotoAndStop(3);
  if (pageUI_) pageUI_->gotoAndStop(1);
  if (ScrollBarMc) ScrollBarMc->setVisible(true);
  // Module 1 calls this as its story starts, before it moves its bar: the bar still
  // stands where the story shows it. A later start (after seeking back) keeps that place.
  auto root = moduleClip();
  auto bar = root ? root->find("Main_mc.Movie_mc.bar") : nullptr;
  if (bar && bar_.lock() != bar) {
    bar_ = bar;
    barShownY_ = bar->y();
  }
}

// Each tap moves the bar from where it stands to its hidden or its shown place; a move
// still running (the module's own, or the last tap's) gives way to it.
void AppIndex::ScrollBarStatus() {
  auto root = moduleClip();
  auto bar = root ? root->find("Main_mc.Movie_mc.bar") : nullptr;
  if (!bar) return;
  if (bar_.lock() != bar) {
    bar_ = bar;
    barShownY_ = bar->y();
  }
  double y = bar->y();
  if (ScrollVisible == "HideScroll") {
    rt::tween(bar, rt::TweenProp::Y, rt::Ease::RegularOut, y, barShownY_ + 200, 1000);
    ScrollVisible = "ShowScroll";
  } else {
    rt::tween(bar, rt::TweenProp::Y, rt::Ease::ElasticOut, y, barShownY_, 2000);
    ScrollVisible = "HideScroll";
  }
}

void AppIndex::Treasure() {
  while (!TreasureArray.empty()) TreasureRandomArray.push_back(rt::takeRandom(TreasureArray));
}

// Once per module visit: a module whose ending runs twice (two right answers in quick
// succession) must not fade the chest out and slide the panel in again.
void AppIndex::ShowTreasure(int n) {
  if (!slotInUse_ || treasureShown_) return;
  if (!treasure_) return;
  treasureShown_ = true;
  int index = n - 2;
  if (index < 0 || index >= static_cast<int>(TreasureRandomArray.size())) {
    rt::logWarn("host: ShowTreasure(" + std::to_string(n) + ") is not a level result");
    index = std::clamp(index, 0, std::max(0, static_cast<int>(TreasureRandomArray.size()) - 1));
  }
  treasure_->gotoAndStop(TreasureRandomArray.empty() ? 1 : TreasureRandomArray[index]);
  treasure_->setVisible(true);
  if (box_) box_->gotoAndPlay(2);
  // Just above the module: below the page panel, Mask_mc, levelNum_mc (and the quit
  // dialog, when it is up).
  int module = getChildIndex(ldr.get()), own = getChildIndex(treasure_.get());
  if (module < 0)
    setChildIndex(treasure_.get(), std::max(0, numChildren() - 4));
  else
    setChildIndex(treasure_.get(), own < module ? module : module + 1);
  rt::tween(treasure_, rt::TweenProp::Alpha, rt::Ease::RegularOut, 0, 1, 1000);
  if (pageUI_) pageUI_->gotoAndPlay(2);
  if (ScrollBarMc) ScrollBarMc->setVisible(false);
}

void AppIndex::PressTreasure() {
  if (pageUI_) {
    pageUI_->gotoAndStop(1);
    pageUI_->setVisible(false);
  }
  BackHome();
}

}  // namespace host
