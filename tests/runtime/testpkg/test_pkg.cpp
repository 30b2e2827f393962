// A tiny package that proves the loader end to end: a main timeline class that counts its
// frame scripts, and a scene class bound by symbol name.
#include "runtime/clip.hpp"
#include "runtime/package_abi.hpp"

namespace testpkg {

class TestRoot : public rt::Clip {
 public:
  TestRoot() {
    expose("kind", kind);
    expose("scripts", scripts);
    addFrameScript(1, [this] {
      ++scripts;
      stop();
    });
    addFrameScript(5, [this] {
      ++scripts;
      stop();
    });
  }
  std::string kind = "TestRoot";
  int scripts = 0;
};

class TestScene : public rt::Clip {
 public:
  TestScene() { expose("kind", kind); }
  std::string kind = "TestScene";
};

}  // namespace testpkg

TAMORELO_PACKAGE_CLASSES(reg) {
  reg.bind<testpkg::TestRoot>("TestRoot");
  reg.bind<testpkg::TestScene>("TestScene");
}
