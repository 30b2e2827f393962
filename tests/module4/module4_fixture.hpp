#pragma once
// Module 4 loaded the way the host loads it: a stand-in host holding the loader, the main
// timeline sent to its last frame, LockLevel called. Helpers reach the quiz on the quiz
// sequence by name and act on it with the pointer, on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "contract/module_contract.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/stand_in_host.hpp"

namespace m4test {

inline constexpr const char* kPackage = "assets/PW31K7R5T826004.so";

using StandInHost = rt::test::StandInHost;

class Module4 : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_shared<StandInHost>();
    h.stage().addChild(host);
    ldr = h.load(kPackage, host.get());
    root = ldr->contentAs<rt::Clip>();
    ASSERT_TRUE(root) << "the package did not load";
    root->gotoAndStop(root->totalFrames());
    ASSERT_NE(module(), nullptr);
    module()->LockLevel();
    ASSERT_TRUE(seq());
  }

  contract::Module* module() const { return dynamic_cast<contract::Module*>(root.get()); }
  rt::ClipPtr seq() const { return root->findAs<rt::Clip>("Main_mc.QuizGroup_mc"); }
  rt::ClipPtr quiz() const { return seq() ? seq()->child<rt::Clip>("Quiz_mc") : nullptr; }
  rt::ClipPtr in(std::string_view name) const {
    auto q = quiz();
    return q ? q->child<rt::Clip>(name) : nullptr;
  }
  rt::ClipPtr in(std::string_view parent, std::string_view name) const {
    auto p = in(parent);
    return p ? p->child<rt::Clip>(name) : nullptr;
  }
  // Shows quiz k the way its predecessor's next button leaves it: every sound stopped.
  void showQuiz(int k) {
    rt::stopAllSounds();
    seq()->gotoAndStop(k);
    shownAt = h.now();
    h.frames(2);
    ASSERT_EQ(seq()->currentFrame(), k);
  }

  static rt::Value field(const rt::DisplayObject& o, std::string_view name) {
    auto v = o.field(name);
    EXPECT_TRUE(v.has_value()) << "no field " << name << " on " << o.name();
    return v.value_or(rt::Value{});
  }
  static double number(const rt::DisplayObject& o, std::string_view name) {
    return rt::toNumber(field(o, name));
  }
  static std::string text(const rt::DisplayObject& o, std::string_view name) {
    return rt::toText(field(o, name));
  }
  double quizNumber(std::string_view name) const { return number(*quiz(), name); }
  std::string quizText(std::string_view name) const { return text(*quiz(), name); }
  double mainNumber(std::string_view name) const { return number(*root, name); }

  void tap(std::string_view name) { h.tap(*quiz()->getChildByName(name)); }
  void tap(const rt::DisplayPtr& obj) {
    ASSERT_TRUE(obj);
    h.tap(*obj);
  }
  // The box a button covers on the stage, shown or not: where a finger that taps it lies.
  rt::Rect bounds(std::string_view name) const { return quiz()->getChildByName(name)->getBounds(nullptr); }
  bool shown(std::string_view name) const {
    auto o = quiz()->getChildByName(name);
    return o && o->visible();
  }

  // --- quiz 1: b1_mc .. b10_mc, right ones bound to bt__11
  rt::ClipPtr choice(int i) const { return in("b" + std::to_string(i) + "_mc"); }
  std::vector<int> choices(bool right) const {
    std::vector<int> out;
    for (int i = 1; i <= 10; ++i)
      if ((choice(i)->symbolName() == "bt__11") == right) out.push_back(i);
    return out;
  }
  void select(const std::vector<int>& which) {
    for (int i : which) h.tap(*choice(i));
  }

  // --- sounds
  bool playing(std::string_view name) { return h.mixer().isPlaying(name); }
  int plays(std::string_view name) { return h.mixer().playCount(name); }

  rt::test::Harness h;
  std::shared_ptr<StandInHost> host;
  std::shared_ptr<rt::Loader> ldr;
  rt::ClipPtr root;
  double shownAt = 0;  // when showQuiz made the quiz
};

}  // namespace m4test
