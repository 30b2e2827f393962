// Scene 1: drawing lines between the twins, the record, the check, erasing, new puzzles.
#include <algorithm>
#include <map>
#include <set>

#include "tests/module3/module3_fixture.hpp"

namespace m3test {
namespace {

// Helpers for reading scene 1. Most tests compare three things that must agree: the line shapes in
// the scene, the two recorded lists, and what the check button makes of them.
class MatchScene : public Module3 {
 protected:
  std::string record() const { return sceneText("A_Array") + "|" + sceneText("B_Array"); }
  // A set drops repeats, so a size of 3 proves that three different pictures are showing.
  std::set<int> topPictures() const { return {top(1)->currentFrame(), top(2)->currentFrame(), top(3)->currentFrame()}; }
  std::set<int> bottomPictures() const {
    return {bottom(1)->currentFrame(), bottom(2)->currentFrame(), bottom(3)->currentFrame()};
  }
  // Finds the line still being drawn: a Shape without a name that takes no mouse input. Finished
  // lines carry names such as "line_1" and so are passed over. Null means no drag is under way.
  rt::DisplayPtr band() const {
    for (const auto& c : scene()->children())
      if (c->name().empty() && std::string(c->kind()) == "Shape" && !c->mouseEnabled()) return c;
    return nullptr;
  }
};

TEST_F(MatchScene, APuzzleShowsThreeOfFivePicturesInBothRows) {
  EXPECT_EQ(topPictures().size(), 3u);
  // Equal sets of three mean that every top picture has exactly one twin below, so the puzzle can
  // be solved.
  EXPECT_EQ(topPictures(), bottomPictures());
  for (int i = 1; i <= 3; ++i) {
    EXPECT_GE(top(i)->currentFrame(), 1);
    EXPECT_LE(top(i)->currentFrame(), 5);
    EXPECT_FALSE(top(i)->isPlaying());
    EXPECT_FALSE(bottom(i)->isPlaying());
    EXPECT_TRUE(top(i)->buttonMode());
    EXPECT_TRUE(bottom(i)->buttonMode());
    // The property temp holds the item's place in its row, 1 to 3, whatever picture it shows.
    EXPECT_EQ(rt::toNumber(top(i)->prop("temp")), i);
    EXPECT_EQ(rt::toNumber(bottom(i)->prop("temp")), i);
  }
  for (const char* c : {"c1_mc", "c2_mc"}) {
    EXPECT_EQ(sceneClip(c)->currentFrame(), 1) << c;
    EXPECT_FALSE(sceneClip(c)->isPlaying()) << c;
  }
  EXPECT_TRUE(scene()->getChildByName("yesno_btn")->visible());
  EXPECT_TRUE(scene()->getChildByName("Again_btn")->visible());
  EXPECT_FALSE(scene()->getChildByName("next_bt")->visible());
  EXPECT_EQ(sceneText("checkAnsLick"), "NO");
  EXPECT_EQ(record(), "|");
}

TEST_F(MatchScene, PressHighlightsTheItemAndTheBandFollowsTheFingerUnderTheItems) {
  h.press(*top(2));
  EXPECT_EQ(sceneClip("c1_mc")->currentFrame(), 3);
  EXPECT_EQ(sceneText("SaveRB"), "r");
  EXPECT_EQ(sceneText("A_ans"), "2");
  EXPECT_EQ(sceneText("num"), "2");
  // StartX and StartY are compared as whole numbers, with the fraction of the item's position cut
  // off.
  EXPECT_EQ(number(*scene(), "StartX"), static_cast<int>(top(2)->x()));
  EXPECT_EQ(number(*scene(), "StartY"), static_cast<int>(top(2)->y()));

  h.move(640, 420);
  auto b = band();
  ASSERT_TRUE(b);
  rt::Rect r = b->getBounds(scene().get());
  // The band reaches 2.5 past its end points on each side. It starts at the item's x and ends at
  // the finger's 640, hence 642.5 on the right.
  EXPECT_NEAR(r.left(), top(2)->x() - 2.5, 0.01);
  EXPECT_NEAR(r.right(), 642.5, 0.01);
  // The six items lie above the band, r1..r3 then b1..b3.
  int bandAt = scene()->getChildIndex(b.get());
  // With last = 20, b3 would be at 20 and r1 at 15, which leaves exactly six places for the items,
  // and the band has to be below 15.
  int last = scene()->numChildren() - 1;
  EXPECT_EQ(scene()->getChildIndex(bottom(3).get()), last);
  EXPECT_EQ(scene()->getChildIndex(top(1).get()), last - 5);
  EXPECT_LT(bandAt, last - 5);

  // Released over the background: no line, the band and highlight gone.
  h.release(640, 420);
  EXPECT_FALSE(band());
  EXPECT_EQ(sceneClip("c1_mc")->currentFrame(), 1);
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(record(), "|");
  // A listener left behind would go on drawing after the finger is up.
  EXPECT_FALSE(h.stage().has(rt::Ev::PointerMove, "LineMatch.drawing"));
}

TEST_F(MatchScene, ALineJoinsTheDotsAndIsRecordedByItsTopItemFromEitherRow) {
  // Any bottom item would do here, since recording a line does not depend on whether the pictures
  // match.
  int j = twinOf(1);
  drawTopToBottom(1, j);
  ASSERT_EQ(lines().size(), 1u);
  auto first = lines()[0];
  EXPECT_EQ(first->name(), "line_1");
  EXPECT_EQ(scene()->getChildIndex(first.get()), scene()->numChildren() - 1) << "a new line lies on top";
  rt::Rect r = first->getBounds(scene().get());
  auto a = scene()->getChildByName("ADot1_mc");
  auto bd = scene()->getChildByName("BDot" + std::to_string(j) + "_mc");
  // The dots set the height of the shape, with 2.5 added at each end; min and max spare the test
  // from assuming which dot is higher.
  EXPECT_NEAR(r.top(), std::min(a->y(), bd->y()) - 2.5, 0.01);
  EXPECT_NEAR(r.bottom(), std::max(a->y(), bd->y()) + 2.5, 0.01);
  EXPECT_EQ(record(), "1|" + std::to_string(j));

  // From the bottom row: b2 dragged onto r3 is line_3, recorded as 3 -> 2.
  h.press(*bottom(2));
  EXPECT_EQ(sceneClip("c2_mc")->currentFrame(), 3);
  EXPECT_EQ(sceneText("SaveRB"), "b");
  // Ends the first press far from any item so that it leaves no line, and the drag after it starts
  // afresh.
  h.release(0, 0);
  draw(*bottom(2), *top(3));
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[1]->name(), "line_3");
  // The number follows the top item even though the drag began at the bottom one.
  EXPECT_EQ(sceneText("num"), "3");
  EXPECT_EQ(record(), "1,3|" + std::to_string(j) + ",2");
  EXPECT_EQ(sceneClip("c2_mc")->currentFrame(), 1);
}

TEST_F(MatchScene, ReleasesThatMakeNoLine) {
  struct Case {
    const char* what;
    // A function rather than a point, so that a case that moves something, like the button below,
    // does so only when its turn comes.
    std::function<rt::Point()> where;
  };
  auto center = [](const rt::ClipPtr& c) { return rt::test::Harness::centerOf(*c); };
  const std::vector<Case> cases = {
      {"an item of the same row", [&] { return center(top(3)); }},
      {"the item itself", [&] { return center(top(1)); }},
      {"the background", [] { return rt::Point{512, 390}; }},
      {"a button inside the area",
       [&] {
         auto b = scene()->getChildByName("yesno_btn");
         // The button is brought well inside the play area, so a refused release can only be due
         // to what lies under the finger and not to the area's limits.
         b->setPosition(512, 400);
         return rt::test::Harness::centerOf(*b);
       }},
      {"a line end", [&] { return rt::test::Harness::centerOf(*scene()->getChildByName("BDot2_mc")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rt::Point from = center(top(1)), to = c.where();
    h.drag(from.x, from.y, to.x, to.y);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(record(), "|");
  }
  // A release without a press on an item changes nothing.
  h.press(512, 390);
  h.release(*bottom(1));
  EXPECT_TRUE(lines().empty());

  // A line is no target either: released on the middle of one, in the gap between rows.
  tapScene("Again_btn");
  drawTopToBottom(1, 1);
  ASSERT_EQ(lines().size(), 1u);
  rt::Point mid = rt::test::Harness::centerOf(*lines()[0]);
  ASSERT_EQ(h.stage().hitTarget(mid.x, mid.y), scene().get()) << "a line's shape belongs to the scene";
  rt::Point from = center(top(2));
  h.drag(from.x, from.y, mid.x, mid.y);
  // Still the one line from before: the drag from r2 added nothing.
  EXPECT_EQ(lines().size(), 1u);
}

TEST_F(MatchScene, ThePlayAreaIsOpenAtItsEdges) {
  // An item moved over an edge of the area: a release on it just inside makes a line, on
  // the edge itself none.
  struct Case {
    const char* what;
    double x, y;  // where b1 stands
    double rx, ry;  // the release point
    bool line;
  };
  // A line needs x strictly between 100 and 995 and y strictly between 140 and 650. At x = 100
  // there is none, at 101 there is one; for 995 and 140 the edge itself is tried.
  const Case cases[] = {
      {"x = 100", 100, 530, 100, 530, false},   {"x = 101", 100, 530, 101, 530, true},
      {"y = 650", 300, 650, 300, 650, false},   {"y = 649", 300, 650, 300, 649, true},
      {"x = 995", 995, 530, 995, 530, false},   {"y = 140", 300, 140, 300, 140, false},
  };
  const double homeX = bottom(1)->x(), homeY = bottom(1)->y();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bottom(1)->setPosition(c.x, c.y);
    // With b1 known to be under the finger, a missing line can only come from the area's limit.
    ASSERT_EQ(h.stage().hitTarget(c.rx, c.ry), bottom(1).get());
    rt::Point from = rt::test::Harness::centerOf(*top(1));
    h.drag(from.x, from.y, c.rx, c.ry);
    EXPECT_EQ(lines().size(), c.line ? 1u : 0u);
    bottom(1)->setPosition(homeX, homeY);  // off the erase button again
    tapScene("Again_btn");
    ASSERT_TRUE(lines().empty());
  }
}

// A line is named after its top item, so the same pair drawn from either row gives two shapes
// called "line_2" and two entries in the record. Erasing must take both shapes, not just the first
// one with that name.
TEST_F(MatchScene, TheSamePairTwiceIsTwoLinesOnePairAndErasesTogether) {
  int j = twinOf(2);
  drawTopToBottom(2, j);
  draw(*bottom(j), *top(2));
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[0]->name(), "line_2");
  EXPECT_EQ(lines()[1]->name(), "line_2");
  EXPECT_EQ(record(), "2,2|" + std::to_string(j) + "," + std::to_string(j));
  tapScene("Again_btn");
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(record(), "|");

  // With the other two pairs a repeated right pair is still right.
  drawRightPairs();
  drawTopToBottom(2, j);
  // Four lines, but only three different pairs, and the check goes by pairs.
  EXPECT_EQ(lines().size(), 4u);
  tapScene("yesno_btn");
  EXPECT_EQ(sceneText("checkAnsLick"), "YES");
  EXPECT_EQ(sceneText("LineTempArray"), sceneText("A_Array"));
}

// Every case must end in "NO" without touching the child's work: the lines and the record stay,
// and only the erase button clears them for the next case.
TEST_F(MatchScene, WrongAnswers) {
  struct Case {
    const char* what;
    // Run inside the loop, after the erase of the case before; erasing keeps the pictures, so
    // twinOf still gives the same answers.
    std::function<void()> draw;
    size_t lines;
  };
  const std::vector<Case> cases = {
      {"no lines", [] {}, 0},
      {"two right pairs", [&] { drawTopToBottom(1, twinOf(1)), drawTopToBottom(2, twinOf(2)); }, 2},
      {"one pair of different pictures",
       [&] {
         drawTopToBottom(1, twinOf(1));
         // Three lines from three different top items are not enough: this one joins two different
         // pictures.
         drawTopToBottom(2, otherThanTwin(2));
         drawTopToBottom(3, twinOf(3));
       },
       3},
      {"three right pairs and a fourth distinct pair",
       [&] {
         drawRightPairs();
         // All three right pairs are there, yet the extra pair makes four, so having the right
         // ones among the lines does not suffice.
         drawTopToBottom(1, otherThanTwin(1));
       },
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.draw();
    std::string before = record();
    int wsod = plays("WSod");
    tapScene("yesno_btn");
    h.frames(2);
    EXPECT_EQ(sceneText("checkAnsLick"), "NO");
    EXPECT_EQ(record(), before) << "the record stays as it was, repeats included";
    EXPECT_EQ(sceneText("LineTempArray"), "");
    EXPECT_EQ(lines().size(), c.lines) << "every line stays";
    EXPECT_EQ(plays("WSod"), wsod + 1);
    EXPECT_EQ(sceneText("channel"), "WSod");
    auto reaction = navClip("reaction");
    EXPECT_GE(reaction->currentFrame(), reaction->frameOfLabel("NO"));
    EXPECT_LE(reaction->currentFrame(), 155);
    auto xx = navClip("XX_mc");
    EXPECT_TRUE(xx->visible());
    // In scene 1 the mark appears at a fixed point, unlike scenes 2 to 4, where it takes the
    // position of the tapped picture.
    EXPECT_EQ(xx->x(), 512);
    EXPECT_EQ(xx->y(), 384);
    EXPECT_FALSE(navClip("OO_mc")->visible());
    EXPECT_TRUE(scene()->getChildByName("yesno_btn")->visible());
    EXPECT_FALSE(scene()->getChildByName("next_bt")->visible());
    tapScene("Again_btn");
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(record(), "|");
  }
  // The cross hides itself when its animation ends; the reaction rests after its stretch.
  h.frames(160);
  EXPECT_FALSE(navClip("XX_mc")->visible());
  EXPECT_EQ(navClip("reaction")->currentFrame(), 1);
  EXPECT_FALSE(navClip("reaction")->isPlaying());
}

// A wrong check keeps the lines already drawn, so adding the one missing pair is enough to solve
// the puzzle, with no erasing in between.
TEST_F(MatchScene, AfterAWrongCheckTheChildMendsTheLinesAndChecksAgain) {
  drawTopToBottom(1, twinOf(1));
  drawTopToBottom(2, twinOf(2));
  tapScene("yesno_btn");
  ASSERT_EQ(sceneText("checkAnsLick"), "NO");
  drawTopToBottom(3, twinOf(3));
  tapScene("yesno_btn");
  EXPECT_EQ(sceneText("checkAnsLick"), "YES");
}

TEST_F(MatchScene, ARightCheckPlaysOverTheNarrationAndOffersTheNextPuzzle) {
  ASSERT_TRUE(playing("R826003main01"));
  drawRightPairs();
  tapScene("yesno_btn");
  EXPECT_TRUE(playing("R826003main01")) << "the narration goes on under the check sound";
  EXPECT_TRUE(playing("RSod"));
  EXPECT_EQ(sceneText("channel"), "RSod");
  EXPECT_EQ(sceneText("checkAnsLick"), "YES");
  EXPECT_EQ(sceneText("LineTempArray"), sceneText("A_Array"));
  auto oo = navClip("OO_mc");
  EXPECT_TRUE(oo->visible());
  EXPECT_EQ(oo->x(), 512);
  EXPECT_EQ(oo->y(), 384);
  EXPECT_TRUE(oo->isPlaying());
  EXPECT_FALSE(scene()->getChildByName("yesno_btn")->visible());
  EXPECT_FALSE(scene()->getChildByName("Again_btn")->visible());
  auto next = scene()->getChildByName("next_bt");
  EXPECT_TRUE(next->visible());
  // The last child is drawn on top, so the lines that stay on screen cannot cover the button.
  EXPECT_EQ(scene()->getChildIndex(next.get()), scene()->numChildren() - 1);
  h.frames(1);
  auto reaction = navClip("reaction");
  EXPECT_GT(reaction->currentFrame(), 1);
  // Before the label "NO" means the right-answer stretch is the one playing.
  EXPECT_LT(reaction->currentFrame(), reaction->frameOfLabel("NO"));
  EXPECT_EQ(plays("RAfter3"), 0) << "scene 1 has no follow-up sound";

  h.frames(30);
  EXPECT_FALSE(oo->visible()) << "the tick hides itself on frame 25";
  EXPECT_EQ(oo->currentFrame(), 25);
  // With the 31 frames already run this makes 91, by which time the right-answer stretch has ended
  // and the clip has gone back to frame 1.
  h.frames(60);
  EXPECT_EQ(reaction->currentFrame(), 1);
  EXPECT_FALSE(reaction->isPlaying());
  EXPECT_EQ(host->treasures.size(), 0u);
}

TEST_F(MatchScene, ADoubleTapOnCheckKeepsTheRewardAndNothingATapBringsLiesUnderIt) {
  // All boxes are asked for in the same space, which is what makes intersects meaningful between
  // buttons.
  auto box = [this](const char* b) { return scene()->getChildByName(b)->getBounds(nullptr); };
  drawRightPairs();
  // Box and point are taken before the first tap, because a right check hides the button. The
  // second tap then has to go to the bare coordinates, where a new-puzzle button lying in the same
  // place would be pressed by mistake.
  rt::Rect finger = box("yesno_btn");
  rt::Point p = rt::test::Harness::centerOf(*scene()->getChildByName("yesno_btn"));
  h.tap(p.x, p.y);
  h.frames(1);
  h.tap(p.x, p.y);  // the same finger again, two frames on
  EXPECT_EQ(sceneText("checkAnsLick"), "YES") << "still solved, not a new puzzle";
  EXPECT_EQ(navClip("reaction")->currentLabel(), "YES");
  EXPECT_FALSE(finger.intersects(box("next_bt")));

  // Now the other way round: starting a new puzzle brings back the check and erase buttons, and
  // neither may appear under the finger that has just tapped next_bt.
  finger = box("next_bt");
  tapScene("next_bt");
  for (const char* b : {"yesno_btn", "Again_btn"}) {
    ASSERT_TRUE(scene()->getChildByName(b)->visible()) << b;
    EXPECT_FALSE(finger.intersects(box(b))) << b << " lies under the new-puzzle button";
  }
}

TEST_F(MatchScene, EraseCarriesAPicture) {
  auto erase = std::dynamic_pointer_cast<rt::Container>(scene()->getChildByName("Again_btn"));
  ASSERT_TRUE(erase);
  EXPECT_TRUE(erase->getChildByName("icon"));
}

TEST_F(MatchScene, TheNextPuzzleStartsCleanWithThreeOfFivePictures) {
  // Counts how often each picture appears in the top row, by frame number; only the number of
  // different keys is used at the end.
  std::map<int, int> seenOnTop;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    drawRightPairs();
    drawTopToBottom(1, twinOf(1));  // a repeat drawn before the check
    tapScene("yesno_btn");
    ASSERT_EQ(sceneText("checkAnsLick"), "YES");
    drawTopToBottom(2, otherThanTwin(2));  // a line drawn after the right check
    // Three right pairs, one repeat before the check and one more line after it. The new puzzle
    // has to clear all five, including the one that was not there when the check was made.
    ASSERT_EQ(lines().size(), 5u);
    tapScene("next_bt");
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(record(), "|");
    EXPECT_EQ(sceneText("LineTempArray"), "");
    EXPECT_EQ(sceneText("checkAnsLick"), "NO");
    // The right answer's reaction may still be running when next_bt is tapped; the new puzzle
    // sends it back to its resting frame.
    EXPECT_EQ(navClip("reaction")->currentFrame(), 1);
    EXPECT_EQ(topPictures().size(), 3u);
    EXPECT_EQ(topPictures(), bottomPictures());
    EXPECT_TRUE(scene()->getChildByName("yesno_btn")->visible());
    EXPECT_TRUE(scene()->getChildByName("Again_btn")->visible());
    EXPECT_FALSE(scene()->getChildByName("next_bt")->visible());
    for (int f : topPictures()) ++seenOnTop[f];
  }
  // If the draws are even, a given picture is left out of one puzzle with chance 2/5, and out of
  // all twelve with 0.4 to the twelfth power, about 0.00002.
  EXPECT_EQ(seenOnTop.size(), 5u) << "every picture turns up over a dozen puzzles";
}

TEST_F(MatchScene, ErasingBeforeAnyCheckRemovesEveryLineAndKeepsThePictures) {
  auto pictures = topPictures();
  // Kept as an ordered list, because a set would not notice two bottom pictures changing places.
  std::vector<int> bottoms = {bottom(1)->currentFrame(), bottom(2)->currentFrame(), bottom(3)->currentFrame()};
  drawTopToBottom(1, 1);
  // A second line from the same top item, so two of the three shapes share the name "line_1" and
  // must both go.
  drawTopToBottom(1, 2);
  draw(*bottom(3), *top(2));
  ASSERT_EQ(lines().size(), 3u);
  tapScene("Again_btn");
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(record(), "|");
  EXPECT_EQ(topPictures(), pictures);
  EXPECT_EQ(bottoms, (std::vector<int>{bottom(1)->currentFrame(), bottom(2)->currentFrame(), bottom(3)->currentFrame()}));
  // Erasing with an empty record has to be harmless.
  tapScene("Again_btn");  // nothing left to erase
  EXPECT_TRUE(lines().empty());
}

TEST(MatchRandom, GenRandomArrayIsAUniformPermutation) {
  // Through the scene: the top row's pictures are TopRan's first three, so each of the
  // five pictures stands on r1 about a fifth of the time.
  std::map<int, int> onFirst;
  const int kLoads = 100;
  for (int seed = 1; seed <= kLoads; ++seed) {
    rt::test::Harness::Options o;
    // Seeds 1 to 100 are fixed, so every run sees the same hundred puzzles and the counts below do
    // not vary by chance.
    o.seed = static_cast<uint64_t>(seed);
    rt::test::Harness h(o);
    auto ldr = h.load(kPackage);
    auto root = ldr->contentAs<rt::Clip>();
    ASSERT_TRUE(root);
    // Frame 5 of the root holds the scenes, and the first of them is open without any paging.
    root->gotoAndStop(5);
    auto r1 = root->findAs<rt::Clip>("Main_mc.GameGroup_mc.Game_mc.r1");
    ASSERT_TRUE(r1);
    ++onFirst[r1->currentFrame()];
  }
  // A picture that never came up on r1 would have no entry, and the loop below could not notice
  // it.
  ASSERT_EQ(onFirst.size(), 5u);
  for (auto [frame, n] : onFirst) {
    // An even spread gives 20 for each picture. The limits are 100 / 5 / 2 = 10 and 100 / 5 * 2 =
    // 40, both excluded, so counts from 11 to 39 pass: wide enough for chance, narrow enough to
    // catch a strong leaning to one picture.
    EXPECT_GT(n, kLoads / 5 / 2) << frame;
    EXPECT_LT(n, kLoads / 5 * 2) << frame;
  }
}

}  // namespace
}  // namespace m3test
