#pragma once
// Module 5 loaded the way the host loads it: a stand-in host holding the loader, the main
// timeline sent to its last frame, LockLevel called. A session reads the quiz by name and
// plays it with the pointer, on the virtual clock, from a given random seed.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "contract/module_contract.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/stand_in_host.hpp"

namespace m5test {

inline constexpr const char* kPackage = "assets/PW31K7R5T826005.so";
inline constexpr int kLeadInFrames = 90;
inline constexpr int kStartAnimationFrames = 105;

using StandInHost = rt::test::StandInHost;

inline rt::test::Harness::Options seeded(uint64_t seed) {
  rt::test::Harness::Options o;
  o.seed = seed;
  return o;
}

class Session {
 public:
  explicit Session(uint64_t seed = 1) : h(seeded(seed)) {
    host = std::make_shared<StandInHost>();
    h.stage().addChild(host);
    ldr = h.load(kPackage, host.get());
    root = ldr->contentAs<rt::Clip>();
    if (!root) return;
    root->gotoAndStop(root->totalFrames());
    if (module()) module()->LockLevel();
  }
  bool loaded() const { return root && module() && main(); }

  contract::Module* module() const { return dynamic_cast<contract::Module*>(root.get()); }
  rt::ClipPtr main() const { return root ? root->child<rt::Clip>("Main_mc") : nullptr; }
  rt::ClipPtr game() const { return main() ? main()->child<rt::Clip>("Game_mc") : nullptr; }
  rt::ClipPtr gameClip(std::string_view name) const {
    auto g = game();
    return g ? g->child<rt::Clip>(name) : nullptr;
  }
  rt::DisplayPtr gameChild(std::string_view name) const {
    auto g = game();
    return g ? g->getChildByName(name) : nullptr;
  }

  static double number(const rt::DisplayObject& o, std::string_view name) {
    auto v = o.field(name);
    EXPECT_TRUE(v.has_value()) << "no field " << name << " on " << o.name();
    return rt::toNumber(v.value_or(rt::Value{}));
  }
  static std::string text(const rt::DisplayObject& o, std::string_view name) {
    auto v = o.field(name);
    EXPECT_TRUE(v.has_value()) << "no field " << name << " on " << o.name();
    return rt::toText(v.value_or(rt::Value{}));
  }
  int gameNumber(std::string_view name) const { return static_cast<int>(number(*game(), name)); }

  // --- getting there
  void toHowTo() {
    for (int i = 0; i < kLeadInFrames + kStartAnimationFrames + 10 && !game(); ++i) h.frames(1);
  }
  void toQuiz() {
    toHowTo();
    if (auto b = gameChild("startBtn")) h.tap(*b);
  }

  // --- the quiz
  rt::ClipPtr slot(int i) const { return gameClip("itm" + std::to_string(i) + "_mc"); }
  rt::ClipPtr area() const { return gameClip("area1_mc"); }
  rt::ClipPtr judge() const { return gameClip("RabbitMAN_mc"); }
  rt::ClipPtr mark(int stage) const {
    auto marks = gameClip("levelMc");
    return marks ? marks->child<rt::Clip>("lev" + std::to_string(stage)) : nullptr;
  }
  int ans() const { return gameNumber("ans"); }
  int stage() const { return gameNumber("myStage"); }
  std::vector<int> shown() const {
    std::vector<int> v;
    for (int i = 1; i <= 4; ++i) v.push_back(slot(i)->currentFrame());
    return v;
  }
  // The slot number (1 to 4) showing `picture`, 0 when none does.
  int slotShowing(int picture) const {
    for (int i = 1; i <= 4; ++i)
      if (slot(i)->currentFrame() == picture) return i;
    return 0;
  }
  int rightSlot() const { return slotShowing(ans()); }
  int wrongSlot() const { return rightSlot() % 4 + 1; }
  rt::Point centre(const rt::DisplayObject& o) const { return rt::test::Harness::centerOf(o); }
  // Picks slot i up at its centre and lets go with its centre at (x, y).
  void dragSlotTo(int i, double x, double y) {
    rt::Point a = centre(*slot(i));
    h.drag(a.x, a.y, x, y);
  }
  void dropOnArea(int i) {
    rt::Point b = centre(*area());
    dragSlotTo(i, b.x, b.y);
  }
  bool onArea(int i) const { return slot(i)->x() == area()->x() && slot(i)->y() == area()->y(); }
  void check() { h.tap(*gameChild("yesno_btn")); }
  void next() { h.tap(*gameChild("nxst_btn")); }
  bool shownNow(std::string_view name) const {
    auto o = gameChild(name);
    return o && o->visible();
  }
  // One right answer: the right picture onto the area, then the check.
  void answerRight() {
    dropOnArea(rightSlot());
    check();
  }

  // --- sounds
  bool playing(std::string_view name) { return h.mixer().isPlaying(name); }
  int plays(std::string_view name) { return h.mixer().playCount(name); }

  rt::test::Harness h;
  std::shared_ptr<StandInHost> host;
  std::shared_ptr<rt::Loader> ldr;
  rt::ClipPtr root;
};

}  // namespace m5test
