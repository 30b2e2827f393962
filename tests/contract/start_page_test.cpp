// Every lesson module run by itself, with no host: its own start page on frame 1, whose
// start button plays on to the last frame, where the module's content is.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "contract/module_contract.hpp"
#include "runtime/clip.hpp"
#include "runtime/value.hpp"
#include "tests/support/case_names.hpp"
#include "tests/support/harness.hpp"

namespace {

using testsupport::PrintTo;

struct StartPage {
  const char* name;
  const char* package;
  const char* notOnStartPage;           // a child the start page does not have yet
  const char* content;                  // shown on the last frame
  const char* sound = nullptr;          // playing once there, if any
  const char* field = nullptr;          // a field the start sets, if any
  std::optional<double> fieldValue{};
};

class ModuleStartPage : public ::testing::TestWithParam<StartPage> {};

TEST_P(ModuleStartPage, ByItselfTheStartButtonLeadsToTheLastFrame) {
  const auto& c = GetParam();
  rt::test::Harness h;
  auto alone = h.loadRoot(c.package);
  ASSERT_TRUE(alone);
  h.advance(500);
  EXPECT_EQ(alone->currentFrame(), contract::ModuleTimeline::kStartFrame);
  EXPECT_FALSE(alone->find(c.notOnStartPage)) << c.notOnStartPage;
  // TimeOff before anything has started touches nothing.
  dynamic_cast<contract::Module&>(*alone).TimeOff();
  auto start = alone->getChildByName("start_btn");
  ASSERT_TRUE(start);
  h.tap(*start);
  h.frames(5);
  EXPECT_EQ(alone->currentFrame(), contract::ModuleTimeline::kLastFrame);
  EXPECT_FALSE(alone->isPlaying());
  EXPECT_TRUE(alone->find(c.content)) << c.content;
  if (c.sound) {
    EXPECT_TRUE(h.mixer().isPlaying(c.sound)) << c.sound;
  }
  if (c.field) {
    EXPECT_EQ(rt::toNumber(*alone->field(c.field)), *c.fieldValue) << c.field;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleStartPage,
    ::testing::Values(
        StartPage{"Story1", "assets/PW31K7R5T826001.so", "Main_mc", "Main_mc"},
        StartPage{"Story2", "assets/PW31K7R5T826002.so", "Story_mc", "Story_mc"},
        StartPage{"Module3", "assets/PW31K7R5T826003.so", "Main_mc", "Main_mc.GameGroup_mc.Game_mc",
                  nullptr, "Checksound", 1},
        StartPage{"Module4", "assets/PW31K7R5T826004.so", "Main_mc", "Main_mc.QuizGroup_mc.Quiz_mc"},
        StartPage{"Module5", "assets/PW31K7R5T826005.so", "Main_mc", "Main_mc.LeadIn_mc",
                  "R826005intro"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
