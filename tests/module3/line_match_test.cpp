// The line-drawing mechanism by itself, set up as module 4's quiz uses it: six choice
// items on top (right matches on frames 1..7, distractors on 8..14), three answers below.
#include <gtest/gtest.h>

#include <string>

#include "modules/common/line_match.hpp"
#include "runtime/clip.hpp"
#include "tests/support/harness.hpp"

namespace {

using lesson::LineMatch;

// One quiz symbol with r1..r6, b1..b3, their line ends and both highlights.
std::string quizArt() {
  // Draws one square centred on the symbol's own origin, so an item's x and y are also its middle:
  // half = 50 gives the rect -50, -50, 100, 100.
  auto box = [](int frames, int half) {
    return "{ \"frames\": " + std::to_string(frames) + ", \"layers\": [[ { \"shape\": [ { \"rect\": [" +
           std::to_string(-half) + ", " + std::to_string(-half) + ", " + std::to_string(2 * half) +
           ", " + std::to_string(2 * half) + "], \"fill\": \"#88AACC\" } ] } ]] }";
  };
  std::string items;
  // Appends one child entry to items. The comma goes in front of every entry but the first, which
  // keeps the list valid JSON without trimming a trailing one.
  auto add = [&items](const std::string& symbol, const std::string& name, int x, int y) {
    if (!items.empty()) items += ", ";
    items += "{ \"symbol\": \"" + symbol + "\", \"name\": \"" + name + "\", \"x\": " + std::to_string(x) +
             ", \"y\": " + std::to_string(y) + " }";
  };
  add("LMHi7", "c1_mc", 0, 0);
  add("LMHi4", "c2_mc", 0, 0);
  for (int i = 1; i <= 6; ++i) {
    // Top row centres run from x = 230 (i = 1) to 880 (i = 6). An item at y = 250 reaches down to
    // 300 and its line end spans 306 to 314, so the two do not overlap.
    add("LMDot", "ADot" + std::to_string(i) + "_mc", 100 + 130 * i, 310);
    add("LMChoice", "r" + std::to_string(i), 100 + 130 * i, 250);
  }
  for (int j = 1; j <= 3; ++j) {
    // Answers stand at x = 300, 512 and 724. Their line ends sit 60 above them, between the two
    // rows.
    add("LMDot", "BDot" + std::to_string(j) + "_mc", 88 + 212 * j, 470);
    add("LMAnswer", "b" + std::to_string(j), 88 + 212 * j, 530);
  }
  // The highlights have one frame more than their row has items: frame 1 is the resting state and
  // item i shows frame i + 1, so six choices need 7 frames and three answers need 4.
  return "{ \"root\": \"LMQuiz\", \"symbols\": {"
         "\"LMChoice\": " + box(14, 50) + ", \"LMAnswer\": " + box(7, 50) +
         ", \"LMDot\": " + box(1, 4) + ", \"LMHi7\": { \"frames\": 7, \"layers\": [] }, \"LMHi4\": { \"frames\": 4, \"layers\": [] }" +
         ", \"LMQuiz\": { \"layers\": [[ " + items + " ]] } } }";
}

// Puts the parsed quiz on a harness stage and builds one LineMatch over it. Tests draw with
// pointer drags between item centres, then read the pairs back through record() and the callbacks
// through the two counters.
class LineMatchSixThree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    auto defs = rt::parseArtwork(quizArt(), "quiz.json", "inline", nullptr, err);
    // A failed parse ends SetUp here, before defs is dereferenced below, and prints the parser's
    // message.
    ASSERT_TRUE(defs) << err;
    h.library().addPackage(*defs, rt::ClassRegistry{});
    quiz = h.library().make("LMQuiz");
    ASSERT_TRUE(quiz);
    h.stage().addChild(quiz);
    LineMatch::Config c;
    c.topCount = 6;
    c.bottomCount = 3;
    // The callbacks capture the fixture itself, so they are valid for as long as lines, a member
    // of it, exists.
    c.onRight = [this] { ++rights; };
    c.onWrong = [this] { ++wrongs; };
    lines = std::make_unique<LineMatch>(*quiz, std::move(c));
    // Answers 2, 5, 7; their matches and distractors (+7) shuffled over the top row.
    const int choices[] = {9, 2, 14, 5, 12, 7};
    // r1..r6 get frames 9, 2, 14, 5, 12, 7. With answers 2, 5, 7 below, the right lines are r2-b1,
    // r4-b2 and r6-b3, which the tests rely on.
    for (int i = 1; i <= 6; ++i) item("r", i)->gotoAndStop(choices[i - 1]);
    const int answers[] = {2, 5, 7};
    for (int j = 1; j <= 3; ++j) item("b", j)->gotoAndStop(answers[j - 1]);
    for (const char* hl : {"c1_mc", "c2_mc"}) quiz->child<rt::Clip>(hl)->gotoAndStop(1);
    lines->ShowSubject();
  }
  // Ends the LineMatch while the quiz and the stage it was built on are still alive.
  void TearDown() override { lines.reset(); }

  rt::ClipPtr item(const std::string& row, int i) const {
    return quiz->child<rt::Clip>(row + std::to_string(i));
  }
  // The order of the arguments matters: the press lands on the first item and the release on the
  // second.
  void draw(const rt::ClipPtr& from, const rt::ClipPtr& to) {
    rt::Point a = rt::test::Harness::centerOf(*from), b = rt::test::Harness::centerOf(*to);
    h.drag(a.x, a.y, b.x, b.y);
  }
  // Writes each pair as top-bottom in drawing order, such as "2-1,4-2". One index runs over both
  // arrays, so they must have the same length.
  std::string record() const {
    std::string s;
    for (size_t i = 0; i < lines->A_Array.size(); ++i)
      s += (i ? "," : "") + lines->A_Array[i] + "-" + lines->B_Array[i];
    return s;
  }

  // Declared first and so destroyed last, after lines and quiz.
  rt::test::Harness h;
  rt::ClipPtr quiz;
  std::unique_ptr<LineMatch> lines;
  int rights = 0, wrongs = 0;
};

TEST_F(LineMatchSixThree, ThreeRightMatchesAreRightAndADistractorLineMakesItWrong) {
  // The press is on b1, yet the pair is recorded as 2-1: the top item comes first whichever row
  // the drag began in.
  draw(item("b", 1), item("r", 2));  // 2 -> 2, drawn from the answer row
  draw(item("r", 4), item("b", 2));  // 5 -> 5
  draw(item("r", 6), item("b", 3));  // 7 -> 7
  EXPECT_EQ(record(), "2-1,4-2,6-3");
  EXPECT_TRUE(lines->checkAns());
  EXPECT_EQ(lines->checkAnsLick, "YES");
  EXPECT_EQ(rights, 1);

  draw(item("r", 1), item("b", 1));  // the distractor 9 of answer 2: a fourth pair
  // The three right pairs are still in the record; the extra pair alone turns the result from YES
  // to NO.
  EXPECT_FALSE(lines->checkAns());
  EXPECT_EQ(lines->checkAnsLick, "NO");
  EXPECT_EQ(wrongs, 1);
  EXPECT_EQ(record(), "2-1,4-2,6-3,1-1");
  lines->Replay();
  EXPECT_TRUE(record().empty());
  // Lines are named after their top item, so line_1 is the one just drawn from r1.
  EXPECT_EQ(quiz->getChildByName("line_1"), nullptr);
}

// Each answer gets its own distractor, 7 frames above it. The number of pairs is right, so the
// frames themselves have to make the check fail.
TEST_F(LineMatchSixThree, DistractorsNeverCount) {
  draw(item("r", 1), item("b", 1));   // 9 -> 2
  draw(item("r", 5), item("b", 2));   // 12 -> 5
  draw(item("r", 3), item("b", 3));   // 14 -> 7
  EXPECT_FALSE(lines->checkAns());
  EXPECT_EQ(wrongs, 1);
  EXPECT_EQ(rights, 0);
}

TEST_F(LineMatchSixThree, AllNineItemsRiseAboveTheLinesWhileDrawing) {
  // Leaves a finished line on the stage, so that its depth can be compared with the items during
  // the next drag.
  draw(item("r", 2), item("b", 1));
  ASSERT_TRUE(quiz->getChildByName("line_2"));
  h.press(*item("r", 6));
  EXPECT_EQ(quiz->child<rt::Clip>("c1_mc")->currentFrame(), 7);
  h.move(500, 400);
  int last = quiz->numChildren() - 1;
  // The nine items must fill the nine highest places in row order: r1 at last - 8, r6 at last - 3,
  // then b1 at last - 2 up to b3 at last.
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(quiz->getChildIndex(item("r", i).get()), last - 9 + i) << "r" << i;
  for (int j = 1; j <= 3; ++j)
    EXPECT_EQ(quiz->getChildIndex(item("b", j).get()), last - 3 + j) << "b" << j;
  // Place last - 8 belongs to r1, the lowest item, so a smaller index puts the line under all
  // nine.
  EXPECT_LT(quiz->getChildIndex(quiz->getChildByName("line_2").get()), last - 8);
  h.release(500, 400);
  EXPECT_EQ(quiz->child<rt::Clip>("c1_mc")->currentFrame(), 1);
}

// Both lines are called line_2 because both start at r2. Taking one away leaves two recorded pairs
// for a single shape, and removeLines must still clear the pairs and the remaining shape.
TEST_F(LineMatchSixThree, ARemovedLineMakesRemoveLinesStillEmptyTheRecord) {
  draw(item("r", 2), item("b", 1));
  draw(item("r", 2), item("b", 1));
  quiz->removeChild(quiz->getChildByName("line_2").get());  // one gone by other means
  lines->removeLines();
  EXPECT_TRUE(record().empty());
  EXPECT_EQ(quiz->getChildByName("line_2"), nullptr);
}

TEST_F(LineMatchSixThree, AnUnheardReleaseIsEndedByTheNextPress) {
  // Something on the way to the stage swallows the release: the drag stays on, and the
  // next press on an item takes over from it.
  quiz->on(rt::Ev::PointerUp, "swallow", [](rt::Event& e) { e.stopPropagation(); });
  h.press(*item("r", 1));
  h.move(*item("b", 2));
  // Without the handler above, this release on b2 would have recorded 1-2.
  h.release(*item("b", 2));
  EXPECT_TRUE(lines->dragging());
  EXPECT_TRUE(record().empty());
  quiz->off(rt::Ev::PointerUp, "swallow");
  // The handler is gone, so this drag completes. The record must hold this pair alone, with
  // nothing carried over from the abandoned drag at r1.
  draw(item("r", 4), item("b", 2));
  EXPECT_FALSE(lines->dragging());
  EXPECT_EQ(record(), "4-2");
  EXPECT_EQ(quiz->child<rt::Clip>("c1_mc")->currentFrame(), 1);
  // A rubber band is recognised as an unnamed child with the mouse disabled. Finished lines carry
  // a name and are not counted.
  int bands = 0;
  for (const auto& c : quiz->children())
    if (c->name().empty() && !c->mouseEnabled()) ++bands;
  EXPECT_EQ(bands, 0) << "no rubber band left behind";
}

}  // namespace
