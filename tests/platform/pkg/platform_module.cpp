// A lesson module stand-in: the module contract over a two-frame main timeline.
#include "contract/module_contract.hpp"
#include "runtime/package_abi.hpp"

namespace platformtest {

class PlatformModule : public contract::ModuleTimeline {
 public:
  PlatformModule() : contract::ModuleTimeline(3) { expose("score", score_); }
  void TimeOff() override {}

 private:
  int score_ = 7;
};

}  // namespace platformtest

TAMORELO_PACKAGE_CLASSES(reg) { reg.bind<platformtest::PlatformModule>("PlatformModule"); }
