#pragma once
// What the two story packages share: the main timeline base and the story's ending.
#include <string>
#include <string_view>

#include "contract/module_contract.hpp"
#include "modules/common/kit.hpp"
#include "runtime/clip.hpp"
#include "runtime/log.hpp"

namespace story {

// The host, or nullptr with a log line naming what was skipped (the module runs by itself).
inline contract::Host* hostFor(const contract::ModuleTimeline& root, std::string_view what) {
  auto* h = contract::hostOf(root);
  if (!h) rt::logInfo("story: no host above the module; skipped " + std::string(what));
  return h;
}

// A story module's main timeline: the contract's frames, the story on the last.
class StoryTimeline : public contract::ModuleTimeline {
 public:
  explicit StoryTimeline(int level) : ModuleTimeline(level) {}

  // The story's last frame: the result and the treasure, once per module, however often
  // the story is played to its end.
  void storyEnded() {
    if (finished()) return;
    LockLevelChangeNum = level() + 1;
    if (auto* h = hostFor(*this, "ShowTreasure")) h->ShowTreasure(LockLevelChangeNum);
  }
};

}  // namespace story
