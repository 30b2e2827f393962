// The questions: what a question shows, the drop rule, the check, again and next, the
// judge, the stage marks and the module's end.
#include <algorithm>
#include <map>
#include <set>

#include "tests/module5/module5_fixture.hpp"

namespace m5test {
namespace {

// One question as dealt: `ans` is the prompt, which is also the number of the right picture, and
// `shown` holds the picture numbers in slot order, so index 0 is slot 1.
struct Question {
  int ans;
  std::vector<int> shown;
};

// A whole run from `seed`, answered right each time; what each question showed.
std::vector<Question> playRun(uint64_t seed) {
  Session s(seed);
  EXPECT_TRUE(s.loaded());
  s.toQuiz();
  std::vector<Question> out;
  for (int q = 1; q <= 5; ++q) {
    // Recorded before the answer, because Next deals another question and both values change with
    // it.
    out.push_back({s.ans(), s.shown()});
    EXPECT_EQ(s.gameClip("st_mc")->currentFrame(), s.ans());
    s.answerRight();
    EXPECT_EQ(s.stage(), q);
    // The fifth answer starts the ending and shows no Next button, so the run stops there.
    if (q < 5) s.next();
  }
  // The treasure is asked for when the ending animation finishes, not at the fifth answer, so
  // frames must pass before it is looked for.
  s.h.frames(20);
  EXPECT_EQ(s.host->treasures, std::vector<int>{6});
  return out;
}

TEST(Module5Questions, FourDifferentPicturesExactlyOneRightInAnySlot) {
  // Both sets gather over all 12 runs of five questions, since a single question can show just one
  // right slot and three wrong pictures.
  std::set<int> rightSlots, wrongPictures;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    for (const auto& q : playRun(seed)) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", prompt " + std::to_string(q.ans));
      ASSERT_GE(q.ans, 1);
      ASSERT_LE(q.ans, 6);
      std::set<int> distinct(q.shown.begin(), q.shown.end());
      EXPECT_EQ(distinct.size(), 4u);
      EXPECT_EQ(std::count(q.shown.begin(), q.shown.end(), q.ans), 1);
      for (int i = 0; i < 4; ++i) {
        EXPECT_GE(q.shown[static_cast<size_t>(i)], 1);
        EXPECT_LE(q.shown[static_cast<size_t>(i)], 21);
        if (q.shown[static_cast<size_t>(i)] == q.ans) rightSlots.insert(i + 1);
        else wrongPictures.insert(q.shown[static_cast<size_t>(i)]);
      }
    }
  }
  EXPECT_EQ(rightSlots, (std::set<int>{1, 2, 3, 4})) << "the right picture lies in every slot over the runs";
  // The set is sorted, so its last element is the highest wrong picture seen and its first the
  // lowest.
  EXPECT_GT(*wrongPictures.rbegin(), 6) << "pictures 7 to 21 serve as wrong ones";
  EXPECT_LE(*wrongPictures.begin(), 6) << "pictures 1 to 6 serve as wrong ones too";
}

TEST(Module5Questions, ARunAsksFiveDifferentPromptsOfTheSix) {
  // Whole prompt sequences are compared, so two runs asking the same five prompts in another order
  // count as different.
  std::set<std::vector<int>> runs;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    std::vector<int> prompts;
    for (const auto& q : playRun(seed)) prompts.push_back(q.ans);
    std::set<int> distinct(prompts.begin(), prompts.end());
    EXPECT_EQ(distinct.size(), 5u);
    runs.insert(prompts);
  }
  EXPECT_GT(runs.size(), 1u) << "runs differ";
}

// Where a picture lands, by where its centre is let go relative to the area's centre.
TEST(Module5Questions, APictureOverlappingTheAreaSnapsOntoItOthersStayWhereDropped) {
  struct Case {
    double dx, dy;
    // The limit is half of each width, 200 / 2 + 170 / 2 = 185: at 170 the two still overlap, at
    // 210 they do not. Both axes must overlap, so (-300, 60) misses although its 60 is well within
    // reach.
    bool snaps;
  };
  // The area is 200 wide, a card 170 (and a shadow): they overlap while |d| < about 185.
  const Case cases[] = {
      {0, 0, true},       {170, 0, true},  {-160, -160, true}, {0, 175, true},
      {210, 0, false},    {0, -215, false}, {-300, 60, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "dx " << c.dx << " dy " << c.dy);
    // A new session for each case keeps the area empty, since a picture left there would send the
    // next one home.
    Session s;
    ASSERT_TRUE(s.loaded());
    s.toQuiz();
    int i = s.wrongSlot();
    rt::Point a = s.centre(*s.area());
    rt::Point from = s.centre(*s.slot(i));
    // Taken before the drag. x() and y() need not be the centre, so the expected position is the
    // old x() plus the distance the centre travelled.
    double x0 = s.slot(i)->x(), y0 = s.slot(i)->y();
    s.dragSlotTo(i, a.x + c.dx, a.y + c.dy);
    EXPECT_EQ(s.onArea(i), c.snaps);
    if (!c.snaps) {
      // Not bounded, not sent home: it lies where it was let go.
      EXPECT_NEAR(s.slot(i)->x(), x0 + (a.x + c.dx - from.x), 0.01);
      EXPECT_NEAR(s.slot(i)->y(), y0 + (a.y + c.dy - from.y), 0.01);
    }
  }
}

TEST(Module5Questions, TheAreaHoldsOnePictureASecondGoesHome) {
  Session s;
  ASSERT_TRUE(s.loaded());
  s.toQuiz();
  int first = s.rightSlot(), second = s.wrongSlot();
  double hx = s.slot(second)->x(), hy = s.slot(second)->y();
  s.dropOnArea(first);
  ASSERT_TRUE(s.onArea(first));
  s.dropOnArea(second);
  EXPECT_TRUE(s.onArea(first)) << "the first stays";
  EXPECT_EQ(s.slot(second)->x(), hx);
  EXPECT_EQ(s.slot(second)->y(), hy);
  EXPECT_EQ(s.text(*s.game(), "DTemp"), "area1_mc,area1_mc");

  // The one on the area can be nudged: still over the area, it snaps back onto it.
  rt::Point a = s.centre(*s.area());
  // An offset of 40 and 30 keeps the picture over the area, and its own presence there must not
  // count as the area being taken.
  s.dragSlotTo(first, a.x + 40, a.y + 30);
  EXPECT_TRUE(s.onArea(first));
}

TEST(Module5Questions, APickedUpPictureRidesDirectlyBelowTheJudge) {
  Session s;
  ASSERT_TRUE(s.loaded());
  s.toQuiz();
  for (int i : {1, 4, 2}) {
    SCOPED_TRACE(i);
    s.h.press(*s.slot(i));
    // Read again after each press, because lifting a picture up the child list can shift the
    // judge's own index.
    int judge = s.game()->getChildIndex(s.judge().get());
    EXPECT_EQ(s.game()->getChildIndex(s.slot(i).get()), judge - 1);
    s.h.release(*s.slot(i));
  }
}

// Picture 12 is above the six prompts, so it can appear only as a wrong picture, and a first
// question may well lack it. Seeds are therefore tried in turn, and the first that fits is enough.
TEST(Module5Questions, PickingUpPicture12PlaysItsSoundAndCutsThePrevious) {
  // The first seed whose first question shows picture 12.
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    Session s(seed);
    ASSERT_TRUE(s.loaded());
    s.toQuiz();
    int twelve = s.slotShowing(12);
    if (!twelve) continue;
    // The next slot, wrapping round: 2 gives 3 and 4 gives 1, so it never equals `twelve`.
    int other = twelve % 4 + 1;
    int otherPicture = s.slot(other)->currentFrame();
    std::string otherSound = "R826005s" + std::to_string(otherPicture);
    s.h.press(*s.slot(other));
    EXPECT_TRUE(s.playing(otherSound));
    s.h.release(*s.slot(other));
    s.h.press(*s.slot(twelve));
    EXPECT_TRUE(s.playing("R826005s12"));
    EXPECT_FALSE(s.playing(otherSound)) << "the previous picture's sound is cut";
    EXPECT_EQ(s.text(*s.game(), "channelPS"), "R826005s12");
    EXPECT_TRUE(s.playing("R826005bgm")) << "the music goes on";
    s.h.release(*s.slot(twelve));
    return;
  }
  // Without this, a search that found nothing would pass with no sound checked.
  FAIL() << "no seed showed picture 12";
}

TEST(Module5Questions, AWrongCheckPlaysNoAndKeepsTheStage) {
  struct Case {
    const char* what;
    bool dropWrong;  // else the area is empty
  };
  for (const Case& c : {Case{"nothing on the area", false}, Case{"a wrong picture on the area", true}}) {
    SCOPED_TRACE(c.what);
    Session s;
    ASSERT_TRUE(s.loaded());
    s.toQuiz();
    // Home positions in slot order, slot i at index i - 1, read before anything is dragged so that
    // the return can be compared.
    std::vector<std::pair<double, double>> home;
    for (int i = 1; i <= 4; ++i) home.emplace_back(s.slot(i)->x(), s.slot(i)->y());
    auto question = s.shown();
    if (c.dropWrong) s.dropOnArea(s.wrongSlot());
    s.check();
    EXPECT_EQ(s.judge()->currentLabel(), "NO");
    EXPECT_TRUE(s.judge()->isPlaying());
    EXPECT_TRUE(s.playing("R826005no"));
    EXPECT_EQ(s.stage(), 0);
    // A right answer puts the prompt number here, so 0 shows that nothing was accepted.
    EXPECT_EQ(s.gameNumber("ckans"), 0);
    for (int i = 1; i <= 4; ++i) {
      EXPECT_EQ(s.slot(i)->x(), home[static_cast<size_t>(i - 1)].first) << i;
      EXPECT_EQ(s.slot(i)->y(), home[static_cast<size_t>(i - 1)].second) << i;
      EXPECT_TRUE(s.slot(i)->buttonMode()) << i;
    }
    EXPECT_EQ(s.shown(), question);
    EXPECT_TRUE(s.shownNow("yesno_btn"));
    EXPECT_TRUE(s.shownNow("Again_btn"));
    EXPECT_FALSE(s.shownNow("nxst_btn"));
    // Long enough for the NO animation to play out and return to frame 1, where the judge rests.
    s.h.frames(40);
    EXPECT_EQ(s.judge()->currentFrame(), 1);
    EXPECT_FALSE(s.judge()->isPlaying());
    EXPECT_EQ(s.mark(1)->currentFrame(), 1);
    // Still a question to answer.
    s.answerRight();
    EXPECT_EQ(s.stage(), 1);
  }
}

TEST(Module5Questions, ARightAnswerLightsTheMarkShowsNextAndFreezesThePictures) {
  Session s;
  ASSERT_TRUE(s.loaded());
  s.toQuiz();
  int right = s.rightSlot();
  s.dropOnArea(right);
  s.check();
  EXPECT_EQ(s.stage(), 1);
  EXPECT_EQ(s.gameNumber("ckans"), s.ans());
  EXPECT_EQ(s.judge()->currentLabel(), "YES");
  EXPECT_TRUE(s.playing("R826005yes"));
  EXPECT_TRUE(s.mark(1)->isPlaying());
  EXPECT_TRUE(s.playing("R826005mark"));
  EXPECT_TRUE(s.shownNow("nxst_btn"));
  EXPECT_FALSE(s.shownNow("yesno_btn"));
  EXPECT_FALSE(s.shownNow("Again_btn"));

  // Frozen: no picture moves, the right one stays on the area.
  std::vector<std::pair<double, double>> at;
  // Taken after the check, so the right picture's place here is the one on the area, not its home.
  for (int i = 1; i <= 4; ++i) at.emplace_back(s.slot(i)->x(), s.slot(i)->y());
  for (int i = 1; i <= 4; ++i) {
    EXPECT_FALSE(s.slot(i)->buttonMode()) << i;
    s.dragSlotTo(i, 512, 330);
  }
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(s.slot(i)->x(), at[static_cast<size_t>(i - 1)].first) << i;
    EXPECT_EQ(s.slot(i)->y(), at[static_cast<size_t>(i - 1)].second) << i;
  }
  EXPECT_TRUE(s.onArea(right));

  s.h.frames(40);
  EXPECT_EQ(s.judge()->currentFrame(), 1) << "the rabbit is back at rest";
  EXPECT_FALSE(s.judge()->isPlaying());
  EXPECT_EQ(s.mark(1)->currentFrame(), s.mark(1)->totalFrames()) << "the mark stays lit";
  EXPECT_FALSE(s.mark(1)->isPlaying());
  EXPECT_EQ(s.mark(2)->currentFrame(), 1);
  EXPECT_TRUE(s.shownNow("nxst_btn"));

  // Next: a new question, everything home and draggable again.
  int before = s.ans();
  s.next();
  EXPECT_NE(s.ans(), before);
  EXPECT_FALSE(s.shownNow("nxst_btn"));
  EXPECT_TRUE(s.shownNow("yesno_btn"));
  EXPECT_TRUE(s.shownNow("Again_btn"));
  EXPECT_FALSE(s.onArea(right));
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(s.slot(i)->buttonMode()) << i;
  EXPECT_EQ(s.mark(1)->currentFrame(), s.mark(1)->totalFrames());
  s.answerRight();
  EXPECT_EQ(s.stage(), 2);
}

TEST(Module5Questions, EachQuestionIsSpokenAsItIsDealt) {
  Session s;
  ASSERT_TRUE(s.loaded());
  s.toQuiz();
  // Builds the name from the current prompt at each call, so the value kept in `spoken` still
  // names the old question after Next.
  auto voice = [&s] { return "R826005q" + std::to_string(s.ans()); };
  std::set<int> asked;
  // Four rounds leave the fifth question dealt but unanswered, so its voice can be checked after
  // the loop.
  for (int q = 1; q <= 4; ++q) {
    SCOPED_TRACE(q);
    std::string spoken = voice();
    EXPECT_TRUE(s.playing(spoken));
    EXPECT_EQ(s.plays(spoken), 1);
    asked.insert(s.ans());
    s.answerRight();
    s.h.frames(45);
    s.next();
    EXPECT_FALSE(s.playing(spoken)) << "a new question cuts the last one short";
  }
  EXPECT_TRUE(s.playing(voice()));
}

TEST(Module5Questions, NoButtonATapBringsLiesUnderThatTap) {
  Session s;
  ASSERT_TRUE(s.loaded());
  s.toHowTo();
  auto box = [&s](const char* name) { return s.gameChild(name)->getBounds(nullptr); };
  // The whole box of the tapped button stands for the finger, since a tap can land anywhere in it.
  // It is read before the tap, and a second tap at the same place must not hit what has just
  // appeared.
  rt::Rect finger = box("startBtn");
  s.h.tap(*s.gameChild("startBtn"));
  for (const char* b : {"yesno_btn", "Again_btn"}) {
    ASSERT_TRUE(s.shownNow(b)) << b;
    EXPECT_FALSE(finger.intersects(box(b))) << b << " lies under the start button";
  }
  finger = box("yesno_btn");
  s.answerRight();
  s.h.frames(6);
  ASSERT_TRUE(s.shownNow("nxst_btn"));
  EXPECT_FALSE(finger.intersects(box("nxst_btn")));
  finger = box("nxst_btn");
  s.next();
  for (const char* b : {"yesno_btn", "Again_btn"}) EXPECT_FALSE(finger.intersects(box(b))) << b;
}

TEST(Module5Questions, AgainPutsThePicturesHomeAndKeepsTheQuestion) {
  Session s;
  ASSERT_TRUE(s.loaded());
  s.toQuiz();
  std::vector<std::pair<double, double>> home;
  for (int i = 1; i <= 4; ++i) home.emplace_back(s.slot(i)->x(), s.slot(i)->y());
  auto question = s.shown();
  int prompt = s.ans();
  s.dropOnArea(s.wrongSlot());
  s.dragSlotTo(s.rightSlot(), 480, 330);
  s.h.tap(*s.gameChild("Again_btn"));
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(s.slot(i)->x(), home[static_cast<size_t>(i - 1)].first) << i;
    EXPECT_EQ(s.slot(i)->y(), home[static_cast<size_t>(i - 1)].second) << i;
    EXPECT_TRUE(s.slot(i)->visible());
  }
  EXPECT_EQ(s.shown(), question);
  EXPECT_EQ(s.ans(), prompt);
  EXPECT_EQ(s.text(*s.game(), "DTemp"), "");
  // Again is not a check, so the judge stays at rest even though a wrong picture was dropped on
  // the area.
  EXPECT_EQ(s.judge()->currentFrame(), 1);
}

TEST(Module5Questions, TheFifthRightAnswerEndsTheModuleWithSix) {
  Session s;
  ASSERT_TRUE(s.loaded());
  s.toQuiz();
  for (int q = 1; q <= 4; ++q) {
    s.answerRight();
    s.next();
  }
  ASSERT_EQ(s.stage(), 4);
  ASSERT_TRUE(s.playing("R826005bgm"));
  s.answerRight();

  EXPECT_EQ(s.stage(), 5);
  EXPECT_FALSE(s.playing("R826005bgm")) << "the music stops at once";
  EXPECT_EQ(s.h.mixer().last("R826005bgm")->volume, 0);
  EXPECT_EQ(s.gameNumber("Checksound"), 0);
  EXPECT_TRUE(s.mark(5)->isPlaying());
  EXPECT_FALSE(s.shownNow("nxst_btn"));
  EXPECT_EQ(s.judge()->currentLabel(), "SHOW");
  // Frame 2 or later means the mark has started to light; it may still be running, so the last
  // frame is demanded only further down.
  for (int k = 1; k <= 4; ++k) EXPECT_GE(s.mark(k)->currentFrame(), 2) << k;

  // The ending runs to frame 95, where the result is set and the treasure asked for.
  while (s.judge()->currentFrame() < 94) {
    // The loop steps one frame at a time up to 94, so a result set or a button shown early is
    // caught at the frame where it happens.
    EXPECT_EQ(s.module()->LockLevelChangeNum, 0);
    EXPECT_FALSE(s.shownNow("nxst_btn"));
    s.h.frames(1);
  }
  EXPECT_TRUE(s.host->treasures.empty());
  s.h.frames(1);
  EXPECT_EQ(s.judge()->currentFrame(), 95);
  EXPECT_FALSE(s.judge()->isPlaying());
  EXPECT_EQ(s.module()->LockLevelChangeNum, 6);
  EXPECT_EQ(s.host->treasures, std::vector<int>{6});
  // The judge holds frame 95, and these further frames would expose a request repeated while it
  // stands there.
  s.h.frames(60);
  EXPECT_EQ(s.host->treasures, std::vector<int>{6}) << "once";
  EXPECT_EQ(s.judge()->currentFrame(), 95);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(s.mark(k)->currentFrame(), s.mark(k)->totalFrames()) << k;
  EXPECT_EQ(s.mark(0)->currentFrame(), 1);

  s.module()->LockLevelPass();
  s.module()->TimeOff();
  EXPECT_EQ(s.module()->LockOpenNum, 6);
}

// The picture follows the finger, so a release lands on it; should one not (let go just
// off its edge), the picture must still be dropped, not stay stuck to the pointer.
TEST(Module5Questions, AReleaseOffThePictureStillDropsIt) {
  Session s;
  ASSERT_TRUE(s.loaded());
  s.toQuiz();
  int i = s.wrongSlot();
  rt::Point from = s.centre(*s.slot(i));
  rt::Point a = s.centre(*s.area());
  s.h.press(from.x, from.y);
  s.h.move(a.x, a.y);
  s.h.release(40, 740);  // no move first: the release is far from the picture
  // The position alone would not show a drag that is still active until the pointer next moves, so
  // the stage is asked as well.
  EXPECT_EQ(s.h.stage().dragged(), nullptr);
  EXPECT_TRUE(s.onArea(i)) << "dropped where it was, over the area";
  s.h.move(300, 600);
  EXPECT_TRUE(s.onArea(i)) << "no longer following the pointer";

  // A release over a picture that was never picked up (pressed elsewhere) moves nothing.
  s.h.press(60, 200);
  // The press before this landed away from the picture and started no drag, so the pointer crosses
  // to the area with nothing held.
  s.h.move(s.centre(*s.area()).x, s.centre(*s.area()).y);
  s.h.release(s.centre(*s.area()).x, s.centre(*s.area()).y);
  EXPECT_TRUE(s.onArea(i));
  s.check();
  EXPECT_EQ(s.judge()->currentLabel(), "NO");
}

}  // namespace
}  // namespace m5test
