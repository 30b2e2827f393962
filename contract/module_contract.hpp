#pragma once
// The module contract: what every lesson module's main timeline offers the host, and what
// modules call back on the host. Host and modules know each other only through this.
#include <string>

#include "runtime/clip.hpp"
#include "runtime/loader.hpp"

// Packages keep their code to themselves (hidden by default); the contract is what they
// share, so its types and their type information are one across the process.
#define TAMORELO_CONTRACT __attribute__((visibility("default")))

namespace contract {

// The nearest ancestor of `o` that is a T, or nullptr.
template <class T>
T* ancestorOf(const rt::DisplayObject& o) {
  for (rt::Container* p = o.parent(); p; p = p->parent())
    if (auto* t = dynamic_cast<T*>(p)) return t;
  return nullptr;
}

// Offered by every module's main timeline.
class TAMORELO_CONTRACT Module {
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
class TAMORELO_CONTRACT Host {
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
inline Host* findHost(const rt::DisplayObject& inside) { return ancestorOf<Host>(inside); }

// Base of every module's main timeline, and the whole of its frames 1 and 5 (so a module
// never attaches scripts to them itself):
//   frame 1  the start page, only when the module runs by itself: stops; `start_btn` plays
//            from "game1", which runs on to frame 5
//   frame 5  the last frame, where the host sends it: stops, then runs onLastFrame(); the
//            module's content is here (in most modules inside `Main_mc`)
// A module gives its level, its TimeOff and, where its last frame does more than stop
// (a flag reset), onLastFrame. Its ending calls finish().
class TAMORELO_CONTRACT ModuleTimeline : public rt::Clip, public Module {
 public:
  static constexpr int kStartFrame = 1;
  static constexpr int kLastFrame = 5;

  explicit ModuleTimeline(int level) : level_(level) {
    expose("LockOpenNum", LockOpenNum);
    expose("LockLevelChangeNum", LockLevelChangeNum);
    addFrameScript(kStartFrame, [this] {
      stop();
      if (auto b = getChildByName("start_btn")) {
        b->setButtonMode(true);
        b->on(rt::Ev::Tap, "start", *this, [](ModuleTimeline& m) { m.gotoAndPlay("game1"); });
      }
    });
    addFrameScript(kLastFrame, [this] {
      stop();
      onLastFrame();
    });
  }
  void LockLevel() override { LockOpenNum = level_; }
  int level() const { return level_; }
  // The module's ending has reported at least once since it was loaded.
  bool finished() const { return LockLevelChangeNum != 0; }
  // The module's ending: sets the result (its level + 1) and asks the host for the treasure.
  // A later report (an ending played again) gives the same value again.
  void finish() {
    LockLevelChangeNum = level_ + 1;
    if (auto* h = hostOf(*this)) h->ShowTreasure(LockLevelChangeNum);
  }

 protected:
  // The last frame's own work, after the timeline has stopped there.
  virtual void onLastFrame() {}

 private:
  int level_;
};

}  // namespace contract
