// The sliding panels, module 1's scroll-bar toggle and the treasure reward.
#include <algorithm>
#include <set>

#include "tests/host/host_app.hpp"

namespace hosttest {
namespace {

TEST(HostTreasure, EachRunDrawsOnePermutationOfTheSevenTreasures) {
  std::set<std::vector<int>> seen;
  for (uint64_t seed : {1, 2, 3, 4}) {
    HostApp app(Boot().withSeed(seed));
    app.toMap();
    auto order = app.control->treasureOrder();
    auto sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    seen.insert(order);
    // None later: a whole module round leaves it as it was.
    app.playAndFinish(1);
    app.collectTreasure();
    EXPECT_EQ(app.control->treasureOrder(), order);
  }
  EXPECT_GT(seen.size(), 1u);
}

TEST(HostTreasure, ShowTreasureFadesInTheLevelsTreasureAndOpensThePagePanel) {
  HostApp app(stored(3));
  app.toMap();
  app.playAndFinish(3);  // ShowTreasure(4)
  auto t = app.clip("Treasure_mc");
  EXPECT_TRUE(t->visible());
  EXPECT_EQ(t->currentFrame(), app.control->treasureOrder()[2]);
  EXPECT_FALSE(t->isPlaying());
  EXPECT_TRUE(app.clip("Treasure_mc.Box_mc")->isPlaying());
  EXPECT_EQ(app.clip("Treasure_mc.Box_mc")->currentFrame(), 2);
  EXPECT_EQ(app.fromTop(t.get()), 3);
  EXPECT_EQ(app.fromTop("ldr"), 4);
  EXPECT_DOUBLE_EQ(t->alpha(), 0.0);
  EXPECT_FALSE(app.clip("PageUI_mc.Panel_mc.ScorllBar_mc")->visible());

  app.h.advance(500);
  EXPECT_GT(t->alpha(), 0.3);
  EXPECT_LT(t->alpha(), 1.0);
  app.h.advance(600);
  EXPECT_DOUBLE_EQ(t->alpha(), 1.0);
  auto page = app.clip("PageUI_mc");
  EXPECT_EQ(page->currentFrame(), 12);
  EXPECT_FALSE(page->isPlaying());
  EXPECT_EQ(app.clip("PageUI_mc.Panel_mc.Arrow_mc")->currentFrame(), 2);
  auto box = app.clip("Treasure_mc.Box_mc");
  app.h.advance(700);  // its fanfare runs to the chest's last frame
  EXPECT_EQ(box->currentFrame(), box->totalFrames());  // the lid stays open

  // A tap on the treasure hides the page panel at once and goes home.
  app.tap("Treasure_mc");
  EXPECT_FALSE(page->visible());
  EXPECT_EQ(page->currentFrame(), 1);
  EXPECT_FALSE(t->visible());
  EXPECT_FALSE(app.control->slotInUse());
}

// A module whose ending runs twice in one visit (two right answers close together): the
// chest neither fades out and in again nor does the panel slide in a second time.
TEST(HostTreasure, OneModuleVisitShowsItsTreasureOnce) {
  HostApp app(stored(3));
  app.toMap();
  app.playAndFinish(3);
  auto t = app.clip("Treasure_mc");
  auto page = app.clip("PageUI_mc");
  auto box = app.clip("Treasure_mc.Box_mc");
  app.h.advance(2000);
  ASSERT_DOUBLE_EQ(t->alpha(), 1.0);
  ASSERT_EQ(page->currentFrame(), 12);
  int boxFrame = box->currentFrame();
  app.api->ShowTreasure(4);  // the module's ending, once more
  app.h.frames(2);
  EXPECT_DOUBLE_EQ(t->alpha(), 1.0);
  EXPECT_EQ(page->currentFrame(), 12);
  EXPECT_EQ(box->currentFrame(), boxFrame);
  app.tap("Treasure_mc");
  EXPECT_EQ(app.storedOnDisk(), 4);
  // The next visit has its own.
  app.h.advance(4000);
  app.playAndFinish(4);
  EXPECT_TRUE(t->visible());
  EXPECT_EQ(t->currentFrame(), app.control->treasureOrder()[3]);
  EXPECT_EQ(page->currentFrame(), 2);
}

TEST(HostPanels, APanelSlidesOpenIn11FramesAndRollsBackOneFrameAtATime) {
  HostApp app;
  app.toMap();
  app.tapLevel(1);
  ASSERT_TRUE(app.waitModule(1));
  auto page = app.clip("PageUI_mc");
  auto arrow = app.clip("PageUI_mc.Panel_mc.Arrow_mc");
  app.tap("PageUI_mc.Panel_mc.Arrow_mc");
  EXPECT_EQ(page->currentFrame(), 2);
  app.h.frames(9);
  EXPECT_EQ(page->currentFrame(), 11);
  app.tap("PageUI_mc.Panel_mc.Arrow_mc");  // moving: nothing
  app.h.frames(1);
  EXPECT_EQ(page->currentFrame(), 12);
  app.h.frames(2);
  EXPECT_EQ(page->currentFrame(), 12);
  EXPECT_FALSE(page->isPlaying());
  EXPECT_EQ(arrow->currentFrame(), 2);

  app.tap("PageUI_mc.Panel_mc.Arrow_mc");
  for (int f = 11; f >= 1; --f) {
    app.h.frames(1);
    ASSERT_EQ(page->currentFrame(), f);
    EXPECT_EQ(arrow->currentFrame(), f == 1 ? 1 : 2);
  }
  app.h.frames(3);
  EXPECT_EQ(page->currentFrame(), 1);
  EXPECT_TRUE(page->visible());
  EXPECT_TRUE(app.control->slotInUse());
}

TEST(HostPanels, TheMapPanelResetsItsOwnArrowWhenClosed) {
  HostApp app;
  app.toMap();
  auto panel = app.clip("MainUI_mc");
  auto arrow = app.clip("MainUI_mc.Panel_mc.Arrow_mc");
  EXPECT_TRUE(panel->visible());
  EXPECT_TRUE(panel->buttonMode());
  app.tap("MainUI_mc.Panel_mc.Arrow_mc");
  app.h.frames(11);
  EXPECT_EQ(panel->currentFrame(), 12);
  EXPECT_EQ(arrow->currentFrame(), 2);
  app.tap("MainUI_mc.Panel_mc.Arrow_mc");
  app.h.frames(11);
  EXPECT_EQ(panel->currentFrame(), 1);
  EXPECT_EQ(arrow->currentFrame(), 1);
}

TEST(HostPanels, HomeOnTheOpenPagePanelHidesItOnlyOnceRolledBack) {
  HostApp app;
  app.toMap();
  app.tapLevel(1);
  ASSERT_TRUE(app.waitModule(1));
  app.api->PageUIChange();
  EXPECT_TRUE(app.clip("PageUI_mc.Panel_mc.ScorllBar_mc")->visible());
  app.leaveByHome();
  auto page = app.clip("PageUI_mc");
  EXPECT_FALSE(app.control->slotInUse());
  for (int f = 11; f >= 2; --f) {
    app.h.frames(1);
    ASSERT_EQ(page->currentFrame(), f);
    EXPECT_TRUE(page->visible());
  }
  app.h.frames(1);
  EXPECT_EQ(page->currentFrame(), 1);
  EXPECT_FALSE(page->visible());
  EXPECT_FALSE(app.clip("PageUI_mc.Panel_mc.ScorllBar_mc")->visible());
  EXPECT_TRUE(app.clip("MainUI_mc")->visible());
}

// A sliding panel carries its home button under a finger that keeps tapping: only the
// home button of a panel standing open leaves, and the panel still goes from the map.
TEST(HostPanels, OnlyTheHomeButtonOfAPanelStandingOpenLeaves) {
  HostApp app;
  app.toMap();
  app.playAndFinish(1);  // the treasure opens the page panel
  app.h.frames(9);
  auto page = app.clip("PageUI_mc");
  ASSERT_EQ(page->currentFrame(), 11);
  app.tap("PageUI_mc.Panel_mc.Home_mc");
  EXPECT_TRUE(app.control->slotInUse());
  app.h.frames(1);
  ASSERT_EQ(page->currentFrame(), 12);
  app.tap("PageUI_mc.Panel_mc.Home_mc");
  EXPECT_FALSE(app.control->slotInUse());
  app.h.frames(30);
  EXPECT_EQ(page->currentFrame(), 1);
  EXPECT_FALSE(page->visible());
}

// The new module's page panel stands closed, whatever the last one's roll-back left.
TEST(HostPanels, ANewModuleKeepsItsPagePanelAfterTheLastRollBack) {
  HostApp app;
  app.toMap();
  app.tapLevel(1);
  ASSERT_TRUE(app.waitModule(1));
  app.leaveByHome();
  app.h.frames(16);  // level taps are taken again half a second after the return
  app.tapLevel(1);
  ASSERT_TRUE(app.control->slotInUse());
  app.h.frames(20);
  EXPECT_TRUE(app.clip("PageUI_mc")->visible());
  EXPECT_EQ(app.clip("PageUI_mc")->currentFrame(), 1);
}

TEST(HostPanels, TheScrollButtonMovesModule1sBarUpAndDownAgain) {
  HostApp app;
  app.toMap();
  app.tapLevel(1);
  ASSERT_TRUE(app.waitModule(1));
  // What module 1 does when its story starts.
  auto bar = app.module()->find("Main_mc.Movie_mc.bar");
  ASSERT_NE(bar, nullptr);
  double y0 = bar->y();
  app.api->PageUIChange();
  bar->setY(y0 + 200);
  app.api->ScrollVisible = "ShowScroll";
  EXPECT_EQ(app.clip("PageUI_mc.Panel_mc.Arrow_mc")->currentFrame(), 3);
  EXPECT_EQ(app.clip("PageUI_mc")->currentFrame(), 1);

  auto openPanel = [&] {
    app.tap("PageUI_mc.Panel_mc.Arrow_mc");
    app.h.frames(11);
  };
  openPanel();
  app.tap("PageUI_mc.Panel_mc.ScorllBar_mc");  // up, 2 s, elastic; the panel rolls back too
  EXPECT_EQ(app.text("ScrollVisible"), "HideScroll");
  app.h.advance(1000);
  EXPECT_NE(bar->y(), y0);
  app.h.advance(1100);
  EXPECT_NEAR(bar->y(), y0, 0.01);
  EXPECT_EQ(app.clip("PageUI_mc")->currentFrame(), 1);

  openPanel();
  app.tap("PageUI_mc.Panel_mc.ScorllBar_mc");  // down, 1 s, regular
  EXPECT_EQ(app.text("ScrollVisible"), "ShowScroll");
  app.h.advance(500);
  EXPECT_GT(bar->y(), y0 + 100);
  EXPECT_LT(bar->y(), y0 + 200);
  app.h.advance(600);
  EXPECT_NEAR(bar->y(), y0 + 200, 0.01);
}


// A child who keeps tapping as a game ends: the dimming round the chest takes the taps and
// does nothing with them, and the chest itself takes none while it fades in.
TEST(HostTreasure, OnlyTheChestCollectsItAndOnlyOnceItHasFadedIn) {
  HostApp app(stored(3));
  app.toMap();
  app.playAndFinish(3);
  ASSERT_TRUE(app.clip("Treasure_mc")->visible());
  auto box = app.clip("Treasure_mc.Box_mc");
  auto t = app.clip("Treasure_mc");
  // While it fades in, even the chest itself does nothing.
  app.h.advance(500);
  app.h.tap(*box);
  EXPECT_TRUE(app.control->slotInUse());
  app.h.advance(600);
  ASSERT_DOUBLE_EQ(t->alpha(), 1.0);
  // The dimming: corners, the edges, the rays beside the chest.
  const rt::Point dimmed[] = {{20, 20}, {1000, 740}, {40, 400}, {900, 300}, {512, 740}};
  for (auto p : dimmed) {
    app.h.tap(p.x, p.y);
    EXPECT_TRUE(app.control->slotInUse()) << p.x << "," << p.y;
  }
  EXPECT_TRUE(t->visible());
  // The open chest, and then the treasure above it, each collect it.
  app.h.tap(*box);
  EXPECT_FALSE(app.control->slotInUse());
  EXPECT_EQ(app.storedOnDisk(), 4);
}

TEST(HostTreasure, TheTreasureAboveTheChestCollectsItTooAndTheMapWaitsAMoment) {
  HostApp app(stored(5));  // a level played again: no unlock walk holds the taps back
  app.toMap();
  app.playAndFinish(3);
  app.h.advance(1100);
  auto item = app.obj("Treasure_mc.Item_mc");
  ASSERT_NE(item, nullptr);
  auto at = rt::test::Harness::centerOf(*item);
  app.h.tap(at.x, at.y);
  ASSERT_FALSE(app.control->slotInUse());
  ASSERT_TRUE(app.control->levelTapsEnabled());
  // The finger goes on tapping: the level under it does not open at once, a moment later
  // it does.
  app.h.advance(200);
  app.tapLevel(3);
  EXPECT_FALSE(app.control->slotInUse());
  app.h.advance(400);
  app.tapLevel(3);
  EXPECT_TRUE(app.control->slotInUse());
}

// A finger tapping on and on where the open panel's buttons were: as the panel rolls shut
// its home button slides under the finger, and that must not leave the level.
TEST(HostPanels, TheHomeButtonOfAPanelRollingShutDoesNotLeave) {
  HostApp app;
  app.toMap();
  app.tapLevel(1);
  ASSERT_TRUE(app.waitModule());
  app.tap("PageUI_mc.Panel_mc.Arrow_mc");
  app.h.frames(11);
  app.tap("PageUI_mc.Panel_mc.Arrow_mc");  // rolls back
  for (int f = 0; f < 10; ++f) {
    app.h.frames(1);
    auto home = app.obj("PageUI_mc.Panel_mc.Home_mc");
    auto at = rt::test::Harness::centerOf(*home);
    if (at.x < 1024) app.h.tap(at.x, at.y);
  }
  EXPECT_TRUE(app.control->slotInUse());
  app.h.frames(12);
  EXPECT_EQ(app.clip("PageUI_mc")->currentFrame(), 1);
}

}  // namespace
}  // namespace hosttest
