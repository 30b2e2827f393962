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
}

void AppIndex::ScrollBarStatus() {
  auto root = moduleClip();
  auto bar = root ? root->find("Main_mc.Movie_mc.bar") : nullptr;
  if (!bar) return;
  if (barTween_) barTween_->stop();  // the new move starts from where the bar is now
  double y = bar->y();
  if (ScrollVisible == "HideScroll") {
    barTween_ = rt::tween(bar, rt::TweenProp::Y, rt::Ease::RegularOut, y, y + 200, 1000);
    ScrollVisible = "ShowScroll";
  } else {
    barTween_ = rt::tween(bar, rt::TweenProp::Y, rt::Ease::ElasticOut, y, y - 200, 2000);
    ScrollVisible = "HideScroll";
  }
}

void AppIndex::Treasure() {
  while (!TreasureArray.empty()) TreasureRandomArray.push_back(rt::takeRandom(TreasureArray));
}

void AppIndex::ShowTreasure(int n) {
  if (!slotInUse_) return;
  if (!treasure_) return;
  int index = n - 2;
  if (index < 0 || index >= static_cast<int>(TreasureRandomArray.size())) {
    rt::logWarn("host: ShowTreasure(" + std::to_string(n) + ") is not a level result");
    index = std::clamp(index, 0, std::max(0, static_cast<int>(TreasureRandomArray.size()) - 1));
  }
  treasure_->gotoAndStop(TreasureRandomArray.empty() ? 1 : TreasureRandomArray[index]);
  treasure_->setVisible(true);
  if (box_) box_->gotoAndPlay(2);
  int fourth = numChildren() - 4;
  setChildIndex(treasure_.get(), std::max(0, fourth));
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
