// The module slot: opening the tapped level's module under the page panel and leaving it.
#include <string>

#include "host/app_index.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace host {

namespace {
constexpr const char* kPackageExtension = ".so";
}

rt::ClipPtr AppIndex::moduleClip() const { return ldr ? ldr->contentAs<rt::Clip>() : nullptr; }

contract::Module* AppIndex::module() const {
  auto c = ldr ? ldr->content() : nullptr;
  return dynamic_cast<contract::Module*>(c.get());
}

void AppIndex::LoadGame() {
  slotInUse_ = true;
  treasureShown_ = false;
  bar_.reset();
  music_.pauseForModule();

  if (pageUI_) {
    // A roll-back still running from the last module must not hide the new panel.
    pageUI_->off(rt::Ev::EnterFrame, "UIBack");
    pageUI_->off(rt::Ev::EnterFrame, "CurrentFrame");
    pageUI_->setVisible(true);
    pageUI_->gotoAndStop(1);
  }
  if (pageArrow_) pageArrow_->gotoAndStop(1);
  if (mainUI_) {
    mainUI_->off(rt::Ev::EnterFrame, "UIBack");
    mainUI_->setVisible(false);
    mainUI_->gotoAndStop(1);
  }

  ldr->on(rt::Ev::Complete, "onLoaderComplete", *this, &AppIndex::onLoaderComplete);
  ldr->on(rt::Ev::Error, "onLoaderError", [](rt::Event& e) {
    // The page panel stays up; its home button leads back with result 0.
    rt::logWarn("host: the module could not be loaded: " + e.text);
  });
  if (GameNum >= 1 && GameNum <= static_cast<int>(GameArray.size())) {
    auto ms = static_cast<long long>(rt::getTimer());
    moduleRequest_ = "assets/" + GameArray[GameNum - 1] + kPackageExtension + "?nf=" + std::to_string(ms);
    ldr->load(moduleRequest_);
  } else {
    rt::logWarn("host: no module file for level " + std::to_string(GameNum));
  }

  raise(ldr);
  raise(pageUI_);
  raise(mask_);
  raise(levelNum_);

  rt::setTimeout(*this, 500, &AppIndex::levelNumShow);
  if (levelNum_) levelNum_->gotoAndStop(NowLevel);
  rt::setTimeout(*this, 1000, &AppIndex::TamStop);
  if (wave_) wave_->gotoAndStop(1);
}

void AppIndex::onLoaderComplete() {
  auto root = moduleClip();
  if (!root) return;
  root->gotoAndStop(root->totalFrames());
  auto* m = module();
  if (!m) {
    rt::logWarn("host: " + ldr->packageName() + " does not offer the module contract");
    return;
  }
  m->LockLevel();
  LockOpen(m->LockOpenNum);
}

// The two timers of LoadGame always fire; once the child is back on the map they leave
// the badge hidden and the mascot hopping.
void AppIndex::levelNumShow() {
  if (slotInUse_ && levelNum_) levelNum_->setVisible(true);
}

void AppIndex::TamStop() {
  if (!slotInUse_) return;
  for (const auto& c : {tamOf(runningMan_), tamOf(runningManBack_)})
    if (c) c->gotoAndStop(1);
}

void AppIndex::BackHome() {
  if (!slotInUse_) return;
  slotInUse_ = false;

  music_.resumeAfterModule();

  auto* m = module();
  if (m) {
    m->LockLevelPass();
    m->TimeOff();
    ShowLock(m->LockOpenNum);
  } else {
    ShowLock(0);
  }
  // Only 0 and the levels 2 to 8 are results; anything else must not reach the store.
  if (LockOpenNum < 0 || LockOpenNum > kLevelCount + 1) {
    rt::logWarn("host: module result " + std::to_string(LockOpenNum) + " is not a level; taking 0");
    ShowLock(0);
  }
  progressUpdate();
  ldr->off(rt::Ev::Complete, "onLoaderComplete");
  ldr->off(rt::Ev::Error, "onLoaderError");
  ldr->unloadAndStop();  // also drops a load still under way

  if (treasure_) treasure_->setVisible(false);
  if (mainUI_) mainUI_->setVisible(true);
  if (pageUI_) pageUI_->on(rt::Ev::EnterFrame, "CurrentFrame", *this, &AppIndex::CurrentFrame);
  if (levelNum_) levelNum_->setVisible(false);
  mapReturn();
}

}  // namespace host
