// The level map: where the mascot stands, level taps and walks, the locked-level notice and
// the progress store.
#include "tests/host/host_app.hpp"
#include "tests/support/case_names.hpp"

namespace hosttest {
namespace {

using testsupport::PrintTo;

// Looks the button up anew on each call. The result is null when the clip is missing, and the
// tests here use it without a check.
rt::ClipPtr button(HostApp& app, int k) { return app.clip("level" + std::to_string(k) + "_mc"); }

// One stored TextPass and the map it must lead to. No value in stored means that nothing was
// written before the start, which is a different case from a stored 0.
struct Placement {
  const char* name;
  std::optional<rt::Store::Item> stored;
  int nowLevel;
  bool finished;  // all seven done: no mascot, the win ending
};

class HostFirstFrame : public testing::TestWithParam<Placement> {};

TEST_P(HostFirstFrame, PlacesTheMascotAtTheStoredLevel) {
  const auto& c = GetParam();
  HostApp app(Boot().stored(c.stored));
  app.toMap();
  auto man = app.clip("RunningMan_mc");
  EXPECT_EQ(app.num("NowLevel"), c.nowLevel);
  // With all seven done the clip still stands at level 7's frame, only hidden, so the frame is
  // checked in every case and the visibility apart from it.
  EXPECT_EQ(man->currentFrame(), app.levelFrame("RunningMan_mc", c.nowLevel));
  EXPECT_FALSE(man->isPlaying());
  EXPECT_EQ(man->visible(), !c.finished);
  EXPECT_FALSE(app.clip("RunningManBack_mc")->visible());
  EXPECT_EQ(app.text("GameFinish"), c.finished ? "YES" : "NO");
  EXPECT_EQ(app.clip("WinEnding_mc")->visible(), c.finished);
  EXPECT_EQ(app.clip("WinEnding_mc")->currentFrame(), c.finished ? 2 : 1);
  EXPECT_FALSE(man->has(rt::Ev::EnterFrame, "placeMascot"));  // runs once

  // The reached levels play their unlock animation, and only those.
  app.h.advance(1000);
  // One second is enough for the unlock animations to end. With 3 stored, buttons 1 to 3 rest on
  // their last frame and 4 to 7 are still on frame 1.
  for (int k = 1; k <= 7; ++k) {
    auto b = button(app, k);
    EXPECT_EQ(b->currentFrame(), k <= c.nowLevel ? b->totalFrames() : 1) << "level " << k;
    EXPECT_FALSE(b->isPlaying()) << "level " << k;
  }
}

// A number kept as text counts as that number, and text that is no number counts as nothing
// stored. Numbers out of range go to the nearest end: 12 reads like 8, all done, and -3 like level
// 1.
INSTANTIATE_TEST_SUITE_P(
    Stored, HostFirstFrame,
    testing::Values(Placement{"nothing", std::nullopt, 1, false},
                    Placement{"zero", rt::Store::Item{int64_t{0}}, 1, false},
                    Placement{"not_a_number", rt::Store::Item{std::string("lots")}, 1, false},
                    Placement{"three", rt::Store::Item{int64_t{3}}, 3, false},
                    Placement{"four_as_text", rt::Store::Item{std::string("4")}, 4, false},
                    Placement{"seven", rt::Store::Item{int64_t{7}}, 7, false},
                    Placement{"all_done", rt::Store::Item{int64_t{8}}, 7, true},
                    // Values the app never writes keep what they can mean.
                    Placement{"damaged_high", rt::Store::Item{int64_t{12}}, 7, true},
                    Placement{"damaged_negative", rt::Store::Item{int64_t{-3}}, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostMap, ATapOnALockedLevelShowsTheNoticeUntilItsHomeButton) {
  HostApp app(stored(3));
  app.toMap();
  app.tapLevel(5);
  auto notice = app.clip("Password_mc");
  EXPECT_TRUE(notice->visible());
  EXPECT_TRUE(notice->isPlaying());
  EXPECT_EQ(notice->currentFrame(), 2);
  EXPECT_TRUE(app.clip("Password_mc.PassWrong_mc")->isPlaying());
  // Counted from the top, the mask comes first, the notice second and level1_mc third, so the
  // notice covers the buttons. The mask above it takes no taps, which lets the notice's home
  // button be reached.
  EXPECT_EQ(app.fromTop("Mask_mc"), 0);
  EXPECT_EQ(app.fromTop("Password_mc"), 1);
  EXPECT_EQ(app.fromTop("level1_mc"), 2);
  // GameNum takes the tapped level even though it is locked. That makes it a marker below: had the
  // tap on level 3 been accepted, it would read 3 and not 5.
  EXPECT_EQ(app.num("GameNum"), 5);
  EXPECT_FALSE(app.control->levelTapsEnabled());

  // Level taps do nothing meanwhile, not even on the level the mascot stands at.
  app.tapLevel(3);
  app.h.frames(5);
  EXPECT_EQ(app.num("GameNum"), 5);
  EXPECT_FALSE(app.control->slotInUse());

  app.h.frames(20);
  EXPECT_EQ(notice->currentFrame(), notice->totalFrames());  // popped in and stopped
  app.tap("Password_mc.Panel_mc.Home_mc");
  EXPECT_FALSE(notice->visible());
  EXPECT_EQ(app.clip("Password_mc.PassWrong_mc")->currentFrame(), 1);
  EXPECT_FALSE(app.clip("Password_mc.PassWrong_mc")->isPlaying());
  EXPECT_TRUE(app.control->levelTapsEnabled());
  EXPECT_EQ(app.num("NowLevel"), 3);

  // Shown again, it plays from frame 2 again.
  app.tapLevel(6);
  EXPECT_EQ(notice->currentFrame(), 2);
}

// A walk from the stored level to the tapped one, with the path clip that must show it. The other
// path clip has to stay hidden.
struct Walk {
  const char* name;
  int stored;
  int tap;
  const char* clip;
  bool hops;  // the mascot's own clip plays on the way
};

class HostWalk : public testing::TestWithParam<Walk> {};

TEST_P(HostWalk, StepsOnePathFramePerDisplayedFrameThenOpensTheModule) {
  const auto& w = GetParam();
  HostApp app(stored(w.stored));
  app.toMap();
  app.h.advance(1000);  // the unlock animations have ended
  app.tapLevel(w.tap);
  auto path = app.clip(w.clip);
  // From the level the mascot stands at to the tapped one, by the path clip's level labels.
  int from = app.levelFrame(w.clip, w.stored), to = app.levelFrame(w.clip, w.tap);
  ASSERT_GT(from, 0);
  ASSERT_GT(to, from);
  auto other = app.clip(std::string(w.clip) == "RunningMan_mc" ? "RunningManBack_mc" : "RunningMan_mc");
  EXPECT_TRUE(path->visible());
  EXPECT_FALSE(other->visible());
  EXPECT_EQ(path->currentFrame(), from);
  EXPECT_EQ(app.clip(std::string(w.clip) + ".Tam_mc")->isPlaying(), w.hops);
  EXPECT_FALSE(app.control->levelTapsEnabled());

  // The tap has only placed the clip on its first frame, and each displayed frame then moves it by
  // one. The slot must stay empty up to the last step: the module is opened in the very frame that
  // reaches the target, not before.
  for (int f = from + 1; f <= to; ++f) {
    EXPECT_FALSE(app.control->slotInUse()) << "frame " << f;
    app.h.frames(1);
    ASSERT_EQ(path->currentFrame(), f);
  }
  EXPECT_TRUE(app.control->slotInUse());
  EXPECT_EQ(app.num("NowLevel"), w.tap);
  EXPECT_FALSE(path->isPlaying());
  ASSERT_TRUE(app.waitModule(3));
  EXPECT_EQ(app.moduleField("LockOpenNum"), w.tap);
  // A few more frames show that the clip has stopped at the target and does not run on along the
  // path.
  app.h.frames(5);
  EXPECT_EQ(path->currentFrame(), to);
}

// The store puts the mascot at the highest level reached, so from a fresh start a walk can only go
// back. The forward walk needs a visit to a lower level first and has its own test below.
INSTANTIATE_TEST_SUITE_P(
    Levels, HostWalk,
    testing::Values(Walk{"back_to_level1_standing_still", 4, 1, "RunningManBack_mc", false},
                    Walk{"back_from_5_to_3", 5, 3, "RunningManBack_mc", true},
                    Walk{"back_from_7_to_2", 7, 2, "RunningManBack_mc", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostMap, AForwardWalkRunsFromTheCurrentLevelToTheTappedOne) {
  HostApp app(stored(6));
  app.toMap();
  // Brings the mascot down to level 2 while level 6 stays open, which is what makes a forward walk
  // possible.
  app.tapLevel(2);
  ASSERT_TRUE(app.waitModule());
  app.leaveByHome();
  app.h.advance(1000);
  ASSERT_EQ(app.num("NowLevel"), 2);
  ASSERT_TRUE(app.control->levelTapsEnabled());

  app.tapLevel(6);
  auto man = app.clip("RunningMan_mc");
  EXPECT_TRUE(man->visible());
  EXPECT_FALSE(app.clip("RunningManBack_mc")->visible());
  int from = app.levelFrame("RunningMan_mc", 2), to = app.levelFrame("RunningMan_mc", 6);
  ASSERT_GT(to, from + 1);
  EXPECT_EQ(man->currentFrame(), from);
  // Stops one frame short of the target to see that the slot is still empty there. The check above
  // that to is beyond from + 1 makes sure there is at least one frame to run.
  app.h.frames(to - from - 1);
  EXPECT_EQ(man->currentFrame(), to - 1);
  EXPECT_FALSE(app.control->slotInUse());
  app.h.frames(1);
  EXPECT_EQ(man->currentFrame(), to);
  EXPECT_TRUE(app.control->slotInUse());
  EXPECT_EQ(app.num("NowLevel"), 6);
}

struct Direct {
  const char* name;
  std::optional<rt::Store::Item> stored;
  int tap;
};

class HostDirectOpen : public testing::TestWithParam<Direct> {};

// No walk is needed here, so the slot is in use right after the tap, before another frame is
// shown, and the mascot's frame stays as it was.
TEST_P(HostDirectOpen, TheLevelTheMascotStandsAtOpensAtOnce) {
  const auto& c = GetParam();
  HostApp app(Boot().stored(c.stored));
  app.toMap();
  app.h.advance(1000);
  int manFrame = app.clip("RunningMan_mc")->currentFrame();
  app.tapLevel(c.tap);
  EXPECT_TRUE(app.control->slotInUse());
  EXPECT_EQ(app.num("GameNum"), c.tap);
  ASSERT_TRUE(app.waitModule(1));
  EXPECT_EQ(app.moduleField("LockOpenNum"), c.tap);
  EXPECT_EQ(app.clip("RunningMan_mc")->currentFrame(), manFrame);
}

// With 8 stored the mascot is hidden but still counts as standing at level 7, so that level opens
// at once as well.
INSTANTIATE_TEST_SUITE_P(Levels, HostDirectOpen,
                         testing::Values(Direct{"first_start", std::nullopt, 1},
                                         Direct{"level1_reached_more", rt::Store::Item{int64_t{1}}, 1},
                                         Direct{"level7", rt::Store::Item{int64_t{7}}, 7},
                                         Direct{"level7_all_done", rt::Store::Item{int64_t{8}}, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostMap, AllDoneShowsNoMascotAndAnyLevelTapHidesTheEnding) {
  HostApp app(stored(8));
  app.toMap();
  app.h.advance(1000);
  EXPECT_TRUE(app.clip("WinEnding_mc")->visible());
  app.tapLevel(7);
  EXPECT_FALSE(app.clip("WinEnding_mc")->visible());
  EXPECT_EQ(app.clip("WinEnding_mc")->currentFrame(), 1);
  EXPECT_FALSE(app.clip("RunningMan_mc")->visible());
  EXPECT_FALSE(app.clip("RunningManBack_mc")->visible());
}

TEST(HostProgress, FinishingTheHighestLevelStoresItAndWalksOnToTheNextOne) {
  HostApp app(stored(3));
  app.toMap();
  app.h.advance(1000);
  app.playAndFinish(3);
  app.collectTreasure();
  EXPECT_EQ(app.storedOnDisk(), 4);  // written at once
  // LockOpenNum is the level just finished plus one. Here 4 is above the stored 3, so it is
  // written and level 4 is unlocked.
  EXPECT_EQ(app.num("LockOpenNum"), 4);
  auto level4 = button(app, 4);
  EXPECT_EQ(level4->currentFrame(), 2);
  EXPECT_TRUE(level4->isPlaying());
  EXPECT_FALSE(app.control->levelTapsEnabled());

  auto man = app.clip("RunningMan_mc");
  // Frame 85 is level 3's place on the path and 159 is level 4's. The walk between them waits one
  // second after the treasure is tapped: at 999 ms the mascot has not moved.
  EXPECT_EQ(man->currentFrame(), 85);
  EXPECT_TRUE(man->visible());
  app.h.advance(999);
  EXPECT_EQ(man->currentFrame(), 85);
  app.h.advance(1);  // the walk starts, a path frame per displayed frame
  for (int f = man->currentFrame(); f < 159; ++f) {
    EXPECT_FALSE(app.control->levelTapsEnabled());
    app.h.frames(1);
    ASSERT_EQ(man->currentFrame(), f + 1);
  }
  app.h.frames(3);
  EXPECT_EQ(man->currentFrame(), 159);
  EXPECT_EQ(app.num("NowLevel"), 4);
  EXPECT_TRUE(app.control->levelTapsEnabled());
  EXPECT_EQ(level4->currentFrame(), level4->totalFrames());
  EXPECT_TRUE(app.clip("Wave_mc")->isPlaying());
}

TEST(HostProgress, FinishingALowerLevelAgainWritesNothingAndAnimatesNothing) {
  HostApp app(stored(5));
  app.toMap();
  app.h.advance(1000);
  app.playAndFinish(2);
  app.collectTreasure();
  // Finishing level 2 gives 3, which is below the stored 5, so the store and the buttons stay as
  // they are.
  EXPECT_EQ(app.storedOnDisk(), 5);
  EXPECT_EQ(app.num("LockOpenNum"), 3);
  for (int k = 1; k <= 7; ++k) EXPECT_FALSE(button(app, k)->isPlaying()) << k;
  EXPECT_EQ(button(app, 6)->currentFrame(), 1);
  // Twice the one-second wait before an unlock walk, so a walk started by mistake would show.
  // Frame 33 is level 2's place.
  app.h.advance(2000);
  EXPECT_EQ(app.clip("RunningMan_mc")->currentFrame(), 33);
  EXPECT_EQ(app.num("NowLevel"), 2);
  EXPECT_TRUE(app.control->levelTapsEnabled());
}

TEST(HostProgress, LeavingUnfinishedWritesNothingAndStartsNoWalk) {
  HostApp app(stored(3));
  app.toMap();
  app.tapLevel(3);
  ASSERT_TRUE(app.waitModule());
  app.leaveByHome();
  // Leaving by the home button gives 0 as the result, so there is nothing to compare with the
  // stored 3 and level 4 stays locked.
  EXPECT_EQ(app.num("LockOpenNum"), 0);
  EXPECT_EQ(app.storedOnDisk(), 3);
  EXPECT_EQ(button(app, 4)->currentFrame(), 1);
  app.h.advance(2000);
  EXPECT_EQ(app.clip("RunningMan_mc")->currentFrame(), 85);
  EXPECT_TRUE(app.clip("RunningMan_mc.Tam_mc")->isPlaying());
  EXPECT_EQ(app.num("NowLevel"), 3);
  EXPECT_TRUE(app.control->levelTapsEnabled());
}

// Before: the comparison used the value this copy read at start, so a second copy of the
// app on the same data folder lowered the progress another copy had written (5 -> 2).
TEST(HostProgress, ProgressAnotherCopyWroteMeanwhileIsNeverLowered) {
  HostApp app(stored(1));
  app.toMap();
  {
    // Written only after the host has started with 1. Finishing level 1 gives 2, which beats the 1
    // read at the start but not the 5 now on disk, so the comparison has to use what the disk
    // holds at that moment.
    auto other = rt::Store::open(platform::posixFiles(), app.h.dataDir(), kStore);
    other->setInt("TextPass", 5);
    ASSERT_TRUE(other->flush());
  }
  app.playAndFinish(1);
  app.collectTreasure();
  EXPECT_EQ(app.num("LockOpenNum"), 2);
  EXPECT_EQ(app.storedOnDisk(), 5);
}

// The progress write fails at its last step, as on a folder gone read-only.
class RenameFails : public platform::PosixFiles {
 public:
  bool failing = true;
  // Fails the way a real rename would, with a reason in why and false as the result. With failing
  // off it passes the call on, so one object can serve both halves of the test.
  bool rename(const std::string& from, const std::string& to, std::string& why) override {
    if (failing) return why = "Read-only file system", false;
    return PosixFiles::rename(from, to, why);
  }
};

// Before: the failure was logged twice (by the store and by the host) and never retried.
TEST(HostProgress, AFailedProgressWriteIsLoggedOnceAndRetriedWhenTheNextModuleIsLeft) {
  auto files = std::make_shared<RenameFails>();
  // Off while the app starts, so that the one failure comes from the progress write under test.
  files->failing = false;
  HostApp app(stored(3).withFiles(files));
  app.toMap();
  app.h.advance(1000);
  files->failing = true;
  app.playAndFinish(3);
  app.h.clearLog();
  app.collectTreasure();
  int lines = 0;
  for (auto& l : app.h.logLines()) lines += l.find("written") != std::string::npos;
  EXPECT_EQ(lines, 1);
  // storedOnDisk opens the folder with the plain file system, not with the failing one, so it
  // shows what really reached the disk.
  EXPECT_EQ(app.storedOnDisk(), 3);
  EXPECT_EQ(app.num("NowLevel"), 3);
  app.h.advance(4000);  // the unlock walk to level 4 goes on all the same
  EXPECT_EQ(app.num("NowLevel"), 4);

  // The disk still holds 3 while the app has gone on to level 4. Leaving any module, even an
  // unfinished one, is the moment when the pending 4 is tried again.
  files->failing = false;
  app.tapLevel(4);
  ASSERT_TRUE(app.waitModule());
  app.leaveByHome();  // unfinished: nothing new, but the write that failed goes through
  EXPECT_EQ(app.storedOnDisk(), 4);
}

TEST(HostProgress, FinishingLevel7ShowsTheWinEnding) {
  HostApp app(stored(7));
  app.toMap();
  app.playAndFinish(7);
  app.collectTreasure();
  // There is no level 8 to walk to. The result 8 is stored as the mark for all done, the same
  // value that brings up the ending at the next start, and level taps are open at once.
  EXPECT_EQ(app.num("LockOpenNum"), 8);
  EXPECT_EQ(app.storedOnDisk(), 8);
  EXPECT_TRUE(app.clip("WinEnding_mc")->visible());
  EXPECT_EQ(app.clip("WinEnding_mc")->currentFrame(), 2);
  EXPECT_FALSE(app.clip("RunningMan_mc")->visible());
  EXPECT_FALSE(app.clip("RunningManBack_mc")->visible());
  EXPECT_TRUE(app.control->levelTapsEnabled());
}

}  // namespace
}  // namespace hosttest
