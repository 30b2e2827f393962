// Module 2: one story clip that plays when the module opens and ends it at frame 1676.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/story/story_fixture.hpp"

namespace story_test {
namespace {

constexpr int kEnd = 1676;

class Story2 : public HostedModule {
 protected:
  // A fatal failure in open() makes gtest skip the test body, so the tests can use module and root
  // without checking them.
  void SetUp() override { open(kModule2); }
  // Looked up afresh on each call; it gives null once leave() has reset root.
  rt::ClipPtr story() const { return clipAt("Story_mc.mv"); }
};

TEST_F(Story2, PlaysFromItsFirstFrameWithItsNarration) {
  ASSERT_TRUE(story());
  EXPECT_EQ(story()->totalFrames(), kEnd);
  EXPECT_EQ(story()->currentFrame(), 1);
  EXPECT_TRUE(story()->isPlaying());
  EXPECT_EQ(module->LockOpenNum, 2);
  ASSERT_TRUE(playing("story2"));
  EXPECT_DOUBLE_EQ(h.mixer().last("story2")->startMs, 0);
  h.frames(100);
  EXPECT_EQ(story()->currentFrame(), 101);
  EXPECT_TRUE(playing("story2"));
}

struct LeaveCase {
  int frame;      // the story's frame when the child leaves
  int result;     // what LockLevelPass gives
  // ShowTreasure calls recorded by that frame, counted before leaving.
  size_t treasures;
};
// gtest finds this by argument-dependent lookup, so it must stay in LeaveCase's namespace.
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << "left on frame " << c.frame; }

class Story2Leave : public Story2, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(Story2Leave, ResultDependsOnReachingTheEnd) {
  const LeaveCase& c = GetParam();
  // Steps one frame at a time so the clip is caught exactly on c.frame; the limit exceeds the 1675
  // steps the last case needs.
  ASSERT_TRUE(framesUntil([&] { return story()->currentFrame() == c.frame; }, kEnd + 10));
  EXPECT_EQ(host->treasures.size(), c.treasures);
  if (c.treasures) {
    EXPECT_EQ(host->treasures.front(), 3);
  }
  // leave() also unloads the module, so the checks below see what outlives it: no sound and no
  // pending timer.
  EXPECT_EQ(leave(), c.result);
  EXPECT_TRUE(h.mixer().playing().empty());
  EXPECT_EQ(h.runtime().timers().pending(), 0u);
}

// The last two cases pin the boundary: leaving on 1675 gives 0, on 1676 gives 3.
INSTANTIATE_TEST_SUITE_P(Frames, Story2Leave,
                         ::testing::Values(LeaveCase{2, 0, 0}, LeaveCase{800, 0, 0},
                                           LeaveCase{kEnd - 1, 0, 0}, LeaveCase{kEnd, 3, 1}));

TEST_F(Story2, StopsAtTheEndAndAsksOnce) {
  // At 30 frames a second, 1675 steps take about 55833 ms; the extra 50 ms absorbs rounding.
  h.advance((kEnd - 1) * 1000.0 / 30 + 50);
  EXPECT_EQ(story()->currentFrame(), kEnd);
  EXPECT_FALSE(story()->isPlaying());
  EXPECT_EQ(module->LockLevelChangeNum, 3);
  EXPECT_EQ(host->treasures, std::vector<int>{3});
  // About 300 more frames, enough to reveal a loop or a second request.
  h.advance(10000);
  EXPECT_EQ(story()->currentFrame(), kEnd);
  EXPECT_EQ(host->treasures, std::vector<int>{3});
  module->TimeOff();  // nothing of its own to stop; harmless
  EXPECT_EQ(story()->currentFrame(), kEnd);
}

TEST_F(Story2, NoCaptionStaysUnderTheChest) {
  h.advance((kEnd - 1) * 1000.0 / 30 + 50);
  // Makes sure the end was reached; otherwise a count of zero could come from an earlier frame.
  ASSERT_EQ(host->treasures, std::vector<int>{3});
  EXPECT_EQ(captionsShown(*story(), "S2_Cap"), 0);
}

TEST_F(Story2, TapsOnTheStoryChangeNothing) {
  h.frames(50);
  h.tap(512, 400);
  h.tap(100, 700);
  EXPECT_TRUE(story()->isPlaying());
  h.frames(10);
  // 1 + 50 + 10: the taps neither paused nor moved the clip.
  EXPECT_EQ(story()->currentFrame(), 61);
}

TEST(Story2Alone, RunsWithoutAHost) {
  rt::test::Harness h;
  auto loader = h.load(kModule2);
  auto root = loader->contentAs<rt::Clip>();
  ASSERT_TRUE(root);
  ASSERT_TRUE(root->find("start_btn"));
  // With no host to jump to the last frame and call LockLevel, the button has to start the story.
  h.tap(*root->find("start_btn"));
  h.frames(6);
  EXPECT_EQ(root->currentFrame(), 5);
  h.advance(kEnd * 1000.0 / 30 + 200);
  auto story = root->findAs<rt::Clip>("Story_mc.mv");
  ASSERT_TRUE(story);
  EXPECT_EQ(story->currentFrame(), kEnd);
  EXPECT_EQ(rt::toNumber(*root->field("LockLevelChangeNum")), 3);
  bool logged = false;
  // One matching line is enough.
  for (auto& l : h.logLines()) logged = logged || l.find("no host") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace story_test
