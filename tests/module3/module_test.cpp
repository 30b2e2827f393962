// Module 3 as the host sees it: the contract, the start page, the artwork's names, paging.
#include <set>

#include "tests/module3/module3_fixture.hpp"

namespace m3test {
namespace {

// Nothing is tapped here. SetUp alone has sent the root to its last frame and called LockLevel, so
// these values are the state the other tests in the document's Module3 suite set out from. The
// reaction has to rest on frame 1, because the paging test takes a frame above 1 as the sign that
// feedback is running.
TEST_F(Module3, LoadedByTheHostItStartsOnSceneOneWithItsNarration) {
  EXPECT_EQ(module()->LockOpenNum, 3);
  EXPECT_EQ(module()->LockLevelChangeNum, 0);
  EXPECT_EQ(number(*root, "Checksound"), 1);
  EXPECT_EQ(page(), 1);
  EXPECT_EQ(scene()->symbolName(), "s1_9");
  EXPECT_TRUE(playing("R826003main01"));
  EXPECT_EQ(sceneText("channel"), "R826003main01");
  EXPECT_FALSE(navClip("OO_mc")->visible());
  EXPECT_FALSE(navClip("XX_mc")->visible());
  EXPECT_EQ(navClip("reaction")->currentFrame(), 1);
  EXPECT_FALSE(navClip("reaction")->isPlaying());
}

TEST_F(Module3, ArtworkHoldsEveryNameTheCodeLooksUp) {
  struct Case {
    int page;
    const char* scene;
    std::vector<std::string> children;
    std::vector<std::pair<std::string, int>> clipsWithFrames;
  };
  // The rows run in page order, so goToScene reaches each one with at most a single tap on the
  // forward arrow. The number beside a clip is its total frame count, not a frame it should be
  // showing.
  const std::vector<Case> cases = {
      {1, "s1_9",
       {"r1", "r2", "r3", "b1", "b2", "b3", "ADot1_mc", "ADot2_mc", "ADot3_mc", "BDot1_mc",
        "BDot2_mc", "BDot3_mc", "c1_mc", "c2_mc", "yesno_btn", "Again_btn", "next_bt"},
       {{"r1", 5}, {"b3", 5}, {"c1_mc", 4}, {"c2_mc", 4}}},
      {2, "s2_35",
       {"itm1_mc", "itm2_mc", "itm3_mc", "itm4_mc", "snd1_mc", "snd2_mc", "snd3_mc", "snd4_mc"},
       {{"itm1_mc", 4}, {"snd4_mc", 4}}},
      {3, "s3_38", {"itm1_mc", "itm2_mc", "itm3_mc", "snd1_mc", "snd2_mc", "snd3_mc"},
       {{"itm3_mc", 3}, {"snd1_mc", 3}}},
      {4, "s4_41", {"itm1_mc", "itm2_mc", "itm3_mc", "snd1_mc", "snd2_mc", "snd3_mc"},
       {{"itm2_mc", 3}, {"snd3_mc", 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    goToScene(c.page);
    // A wrong scene ends the test here, before the names of one scene are looked up in another.
    ASSERT_EQ(scene()->symbolName(), c.scene);
    for (const auto& n : c.children) EXPECT_TRUE(scene()->getChildByName(n)) << n;
    for (const auto& [n, frames] : c.clipsWithFrames) EXPECT_EQ(sceneClip(n)->totalFrames(), frames) << n;
    for (const char* n : {"prev", "nex", "reaction", "OO_mc", "XX_mc"})
      EXPECT_TRUE(nav()->getChildByName(n)) << n;
  }
  auto reaction = navClip("reaction");
  EXPECT_EQ(reaction->symbolName(), "Timeline_44");
  EXPECT_EQ(reaction->totalFrames(), 161);
  // A label on frame 1 could not be told from the resting reaction. "show" has to lie on 156..161,
  // since the clip has 161 frames.
  EXPECT_GT(reaction->frameOfLabel("YES"), 1);
  EXPECT_GT(reaction->frameOfLabel("NO"), 1);
  EXPECT_GT(reaction->frameOfLabel("show"), 155);
  EXPECT_EQ(navClip("OO_mc")->symbolName(), "OO_15");
  EXPECT_EQ(navClip("OO_mc")->totalFrames(), 25);
  EXPECT_EQ(nav()->symbolName(), "movie02_8");
  EXPECT_EQ(nav()->totalFrames(), 4);
  for (const char* s : {"R826003main01", "R826003main02", "R826003main03", "R826003main04",
                        "R826003S2a1", "R826003S2a2", "R826003S2a3", "R826003S2a4", "R826003S3a1",
                        "R826003S3a2", "R826003S3a3", "R826003S4a1", "R826003S4a2", "R826003S4a3",
                        "RSod", "WSod", "RAfter3", "WAfter"}) {
    // The sounds are looked up in the library without being played, so a cue that needs a long run
    // of answers is covered as well. The null check comes first because the next line reads
    // through the pointer.
    auto snd = h.library().sound(s);
    ASSERT_TRUE(snd) << s;
    EXPECT_TRUE(snd->valid) << s;
  }
}

// TimeOff is tried in two states: on the fixture's root, where scene 1 is narrating, and on a
// second copy of the package that has not been taken to its last frame.
TEST_F(Module3, TimeOffStopsTheSceneSoundOnlyWhileASceneIsShown) {
  ASSERT_TRUE(playing("R826003main01"));
  module()->TimeOff();
  EXPECT_FALSE(playing("R826003main01"));

  // Before the navigator has run (Checksound 0) TimeOff only keeps the flag at 0.
  auto alone = h.loadRoot(kPackage);
  ASSERT_TRUE(alone);
  EXPECT_EQ(number(*alone, "Checksound"), 0);
  // The cast is to a reference, so a root that does not implement the contract throws
  // std::bad_cast here and fails the test, where a pointer cast would yield null.
  dynamic_cast<contract::Module&>(*alone).TimeOff();
  EXPECT_EQ(number(*alone, "Checksound"), 0);
}

TEST_F(Module3, EachPageShowsItsSceneAndItsArrows) {
  struct Case {
    int page;
    const char* scene;
    bool prev, nex;
    const char* narration;
  };
  // Page 1 has no way back and page 4 no way forward. goToScene depends on the arrows between
  // these ends, as it turns pages only by tapping them.
  const Case cases[] = {
      {1, "s1_9", false, true, "R826003main01"},
      {2, "s2_35", true, true, "R826003main02"},
      {3, "s3_38", true, true, "R826003main03"},
      {4, "s4_41", true, false, "R826003main04"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    goToScene(c.page);
    EXPECT_EQ(scene()->symbolName(), c.scene);
    EXPECT_EQ(navClip("prev")->visible(), c.prev);
    EXPECT_EQ(navClip("nex")->visible(), c.nex);
    EXPECT_TRUE(playing(c.narration));
    EXPECT_EQ(sceneText("channel"), c.narration);
    EXPECT_FALSE(nav()->isPlaying());
  }
  // Back down to scene 1, which is built afresh with its narration.
  h.mixer();
  // The count is taken on page 4. The way back passes pages 3 and 2 and enters scene 1 once, so
  // exactly one more playing is expected, whatever the count was before.
  int before = plays("R826003main01");
  goToScene(1);
  EXPECT_EQ(scene()->symbolName(), "s1_9");
  EXPECT_EQ(plays("R826003main01"), before + 1);
  EXPECT_EQ(number(*root, "Checksound"), 1);
}

// A wrong answer is followed by a right one, so both marks and both reaction stretches have been
// used when the page turns. The new page must find all of them back at rest.
TEST_F(Module3, PagingMidFeedbackStopsEverySoundAndRestsTheReactionAndMarks) {
  goToScene(2);
  h.tap(*pictureOf(2));  // wrong: "NO", cross, WSod
  h.frames(3);
  ASSERT_TRUE(playing("WSod"));
  ASSERT_TRUE(navClip("XX_mc")->visible());
  ASSERT_GT(navClip("reaction")->currentFrame(), 1);
  h.tap(*pictureOf(1));  // right: "YES", tick, RSod
  h.frames(3);
  ASSERT_TRUE(navClip("OO_mc")->visible());

  pageForward();
  // The size check does the real work: the narration being heard would not rule out a leftover
  // WSod or RSod sounding beside it.
  EXPECT_TRUE(h.mixer().playing().size() == 1 && playing("R826003main03"))
      << "only the new scene's narration plays";
  EXPECT_EQ(navClip("reaction")->currentFrame(), 1);
  EXPECT_FALSE(navClip("reaction")->isPlaying());
  for (const char* m : {"OO_mc", "XX_mc"}) {
    EXPECT_FALSE(navClip(m)->visible()) << m;
    EXPECT_EQ(navClip(m)->currentFrame(), 1) << m;
  }
  // The cut right sound is never followed by its follow-up.
  h.advance(5000);
  // Both follow-ups are counted over the whole test, so one that had started and already ended
  // during the wait would still show up, which a check of what is playing now would miss.
  EXPECT_EQ(plays("RAfter3"), 0);
  EXPECT_EQ(plays("WAfter"), 0);
  EXPECT_FALSE(navClip("OO_mc")->visible());
}

TEST_F(Module3, ReturningToAListeningSceneDealsANewOrderAndNarratesAgain) {
  goToScene(2);
  std::set<std::vector<int>> orders;
  for (int visit = 0; visit < 8; ++visit) {
    // The order is the frame shown by itm1_mc to itm4_mc. Sorting a copy proves that each picture
    // appears once: 3,1,4,2 sorts to 1,2,3,4 and passes, while 3,1,3,2 sorts to 1,2,3,3 and fails.
    std::vector<int> order;
    for (int i = 1; i <= 4; ++i) order.push_back(sceneClip("itm" + std::to_string(i) + "_mc")->currentFrame());
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4}));
    for (int i = 1; i <= 4; ++i) {
      auto n = std::to_string(i);
      EXPECT_EQ(sceneClip("snd" + n + "_mc")->currentFrame(), sceneClip("itm" + n + "_mc")->currentFrame());
    }
    orders.insert(order);
    pageForward();
    pageBack();
  }
  // Two visits may deal the same order. Only eight identical deals in a row fail.
  EXPECT_GT(orders.size(), 1u);
  // One narration for the first arrival and one for each of the eight returns make 9. The last
  // return is narrated, though its order is not read.
  EXPECT_EQ(plays("R826003main02"), 9);
}

TEST_F(Module3, LeavingSceneOneMidDragLeavesNoListenerBehind) {
  h.press(*top(1));
  h.move(500, 400);
  // Without this check the two below would also pass if the press had never started a line. The
  // listeners sit on the stage, which stays when the scene goes, so they do not vanish with it.
  ASSERT_TRUE(h.stage().has(rt::Ev::PointerUp, "LineMatch.checkDraw"));
  // The scene goes while the finger is still down (a jump, as no tap can happen now).
  nav()->gotoAndStop(2);
  EXPECT_FALSE(h.stage().has(rt::Ev::PointerUp, "LineMatch.checkDraw"));
  EXPECT_FALSE(h.stage().has(rt::Ev::PointerMove, "LineMatch.drawing"));
  // The finger's remaining events are still sent, to show that they change nothing on the new
  // scene.
  h.move(600, 500);
  h.release(600, 500);
  EXPECT_EQ(scene()->symbolName(), "s2_35");
}

TEST_F(Module3, PagingBringsNothingToTapUnderTheArrowJustTapped) {
  // What a quick second tap anywhere on the arrow would land on: the new page's buttons and
  // pictures must lie elsewhere.
  auto landsOnTheScene = [this](const rt::Rect& arrow) {
    std::vector<std::string> hits;
    // The arrow is probed on a grid of 8 units, starting 2 inside its edge. From each object hit,
    // the walk goes up through the parents, because the hit may be on a part inside a button. Only
    // buttons placed directly in the scene count, so the arrows, which belong to the navigator,
    // are left out.
    for (double y = arrow.top() + 2; y < arrow.bottom(); y += 8)
      for (double x = arrow.left() + 2; x < arrow.right(); x += 8)
        for (auto* o = h.stage().hitTarget(x, y); o; o = o->parent())
          if (o->buttonMode() && o->parent() == scene().get()) hits.push_back(o->name());
    return hits;
  };
  for (int page = 1; page <= 3; ++page) {
    // The box is read before the tap, since it stands for the finger's place on the page being
    // left.
    rt::Rect arrow = navClip("nex")->getBounds(nullptr);
    pageForward();
    EXPECT_EQ(landsOnTheScene(arrow), std::vector<std::string>{}) << "forward to " << page + 1;
  }
  // This loop relies on the one above having ended on page 4, and covers the three turns back to
  // page 1.
  for (int page = 4; page >= 2; --page) {
    rt::Rect arrow = navClip("prev")->getBounds(nullptr);
    pageBack();
    EXPECT_EQ(landsOnTheScene(arrow), std::vector<std::string>{}) << "back to " << page - 1;
  }
}

}  // namespace
}  // namespace m3test
