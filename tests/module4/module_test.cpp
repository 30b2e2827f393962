// Module 4 as the host sees it: the contract, the start page, the artwork's names, the
// quiz sequence and its next buttons.
#include <functional>

#include "tests/module4/module4_fixture.hpp"

namespace m4test {
namespace {

// The contract values are read straight after LockLevel. The quiz's own values wait for a few
// frames, because the quiz plays on from its frame 1 to frame 2, where an attempt starts.
TEST_F(Module4, LoadedByTheHostItStandsOnQuizOne) {
  EXPECT_EQ(module()->LockOpenNum, 4);
  EXPECT_EQ(module()->LockLevelChangeNum, 0);
  EXPECT_EQ(root->currentFrame(), 5);
  EXPECT_FALSE(root->isPlaying());
  h.frames(3);
  EXPECT_EQ(seq()->currentFrame(), 1);
  EXPECT_FALSE(seq()->isPlaying());
  EXPECT_EQ(quiz()->symbolName(), "Q1_8");
  EXPECT_EQ(quiz()->currentFrame(), 2);
  EXPECT_EQ(quizNumber("AllNum"), 10);
  EXPECT_EQ(quizNumber("Right"), 8);
  EXPECT_TRUE(playing("R826004music1"));
}

TEST_F(Module4, ArtworkHoldsEveryNameTheCodeLooksUp) {
  struct Case {
    int quiz;
    const char* symbol;
    std::vector<std::string> children;
    std::vector<std::pair<std::string, int>> clipsWithFrames;
  };
  std::vector<std::string> q1 = {"yesno_btn", "Again_btn", "nex", "conter_mc", "Audio", "bgmusic"};
  std::vector<std::pair<std::string, int>> q1Frames = {{"conter_mc", 288}};
  // All ten choices share one shape, so their names and their frame count of 3 are added by the
  // loop: b1_mc to b10_mc.
  for (int i = 1; i <= 10; ++i) {
    q1.push_back("b" + std::to_string(i) + "_mc");
    q1Frames.emplace_back("b" + std::to_string(i) + "_mc", 3);
  }
  std::vector<std::string> q3 = {"ADot1_mc", "ADot6_mc", "BDot1_mc", "BDot3_mc", "c1_mc", "c2_mc",
                                 "yesno_btn", "Again_btn", "replay_btn", "conter_mc", "levelMc",
                                 "instro_mc", "bgmusic", "Ranmusic"};
  for (int i = 1; i <= 6; ++i) q3.push_back("r" + std::to_string(i));
  for (int j = 1; j <= 3; ++j) q3.push_back("b" + std::to_string(j));
  const std::vector<Case> cases = {
      {1, "Q1_8", q1, q1Frames},
      {2, "Q2_33", {"move_mc", "conter_mc", "eat", "clock_mc", "time_txt", "bgmusic"},
       {{"move_mc", 4}, {"conter_mc", 195}}},
      {3, "Q3_61", q3,
       {{"r1", 14}, {"r6", 14}, {"b1", 7}, {"b3", 7}, {"c1_mc", 7}, {"c2_mc", 4}, {"conter_mc", 235}}},
  };
  // showQuiz jumps straight to a quiz, so the artwork of quizzes 2 and 3 is checked without
  // solving the ones before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    showQuiz(c.quiz);
    // A failed ASSERT inside showQuiz only leaves showQuiz, not this test. This check is what
    // stops the test before names are looked up in the wrong quiz.
    ASSERT_EQ(quiz()->symbolName(), c.symbol);
    for (const auto& n : c.children) EXPECT_TRUE(quiz()->getChildByName(n)) << n;
    for (const auto& [n, frames] : c.clipsWithFrames) EXPECT_EQ(in(n)->totalFrames(), frames) << n;
  }

  // Quiz 1: eight right choices, two wrong; the feedback's stretches.
  showQuiz(1);
  // The two lists are split by symbol name, and their sizes must agree with the values the quiz
  // itself holds: Right is 8 and AllNum is 10.
  EXPECT_EQ(choices(true).size(), 8u);
  EXPECT_EQ(choices(false).size(), 2u);
  EXPECT_EQ(in("conter_mc")->symbolName(), "Timeline_18");
  EXPECT_GT(in("conter_mc")->frameOfLabel("YES"), 1);
  // The "YES" stretch stops on frame 193, so "NO" has to begin after it. Otherwise a right answer
  // would run into the wrong one's frames.
  EXPECT_GT(in("conter_mc")->frameOfLabel("NO"), 193);
  EXPECT_EQ(in("Audio")->symbolName(), "Timeline_15");
  EXPECT_TRUE(in("Audio")->getChildByName("sond_bt"));
  EXPECT_EQ(in("nex")->symbolName(), "btn_next_23");

  // Quiz 2: every layout a nine-frame counting clip with a right target on 1..8, the
  // ending target on 9; "OK" within 2..5, "END" within 96..105.
  showQuiz(2);
  auto move = in("move_mc");
  for (int layout = 1; layout <= 4; ++layout) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    // Game_mc is fetched again after each jump, so that the clip examined is the one belonging to
    // the layout now shown.
    move->gotoAndStop(layout);
    auto game = move->child<rt::Clip>("Game_mc");
    ASSERT_TRUE(game);
    EXPECT_EQ(game->totalFrames(), 9);
    for (int f = 1; f <= 9; ++f) {
      game->gotoAndStop(f);
      bool right = false, ending = false;
      for (const auto& ch : game->children()) {
        auto c = std::dynamic_pointer_cast<rt::Clip>(ch);
        // Children that are not clips come out of the cast as null and are passed over.
        if (!c) continue;
        right = right || c->symbolName() == "click_mc_39";
        ending = ending || c->name() == "Ending_mc";
      }
      // Frames 1 to 8 must hold a right target and no Ending_mc, and frame 9 the reverse. This is
      // what lets eight right taps carry the count from 1 to 9, where the ending target waits.
      EXPECT_EQ(right, f < 9) << "frame " << f;
      EXPECT_EQ(ending, f == 9) << "frame " << f;
    }
  }
  auto feedback = in("conter_mc");
  EXPECT_EQ(feedback->symbolName(), "Timeline_54");
  EXPECT_TRUE(feedback->getChildByName("Again_btn"));
  EXPECT_EQ(feedback->child<rt::Clip>("nex")->symbolName(), "btn_next_q2_55");
  EXPECT_GE(feedback->frameOfLabel("OK"), 2);
  EXPECT_LE(feedback->frameOfLabel("OK"), 5);
  EXPECT_GT(feedback->frameOfLabel("END"), 95);
  EXPECT_LE(feedback->frameOfLabel("END"), 105);
  EXPECT_GT(in("eat")->frameOfLabel("YES"), 1);
  EXPECT_GT(in("eat")->frameOfLabel("NO"), 1);

  // Quiz 3: the stretches, the indicators and the panel.
  showQuiz(3);
  auto c3 = in("conter_mc");
  EXPECT_EQ(c3->symbolName(), "Timeline_82");
  // The allowed ranges do not overlap: "YES" on 2..5, "NO" on 131..215, "SHOW" on 217..234, all
  // inside the clip's 235 frames. The labels therefore keep this order even if one moves within
  // its range.
  EXPECT_GE(c3->frameOfLabel("YES"), 2);
  EXPECT_LE(c3->frameOfLabel("YES"), 5);
  EXPECT_GE(c3->frameOfLabel("NO"), 131);
  EXPECT_LT(c3->frameOfLabel("NO"), 216);
  EXPECT_GE(c3->frameOfLabel("SHOW"), 217);
  EXPECT_LT(c3->frameOfLabel("SHOW"), 235);
  for (int k = 0; k <= 3; ++k) EXPECT_TRUE(in("levelMc", "lev" + std::to_string(k))) << k;
  EXPECT_EQ(in("instro_mc")->symbolName(), "Timeline_26");
  EXPECT_GE(in("instro_mc")->totalFrames(), 12);
  EXPECT_TRUE(in("instro_mc", "ex_btn"));
  EXPECT_TRUE(in("instro_mc", "btnxx"));

  for (int k = 1; k <= 7; ++k) {
    auto snd = h.library().sound("R826004w" + std::to_string(k));
    ASSERT_TRUE(snd) << k;
    EXPECT_TRUE(snd->valid) << k;
  }
}

// Both quizzes are solved by tapping, not reached with showQuiz, because showQuiz stops all sounds
// itself and would hide a next button that fails to.
TEST_F(Module4, EachNextButtonStopsEverySoundAndAdvancesOneQuiz) {
  // Quiz 1 solved: its next button shows at the end of the "YES" stretch.
  h.frames(2);
  select(choices(true));
  tap("yesno_btn");
  // The stretch starts after frame 1 and stops on 193, so 200 frames are enough to reach its end.
  h.frames(200);
  ASSERT_TRUE(shown("nex"));
  // The right answer has silenced the quiz, so the prompt is started again to give the next button
  // something to stop.
  tap(in("Audio")->getChildByName("sond_bt"));
  h.frames(2);
  ASSERT_TRUE(playing("R826004q1"));
  tap("nex");
  EXPECT_FALSE(playing("R826004q1"));
  EXPECT_EQ(seq()->currentFrame(), 2);
  EXPECT_EQ(quiz()->symbolName(), "Q2_33");
  EXPECT_FALSE(seq()->isPlaying());

  // Quiz 2 solved; its next button lives in the feedback clip.
  auto game = in("move_mc", "Game_mc");
  // The target is looked up again for each tap, because every right tap moves the clip on to
  // another frame.
  for (int k = 0; k < 8; ++k) tap(game->getChildByName("right_mc"));
  ASSERT_EQ(game->currentFrame(), 9);
  tap(game->getChildByName("Ending_mc"));
  h.frames(6);
  auto next = in("conter_mc", "nex");
  ASSERT_TRUE(next->visible());
  // Positions in the mixer's records are kept instead of names, so the check after the tap looks
  // at these very playings and not at sounds that quiz 3 starts. A negative stoppedAt marks one
  // that has not been stopped.
  std::vector<size_t> sounding;
  for (size_t i = 0; i < h.mixer().records().size(); ++i)
    if (h.mixer().records()[i].stoppedAt < 0) sounding.push_back(i);
  // With nothing sounding, the loop after the tap would check nothing and still pass.
  ASSERT_FALSE(sounding.empty());
  h.tap(*next);
  for (size_t i : sounding) EXPECT_GE(h.mixer().records()[i].stoppedAt, 0) << h.mixer().records()[i].name;
  EXPECT_EQ(seq()->currentFrame(), 3);
  EXPECT_EQ(quiz()->symbolName(), "Q3_61");
}

TEST_F(Module4, ANextButtonLeadsToAQuizWithNothingToTapUnderIt) {
  // The walk collects tappable objects whose box overlaps the finger's. A hidden object ends its
  // branch, since its children cannot be seen either. Comparing boxes is stricter than a hit test:
  // a button that is covered by something else still counts.
  auto tappableUnder = [this](const rt::Rect& finger) {
    std::vector<std::string> found;
    // The lambda calls itself for the children, so it needs a std::function with a name it can
    // capture by reference.
    std::function<void(const rt::DisplayObject&)> walk = [&](const rt::DisplayObject& o) {
      if (!o.visible()) return;
      if (o.buttonMode() && o.getBounds(nullptr).intersects(finger)) found.push_back(o.name());
      if (auto* c = dynamic_cast<const rt::Container*>(&o))
        for (const auto& k : c->children()) walk(*k);
    };
    walk(*quiz());
    return found;
  };
  h.frames(2);
  select(choices(true));
  tap("yesno_btn");
  h.frames(200);
  // The box is read before the tap, because quiz() returns the next quiz afterwards and the button
  // can no longer be reached through it.
  rt::Rect finger = bounds("nex");
  tap("nex");
  h.frames(2);
  EXPECT_EQ(tappableUnder(finger), std::vector<std::string>{}) << "quiz 2";

  auto game = in("move_mc", "Game_mc");
  for (int k = 0; k < 8; ++k) tap(game->getChildByName("right_mc"));
  tap(game->getChildByName("Ending_mc"));
  h.frames(6);
  auto next = in("conter_mc", "nex");
  finger = next->getBounds(nullptr);
  h.tap(*next);
  h.frames(2);
  EXPECT_EQ(tappableUnder(finger), std::vector<std::string>{}) << "quiz 3";
}

TEST_F(Module4, AButtonThatIsAWordCarriesAPicture) {
  showQuiz(3);
  for (const char* b : {"Again_btn", "replay_btn"}) {
    // The cast also fails the test for a button that cannot hold children, before the icon is
    // looked for.
    auto button = std::dynamic_pointer_cast<rt::Container>(quiz()->getChildByName(b));
    ASSERT_TRUE(button) << b;
    EXPECT_TRUE(button->getChildByName("icon")) << b;
  }
}

TEST_F(Module4, LeavingWhileTheClockRunsClearsItsTimer) {
  showQuiz(2);
  h.advance(3000);
  // The timer has to be running first, or the zero expected after TimeOff would prove nothing.
  ASSERT_NE(mainNumber("CheckFrameTime"), 0);
  std::string shownText = quizText("total");
  module()->TimeOff();
  EXPECT_EQ(mainNumber("CheckFrameTime"), 0);
  // The displayed text is taken after TimeOff and must then stand still for the whole wait. The
  // "total" field was taken before it, so TimeOff itself may not change that one either.
  auto before = quiz()->child<rt::TextField>("time_txt")->text();
  h.advance(5000);
  EXPECT_EQ(quiz()->child<rt::TextField>("time_txt")->text(), before);
  EXPECT_EQ(quizText("total"), shownText);
}

}  // namespace
}  // namespace m4test
