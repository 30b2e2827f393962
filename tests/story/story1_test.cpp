// Module 1: the lead-ins, the story player (big play, play, pause, the knob and the
// checker), the bar the host's scroll-bar button moves, the ending and leaving early.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "tests/story/story_fixture.hpp"

namespace story_test {
namespace {

constexpr int kStoryFrames = 4234;
constexpr double kFrameMs = 1000.0 / 30;

class Story1 : public HostedModule {
 protected:
  void SetUp() override { open(kModule1); }

  rt::ClipPtr main() const { return clipAt("Main_mc"); }
  rt::ClipPtr player() const { return clipAt("Main_mc.Movie_mc"); }
  rt::ClipPtr mv() const { return clipAt("Main_mc.Movie_mc.mv"); }
  rt::DisplayPtr part(std::string_view p) const { return at(std::string("Main_mc.Movie_mc.") + std::string(p)); }
  rt::DisplayPtr bar() const { return part("bar"); }
  rt::DisplayPtr knob() const { return part("bar.point"); }
  rt::DisplayPtr unplayed() const { return part("bar.Color_mc"); }
  bool shown(std::string_view p) const {
    auto o = part(p);
    return o && o->visible();
  }
  double n() const { return rt::toNumber(*player()->field("n")); }

  // Through both lead-ins to the story, waiting at frame 2 for the big play button.
  void toStory() {
    ASSERT_TRUE(framesUntil([&] { return main() && main()->currentLabel() == "story"; }, 1000));
    ASSERT_TRUE(framesUntil([&] { return mv() && mv()->currentFrame() == 2; }, 5));
  }

  // The stage point of a place on the track, in the bar's coordinates.
  rt::Point track(double x) const { return bar()->localToGlobal({x, 0}); }

  // A knob drag to track position x: press on the knob, one move, no release.
  void dragKnobTo(double x) {
    h.press(*knob());
    rt::Point p = track(x);
    h.move(p.x, p.y);
  }
  void releaseAt(double x) {
    rt::Point p = track(x);
    h.release(p.x, p.y);
  }

  // The story playing with the bar in view, as after the host's first scroll-bar tap.
  void playWithBarShown() {
    double y = bar()->y();
    h.tap(*part("barplay2"));
    h.advance(1000);
    bar()->setY(y);
  }

  size_t timers() { return h.runtime().timers().pending(); }
};

TEST_F(Story1, LeadInsRunInTurnAndEndOnTheStory) {
  auto m = main();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->currentFrame(), 1);
  auto lead1 = clipAt("Main_mc.leadin1_mc");
  ASSERT_TRUE(lead1);
  EXPECT_EQ(lead1->totalFrames(), 90);

  // Lead-in 1 shows its 90 frames, then Main_mc stands on "s1".
  h.frames(88);
  EXPECT_EQ(m->currentFrame(), 1);
  ASSERT_TRUE(framesUntil([&] { return m->currentLabel() == "s1"; }, 3));
  EXPECT_FALSE(m->isPlaying());
  EXPECT_FALSE(at("Main_mc.leadin1_mc"));
  auto lead2 = clipAt("Main_mc.leadin2_mc");
  ASSERT_TRUE(lead2);
  EXPECT_EQ(lead2->totalFrames(), 777);
  EXPECT_TRUE(playing("story1_leadin2"));
  EXPECT_DOUBLE_EQ(h.mixer().last("story1_leadin2")->startMs, 0);

  // Lead-in 2 ends on its frame 777 and hands over to "story".
  h.frames(770);
  EXPECT_EQ(m->currentLabel(), "s1");
  ASSERT_TRUE(framesUntil([&] { return m->currentLabel() == "story"; }, 10));
  EXPECT_FALSE(m->isPlaying());
  EXPECT_FALSE(playing("story1_leadin2"));
  ASSERT_TRUE(player());

  // The story waits at frame 2 for the big play button, silent.
  ASSERT_TRUE(framesUntil([&] { return mv()->currentFrame() == 2; }, 3));
  h.frames(10);
  EXPECT_EQ(mv()->currentFrame(), 2);
  EXPECT_FALSE(mv()->isPlaying());
  EXPECT_TRUE(h.mixer().playing().empty());
  EXPECT_TRUE(shown("barplay2"));
  EXPECT_FALSE(shown("bar.barplay"));
  EXPECT_FALSE(shown("bar.barstop"));
  EXPECT_EQ(timers(), 0u);
}

TEST_F(Story1, PlayerMeasuresItsTrack) {
  toStory();
  EXPECT_EQ(mv()->totalFrames(), kStoryFrames);
  EXPECT_EQ(rt::toNumber(*player()->field("colorarea")), 600);
  EXPECT_NEAR(n(), 4234.0 / 600.0, 1e-9);
  EXPECT_NEAR(n(), 7.06, 0.005);
  EXPECT_DOUBLE_EQ(knob()->x(), 0);
  EXPECT_TRUE(knob()->buttonMode());
}

TEST_F(Story1, BigPlayStartsTheStoryAndSlidesTheBarOut) {
  toStory();
  auto b = bar();
  ASSERT_EQ(b, root->find("Main_mc.Movie_mc.bar")) << "the host moves Main_mc.Movie_mc.bar";
  double y0 = b->y();
  EXPECT_EQ(host->ScrollVisible, "HideScroll");

  h.tap(*part("barplay2"));
  EXPECT_TRUE(mv()->isPlaying());
  EXPECT_FALSE(shown("barplay2"));
  EXPECT_TRUE(shown("bar.barstop"));
  EXPECT_EQ(host->pageUIChanges, 1);
  EXPECT_EQ(host->ScrollVisible, "ShowScroll");
  EXPECT_NE(rt::toNumber(*root->field("CheckFrameTime")), 0);

  // 200 px down in 1 s, easing out: more than halfway at half time.
  h.advance(500);
  EXPECT_GT(b->y(), y0 + 100);
  EXPECT_LT(b->y(), y0 + 200);
  h.advance(600);
  EXPECT_DOUBLE_EQ(b->y(), y0 + 200);
  EXPECT_GE(b->getBounds(nullptr).top(), h.stage().stageHeight()) << "the bar is out of view";

  // The story sounds from the frame shown.
  EXPECT_TRUE(playing("story1_mv"));
  EXPECT_NEAR(h.mixer().last("story1_mv")->startMs, 1 * kFrameMs, 0.01);
}

struct KnobCase {
  double x;       // where the pointer goes, in the bar's coordinates
  double knobX;   // where the knob lands
  int frame;      // the frame shown
};
void PrintTo(const KnobCase& c, std::ostream* os) { *os << "pointer at " << c.x; }

class Story1Knob : public Story1, public ::testing::WithParamInterface<KnobCase> {};

TEST_P(Story1Knob, DragShowsTheFrameUnderTheKnob) {
  const KnobCase& c = GetParam();
  toStory();
  h.stage().takeRedrawRequest();
  dragKnobTo(c.x);
  EXPECT_DOUBLE_EQ(knob()->x(), c.knobX);
  EXPECT_DOUBLE_EQ(knob()->y(), 0);
  EXPECT_EQ(mv()->currentFrame(), c.frame);
  EXPECT_FALSE(mv()->isPlaying());
  EXPECT_TRUE(h.stage().takeRedrawRequest()) << "a drag redraws at once";
  // The grey covers the track from the knob to its end.
  EXPECT_DOUBLE_EQ(unplayed()->x(), c.knobX);
  EXPECT_NEAR(unplayed()->width(), 600 - c.knobX, 1e-9);
  EXPECT_FALSE(shown("barplay2"));
  EXPECT_FALSE(shown("bar.barplay"));
  EXPECT_TRUE(shown("bar.barstop"));
  EXPECT_FALSE(playing("story1_mv")) << "silent while the child holds the knob";
  // Frames stay put while the knob is held.
  h.frames(15);
  EXPECT_EQ(mv()->currentFrame(), c.frame);
}

INSTANTIATE_TEST_SUITE_P(Track, Story1Knob,
                         ::testing::Values(KnobCase{300, 300, 2117}, KnobCase{599, 599, 4226},
                                           KnobCase{0, 0, 1}, KnobCase{150, 150, 1058},
                                           KnobCase{700, 599, 4226}, KnobCase{-80, 0, 1}));

TEST_F(Story1, ReleaseAfterASeekPlaysOnWithTheSoundInStep) {
  toStory();
  dragKnobTo(300);
  releaseAt(300);
  EXPECT_TRUE(mv()->isPlaying());
  EXPECT_FALSE(shown("barplay2"));
  EXPECT_FALSE(shown("bar.barplay"));
  EXPECT_TRUE(shown("bar.barstop"));
  ASSERT_TRUE(playing("story1_mv"));
  EXPECT_NEAR(h.mixer().last("story1_mv")->startMs, (2117 - 1) * kFrameMs, 0.01);

  h.frames(30);
  EXPECT_EQ(mv()->currentFrame(), 2147);
  // Seeking again restarts the sound at the new frame's offset.
  dragKnobTo(100);
  EXPECT_FALSE(playing("story1_mv"));
  releaseAt(100);
  int f = mv()->currentFrame();
  EXPECT_EQ(f, static_cast<int>(100 * n()));
  EXPECT_NEAR(h.mixer().last("story1_mv")->startMs, (f - 1) * kFrameMs, 0.01);
  EXPECT_TRUE(playing("story1_mv"));
}

TEST_F(Story1, DragToTheStartWaitsForTheBigPlayAgain) {
  toStory();
  playWithBarShown();
  EXPECT_EQ(host->pageUIChanges, 1);
  double y0 = bar()->y();

  dragKnobTo(0);
  EXPECT_EQ(mv()->currentFrame(), 1);
  releaseAt(0);
  ASSERT_TRUE(framesUntil([&] { return mv()->currentFrame() == 2; }, 3));
  h.frames(5);
  EXPECT_EQ(mv()->currentFrame(), 2);
  EXPECT_FALSE(mv()->isPlaying());
  EXPECT_TRUE(shown("barplay2"));
  EXPECT_FALSE(shown("bar.barplay"));
  EXPECT_FALSE(shown("bar.barstop"));
  EXPECT_FALSE(playing("story1_mv"));

  // The big play button again: the bar goes another 200 px down.
  host->ScrollVisible = "HideScroll";
  h.tap(*part("barplay2"));
  h.advance(1100);
  EXPECT_DOUBLE_EQ(bar()->y(), y0 + 200);
  EXPECT_EQ(host->pageUIChanges, 2);
  EXPECT_EQ(host->ScrollVisible, "ShowScroll");
  EXPECT_TRUE(mv()->isPlaying());
}

TEST_F(Story1, PauseAndPlay) {
  toStory();
  playWithBarShown();
  int before = mv()->currentFrame();
  h.tap(*part("bar.barstop"));
  EXPECT_FALSE(mv()->isPlaying());
  EXPECT_TRUE(shown("bar.barplay"));
  EXPECT_FALSE(shown("bar.barstop"));
  EXPECT_FALSE(playing("story1_mv"));
  h.advance(3000);
  EXPECT_EQ(mv()->currentFrame(), before);
  EXPECT_TRUE(shown("bar.barplay"));

  // Taps and presses on the story itself leave it paused.
  h.tap(512, 300);
  h.press(200, 500);
  h.release(700, 400);
  h.advance(1000);
  EXPECT_FALSE(mv()->isPlaying());
  EXPECT_EQ(mv()->currentFrame(), before);
  EXPECT_TRUE(shown("bar.barplay"));
  EXPECT_FALSE(shown("bar.barstop"));
  EXPECT_FALSE(shown("barplay2"));

  h.tap(*part("bar.barplay"));
  EXPECT_TRUE(mv()->isPlaying());
  EXPECT_FALSE(shown("bar.barplay"));
  EXPECT_TRUE(shown("bar.barstop"));
  EXPECT_NEAR(h.mixer().last("story1_mv")->startMs, (before - 1) * kFrameMs, 0.01);
  h.frames(3);
  EXPECT_EQ(mv()->currentFrame(), before + 3);
}

TEST_F(Story1, CheckerKeepsTheKnobInStepEveryHalfSecond) {
  toStory();
  h.tap(*part("barplay2"));
  EXPECT_EQ(timers(), 1u);
  for (int i = 0; i < 4; ++i) {
    h.advance(500);
    // The knob stands on a whole frame: the one shown when the tick came (a frame due at
    // the same millisecond follows the timer).
    double f = knob()->x() * n();
    EXPECT_NEAR(f, std::round(f), 1e-6);
    EXPECT_LE(f, mv()->currentFrame() + 1e-6);
    EXPECT_GE(f, mv()->currentFrame() - 1 - 1e-6);
    EXPECT_GT(f, 15.0 * (i + 1) - 2) << "the knob moves on with the story";
    EXPECT_DOUBLE_EQ(unplayed()->x(), knob()->x());
    EXPECT_NEAR(unplayed()->width(), 600 - knob()->x(), 1e-6);
  }
  // Between ticks the knob stays where the last tick put it.
  double x = knob()->x();
  h.frames(5);
  EXPECT_DOUBLE_EQ(knob()->x(), x);

  // Starting the checker again replaces it: still one.
  bar()->setY(bar()->y() - 200);
  h.tap(*part("bar.barstop"));
  h.tap(*part("bar.barplay"));
  dragKnobTo(200);
  releaseAt(200);
  h.tap(*part("bar.barstop"));
  h.tap(*part("bar.barplay"));
  EXPECT_EQ(timers(), 1u);
}

TEST_F(Story1, TheEndShowsTheTreasureOnce) {
  toStory();
  playWithBarShown();
  dragKnobTo(599);
  releaseAt(599);
  EXPECT_EQ(module->LockLevelChangeNum, 0);
  ASSERT_TRUE(framesUntil([&] { return mv()->currentFrame() == kStoryFrames; }, 20));
  EXPECT_FALSE(mv()->isPlaying());
  EXPECT_TRUE(shown("bar.barplay"));
  EXPECT_FALSE(shown("bar.barstop"));
  EXPECT_EQ(module->LockLevelChangeNum, 2);
  EXPECT_EQ(host->treasures, std::vector<int>{2});
  EXPECT_FALSE(playing("story1_mv"));

  // The checker puts the knob at the end and stops itself.
  h.advance(600);
  EXPECT_DOUBLE_EQ(knob()->x(), 600);
  EXPECT_NEAR(unplayed()->width(), 0, 1e-9);
  EXPECT_EQ(timers(), 0u);

  // Played again to the end, the story does not ask for a second treasure.
  h.tap(*part("bar.barplay"));
  EXPECT_TRUE(mv()->isPlaying());
  ASSERT_TRUE(framesUntil([&] { return mv()->currentFrame() == 2; }, 5));
  dragKnobTo(599);
  releaseAt(599);
  ASSERT_TRUE(framesUntil([&] { return mv()->currentFrame() == kStoryFrames; }, 20));
  EXPECT_EQ(host->treasures, std::vector<int>{2});
  EXPECT_EQ(leave(), 2);
}

TEST_F(Story1, NoCaptionStaysUnderTheChest) {
  toStory();
  playWithBarShown();
  dragKnobTo(599);
  releaseAt(599);
  ASSERT_TRUE(framesUntil([&] { return mv()->currentFrame() == kStoryFrames; }, 20));
  ASSERT_EQ(host->treasures, std::vector<int>{2});
  EXPECT_EQ(captionsShown(*mv(), "S1_Cap"), 0);
}

TEST_F(Story1, StoryPlaysThroughToTheEndOnItsOwn) {
  toStory();
  h.tap(*part("barplay2"));
  h.advance((kStoryFrames - 2) * kFrameMs + 500);
  EXPECT_EQ(mv()->currentFrame(), kStoryFrames);
  EXPECT_EQ(host->treasures, std::vector<int>{2});
  EXPECT_EQ(timers(), 0u);
  // The narration lasted the story and was never restarted on the way.
  int starts = 0;
  for (auto& r : h.mixer().records())
    if (r.name == "story1_mv") ++starts;
  EXPECT_EQ(starts, 2) << "frame 1, then once from the big play button";
}

TEST_F(Story1, LeavingMidStoryStopsEverything) {
  toStory();
  h.tap(*part("barplay2"));
  h.advance(5000);
  std::weak_ptr<rt::Clip> alive = player();
  std::weak_ptr<rt::Clip> rootAlive = root;
  EXPECT_EQ(timers(), 1u);
  module->TimeOff();
  EXPECT_EQ(timers(), 0u) << "TimeOff clears the checker";
  EXPECT_EQ(rt::toNumber(*root->field("CheckFrameTime")), 0);
  EXPECT_EQ(leave(), 0);
  EXPECT_TRUE(h.mixer().playing().empty());
  EXPECT_TRUE(alive.expired()) << "nothing keeps the unloaded player alive";
  EXPECT_TRUE(rootAlive.expired());
  h.advance(10000);
  EXPECT_TRUE(host->treasures.empty());
}

// The checker stops itself once the player is gone, however it went, with no TimeOff.
enum class Gone { Unloaded, UnloadedButHeld, ScreenLeft };
void PrintTo(Gone g, std::ostream* os) {
  *os << (g == Gone::Unloaded ? "Unloaded" : g == Gone::UnloadedButHeld ? "UnloadedButHeld" : "ScreenLeft");
}

class Story1Gone : public Story1, public ::testing::WithParamInterface<Gone> {};

TEST_P(Story1Gone, CheckerStopsItself) {
  toStory();
  h.tap(*part("barplay2"));
  h.advance(700);
  EXPECT_EQ(timers(), 1u);
  rt::ClipPtr held;
  switch (GetParam()) {
    case Gone::Unloaded:
      loader->unloadAndStop();
      root.reset();
      module = nullptr;
      break;
    case Gone::UnloadedButHeld:  // someone still holds the player, off the stage
      held = player();
      loader->unloadAndStop();
      break;
    case Gone::ScreenLeft:  // the main timeline lives on, the player does not
      main()->gotoAndStop(1);
      ASSERT_FALSE(player());
      break;
  }
  h.advance(600);
  EXPECT_EQ(timers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, Story1Gone,
                         ::testing::Values(Gone::Unloaded, Gone::UnloadedButHeld, Gone::ScreenLeft));

TEST_F(Story1, LeavingDuringADragEndsIt) {
  toStory();
  dragKnobTo(250);
  EXPECT_EQ(h.stage().dragged(), knob().get());
  EXPECT_EQ(leave(), 0);
  h.move(100, 100);
  h.release(100, 100);
  EXPECT_EQ(h.stage().dragged(), nullptr);
  EXPECT_EQ(timers(), 0u);
}

TEST_F(Story1, ReleaseEndsAKnobDragAnywhereOverTheStory) {
  toStory();
  dragKnobTo(400);
  // Released far from the bar, over the big play button's place: the drag ends and the
  // story plays on; the big play button does not act.
  h.release(512, 410);
  EXPECT_EQ(h.stage().dragged(), nullptr);
  EXPECT_TRUE(mv()->isPlaying());
  EXPECT_EQ(host->pageUIChanges, 0);
  EXPECT_EQ(timers(), 1u);
  // A later move does not seek any more.
  int f = mv()->currentFrame();
  h.move(track(50).x, track(50).y);
  EXPECT_EQ(mv()->currentFrame(), f);
}

TEST(Story1Alone, RunsWithoutAHost) {
  rt::test::Harness h;
  auto loader = h.load(kModule1);
  auto root = loader->contentAs<rt::Clip>();
  ASSERT_TRUE(root);
  // Its own start page: start_btn plays to the last frame.
  ASSERT_TRUE(root->find("start_btn"));
  h.tap(*root->find("start_btn"));
  h.frames(6);
  EXPECT_EQ(root->currentFrame(), 5);
  EXPECT_FALSE(root->isPlaying());
  h.frames(900);
  auto big = root->find("Main_mc.Movie_mc.barplay2");
  ASSERT_TRUE(big);
  h.clearLog();
  h.tap(*big);
  bool logged = false;
  for (auto& l : h.logLines()) logged = logged || l.find("no host") != std::string::npos;
  EXPECT_TRUE(logged);
  auto mv = root->findAs<rt::Clip>("Main_mc.Movie_mc.mv");
  EXPECT_TRUE(mv->isPlaying());
  h.advance((4234 - 2) * 1000.0 / 30 + 100);
  EXPECT_EQ(mv->currentFrame(), 4234);
  EXPECT_EQ(rt::toNumber(*root->field("LockLevelChangeNum")), 2);
}

}  // namespace
}  // namespace story_test
