// Quiz 2: eight right taps and the ending target against a 30-second clock.
#include <set>

#include "tests/module4/module4_fixture.hpp"

namespace m4test {
namespace {

// Drives quiz 2 on the virtual clock, with moments counted from `start`. Game_mc keeps the count
// of right taps as its frame: 1 before the first tap, 9 after the eighth, where Ending_mc is the
// target left to tap.
class Quiz2 : public Module4 {
 protected:
  void SetUp() override {
    Module4::SetUp();
    rt::stopAllSounds();
    seq()->gotoAndStop(2);
    // Read before the two frames below, so they count as quiz time; read after them, `at` would
    // land two frames late.
    start = h.now();  // the clock starts with the quiz
    h.frames(2);
    ASSERT_EQ(quiz()->symbolName(), "Q2_33");
  }
  // The frame of move_mc is the layout dealt; the frame of Game_mc inside it is the count.
  rt::ClipPtr game() const { return in("move_mc", "Game_mc"); }
  rt::ClipPtr feedback() const { return in("conter_mc"); }
  std::string clockText() const { return quiz()->child<rt::TextField>("time_txt")->text(); }
  // To `ms` after the quiz began.
  void at(double ms) { h.advance(start + ms - h.now()); }
  void tapRight() { tap(game()->getChildByName("right_mc")); }
  void tapWrong() { tap(game()->getChildByName("wrong1_mc")); }
  // Taps on from whatever count the game has reached, so from frame 4 it makes five taps. The
  // check for right_mc ends the loop if the target goes missing early, and the assertion then
  // reports the wrong frame.
  void feedAll() {
    while (game()->currentFrame() < 9 && game()->getChildByName("right_mc")) tapRight();
    ASSERT_EQ(game()->currentFrame(), 9);
  }
  void pressAgain() { h.press(*feedback()->getChildByName("Again_btn")); }
  double start = 0;
};

// From the first tick the text shows 31 minus the seconds gone: at 26 s it is 5, and at 31 s it is
// 0.
TEST_F(Quiz2, TheClockShowsTheTimeLeftAndRunsOutAfterThirtyOneSeconds) {
  EXPECT_EQ(clockText(), "00 : 30") << "before the first tick: the artwork's text";
  EXPECT_NE(mainNumber("CheckFrameTime"), 0);
  struct Row {
    double seconds;
    const char* text;
    bool clockPlays;
    bool ended;
  };
  const Row rows[] = {
      {1, "00 : 30", false, false}, {2, "00 : 29", false, false}, {25, "00 : 06", false, false},
      {26, "00 : 05", true, false}, {30, "00 : 01", true, false}, {31, "00 : 00", false, true},
  };
  // The rows must stay in rising order, because `at` advances by the difference from the current
  // time.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.seconds);
    at(r.seconds * 1000 - 1);
    // The first tick writes the same "00 : 30" the artwork already shows, so a change can only be
    // seen from the second tick on.
    if (r.seconds > 1) {
      EXPECT_NE(clockText(), r.text) << "not before its tick";
    }
    at(r.seconds * 1000);
    EXPECT_EQ(clockText(), r.text);
    EXPECT_EQ(in("clock_mc")->isPlaying(), r.clockPlays);
    EXPECT_EQ(feedback()->currentLabel() == "END", r.ended);
    // CheckFrameTime is nonzero while the clock runs and zero once it is cleared.
    EXPECT_EQ(mainNumber("CheckFrameTime") == 0, r.ended);
  }
  EXPECT_EQ(quizNumber("total"), 0);
  at(45000);
  EXPECT_EQ(clockText(), "00 : 00");
  // "END": again at frame 105, next never; the music stops there.
  EXPECT_FALSE(feedback()->getChildByName("nex")->visible());
  EXPECT_TRUE(feedback()->getChildByName("Again_btn")->visible());
  EXPECT_EQ(feedback()->currentFrame(), 195);
  EXPECT_FALSE(in("bgmusic")->isPlaying());
}

TEST_F(Quiz2, RightTapsCountAndWrongOnesOnlyEarnTheHedgehogsNo) {
  auto eat = in("eat");
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(game()->currentFrame(), k);
    // A frame without a wrong target skips this part; where there is one, tapping it must leave
    // the count alone.
    if (auto w = game()->getChildByName("wrong1_mc")) {
      h.tap(*w);
      EXPECT_EQ(eat->currentFrame(), eat->frameOfLabel("NO"));
      EXPECT_EQ(game()->currentFrame(), k);
    }
    tapRight();
    EXPECT_EQ(eat->currentFrame(), eat->frameOfLabel("YES"));
    EXPECT_TRUE(eat->isPlaying());
  }
  EXPECT_EQ(game()->currentFrame(), 9);
  // With right_mc gone on frame 9, no ninth right tap is possible.
  EXPECT_FALSE(game()->getChildByName("right_mc"));
  h.frames(60);
  EXPECT_EQ(eat->currentFrame(), 1) << "the reaction comes back to rest";
  EXPECT_FALSE(eat->isPlaying());
}

TEST_F(Quiz2, TheEndingTargetSolvesTheQuizAndStopsTheClock) {
  at(27500);  // the clock shakes in the last seconds
  ASSERT_TRUE(in("clock_mc")->isPlaying());
  feedAll();
  tap(game()->getChildByName("Ending_mc"));
  EXPECT_EQ(feedback()->currentLabel(), "OK");
  EXPECT_FALSE(in("clock_mc")->isPlaying());
  EXPECT_FALSE(in("eat")->visible());
  EXPECT_EQ(mainNumber("CheckFrameTime"), 0);
  // Kept as read, since the check below is about the text not changing, whatever it was when the
  // target was tapped.
  std::string text = clockText();
  // This is past the 31 s at which a running clock would have reached zero and sent the feedback
  // to "END".
  at(40000);
  EXPECT_EQ(clockText(), text) << "the clock no longer ticks";
  EXPECT_EQ(feedback()->currentFrame(), 95);
  EXPECT_TRUE(feedback()->getChildByName("nex")->visible());
  EXPECT_TRUE(feedback()->getChildByName("Again_btn")->visible());
  EXPECT_FALSE(in("bgmusic")->isPlaying());
  EXPECT_FALSE(playing("R826004music2"));
}

TEST_F(Quiz2, TheBasketsHintGoesWhenTheBasketIsTapped) {
  feedAll();
  auto hint = game()->getChildByName("ending_txt");
  ASSERT_TRUE(hint);
  EXPECT_TRUE(hint->visible());
  tap(game()->getChildByName("Ending_mc"));
  EXPECT_FALSE(hint->visible());
  // A new run brings it back with its ninth count.
  h.frames(10);
  pressAgain();
  feedAll();
  ASSERT_TRUE(game()->getChildByName("ending_txt"));
  EXPECT_TRUE(game()->getChildByName("ending_txt")->visible());
}

TEST_F(Quiz2, TheTargetsStayLiveAfterTheTimeRunsOut) {
  // The time runs out with nothing tapped yet, so the whole count and the ending target are played
  // after "END".
  at(31000);
  ASSERT_EQ(feedback()->currentLabel(), "END");
  h.frames(10);
  EXPECT_FALSE(feedback()->getChildByName("nex")->visible());
  feedAll();
  tap(game()->getChildByName("Ending_mc"));
  EXPECT_EQ(feedback()->currentLabel(), "OK");
  h.frames(10);
  EXPECT_TRUE(feedback()->getChildByName("nex")->visible()) << "next is offered after all";
}

TEST_F(Quiz2, ARestartDealsALayoutAndStartsItsCountingClipOnFrameOne) {
  std::set<int> layouts;
  int repeats = 0;
  for (int run = 0; run < 24; ++run) {
    SCOPED_TRACE(run);
    // Moves the count off frame 1, so that finding it there after the restart proves a reset.
    for (int k = 0; k < 3; ++k) tapRight();
    ASSERT_EQ(game()->currentFrame(), 4);
    if (run % 2) {
      // `at` adds `start` back, so this advances a full 31 s from now, enough for a clock that is
      // already running to expire.
      at(h.now() - start + 31000);  // timed out
      ASSERT_EQ(feedback()->currentLabel(), "END");
    } else {
      feedAll();
      tap(game()->getChildByName("Ending_mc"));
      ASSERT_EQ(feedback()->currentLabel(), "OK");
    }
    h.frames(10);
    std::string last = clockText();
    int before = in("move_mc")->currentFrame();
    pressAgain();  // a press is enough
    int now = in("move_mc")->currentFrame();
    layouts.insert(now);
    // Adds one when the new layout equals the one before the press.
    repeats += now == before;
    EXPECT_EQ(game()->currentFrame(), 1);
    EXPECT_EQ(feedback()->currentFrame(), 1);
    EXPECT_FALSE(feedback()->getChildByName("nex")->visible());
    EXPECT_TRUE(in("eat")->visible());
    EXPECT_TRUE(in("bgmusic")->isPlaying());
    EXPECT_EQ(quizNumber("total"), 30);
    EXPECT_NE(mainNumber("CheckFrameTime"), 0);
    EXPECT_EQ(clockText(), last) << "the last text stays until the next tick";
    // The press began a new clock, so its ticks are counted from here.
    start = h.now();
    at(1000);
    EXPECT_EQ(clockText(), "00 : 30");
  }
  // Over 24 restarts each of the four layouts has to turn up.
  EXPECT_EQ(layouts, (std::set<int>{1, 2, 3, 4}));
  EXPECT_GT(repeats, 0) << "the same layout may come again, still from frame 1";
}

TEST_F(Quiz2, AgainIsOnlyOfferedOnceTheClockIsCleared) {
  // Hidden while the clock runs: a press there reaches nothing.
  pressAgain();
  h.release(*feedback()->getChildByName("Again_btn"));
  at(5000);
  // Five ticks since the quiz began. Had the hidden button restarted the clock two frames in, only
  // four would have passed and the text would be "00 : 27".
  EXPECT_EQ(clockText(), "00 : 26");
  at(31500);  // "END" offers again from its frame 105
  pressAgain();
  at(31500 + 10000);
  // Ten ticks after the press give 31 - 10 = 21; a second clock running alongside would have taken
  // the text lower.
  EXPECT_EQ(clockText(), "00 : 21") << "one clock, started again by the press";
}

}  // namespace
}  // namespace m4test
