// Quiz 3: words to their pictures by lines, three sets, the end of the module.
#include <algorithm>
#include <set>

#include "tests/module4/module4_fixture.hpp"

namespace m4test {
namespace {

// Plays quiz 3 by dragging lines from the answer items b1 to b3 to the choice items r1 to r6.
// Pictures are told apart by frame: an answer on frame n has its match on the choice showing n and
// its distractor on the one showing n + 7. Most tests call `settle` first, because the items run
// through their frames until the deal is shown.
class Quiz3 : public Module4 {
 protected:
  void SetUp() override {
    Module4::SetUp();
    showQuiz(3);
    ASSERT_EQ(quiz()->symbolName(), "Q3_61");
  }
  rt::ClipPtr r(int i) const { return in("r" + std::to_string(i)); }
  rt::ClipPtr b(int j) const { return in("b" + std::to_string(j)); }
  rt::ClipPtr feedback() const { return in("conter_mc"); }
  // The shuffle lasts 1000 ms from the quiz or a new set appearing, so one millisecond more is
  // sure to be past it.
  void settle() { h.advance(1001); }
  void draw(const rt::ClipPtr& from, const rt::ClipPtr& to) {
    rt::Point a = rt::test::Harness::centerOf(*from), z = rt::test::Harness::centerOf(*to);
    h.drag(a.x, a.y, z.x, z.y);
  }
  // The choice item showing `frame`; 0 when none.
  int showing(int frame) const {
    for (int i = 1; i <= 6; ++i)
      if (r(i)->currentFrame() == frame) return i;
    return 0;
  }
  // Reads a comma-separated field of the quiz: "3,10,5" gives 3, 10 and 5, and an empty text gives
  // an empty list. The last number has no comma after it, so `p` is set to the text's end to stop
  // the loop.
  std::vector<int> numbers(std::string_view name) const {
    std::vector<int> out;
    std::string s = quizText(name);
    size_t p = 0;
    while (p < s.size()) {
      size_t q = s.find(',', p);
      out.push_back(std::stoi(s.substr(p, q - p)));
      p = q == std::string::npos ? s.size() : q + 1;
    }
    return out;
  }
  // Finds each match by the frames on show at that moment, so the items must have settled; during
  // the shuffle the frames are only passing.
  void drawRightPairs() {
    for (int j = 1; j <= 3; ++j) draw(b(j), r(showing(b(j)->currentFrame())));
  }
  void check() { tap("yesno_btn"); }
  int lineCount() const {
    int n = 0;
    // Searching backwards from position 0 can match only at the start of the name, so this counts
    // the children whose names begin with "line_".
    for (const auto& c : quiz()->children()) n += c->name().rfind("line_", 0) == 0;
    return n;
  }
  // Solves the set on screen and plays its "YES" stretch to its end.
  void solveSet() {
    drawRightPairs();
    check();
    ASSERT_EQ(quizText("checkAnsLick"), "YES");
    h.frames(140);
  }
};

TEST_F(Quiz3, ASetDealsThreeDifferentAnswersWithTheirMatchesAndDistractors) {
  std::set<std::vector<int>> sets;
  for (int visit = 0; visit < 12; ++visit) {
    SCOPED_TRACE(visit);
    // Going to quiz 2 and back makes quiz 3 begin anew; the first round uses the visit made in
    // SetUp.
    if (visit) showQuiz(2), showQuiz(3);  // every visit deals afresh
    EXPECT_EQ(quizNumber("myStage"), 0);
    EXPECT_TRUE(r(1)->isPlaying()) << "the shuffle";
    EXPECT_TRUE(b(1)->isPlaying());
    EXPECT_NE(mainNumber("ShowSubjectTime"), 0);
    auto answers = numbers("AnswerRandomArray");
    auto choices = numbers("ChooseRandomArray");
    ASSERT_EQ(answers.size(), 3u);
    ASSERT_EQ(choices.size(), 6u);
    std::set<int> distinct(answers.begin(), answers.end());
    EXPECT_EQ(distinct.size(), 3u);
    std::vector<int> expected;
    // Answers 2, 5 and 7 call for the choices 2, 9, 5, 12, 7 and 14. Both lists are sorted before
    // comparing, since the order of the choices is left to the shuffle.
    for (int a : answers) {
      EXPECT_GE(a, 1);
      EXPECT_LE(a, 7);
      expected.push_back(a);
      expected.push_back(a + 7);
    }
    std::vector<int> sorted = choices;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    sets.insert(answers);

    // Goes to exactly 999 ms after the quiz was shown, so the single millisecond that follows is
    // the one that settles the items.
    h.advance(shownAt + 999 - h.now());
    EXPECT_TRUE(r(1)->isPlaying()) << "still shuffling at 999 ms";
    h.advance(1);
    for (int j = 1; j <= 3; ++j) {
      EXPECT_FALSE(b(j)->isPlaying());
      EXPECT_EQ(b(j)->currentFrame(), answers[static_cast<size_t>(j - 1)]);
    }
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(r(i)->currentFrame(), choices[static_cast<size_t>(i - 1)]);
    EXPECT_EQ(in("levelMc", "lev0")->currentFrame(), 1);
    EXPECT_FALSE(shown("replay_btn"));
    EXPECT_TRUE(shown("yesno_btn"));
    EXPECT_TRUE(shown("Again_btn"));
  }
  // The lists are compared with their order, so the same three answers dealt in another order
  // count as a different deal.
  EXPECT_GT(sets.size(), 1u);
}

TEST_F(Quiz3, OnlyTheThreeRightPairsAreRight) {
  settle();
  // Line sets by answer item j: 'm' its match, 'd' its distractor, 'o' another answer's match.
  struct Case {
    const char* name;
    std::vector<std::pair<int, char>> lines;
    const char* verdict;
  };
  // A repeated match does not spoil the set, while a distractor added to three matches does, so
  // neither the number of lines nor the presence of the matches decides alone.
  const std::vector<Case> cases = {
      {"the three matches", {{1, 'm'}, {2, 'm'}, {3, 'm'}}, "YES"},
      {"a match drawn twice", {{1, 'm'}, {2, 'm'}, {3, 'm'}, {2, 'm'}}, "YES"},
      {"the three distractors", {{1, 'd'}, {2, 'd'}, {3, 'd'}}, "NO"},
      {"two matches and a distractor", {{1, 'm'}, {2, 'm'}, {3, 'd'}}, "NO"},
      {"the matches and a fourth pair", {{1, 'm'}, {2, 'm'}, {3, 'm'}, {1, 'd'}}, "NO"},
      {"two matches only", {{1, 'm'}, {3, 'm'}}, "NO"},
      {"another answer's match", {{1, 'o'}, {2, 'm'}, {3, 'm'}}, "NO"},
      {"no lines", {}, "NO"},
  };
  // Just two cases are solved, which keeps the run short of the third set, where the module ends.
  int solved = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the lines a wrong case left behind, so each case is judged on its own lines only.
    tap("Again_btn");
    ASSERT_EQ(lineCount(), 0);
    for (auto [j, kind] : c.lines) {
      int frame = b(j)->currentFrame();
      // For 'o' the expression j % 3 + 1 picks the next answer item, 1 to 2, 2 to 3 and 3 back to
      // 1, and the line goes to that item's match.
      int target = kind == 'm' ? showing(frame)
                 : kind == 'd' ? showing(frame + 7)
                               : showing(b(j % 3 + 1)->currentFrame());
      // A target of 0 means no choice shows the wanted frame, and there is no item r0 to draw to.
      ASSERT_NE(target, 0);
      draw(b(j), r(target));
    }
    check();
    EXPECT_EQ(quizText("checkAnsLick"), c.verdict);
    EXPECT_EQ(feedback()->currentFrame(), feedback()->frameOfLabel(c.verdict));
    // The match drawn twice leaves four lines here although its verdict is "YES".
    EXPECT_EQ(lineCount(), static_cast<int>(c.lines.size())) << "lines stay for mending";
    if (std::string(c.verdict) == "YES") {
      EXPECT_EQ(quizNumber("myStage"), ++solved);
      EXPECT_FALSE(shown("yesno_btn"));
      EXPECT_FALSE(shown("Again_btn"));
      EXPECT_TRUE(shown("replay_btn"));
      // The lines remain after the check, so the button has to be the topmost child to stay above
      // them.
      EXPECT_EQ(quiz()->getChildIndex(quiz()->getChildByName("replay_btn").get()), quiz()->numChildren() - 1);
      tap("replay_btn");  // a new set for the next case
      settle();
    } else {
      EXPECT_TRUE(shown("yesno_btn"));
      EXPECT_FALSE(shown("replay_btn"));
    }
  }
}

TEST_F(Quiz3, TheFeedbackClipRisesAboveTheLinesBeforeTheJudgement) {
  settle();
  draw(b(1), r(showing(b(1)->currentFrame())));
  // A line is named after the choice item it ends on: one drawn to r4 is "line_4".
  auto line = quiz()->getChildByName("line_" + std::to_string(showing(b(1)->currentFrame())));
  ASSERT_TRUE(line);
  // The line must start out above the feedback clip, or the last expectation would hold without
  // the check doing anything.
  ASSERT_GT(quiz()->getChildIndex(line.get()), quiz()->getChildIndex(feedback().get()));
  check();
  EXPECT_GT(quiz()->getChildIndex(feedback().get()), quiz()->getChildIndex(line.get()));
}

TEST_F(Quiz3, LinesDrawnDuringTheShuffleAreJudgedByThePicturesAtTheCheck) {
  settle();
  solveSet();
  tap("replay_btn");
  // The new set is dealt but not yet shown: draw the lines it will need while the items
  // still run through their frames.
  ASSERT_TRUE(r(1)->isPlaying());
  auto answers = numbers("AnswerRandomArray");
  auto choices = numbers("ChooseRandomArray");
  for (int j = 1; j <= 3; ++j) {
    // Turns a position in the dealt list into an item number: an answer found second among the
    // choices, at index 1, belongs to r2.
    int i = static_cast<int>(std::find(choices.begin(), choices.end(), answers[static_cast<size_t>(j - 1)]) -
                             choices.begin()) + 1;
    draw(b(j), r(i));
  }
  EXPECT_EQ(lineCount(), 3);
  EXPECT_TRUE(r(1)->isPlaying()) << "drawn before the items settled";
  settle();
  // By now the items show other frames than when the lines were drawn, so a verdict based on the
  // frames at drawing time could fail.
  check();
  EXPECT_EQ(quizText("checkAnsLick"), "YES");
  EXPECT_EQ(quizNumber("myStage"), 2);
}

TEST_F(Quiz3, PressingAWordPlaysItOverWhateverSounds) {
  settle();
  ASSERT_TRUE(playing("R826004music1"));
  int k1 = b(1)->currentFrame(), k2 = b(2)->currentFrame();
  h.press(*b(1));
  h.release(1000, 100);  // no line comes of it
  EXPECT_TRUE(playing("R826004w" + std::to_string(k1)));
  EXPECT_EQ(quizText("channelPS"), "R826004w" + std::to_string(k1));
  h.press(*b(2));
  // Words overlap instead of cutting each other off; channelPS names just the latest one.
  EXPECT_TRUE(playing("R826004w" + std::to_string(k1))) << "the first word still sounds";
  EXPECT_TRUE(playing("R826004w" + std::to_string(k2)));
  EXPECT_TRUE(playing("R826004music1"));
  EXPECT_EQ(quizText("channelPS"), "R826004w" + std::to_string(k2));
  h.release(1000, 100);
  EXPECT_EQ(lineCount(), 0);
  // A choice item has no word of its own.
  int before = static_cast<int>(h.mixer().records().size());
  h.press(*r(1));
  h.release(1000, 100);
  // Comparing the number of all mixer records catches any sound the press might start, whatever
  // its name.
  EXPECT_EQ(static_cast<int>(h.mixer().records().size()), before);
}

TEST_F(Quiz3, AfterAWrongCheckTheMusicStartsAgainWhenTheNoStretchEnds) {
  settle();
  draw(b(1), r(showing(b(1)->currentFrame() + 7)));
  check();
  ASSERT_EQ(quizText("checkAnsLick"), "NO");
  // Counting from the clip's current frame lands it on 132 exactly, however many frames the check
  // itself took.
  h.frames(132 - feedback()->currentFrame());
  EXPECT_FALSE(in("bgmusic")->isPlaying());
  EXPECT_FALSE(playing("R826004music1"));
  h.frames(215 - feedback()->currentFrame());
  EXPECT_EQ(feedback()->currentFrame(), 215);
  // The count is taken on the last frame of the stretch, before the step that returns the clip to
  // rest and sets the music clip going.
  int plays1 = plays("R826004music1");
  h.frames(1);
  EXPECT_EQ(feedback()->currentFrame(), 1);
  EXPECT_FALSE(feedback()->isPlaying());
  EXPECT_TRUE(in("bgmusic")->isPlaying());
  // The music clip is already playing, but its sound is looked for one frame later.
  h.frames(1);
  EXPECT_EQ(plays("R826004music1"), plays1 + 1);
  // The music begins from its start and does not resume where it was stopped.
  EXPECT_EQ(h.mixer().last("R826004music1")->startMs, 0);
  EXPECT_EQ(lineCount(), 1) << "the line stays for mending";
}

TEST_F(Quiz3, ANewSetStartsWithNoLinesEvenWhenSomeWereDrawnAfterTheRightCheck) {
  settle();
  drawRightPairs();
  check();
  // The set is already solved, so this fourth line tests that the next set clears late lines too.
  draw(b(1), r(showing(b(1)->currentFrame() + 7)));  // after the check
  EXPECT_EQ(lineCount(), 4);
  h.frames(140);
  tap("replay_btn");
  EXPECT_EQ(lineCount(), 0);
  // The stored pairs must go along with the drawn lines; left over, they would be judged with the
  // next set's.
  EXPECT_EQ(quizText("A_Array"), "");
  EXPECT_EQ(quizText("LineTempArray"), "");
  EXPECT_EQ(quizText("checkAnsLick"), "NO");
  EXPECT_FALSE(shown("replay_btn"));
  EXPECT_TRUE(shown("yesno_btn"));
  EXPECT_EQ(feedback()->currentFrame(), 1);
  EXPECT_TRUE(in("Ranmusic")->isPlaying());
  EXPECT_TRUE(in("bgmusic")->isPlaying());
  for (int j = 1; j <= 3; ++j) EXPECT_TRUE(b(j)->isPlaying()) << "shuffling again";
}

TEST_F(Quiz3, ThreeSetsFillTheStagesAndTheThirdEndsTheModule) {
  settle();
  for (int stage = 1; stage <= 3; ++stage) {
    SCOPED_TRACE(stage);
    drawRightPairs();
    check();
    ASSERT_EQ(quizNumber("myStage"), stage);
    h.frames(5);  // past frame 5 of "YES": the stage indicator
    auto lev = in("levelMc", "lev" + std::to_string(stage));
    // The star may have stopped again by this time, so having left frame 1 counts as well as still
    // playing.
    EXPECT_TRUE(lev->isPlaying() || lev->currentFrame() > 1);
    if (stage < 3) {
      EXPECT_TRUE(shown("replay_btn"));
      EXPECT_GT(quiz()->getChildByName("replay_btn")->x(), 0);
      h.frames(140);
      EXPECT_EQ(feedback()->currentFrame(), 130);
      EXPECT_EQ(lev->currentFrame(), lev->totalFrames()) << "the star stays";
      EXPECT_EQ(module()->LockLevelChangeNum, 0);
      tap("replay_btn");
      settle();
    }
  }
  // After the third set the next-set button is moved far off the stage, so no fourth set can be
  // taken while the ending plays.
  EXPECT_EQ(quiz()->getChildByName("replay_btn")->x(), -9999);
  EXPECT_EQ(feedback()->currentLabel(), "SHOW");
  EXPECT_TRUE(host->treasures.empty());
  // Stops on frame 234, one short of the end, to show that the level number and the treasure come
  // with frame 235 and not earlier.
  h.frames(235 - feedback()->currentFrame() - 1);
  EXPECT_EQ(module()->LockLevelChangeNum, 0);
  h.frames(1);
  EXPECT_EQ(feedback()->currentFrame(), 235);
  EXPECT_FALSE(feedback()->isPlaying());
  EXPECT_EQ(module()->LockLevelChangeNum, 5);
  EXPECT_EQ(host->treasures, (std::vector<int>{5}));
  // Passing the level hands the 5 on to LockOpenNum.
  module()->LockLevelPass();
  EXPECT_EQ(module()->LockOpenNum, 5);
  h.frames(100);
  EXPECT_EQ(host->treasures.size(), 1u) << "once";
}

TEST_F(Quiz3, ADoubleTapOnCheckKeepsEachSetsRewardAndTheThirdStillEndsTheModule) {
  settle();
  for (int stage = 1; stage <= 3; ++stage) {
    SCOPED_TRACE(stage);
    drawRightPairs();
    // The position is read before the first tap because a right check hides the button; the second
    // tap goes to the same spot whatever lies there now.
    rt::Point p = rt::test::Harness::centerOf(*quiz()->getChildByName("yesno_btn"));
    h.tap(p.x, p.y);
    h.frames(1);
    h.tap(p.x, p.y);  // the same finger again, two frames on
    h.frames(5);
    EXPECT_EQ(quizNumber("myStage"), stage);
    EXPECT_EQ(quizText("checkAnsLick"), "YES") << "the set stays solved";
    auto lev = in("levelMc", "lev" + std::to_string(stage));
    EXPECT_TRUE(lev->isPlaying() || lev->currentFrame() > 1) << "its star";
    if (stage < 3) {
      h.frames(140);
      tap("replay_btn");
      settle();
    }
  }
  // Enough frames for the feedback clip to reach 235, where the treasure is given.
  h.frames(240);
  EXPECT_EQ(host->treasures, (std::vector<int>{5}));
}

TEST_F(Quiz3, ANextSetTakenBeforeTheThirdStarShowsStillLeadsToTheEnd) {
  settle();
  for (int stage = 1; stage <= 2; ++stage) {
    solveSet();
    tap("replay_btn");
    settle();
  }
  drawRightPairs();
  check();
  // One frame is too few for "YES" to reach the frame that lights the star, so the next-set button
  // can still be tapped.
  h.frames(1);
  tap("replay_btn");  // before frame 5 of "YES": the third star never showed
  settle();
  drawRightPairs();
  check();
  // This is the fourth set solved, and the ending must follow from it although the third one's was
  // skipped.
  h.frames(240);
  EXPECT_EQ(host->treasures, (std::vector<int>{5})) << "no endless sets";
}

TEST_F(Quiz3, NeitherTheNextSetButtonNorTheButtonsItBringsLieUnderTheTap) {
  settle();
  drawRightPairs();
  // Taken while the check button is still up; its whole area stands for where the finger may be
  // when the next-set button appears.
  rt::Rect finger = bounds("yesno_btn");
  check();
  ASSERT_TRUE(shown("replay_btn"));
  EXPECT_FALSE(finger.intersects(bounds("replay_btn")));
  h.frames(140);
  // The same test the other way round: the tap on the next-set button brings back the check and
  // again buttons, which must not lie under it.
  finger = bounds("replay_btn");
  tap("replay_btn");
  for (const char* b : {"yesno_btn", "Again_btn"}) {
    ASSERT_TRUE(shown(b)) << b;
    EXPECT_FALSE(finger.intersects(bounds(b))) << b << " lies under the next-set button";
  }
}

TEST_F(Quiz3, TheInstructionsPanelOpensOverTheQuizAndClosesBackToRest) {
  auto panel = in("instro_mc");
  EXPECT_EQ(panel->currentFrame(), 1);
  EXPECT_FALSE(panel->getChildByName("btnxx")->visible());
  tap(panel->getChildByName("ex_btn"));
  // Opening lifts the panel above every other child of the quiz.
  EXPECT_EQ(quiz()->getChildIndex(panel.get()), quiz()->numChildren() - 1);
  EXPECT_FALSE(panel->getChildByName("ex_btn")->visible());
  // More frames than the opening needs, so the clip is seen to stop on frame 11 by itself.
  h.frames(20);
  EXPECT_EQ(panel->currentFrame(), 11);
  EXPECT_FALSE(panel->isPlaying());
  ASSERT_TRUE(panel->getChildByName("btnxx")->visible());
  EXPECT_TRUE(playing("R826004help"));
  tap(panel->getChildByName("btnxx"));
  EXPECT_FALSE(panel->getChildByName("btnxx")->visible());
  EXPECT_TRUE(panel->getChildByName("ex_btn")->visible());
  // A full length of the clip is enough to get back to frame 1 from wherever the closing starts.
  h.frames(panel->totalFrames());
  EXPECT_EQ(panel->currentFrame(), 1);
  EXPECT_FALSE(panel->isPlaying());
  EXPECT_FALSE(playing("R826004help"));
}

}  // namespace
}  // namespace m4test
