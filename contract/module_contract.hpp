#pragma once
// The module contract: what every lesson module's main timeline offers the host, and what
// modules call back on the host. Host and modules know each other only through this.
#include <string>

#include "runtime/clip.hpp"
#include "runtime/loader.hpp"

namespace contract {

// Offered by every module's main timeline.
class Module {
 public:
  virtual ~Module() = default;
  int LockOpenNum = 0;         // after LockLevel: the module's level; after LockLevelPass: its result
  int LockLevelChangeNum = 0;  // set by the module's own ending: its level + 1 (8 for level 7)
  virtual void LockLevel() = 0;
  virtual void LockLevelPass() { LockOpenNum = LockLevelChangeNum; }
  virtual void TimeOff() = 0;  // stops the module's own repeating timers and music
};

// Offered by the host to modules. The host ignores ShowTreasure and PageUIChange from a
// module it has already left, so a late timer of an unloaded module changes nothing.
class Host {
 public:
  virtual ~Host() = default;
  virtual void ShowTreasure(int n) = 0;
  virtual void PageUIChange() = 0;
  std::string ScrollVisible = "HideScroll";  // "HideScroll" | "ShowScroll"
};

// The host, reached up from a module's main timeline through its loader; nullptr when the
// module runs by itself (or has been unloaded).
inline Host* hostOf(const rt::DisplayObject& moduleRoot) {
  auto* loader = moduleRoot.parent();
  auto* host = loader ? loader->parent() : nullptr;
  return dynamic_cast<Host*>(host);
}

// The host from anywhere inside a module (an end clip deep in a page, say): the nearest
// ancestor that is the host; nullptr when there is none.
inline Host* findHost(const rt::DisplayObject& inside) {
  for (auto* p = inside.parent(); p; p = p->parent())
    if (auto* h = dynamic_cast<Host*>(p)) return h;
  return nullptr;
}

// Base of a module main timeline: frame 1 is the start page (stop; `start_btn` plays from
// "game1"). Subclasses attach their last-frame script with addFrameScript(5, ...), which must
// stop, or call stopAtLastFrame() when that frame needs nothing else.
class ModuleTimeline : public rt::Clip, public Module {
 public:
  explicit ModuleTimeline(int level) : level_(level) {
    expose("LockOpenNum", LockOpenNum);
    expose("LockLevelChangeNum", LockLevelChangeNum);
    addFrameScript(1, [this] {
      stop();
      if (auto b = getChildByName("start_btn")) {
        b->setButtonMode(true);
        b->on(rt::Ev::Tap, "start", [this](rt::Event&) { gotoAndPlay("game1"); });
      }
    });
  }
  void LockLevel() override { LockOpenNum = level_; }
  int level() const { return level_; }
  void stopAtLastFrame(int last = 5) {
    addFrameScript(last, [this] { stop(); });
  }
  // Called by the module's ending: sets the result and asks the host for the treasure.
  void finish() {
    LockLevelChangeNum = level_ + 1;
    if (auto* h = hostOf(*this)) h->ShowTreasure(LockLevelChangeNum);
  }

 private:
  int level_;
};

}  // namespace contract
