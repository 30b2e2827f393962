// Start-up, the opening, the app's lifecycle and the quit dialog.
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/host/host_app.hpp"

namespace hosttest {
namespace {

// Checks what setup alone leaves behind, before the test itself moves the clock, then runs three
// frames to tell the clips that move from those that stand.
TEST(HostStartup, SetUpLeavesTheMapCoveredWithTheOpeningOnTop) {
  HostApp app(Boot().realModules());
  auto& r = app.root;
  EXPECT_EQ(r->currentFrame(), 1);
  EXPECT_FALSE(r->isPlaying());
  EXPECT_EQ(app.text("GameArray"),
            "PW31K7R5T826001,PW31K7R5T826002,PW31K7R5T826003,PW31K7R5T826004,PW31K7R5T826005,"
            "PW31K7R5T826006,PW31K7R5T826007");
  EXPECT_EQ(app.num("LevelTotal"), 7);
  EXPECT_EQ(app.num("GameNum"), 0);
  EXPECT_EQ(app.num("NowLevel"), 0);
  EXPECT_EQ(app.text("GameFinish"), "NO");
  EXPECT_EQ(app.text("ScrollVisible"), "HideScroll");
  EXPECT_EQ(app.text("ChannelTurn"), "ON");
  EXPECT_EQ(app.text("BgSoundString"), "OFF");
  EXPECT_EQ(app.text("Ad_code"), "com.tamorelo.kids826");
  EXPECT_TRUE(app.h.services().awake);
  EXPECT_TRUE(app.h.runtime().sounds().mixer().ambient());

  // The opening's loader lies on top, under the hidden badge; the cover hides the map.
  EXPECT_EQ(app.fromTop("levelNum_mc"), 0);
  // fromTop counts down from the topmost child, which is 0. The loader at 1 therefore has only the
  // badge above it.
  EXPECT_EQ(app.fromTop("Openldr"), 1);
  EXPECT_TRUE(app.clip("Cover_mc")->visible());
  EXPECT_DOUBLE_EQ(app.clip("Cover_mc")->alpha(), 1.0);
  EXPECT_FALSE(app.clip("levelNum_mc")->visible());
  EXPECT_FALSE(app.clip("WinEnding_mc")->visible());
  EXPECT_FALSE(app.clip("Treasure_mc")->visible());
  EXPECT_FALSE(app.clip("PageUI_mc.Panel_mc.ScorllBar_mc")->visible());
  EXPECT_EQ(app.clip("Treasure_mc.Box_mc")->currentFrame(), 1);

  // The mascot and the river already move under the opening; the path clips stand.
  app.h.frames(3);
  // The outer clip has to stay on frame 1 while its nested clip plays: stopping a parent's
  // timeline does not stop its child's.
  EXPECT_EQ(app.clip("RunningMan_mc")->currentFrame(), 1);
  EXPECT_FALSE(app.clip("RunningMan_mc")->isPlaying());
  EXPECT_TRUE(app.clip("RunningMan_mc.Tam_mc")->isPlaying());
  EXPECT_GT(app.clip("RunningMan_mc.Tam_mc")->currentFrame(), 2);
  EXPECT_FALSE(app.clip("RunningManBack_mc.Tam_mc")->isPlaying());
  EXPECT_TRUE(app.clip("Wave_mc")->isPlaying());
}

TEST(HostStartup, TheOpeningCoversTheMapForItsFramesAt24PerSecond) {
  HostApp app;
  app.h.advance(0);  // the opening loads on the next turn
  auto opening = std::dynamic_pointer_cast<rt::Loader>(app.obj("Openldr"));
  ASSERT_NE(opening, nullptr);
  auto main = opening->contentAs<rt::Clip>();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->totalFrames(), 126);
  // 126 frames at 24 a second are 126 * 1000 / 24 = 5250 ms.
  EXPECT_EQ(app.num("OpeningTime"), 5250);

  // Its title clip stops at frame 125 and moves the opening's timeline on to its last frame.
  app.h.advance(4500);
  EXPECT_EQ(main->findAs<rt::Clip>("Anim_mc")->currentFrame(), 125);
  EXPECT_EQ(main->currentFrame(), 126);
  EXPECT_FALSE(main->isPlaying());

  // Subtracting the time already on the clock lands exactly 1 ms before the end, whatever the
  // earlier advances added up to. The next advance of 1 ms then crosses the boundary.
  app.h.advance(kOpeningMs - 1 - app.h.now());
  EXPECT_TRUE(app.clip("Cover_mc")->visible());
  EXPECT_NE(app.obj("Openldr"), nullptr);

  app.h.advance(1);
  EXPECT_EQ(app.obj("Openldr"), nullptr);
  // The test's own pointer keeps the loader alive after it has left the stage, so its content can
  // still be checked for having been unloaded.
  EXPECT_EQ(opening->content(), nullptr);
  EXPECT_FALSE(app.clip("Cover_mc")->visible());
  EXPECT_FALSE(app.clip("Mask2_mc")->visible());
  EXPECT_EQ(app.fromTop("levelNum_mc"), 0);
  EXPECT_EQ(app.fromTop("Mask_mc"), 1);
  EXPECT_FALSE(app.clip("Password_mc")->visible());
  EXPECT_FALSE(app.clip("PageUI_mc")->visible());
  EXPECT_FALSE(app.clip("RunningManBack_mc")->visible());
  for (int k = 1; k <= 7; ++k) {
    auto b = app.clip("level" + std::to_string(k) + "_mc");
    // Temp has to hold the clip's own level number, 1 to 7.
    EXPECT_EQ(rt::toNumber(b->prop("Temp")), k);
    EXPECT_TRUE(b->buttonMode());
  }
  EXPECT_TRUE(app.control->levelTapsEnabled());
}

// Without its opening the app still reaches the map, at once.
TEST(HostStartup, AMissingOpeningStartsTheMapAtOnce) {
  namespace fs = std::filesystem;
  // The process id keeps test runs that overlap from sharing a folder. Removing the folder first
  // clears what an earlier run with the same id may have left.
  fs::path dir = fs::temp_directory_path() / ("tamorelo-noopening-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path app_dir = TAMORELO_APP_DIR;
  fs::copy_file(app_dir / "host.so", dir / "host.so");  // packages load from inside the app folder only
  fs::copy_file(app_dir / "packages.sha256", dir / "packages.sha256");  // and when the build made them
  {
    // The inner block destroys the app before its folder is removed below.
    HostApp app(Boot().inApp(dir.string()));
    // Two frames are far less than the 5250 ms of a normal opening, so the checks pass only if the
    // map did not wait for that time to run out.
    app.h.frames(2);
    EXPECT_FALSE(app.clip("Cover_mc")->visible());
    EXPECT_EQ(app.num("NowLevel"), 1);
    EXPECT_TRUE(app.control->levelTapsEnabled());
  }
  fs::remove_all(dir);
}

TEST(HostQuitDialog, BackDuringTheOpeningShowsTheDialogAboveItAndNoLetsItGoOn) {
  HostApp app;
  app.h.advance(1000);
  EXPECT_TRUE(app.h.runtime().app().keyDown(rt::Key::Back));  // default action suppressed
  ASSERT_GT(app.root->numChildren(), 0);
  // The dialog is recognised by its place and content: the topmost child, holding a Yes_mc clip.
  auto top = std::dynamic_pointer_cast<rt::Container>(app.root->getChildAt(app.root->numChildren() - 1));
  ASSERT_NE(top, nullptr);
  ASSERT_NE(top->findAs<rt::Clip>("Yes_mc"), nullptr);
  // The dialog is at 0 and the badge at 1, which puts the opening at 2.
  EXPECT_EQ(app.fromTop("Openldr"), 2);

  // A second press brings the same dialog to the top again.
  app.root->addChild(app.root->getChildByName("Cover_mc"));
  EXPECT_TRUE(app.h.runtime().app().keyDown(rt::Key::Home));
  EXPECT_EQ(app.root->getChildAt(app.root->numChildren() - 1), top);
  // The pointer comparison above proves which dialog is on top. Counting the children that hold a
  // No_mc also proves that no second one lies further down.
  int dialogs = 0;
  for (auto& c : app.root->children())
    if (auto k = std::dynamic_pointer_cast<rt::Container>(c)) dialogs += k->getChildByName("No_mc") != nullptr;
  EXPECT_EQ(dialogs, 1);

  app.h.tap(*top->find("No_mc"));
  // A negative index means that the dialog is no longer a child of the root. The pointer held in
  // top keeps the object valid for the question.
  EXPECT_LT(app.root->getChildIndex(top.get()), 0);
  EXPECT_FALSE(app.h.services().quitRequested);
  // Advances to the opening's normal end, counted from the start of the clock. Time spent under
  // the dialog must not have delayed it.
  app.h.advance(kOpeningMs - app.h.now());
  EXPECT_FALSE(app.clip("Cover_mc")->visible());  // StartSetting ran on time
}

// While the dialog is up it holds the input: what the host adds or raises meanwhile goes
// under it, and its buttons still take the taps.
TEST(HostQuitDialog, StaysOnTopOfWhatTheHostAddsMeanwhile) {
  // before brings the app to a state, Back is then pressed, and meanwhile makes the host add or
  // raise something under the open dialog. An ASSERT that fails inside one of these lambdas leaves
  // only the lambda, not the test.
  struct Case {
    const char* what;
    std::function<void(HostApp&)> before, meanwhile;
  };
  const Case cases[] = {
      {"the map after the opening", [](HostApp& a) { a.h.advance(1000); },
       [](HostApp& a) { a.toMap(); }},
      {"a module at the end of a walk", [](HostApp& a) { a.toMap(); a.tapLevel(1); },
       [](HostApp& a) { ASSERT_TRUE(a.waitModule()); a.h.advance(1100); }},
      {"the chest", [](HostApp& a) { a.toMap(); a.tapLevel(3); ASSERT_TRUE(a.waitModule()); },
       [](HostApp& a) { a.api->ShowTreasure(4); a.h.advance(1100); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new app for each case, so that no dialog, module or clock time carries over.
    HostApp app(stored(3));
    c.before(app);
    app.h.runtime().app().keyDown(rt::Key::Back);
    // Taken right after the key press, while the dialog is sure to be the top child. Later checks
    // compare with this pointer, since reading the top child again would accept whatever had
    // covered the dialog.
    auto dialog = app.root->getChildAt(app.root->numChildren() - 1);
    ASSERT_NE(dialog, nullptr);
    c.meanwhile(app);
    EXPECT_EQ(app.fromTop(dialog.get()), 0);
    auto no = std::dynamic_pointer_cast<rt::Container>(dialog)->find("No_mc");
    ASSERT_NE(no, nullptr);
    app.h.tap(*no);
    EXPECT_LT(app.root->getChildIndex(dialog.get()), 0) << "No did not take the tap";
  }
}

TEST(HostQuitDialog, OtherKeysAreIgnored) {
  HostApp app;
  app.toMap();
  // The child count taken before the keys shows afterwards that neither of them added a dialog.
  int children = app.root->numChildren();
  EXPECT_FALSE(app.h.runtime().app().keyDown(rt::Key::Menu));
  EXPECT_FALSE(app.h.runtime().app().keyDown(rt::Key::Other));
  EXPECT_EQ(app.root->numChildren(), children);
}

TEST(HostQuitDialog, YesCancelsThePendingMusicAndQuits) {
  HostApp app;
  app.toMap();
  // The jingle must have started, or the missing music at the end would prove nothing about
  // cancelling it.
  ASSERT_NE(app.lastSound(kJingle), nullptr);
  app.h.runtime().app().keyDown(rt::Key::Back);
  auto top = std::dynamic_pointer_cast<rt::Container>(app.root->getChildAt(app.root->numChildren() - 1));
  ASSERT_NE(top, nullptr);
  app.h.tap(*top->find("Yes_mc"));
  EXPECT_TRUE(app.h.services().quitRequested);
  // Leaves time for music that is still scheduled to start. A null last sound then shows that it
  // never played.
  app.h.advance(3000);
  EXPECT_EQ(app.lastSound(kMusic), nullptr);
}

TEST(HostLifecycle, GoingToTheBackgroundInsideAModuleQuitsWithoutWritingProgress) {
  HostApp app(stored(2));
  app.toMap();
  app.playAndFinish(2);  // treasure shown: result 3 is pending
  app.h.runtime().app().deactivate();
  EXPECT_TRUE(app.h.services().quitRequested);
  EXPECT_TRUE(app.control->slotInUse());  // never went back to the map
  // Read at once and again 3000 ms later, so that a delayed write of the pending 3 would be
  // noticed too.
  EXPECT_EQ(app.storedOnDisk(), 2);
  app.h.advance(3000);
  EXPECT_EQ(app.storedOnDisk(), 2);
}

TEST(HostLifecycle, ActivateKeepsTheScreenAwakeAgain) {
  HostApp app;
  // Setup has already set the flag, so it is cleared by hand to make activate() the only thing
  // that can set it.
  app.h.services().awake = false;
  app.h.runtime().app().activate();
  EXPECT_TRUE(app.h.services().awake);
}

}  // namespace
}  // namespace hosttest
