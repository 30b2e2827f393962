// Modules 6 and 7 as the host sees them: the contract, the end clip's report, leaving at any
// moment, the artwork's names and the star pool.
#include "tests/minigames/shell_fixture.hpp"

namespace shelltest {
namespace {

using shell::MV_4;

// Loads the module's package directly, without the host's way in. It must then wait on frame 1
// until its own start button is tapped.
TEST_P(Shell, ByItselfTheStartButtonLeadsIntoTheShell) {
  auto alone = h.loadRoot(GetParam().package);
  ASSERT_TRUE(alone);
  h.advance(500);
  EXPECT_EQ(alone->currentFrame(), 1);
  // The controller is not there until the timeline reaches frame 5.
  EXPECT_FALSE(alone->getChildByName("Main_mc"));
  h.tap(*alone->getChildByName("start_btn"));
  h.frames(5);
  EXPECT_EQ(alone->currentFrame(), 5);
  EXPECT_FALSE(alone->isPlaying());
  auto c = alone->findAs<MV_4>("Main_mc");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->currentFrame(), MV_4::kStartFrame);
  alone->removeFromParent();
}

TEST_P(Shell, TheEndClipReportsOnItsFrameWithTheLevelAfterThisOne) {
  playTo(5);
  auto end = clip("mc_end");
  ASSERT_TRUE(end);
  EXPECT_EQ(end->symbolName(), row().code + "_" + row().endClipClass);
  while (end->currentFrame() < row().reportFrame - 1) h.frames(1);
  // The wait above ends one frame short of the report, so an early report would be caught here.
  EXPECT_TRUE(host->treasures.empty());
  EXPECT_EQ(module()->LockLevelChangeNum, 0);
  h.frames(1);
  EXPECT_EQ(end->currentFrame(), row().reportFrame);
  EXPECT_FALSE(end->isPlaying());
  EXPECT_EQ(host->treasures, std::vector<int>{row().level + 1});
  EXPECT_EQ(module()->LockLevelChangeNum, row().level + 1);
  // The clip has stopped on its report frame. Sixty more ticks must not make it report again.
  h.frames(60);
  EXPECT_EQ(host->treasures.size(), 1u);
  // LockOpenNum holds the module's own level after opening. It takes over the reported value here,
  // in LockLevelPass, not when the report is made.
  module()->LockLevelPass();
  EXPECT_EQ(module()->LockOpenNum, row().level + 1);
}

TEST_P(Shell, ReplayBeforeTheReportFrameGivesNoReport) {
  playTo(2);
  // Leaves the end page ten frames before the report at the latest, so the clip is still on its
  // way.
  h.frames(row().reportFrame - 10);
  tap("replayBtn");
  // More time than an end clip needs to report, so one that went on running unseen would be
  // noticed.
  h.advance(5000);
  EXPECT_TRUE(host->treasures.empty());
  game()->end(3);
  h.advance(shell::GameFrame::kHandOffMs + 3000);
  EXPECT_EQ(host->treasures, std::vector<int>{row().level + 1});
  // A later game reports again, with the same value.
  tap("replayBtn");
  game()->end(1);
  h.advance(shell::GameFrame::kHandOffMs + 3000);
  EXPECT_EQ(host->treasures, (std::vector<int>{row().level + 1, row().level + 1}));
  EXPECT_EQ(module()->LockLevelChangeNum, row().level + 1);
}

// Leaving the module at any moment: the host's LockLevelPass, TimeOff and unloading.
TEST_P(Shell, LeavingGivesTheResultAndClosesOnlyARunningGame) {
  // Each case opens the module anew, brings it to one moment and then leaves it as the host does.
  struct Case {
    const char* when;
    bool reportedBefore;
    // The hand-off after a game's end still counts as running: GameStart stays YES until the end
    // page comes.
    bool gameRunning;
    void (*reach)(Shell&);
  };
  const Case cases[] = {
      {"from the start page", false, false, [](Shell&) {}},
      {"from the title page", false, false, [](Shell& s) { s.toTitle(); }},
      {"during a game", false, true, [](Shell& s) { s.toGame(); }},
      {"during the hand-off", false, true,
       [](Shell& s) {
         s.toGame();
         s.game()->end(4);
         s.h.advance(700);
       }},
      {"from the end page, before its report", false, false,
       [](Shell& s) {
         s.playTo(4);
         s.h.frames(10);
       }},
      {"during a replay after a report", true, true,
       [](Shell& s) {
         s.playTo(4);
         s.h.advance(4000);
         s.tap("replayBtn");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    // The count of closed games is compared with 1 or 0 for each case, not with a running total,
    // so every round needs a new start.
    open();
    c.reach(*this);
    // This pointer keeps the game alive, so it can still be asked about its hand-off after
    // TimeOff. It is null on pages without a game.
    auto g = game();
    // Has to be read before TimeOff, which cancels the hand-off.
    const bool pending = g && g->pending();
    EXPECT_EQ(main()->GameStart, c.gameRunning ? "YES" : "NO");
    module()->LockLevelPass();
    // Without a report, LockLevelPass leaves 0 instead of the level set at opening.
    EXPECT_EQ(module()->LockOpenNum, c.reportedBefore ? row().level + 1 : 0);
    module()->TimeOff();
    EXPECT_EQ(TestGame::closed, c.gameRunning ? 1 : 0);
    if (c.gameRunning) {
      EXPECT_FALSE(playing(row().music));
      EXPECT_FALSE(g->pending());
    }
    // Holds on to the controller so that its frame can be read after the module is unloaded.
    auto keep = ctl();
    ldr->unloadAndStop();
    EXPECT_FALSE(keep->onStage());
    // Longer than a whole hand-off, so one that had survived would have changed the page by now.
    h.advance(3000);
    if (pending) {
      EXPECT_EQ(keep->currentFrame(), MV_4::kGameFrame) << "the end page never comes";
    }
    EXPECT_TRUE(h.mixer().playing().empty());
  }
}

// The shell finds its children, labels and sounds by name at run time, so a renamed symbol would
// show up only when its page is used. This test looks each one up beforehand.
TEST_P(Shell, TheArtworkHoldsEveryNameTheShellLooksUp) {
  struct Frame {
    int frame;
    std::vector<std::string> children;
  };
  const Frame frames[] = {
      {MV_4::kStartFrame, {"mc_start", "skipBtn", "voiceBtn"}},
      {MV_4::kTitleFrame, {row().startButton, row().howToButton, "howToMC", "voiceBtn"}},
      {MV_4::kGameFrame, {"mc_game", "voiceBtn"}},
      {MV_4::kEndFrame, {"mc_end", "btmBtn", "replayBtn", "voiceBtn"}},
  };
  auto c = ctl();
  for (const auto& f : frames) {
    SCOPED_TRACE(f.frame);
    // Children exist only on the frames they are placed on, so each page has to be visited before
    // its names are looked up.
    c->gotoAndStop(f.frame);
    for (const auto& n : f.children) EXPECT_TRUE(c->getChildByName(n)) << n;
  }
  EXPECT_EQ(c->frameOfLabel("s1"), 1);
  EXPECT_EQ(c->frameOfLabel("title"), MV_4::kTitleFrame);
  EXPECT_EQ(c->frameOfLabel("end"), MV_4::kEndFrame);
  EXPECT_EQ(voice()->totalFrames(), 2);
  EXPECT_TRUE(c->findAs<rt::TextField>("mc_end.txt_info"));
  // A shorter end clip would never reach the report frame, and the host would get no result.
  EXPECT_GE(clip("mc_end")->totalFrames(), row().reportFrame);

  c->gotoAndStop(MV_4::kTitleFrame);
  auto panel = clip("howToMC");
  EXPECT_EQ(panel->symbolName(), shell::ShellSymbols::howTo(row()));
  EXPECT_EQ(panel->totalFrames(), 13);
  panel->gotoAndStop(shell::HowToPanel::kOpenedFrame);
  EXPECT_TRUE(panel->getChildByName("closePanelBtn"));

  for (const auto& s : {row().music, row().titleVoice, row().code + "_movie", row().code + "_howto",
                        std::string("s_end"), std::string("s_get"), std::string("s_bad"),
                        std::string("s_out"), std::string("s_click"), std::string("s_right"),
                        std::string("s_flash")}) {
    auto snd = h.library().sound(s);
    ASSERT_TRUE(snd) << s;
    EXPECT_TRUE(snd->valid) << s;
  }
  // The table's flag and the artwork must agree: a star symbol is in the library exactly when the
  // row says there is a pool.
  EXPECT_EQ(row().starPool, h.library().has(shell::ShellSymbols::star(row())));
  if (!row().starPool) {
    EXPECT_FALSE(c->getStar()) << "module 6 has no stars to give";
  }
}

// Module 7 only: the star pool.
using StarShell = Shell;

TEST_P(StarShell, TheStarPoolGivesARecycledStarBackOnce) {
  auto a = ctl()->getStar();
  auto b = ctl()->getStar();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  ASSERT_TRUE(a->content());
  EXPECT_EQ(a->content()->symbolName(), shell::ShellSymbols::star(row()));
  EXPECT_EQ(a->content()->parent(), a.get()) << "the star wraps its skin";
  EXPECT_EQ(a->content()->totalFrames(), 2);
  ctl()->addChild(a);
  ctl()->recycleStar(a);
  EXPECT_FALSE(a->parent());
  // The star is already in the pool. Taking it a second time would let two later getStar calls
  // hand out the same object.
  ctl()->recycleStar(a);
  ctl()->recycleStar(nullptr);
  EXPECT_EQ(ctl()->recycle_star.size(), 1u);
  EXPECT_EQ(ctl()->getStar(), a);
  // The pool is empty again, so this has to be a new star, different from both earlier ones.
  auto c = ctl()->getStar();
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  ctl()->recycleStar(b);
  ctl()->recycleStar(c);
  EXPECT_EQ(ctl()->getStar(), b) << "oldest first";
}

// An alias is enough for a suite of its own, since GoogleTest keeps suites apart by the name
// written in TEST_P. This one runs with the second row alone.
INSTANTIATE_TEST_SUITE_P(Modules, StarShell, ::testing::Values(bothModules()[1]), moduleName);

}  // namespace
}  // namespace shelltest
