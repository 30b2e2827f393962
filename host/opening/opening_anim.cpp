// The opening's one script: its title animation stops on frame 125 and moves the opening's
// main timeline on to its next frame, where that timeline stops.
#include "runtime/clip.hpp"
#include "runtime/package_abi.hpp"

namespace host::opening {

class OpeningAnim : public rt::Clip {
 public:
  static constexpr int kLastFrame = 125;
  OpeningAnim() {
    addFrameScript(kLastFrame, [this] {
      stop();
      if (auto* main = dynamic_cast<rt::Clip*>(parent())) main->nextFrame();
    });
  }
};

}  // namespace host::opening

TAMORELO_PACKAGE_CLASSES(reg) { reg.bind<host::opening::OpeningAnim>("OpeningAnim"); }
