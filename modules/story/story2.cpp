// Module 2 (level 2): "The Little Seed", one story clip without controls. It plays from its
// first frame when the module opens and ends the module at its last frame.
#include "modules/story/story_common.hpp"
#include "runtime/package_abi.hpp"

namespace story2 {

inline constexpr int kStoryEnd = 1676;

// Nothing of its own runs on timers or music channels: TimeOff has nothing to stop.
class Root : public story::StoryTimeline {
 public:
  Root() : StoryTimeline(2) {}
  void TimeOff() override {}
};

class Story : public rt::Clip {
 public:
  Story() {
    addFrameScript(kStoryEnd, [this] {
      stop();
      if (auto* r = lesson::ancestorOf<Root>(*this)) r->storyEnded();
    });
  }
};

}  // namespace story2

TAMORELO_PACKAGE_CLASSES(reg) {
  reg.bind<story2::Root>("S2_Root");
  reg.bind<story2::Story>("S2_Story");
}
