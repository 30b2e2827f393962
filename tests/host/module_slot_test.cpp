// The module slot: LoadGame, the module contract on both sides, BackHome, failures.
#include "tests/host/host_app.hpp"

namespace hosttest {
namespace {

// Plays whole visits to a module on a simulated clock: a tap on a level requests its file, the
// page panel replaces the map panel, the module reports its result, and going home unloads it and
// stores the progress. Each test boots its own HostApp, often with stored(n) as the saved
// progress, and moves time by hand with advance or frames, so exact moments can be checked. Module
// fields are read only after waitModule or playAndFinish, because the file is not there at the
// tap. Outcomes are read from clip frames, named values of the app and the store on disk.
TEST(HostModuleSlot, OpeningALevelRequestsItsFileWithTheClockAndLaysItUnderThePanels) {
  HostApp app(stored(3));
  app.toMap();
  // The advance is the rest up to 6000, whatever the way to the map has taken, so the nf value in
  // the request below is known exactly.
  app.h.advance(6000 - app.h.now());
  app.tapLevel(3);
  EXPECT_EQ(app.text("moduleRequest"), "assets/TestLesson3.so?nf=6000");
  // fromTop counts down from the front, so 0 to 3 fix the order: badge, mask, page panel, and the
  // module's loader behind them.
  EXPECT_EQ(app.fromTop("levelNum_mc"), 0);
  EXPECT_EQ(app.fromTop("Mask_mc"), 1);
  EXPECT_EQ(app.fromTop("PageUI_mc"), 2);
  EXPECT_EQ(app.fromTop("ldr"), 3);
  auto page = app.clip("PageUI_mc");
  EXPECT_TRUE(page->visible());
  EXPECT_EQ(page->currentFrame(), 1);
  EXPECT_EQ(app.clip("PageUI_mc.Panel_mc.Arrow_mc")->currentFrame(), 1);
  EXPECT_FALSE(app.clip("MainUI_mc")->visible());
  EXPECT_EQ(app.clip("MainUI_mc")->currentFrame(), 1);
  EXPECT_EQ(app.clip("Wave_mc")->currentFrame(), 1);
  EXPECT_FALSE(app.clip("Wave_mc")->isPlaying());

  ASSERT_TRUE(app.waitModule(1));
  auto m = app.module();
  EXPECT_EQ(m->currentFrame(), m->totalFrames());  // its start page is skipped
  EXPECT_FALSE(m->isPlaying());
  EXPECT_EQ(app.moduleField("LockOpenNum"), 3);
  EXPECT_EQ(app.moduleField("LockLevelChangeNum"), 0);
  // With 3 stored, buttons 1 to 3 stand on their last frame (open) and 4 to 7 on frame 1 (locked).
  for (int k = 1; k <= 7; ++k) {
    auto b = app.clip("level" + std::to_string(k) + "_mc");
    EXPECT_EQ(b->currentFrame(), k <= 3 ? b->totalFrames() : 1) << k;
  }
}

TEST(HostModuleSlot, TheBadgeShowsAfter500msAndTheMascotStopsAfter1000ms) {
  HostApp app(stored(2));
  app.toMap();
  app.tapLevel(2);
  double opened = app.h.now();
  auto badge = app.clip("levelNum_mc");
  // The badge already has the level's frame while hidden; 499 ms and then 1 ms more pin the moment
  // it appears.
  EXPECT_EQ(badge->currentFrame(), 2);
  app.h.advance(499);
  EXPECT_FALSE(badge->visible());
  app.h.advance(1);
  EXPECT_TRUE(badge->visible());
  EXPECT_EQ(badge->currentFrame(), 2);
  EXPECT_TRUE(app.clip("RunningMan_mc.Tam_mc")->isPlaying());
  // Measured from the tap: 500 ms are used up, so this advances the remaining 500.
  app.h.advance(opened + 1000 - app.h.now());
  EXPECT_EQ(app.clip("RunningMan_mc.Tam_mc")->currentFrame(), 1);
  EXPECT_FALSE(app.clip("RunningMan_mc.Tam_mc")->isPlaying());
  EXPECT_FALSE(app.clip("RunningManBack_mc.Tam_mc")->isPlaying());
}

// Back on the map before the badge's timer: it must not turn up over the map.
TEST(HostModuleSlot, LeavingBeforeTheBadgeShowsKeepsItHidden) {
  HostApp app;
  app.toMap();
  app.tapLevel(1);
  ASSERT_TRUE(app.waitModule(1));
  app.tap("PageUI_mc.Panel_mc.Arrow_mc");
  app.h.frames(11);
  app.tap("PageUI_mc.Panel_mc.Home_mc");
  ASSERT_FALSE(app.control->slotInUse());
  // 1200 ms is past both the 500 ms badge timer and the 1000 ms mascot stop, so the mascot still
  // running shows that the second one was dropped too.
  app.h.advance(1200);
  EXPECT_FALSE(app.clip("levelNum_mc")->visible());
  EXPECT_TRUE(app.clip("RunningMan_mc.Tam_mc")->isPlaying());
}

TEST(HostModuleSlot, BackHomeRunsTheContractStopsTheModuleAndUnloadsIt) {
  HostApp app(stored(2));
  app.toMap();
  app.tapLevel(2);
  ASSERT_TRUE(app.waitModule());
  // A weak pointer watches the module without keeping it alive.
  std::weak_ptr<rt::Clip> first = app.module();
  app.h.advance(1000);
  ASSERT_GT(app.moduleField("ticks"), 5);
  ASSERT_TRUE(app.h.mixer().isPlaying("TestLesson2Tone"));
  app.finishModule();
  EXPECT_TRUE(app.clip("Treasure_mc")->visible());
  // Finishing level 2 reports 3, the level it unlocks.
  EXPECT_EQ(app.moduleField("LockLevelChangeNum"), 3);

  // The home button of the page panel, opened by the treasure, leaves as the chest does.
  app.h.frames(11);
  // This reference keeps the module readable after the host lets it go; it must be reset before
  // the check that the module is gone.
  auto module = app.module();
  app.tap("PageUI_mc.Panel_mc.Home_mc");
  EXPECT_EQ(module->field("timeOffCalls").value_or(rt::Value{}), rt::Value{1.0});
  EXPECT_EQ(module->field("LockOpenNum").value_or(rt::Value{}), rt::Value{3.0});
  // TimeOff stopped its timer; unloading stopped its sound and let it go.
  auto ticks = module->field("ticks");
  // The count passed 5 within the first second, so a timer still running would change it in 500
  // ms.
  app.h.advance(500);
  EXPECT_EQ(module->field("ticks"), ticks);
  module.reset();
  EXPECT_EQ(app.module(), nullptr);
  EXPECT_TRUE(first.expired());
  EXPECT_FALSE(app.h.mixer().isPlaying("TestLesson2Tone"));
  EXPECT_EQ(app.num("LockOpenNum"), 3);
  EXPECT_EQ(app.storedOnDisk(), 3);
  EXPECT_FALSE(app.clip("Treasure_mc")->visible());
  EXPECT_TRUE(app.clip("MainUI_mc")->visible());
  EXPECT_FALSE(app.clip("levelNum_mc")->visible());

}

// The page panel's home button is still there while the panel rolls back on the map.
TEST(HostModuleSlot, ASecondBackHomeOnTheMapIsIgnored) {
  HostApp app(stored(2));
  app.toMap();
  app.playAndFinish(2);
  app.h.frames(11);
  app.tap("PageUI_mc.Panel_mc.Home_mc");
  ASSERT_EQ(app.num("LockOpenNum"), 3);
  ASSERT_FALSE(app.control->levelTapsEnabled());  // the unlock animation and walk come
  app.h.frames(1);
  ASSERT_TRUE(app.clip("PageUI_mc")->visible());
  // A repeated return must neither overwrite the result 3 nor enable the level taps before the
  // walk has ended.
  app.tap("PageUI_mc.Panel_mc.Home_mc");
  EXPECT_EQ(app.num("LockOpenNum"), 3);
  EXPECT_FALSE(app.control->slotInUse());
  EXPECT_FALSE(app.control->levelTapsEnabled());
  // 1000 ms plus 60 frames at 30 per second, that is 3000 ms, covers the unlock and the walk.
  app.h.advance(1000 + 60 * 1000 / 30);
  EXPECT_EQ(app.num("NowLevel"), 3);
  EXPECT_TRUE(app.control->levelTapsEnabled());
}

TEST(HostModuleSlot, TheSameLevelTwiceLoadsTwoFreshCopies) {
  HostApp app(stored(2));
  app.toMap();
  app.playAndFinish(2);
  std::weak_ptr<rt::Clip> first = app.module();
  app.collectTreasure();
  app.h.advance(3000);  // the unlock walk to level 3
  ASSERT_EQ(app.num("NowLevel"), 3);
  app.tapLevel(2);
  ASSERT_TRUE(app.waitModule());
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(app.moduleField("LockLevelChangeNum"), 0);
  EXPECT_EQ(app.moduleField("timeOffCalls"), 0);
  app.leaveByHome();
  EXPECT_EQ(app.num("LockOpenNum"), 0);
  EXPECT_EQ(app.storedOnDisk(), 3);
}

TEST(HostModuleSlot, AMissingModuleLeavesThePagePanelWhoseHomeLeadsBackWithNothing) {
  HostApp app(stored(4));
  // Only the fourth name is replaced, and level 4 is the one tapped; this has to precede the tap.
  app.control->setGameArray({"TestLesson1", "TestLesson2", "TestLesson3", "NoSuchLesson", "TestLesson5",
                             "TestLesson6", "TestLesson7"});
  app.toMap();
  app.h.clearLog();
  app.tapLevel(4);
  app.h.frames(10);
  EXPECT_EQ(app.module(), nullptr);
  EXPECT_TRUE(app.control->slotInUse());
  EXPECT_TRUE(app.clip("PageUI_mc")->visible());
  EXPECT_FALSE(app.clip("MainUI_mc")->visible());
  EXPECT_FALSE(app.control->levelTapsEnabled());
  bool logged = false;
  for (auto& l : app.h.logLines()) logged |= l.find("NoSuchLesson") != std::string::npos;
  EXPECT_TRUE(logged);

  app.leaveByHome();
  EXPECT_FALSE(app.control->slotInUse());
  EXPECT_EQ(app.num("LockOpenNum"), 0);
  EXPECT_EQ(app.storedOnDisk(), 4);
  EXPECT_TRUE(app.control->levelTapsEnabled());
  EXPECT_TRUE(app.clip("MainUI_mc")->visible());
}

// The real level files: levels whose package is not built yet fail the same quiet way.
TEST(HostModuleSlot, TheDefaultModuleFilesAreTheLevelPackages) {
  HostApp app(stored(7).realModules());
  app.toMap();
  app.tapLevel(7);
  // rfind with position 0 tests the prefix only, because the clock value after nf= is not fixed
  // here.
  EXPECT_EQ(app.text("moduleRequest").rfind("assets/PW31K7R5T826007.so?nf=", 0), 0u);
  app.h.frames(3);
  app.leaveByHome();
  EXPECT_FALSE(app.control->slotInUse());
  EXPECT_TRUE(app.control->levelTapsEnabled());
}

TEST(HostModuleSlot, AResultThatIsNoLevelNeverReachesTheStore) {
  HostApp app(stored(3));
  app.toMap();
  app.tapLevel(3);
  ASSERT_TRUE(app.waitModule());
  auto* m = dynamic_cast<contract::Module*>(app.module().get());
  ASSERT_NE(m, nullptr);
  // 42 lies outside levels 1 to 7; it is written straight into the contract field to imitate a
  // module reporting nonsense. The raw pointer is borrowed and must not be used after leaving.
  m->LockLevelChangeNum = 42;
  app.leaveByHome();
  EXPECT_EQ(app.num("LockOpenNum"), 0);
  EXPECT_EQ(app.storedOnDisk(), 3);
  EXPECT_TRUE(app.control->levelTapsEnabled());
}

TEST(HostModuleSlot, CallsFromAModuleAfterItWasLeftChangeNothing) {
  HostApp app;
  app.toMap();
  // The slot is empty here, so both calls arrive without a module to belong to.
  app.api->ShowTreasure(2);
  app.api->PageUIChange();
  EXPECT_FALSE(app.clip("Treasure_mc")->visible());
  EXPECT_FALSE(app.clip("PageUI_mc.Panel_mc.ScorllBar_mc")->visible());
  EXPECT_TRUE(app.control->levelTapsEnabled());
}

}  // namespace
}  // namespace hosttest
