#pragma once
// What the two story packages share: the main timeline base, weak handler binding, child
// look-ups and the story's ending. Everything here has internal linkage: each package
// carries its own copy, so the two never bind to each other's code in the one process.
#include <memory>
#include <string>
#include <string_view>

#include "contract/module_contract.hpp"
#include "runtime/clip.hpp"
#include "runtime/log.hpp"

namespace story {
namespace {

// The nearest ancestor of type T, or nullptr.
template <class T>
T* ancestorOf(const rt::DisplayObject& o) {
  for (rt::Container* p = o.parent(); p; p = p->parent())
    if (auto* t = dynamic_cast<T*>(p)) return t;
  return nullptr;
}

// A listener that calls `fn` on `self` while it lives, and does nothing once it is gone:
// the objects that carry the listener may outlive the one that handles it.
template <class T>
rt::Listener weakHandler(T& self, void (T::*fn)()) {
  std::weak_ptr<T> w = self.template selfAs<T>();
  return [w, fn](rt::Event&) {
    if (auto s = w.lock()) ((*s).*fn)();
  };
}

inline void setShown(const rt::DisplayPtr& obj, bool on) {
  if (obj) obj->setVisible(on);
}

// The host, or nullptr with a log line naming what was skipped (the module runs by itself).
inline contract::Host* hostFor(const contract::ModuleTimeline& root, std::string_view what) {
  auto* h = contract::hostOf(root);
  if (!h) rt::logInfo("story: no host above the module; skipped " + std::string(what));
  return h;
}

// A story module's main timeline: frame 1 is the contract's start page, frame 5 (the last)
// stops and holds the content.
class StoryTimeline : public contract::ModuleTimeline {
 public:
  explicit StoryTimeline(int level) : ModuleTimeline(level) {
    addFrameScript(totalFramesOfContract, [this] { stop(); });
  }
  static constexpr int totalFramesOfContract = 5;

  // The story's last frame: the result and the treasure, once per module, however often
  // the story is played to its end.
  void storyEnded() {
    if (LockLevelChangeNum != 0) return;
    LockLevelChangeNum = level() + 1;
    if (auto* h = hostFor(*this, "ShowTreasure")) h->ShowTreasure(LockLevelChangeNum);
  }
};

}  // namespace
}  // namespace story
