// The page controller and the start, title and end pages of both mini-game modules: page
// changes, the music button, the black frame and the lock, the how-to panel, the score.
#include <algorithm>

#include "runtime/log.hpp"
#include "tests/minigames/shell_fixture.hpp"

namespace shelltest {
namespace {

using shell::MV_4;

// The text keeps at most the last length digits. 1500 with length 3 gives 500 and 1000 gives 000,
// while 7 stays 7 because nothing is padded.
TEST(GetScore, GivesTheLastDigitsWithoutAddingZeros) {
  struct Case {
    unsigned value, length;
    const char* text;
  };
  const Case cases[] = {{0, 3, "0"},    {7, 3, "7"},     {42, 3, "42"},  {345, 2, "45"},
                        {5, 1, "5"},    {1000, 3, "000"}, {1500, 3, "500"}, {123456, 3, "456"},
                        {999, 3, "999"}, {12, 5, "12"}};
  for (const auto& c : cases)
    EXPECT_EQ(MV_4::getScore(c.value, c.length), c.text) << c.value << " length " << c.length;
}

TEST_P(Shell, LookUpsGiveNothingForAMissingNameAndLogTheLibraryMiss) {
  // Lines logged while the module was opening would spoil the exact count below.
  h.clearLog();
  EXPECT_FALSE(ctl()->getLibraryElement("no_such_symbol"));
  ASSERT_EQ(h.logLines().size(), 1u);
  // An rfind that may only match at position 0 checks that the line begins with the given text.
  EXPECT_EQ(h.logLines()[0].rfind(rt::kMissingSymbolLine, 0), 0u);
  EXPECT_NE(h.logLines()[0].find("no_such_symbol"), std::string::npos);
  auto star = ctl()->getLoaderElement(row().code + "_PopStar", MV_4::LOADER);
  ASSERT_TRUE(star);
  EXPECT_EQ(star->symbolName(), row().code + "_PopStar");
  EXPECT_FALSE(MV_4::getClipElement("mc_start", nullptr));
  EXPECT_FALSE(MV_4::getClipElement("no_such_child", ctl().get()));
  EXPECT_EQ(MV_4::getClipElement("mc_start", ctl().get()), clip("mc_start"));
  // Still the one line from getLibraryElement: the two failed getClipElement calls, one of them
  // with no parent at all, add none.
  EXPECT_EQ(h.logLines().size(), 1u) << "a missing child is not a library miss";
}

// What the fixture's opening leaves behind, which the other tests of this suite start from.
TEST_P(Shell, TheHostsWayInShowsTheStartPage) {
  EXPECT_EQ(module()->LockOpenNum, row().level);
  EXPECT_EQ(main()->GameStart, "NO");
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kStartFrame);
  EXPECT_FALSE(ctl()->isPlaying());
  ASSERT_TRUE(page());
  EXPECT_EQ(page()->className(), row().pageClass[0]);
  ASSERT_TRUE(voice());
  EXPECT_FALSE(voice()->visible()) << "the music button waits for the title page";
  EXPECT_EQ(voice()->currentFrame(), 1);
  EXPECT_DOUBLE_EQ(ctl()->current_volume, 0.5);
  auto movie = clip("mc_start");
  ASSERT_TRUE(movie);
  // The movie has already moved on one frame by the time the page is up, which is why the count in
  // the next test starts at 2.
  EXPECT_EQ(movie->currentFrame(), 2);
  EXPECT_TRUE(movie->isPlaying());
  EXPECT_EQ(ctl()->getChildAt(ctl()->numChildren() - 1), ctl()->mc_mask());
}

TEST_P(Shell, TheStartMovieLeadsToTheTitleWhenItShowsItsLastFrame) {
  auto movie = clip("mc_start");
  const int n = movie->totalFrames();
  ASSERT_GT(n, 30);
  std::vector<int> shown{movie->currentFrame()};
  // The limit of n + 5 entries ends the loop if the title page never comes.
  while (ctl()->currentFrame() == MV_4::kStartFrame && shown.size() < size_t(n) + 5) {
    h.frames(1);
    // The tick that changes the page is not recorded. With n = 40 the list would hold frames 2 to
    // 39, which is 38 entries, or n - 2.
    if (ctl()->currentFrame() == MV_4::kStartFrame) shown.push_back(movie->currentFrame());
  }
  // Frames 2 to n-1 on the start page; the title page comes on the frame that shows n.
  ASSERT_EQ(shown.size(), size_t(n - 2));
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], int(i) + 2);
  // The movie has left the controller by now; the pointer taken at the start keeps it readable.
  EXPECT_EQ(movie->currentFrame(), n);
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kTitleFrame);
  EXPECT_FALSE(clip("mc_start"));
  EXPECT_EQ(page()->className(), row().pageClass[1]);
  EXPECT_TRUE(voice()->visible());
  EXPECT_TRUE(playing(row().titleVoice));
}

TEST_P(Shell, SkipSilencesEverythingAndShowsTheTitle) {
  h.frames(20);
  ASSERT_TRUE(playing(row().code + "_movie"));
  // A sound that has nothing to do with the start page, to show that skipping silences more than
  // the movie's own sound.
  rt::Sound::fromLibrary("s_end")->play(0, 3);
  toTitle();
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kTitleFrame);
  EXPECT_FALSE(playing(row().code + "_movie"));
  EXPECT_FALSE(playing("s_end"));
  auto now = h.mixer().playing();
  // Stops the test here if the count is wrong, because the next line reads the first entry.
  ASSERT_EQ(now.size(), 1u) << "only the title voice, started by the title page";
  EXPECT_EQ(now[0]->name, row().titleVoice);
  EXPECT_TRUE(voice()->visible());
  EXPECT_EQ(page()->className(), row().pageClass[1]);
}

TEST_P(Shell, EnteringTheGameClosesTheTitlePageAndItsVoice) {
  toTitle();
  ASSERT_TRUE(playing(row().titleVoice));
  // Taken before the page changes, since the button cannot be looked up on the game page. It is
  // needed afterwards to see that its listener is gone.
  auto start = ctl()->getChildByName(row().startButton);
  toGame();
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kGameFrame);
  EXPECT_FALSE(playing(row().titleVoice));
  EXPECT_FALSE(start->has(rt::Ev::Tap, "TitleFrame.start"));
  EXPECT_EQ(main()->GameStart, "YES");
  EXPECT_EQ(TestGame::started, 1);
  EXPECT_TRUE(playing(row().music));
  EXPECT_EQ(game()->CheckSound, 1);
  EXPECT_TRUE(voice()->visible());
  // The start button's label and the replay's "game" reach the same frame.
  EXPECT_EQ(ctl()->frameOfLabel(row().startLabel), MV_4::kGameFrame);
  EXPECT_EQ(ctl()->frameOfLabel("game"), MV_4::kGameFrame);
}

// Off is volume 0 with the button on frame 2, on is 0.5 with frame 1. The button has to rest on
// its frame, or it would flip between the two pictures.
TEST_P(Shell, TheMusicButtonTwiceGivesTheMusicBack) {
  toTitle();
  tap("voiceBtn");
  EXPECT_DOUBLE_EQ(ctl()->current_volume, 0);
  EXPECT_EQ(voice()->currentFrame(), 2);
  tap("voiceBtn");
  EXPECT_DOUBLE_EQ(ctl()->current_volume, 0.5);
  EXPECT_EQ(voice()->currentFrame(), 1);
  EXPECT_FALSE(voice()->isPlaying());
}

TEST_P(Shell, MusicSwitchedOffBeforeAnyGameStartsSilentAndComesBack) {
  toTitle();
  tap("voiceBtn");
  EXPECT_FALSE(ctl()->bgm) << "no music yet: only the choice is kept";
  toGame();
  ASSERT_TRUE(playing(row().music));
  // The music does start, but at volume 0. That way the next tap can bring it back by raising the
  // volume alone.
  EXPECT_DOUBLE_EQ(last(row().music)->volume, 0);
  EXPECT_EQ(voice()->currentFrame(), 2);
  tap("voiceBtn");
  EXPECT_DOUBLE_EQ(last(row().music)->volume, 0.5);
}

TEST_P(Shell, TheBlackFrameStaysOnTopOfEveryAddition) {
  auto mask = ctl()->mc_mask();
  // Looks up the last child again on every call, because the number of children changes between
  // the checks.
  auto top = [&] { return ctl()->getChildAt(ctl()->numChildren() - 1); };
  ctl()->addChild(std::make_shared<rt::Sprite>());
  EXPECT_EQ(top(), mask);

  // An addition deep inside brings it back up too.
  ctl()->setChildIndex(mask.get(), 0);
  auto holder = std::make_shared<rt::Sprite>();
  ctl()->addChildAt(holder, 1);
  EXPECT_EQ(top(), mask);
  ctl()->setChildIndex(mask.get(), 0);
  // This child goes into the holder, not into the controller, and must still bring the mask up.
  holder->addChild(std::make_shared<rt::Shape>());
  EXPECT_EQ(top(), mask);

  toTitle();  // the timeline's own children of the new page
  EXPECT_EQ(top(), mask);
  // Bringing the mask up has to move the one object, not add it a second time.
  EXPECT_EQ(std::count(ctl()->children().begin(), ctl()->children().end(), mask), 1);

  // A band one stage wide on every side, with a hole over the stage.
  const double w = h.stage().stageWidth(), hh = h.stage().stageHeight();
  rt::Rect b = mask->getBounds(ctl().get());
  EXPECT_DOUBLE_EQ(b.x, -w);
  EXPECT_DOUBLE_EQ(b.y, -hh);
  // From -w to 2w is three stage widths, and the same holds for the height.
  EXPECT_DOUBLE_EQ(b.width, 3 * w);
  EXPECT_DOUBLE_EQ(b.height, 3 * hh);
  // The last argument asks for the drawn shape instead of the bounding box. By its box the mask
  // would cover the hole as well.
  EXPECT_FALSE(mask->hitTestPoint(w / 2, hh / 2, true));
  EXPECT_FALSE(mask->hitTestPoint(1, 1, true));
  EXPECT_TRUE(mask->hitTestPoint(-5, hh / 2, true));
  EXPECT_TRUE(mask->hitTestPoint(w / 2, hh + 5, true));
}

TEST_P(Shell, TheLockCatchesTapsButLeavesTheMusicButtonUsable) {
  toTitle();
  // The second round locks what is already locked, and the order must come out the same: lock,
  // music button, mask from below upwards.
  for (int round = 0; round < 2; ++round) {
    ctl()->setLock(true);
    EXPECT_TRUE(ctl()->lock());
    const int n = ctl()->numChildren();
    EXPECT_EQ(ctl()->getChildAt(n - 1), ctl()->mc_mask());
    EXPECT_EQ(ctl()->getChildAt(n - 2), voice());
    EXPECT_EQ(ctl()->getChildAt(n - 3), ctl()->mc_lock());
  }
  EXPECT_DOUBLE_EQ(ctl()->mc_lock()->width(), h.stage().stageWidth());
  EXPECT_DOUBLE_EQ(ctl()->mc_lock()->height(), h.stage().stageHeight());
  // The start button lies below the lock, so the tap does not reach it. The music button, placed
  // above the lock, still answers.
  tap(row().startButton);
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kTitleFrame) << "the lock took the tap";
  tap("voiceBtn");
  EXPECT_DOUBLE_EQ(ctl()->current_volume, 0);
  ctl()->setLock(false);
  EXPECT_FALSE(ctl()->lock());
  // Unlocking takes the lock off the display list, so it cannot catch taps any more.
  EXPECT_FALSE(ctl()->mc_lock()->parent());
  tap(row().startButton);
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kGameFrame);
}

// ------------------------------------------------------------------------- how-to panel

class HowTo : public Shell {
 protected:
  // Every test of this class starts on the title page with the panel at rest. If the panel is
  // missing, the failed assertion here keeps the test body from running.
  void SetUp() override {
    Shell::SetUp();
    toTitle();
    panel = clip("howToMC");
    ASSERT_TRUE(panel);
  }
  // Taps the how-to button and waits for the opening to end, at most 20 ticks so that a stuck
  // panel cannot hang the test. A failed ASSERT_EQ leaves this helper only; the calling test goes
  // on.
  void openAndWait() {
    tap(row().howToButton);
    for (int i = 0; i < 20 && panel->currentFrame() != shell::HowToPanel::kOpenedFrame; ++i) h.frames(1);
    ASSERT_EQ(panel->currentFrame(), shell::HowToPanel::kOpenedFrame);
  }
  // Looked up anew on every call, as is the demo clip, because the panel's timeline makes new
  // children when it plays again.
  rt::DisplayPtr closeButton() const { return panel->getChildByName("closePanelBtn"); }
  rt::ClipPtr demo() const { return panel->child<rt::Clip>("demo_mc"); }
  rt::ClipPtr panel;
};

TEST_P(HowTo, RestsHiddenThenOpensAndOnlyThenTakesItsCloseButton) {
  EXPECT_FALSE(panel->visible());
  EXPECT_EQ(panel->currentFrame(), 1);
  EXPECT_FALSE(panel->isPlaying());
  tap(row().howToButton);
  EXPECT_TRUE(panel->visible());
  EXPECT_EQ(panel->currentFrame(), 2);
  EXPECT_TRUE(panel->isPlaying());
  // Four ticks on from frame 2 the close button is already visible on the panel but has no
  // listener yet, so the tap below must do nothing.
  h.frames(4);
  ASSERT_TRUE(closeButton());
  EXPECT_FALSE(closeButton()->has(rt::Ev::Tap, "TitleFrame.close")) << "not before the opening ends";
  h.tap(*closeButton());
  EXPECT_TRUE(panel->visible());

  for (int i = 0; i < 20 && panel->currentFrame() != shell::HowToPanel::kOpenedFrame; ++i) h.frames(1);
  EXPECT_EQ(panel->currentFrame(), shell::HowToPanel::kOpenedFrame);
  EXPECT_FALSE(panel->isPlaying()) << "stopped where the signal came";
  // If the panel had only been slowed and not stopped, five more ticks would move it off this
  // frame.
  h.frames(5);
  EXPECT_EQ(panel->currentFrame(), shell::HowToPanel::kOpenedFrame);
  EXPECT_TRUE(closeButton()->has(rt::Ev::Tap, "TitleFrame.close"));
  EXPECT_TRUE(demo()->isPlaying());
  EXPECT_TRUE(playing(row().code + "_howto"));
}

TEST_P(HowTo, ClosingStopsItsClipsAndOpeningAgainStartsAnew) {
  openAndWait();
  h.frames(10);
  // Held so that the demo clip can be checked after closing, and compared with the one of the next
  // opening.
  auto d = demo();
  ASSERT_TRUE(d && d->isPlaying());
  const int at = d->currentFrame();
  // Closing sends the panel back to frame 1, so the button is fetched beforehand to see its
  // listener removed.
  auto close = closeButton();
  h.tap(*close);
  EXPECT_FALSE(d->isPlaying());
  EXPECT_EQ(d->currentFrame(), at) << "stopped where it was";
  EXPECT_FALSE(playing(row().code + "_howto"));
  EXPECT_FALSE(panel->visible());
  EXPECT_EQ(panel->currentFrame(), 1);
  EXPECT_FALSE(panel->isPlaying());
  EXPECT_FALSE(close->has(rt::Ev::Tap, "TitleFrame.close"));

  tap(row().howToButton);
  EXPECT_TRUE(panel->visible());
  EXPECT_EQ(panel->currentFrame(), 2);
  EXPECT_TRUE(panel->isPlaying());
  ASSERT_TRUE(demo());
  EXPECT_NE(demo(), d) << "a new visit of its span";
}

TEST_P(HowTo, TheHowToButtonWhileOpenPlaysTheOpeningAgain) {
  openAndWait();
  tap(row().howToButton);
  EXPECT_EQ(panel->currentFrame(), 2);
  EXPECT_TRUE(panel->isPlaying());
  EXPECT_TRUE(closeButton()->has(rt::Ev::Tap, "TitleFrame.close")) << "still usable";
  // This taps the how-to button once more, so the opening starts over from frame 2 before the
  // wait.
  openAndWait();
  h.tap(*closeButton());
  EXPECT_FALSE(panel->visible());
}

TEST_P(HowTo, StartingWithThePanelOpenGoesStraightToTheGame) {
  openAndWait();
  auto p = panel;
  tap(row().startButton);
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kGameFrame);
  EXPECT_TRUE(game());
  // The fixture's pointer keeps the panel after the title page has gone, so its listeners can
  // still be checked.
  EXPECT_FALSE(p->has(rt::Ev::Complete, "TitleFrame"));
  EXPECT_FALSE(clip("howToMC"));
  EXPECT_FALSE(playing(row().code + "_howto"));
}

// ----------------------------------------------------------------------------- end page

TEST_P(Shell, TheEndPageShowsTheLastThreeDigitsOfTheScore) {
  // The first score comes from a first game and the others from replays. Neighbouring scores give
  // different texts, 500, 0, 42 and 000, so a text left over from the previous round would fail.
  const unsigned scores[] = {1500, 0, 42, 1000};
  bool first = true;
  for (unsigned s : scores) {
    SCOPED_TRACE(s);
    if (first) {
      toGame();
      first = false;
    } else {
      tap("replayBtn");
      ASSERT_TRUE(game());
    }
    game()->end(s);
    h.advance(shell::GameFrame::kHandOffMs);
    ASSERT_EQ(ctl()->currentFrame(), MV_4::kEndFrame);
    auto score = ctl()->findAs<rt::TextField>("mc_end.txt_info");
    ASSERT_TRUE(score);
    // The page must use the default length of getScore. The literal 000 after the loop pins that
    // length to three digits, apart from the function itself.
    EXPECT_EQ(score->text(), MV_4::getScore(s));
  }
  EXPECT_EQ(ctl()->findAs<rt::TextField>("mc_end.txt_info")->text(), "000");
}

TEST_P(Shell, TheMusicStopsWhenTheEndPageIsEnteredAndStaysStopped) {
  toGame();
  game()->end(3);
  // After 1000 ms the hand-off is still running. The 500 ms further on bring the end page.
  h.advance(1000);
  EXPECT_TRUE(playing(row().music)) << "the music plays on during the hand-off";
  h.advance(500);
  ASSERT_EQ(ctl()->currentFrame(), MV_4::kEndFrame);
  EXPECT_EQ(page()->className(), row().pageClass[3]);
  EXPECT_EQ(main()->GameStart, "NO");
  EXPECT_FALSE(playing(row().music));
  EXPECT_TRUE(playing("s_end"));
  EXPECT_TRUE(voice()->visible());
  // Waits on to see that nothing on the end page starts the music again.
  h.advance(3000);
  EXPECT_FALSE(playing(row().music));
}

TEST_P(Shell, ReplayStopsTheEndSoundAndStartsANewGameWithMusic) {
  playTo(9);
  ASSERT_TRUE(playing("s_end"));
  // The time is taken before the tap to prove that the music starts at that moment.
  const double pressedAt = h.now();
  tap("replayBtn");
  EXPECT_FALSE(playing("s_end"));
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kGameFrame);
  EXPECT_EQ(TestGame::started, 2);
  EXPECT_EQ(ctl()->lev_index, 0u);
  EXPECT_EQ(main()->GameStart, "YES");
  ASSERT_TRUE(playing(row().music));
  // The new game's music is the only sound left, so neither the end sound nor an earlier run of
  // the music is still playing.
  EXPECT_EQ(h.mixer().playing().size(), 1u);
  // Position 0 and a start time equal to the tap show a new run of the music, not the old one
  // resumed.
  EXPECT_DOUBLE_EQ(last(row().music)->startMs, 0);
  EXPECT_DOUBLE_EQ(last(row().music)->startedAt, pressedAt);
}

TEST_P(Shell, TheMainButtonStartsTheShellAgainWithTheMusicOn) {
  toTitle();
  // Switched off here so that the main button has a choice to reset; a replay would not show that.
  tap("voiceBtn");
  ASSERT_DOUBLE_EQ(ctl()->current_volume, 0);
  playTo(4);
  tap("btmBtn");
  EXPECT_FALSE(playing("s_end"));
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kStartFrame);
  EXPECT_EQ(page()->className(), row().pageClass[0]);
  EXPECT_DOUBLE_EQ(ctl()->current_volume, 0.5);
  EXPECT_EQ(voice()->currentFrame(), 1);
  EXPECT_FALSE(voice()->visible());
  EXPECT_EQ(clip("mc_start")->currentFrame(), 2);
  EXPECT_EQ(ctl()->getChildAt(ctl()->numChildren() - 1), ctl()->mc_mask());
  // Coming back to the start page must not add a second mask.
  EXPECT_EQ(std::count(ctl()->children().begin(), ctl()->children().end(), ctl()->mc_mask()), 1);
  // Shows that the page reached through the main button works like the first one, with its skip
  // button connected.
  toTitle();
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kTitleFrame);
}

// ------------------------------------------------------------- the controller's table

TEST_P(Shell, TakenOffTheStageTheControllerClosesItsPage) {
  toGame();
  auto g = game();
  auto c = ctl();
  ASSERT_TRUE(playing(row().music));
  // Ending the game first leaves a hand-off waiting, which the removal then has to cancel.
  g->end(1);
  c->removeFromParent();
  // The two modules differ here: the music must be silent exactly where the row's flag says that
  // removal stops it.
  EXPECT_EQ(playing(row().music), !row().removeStopsMusic);
  EXPECT_FALSE(c->has(rt::Ev::RemovedFromStage, "removeFun"));
  EXPECT_EQ(c->as_frame, g) << "the closed page stays until the next one";
  // Longer than the hand-off, so a page change that was still waiting would have come.
  h.advance(3000);
  EXPECT_EQ(c->currentFrame(), MV_4::kGameFrame) << "a closed page hands nothing off";
}

// The Shell tests of the effects and module files have no instantiation of their own. They run
// through this line when the files are linked into one program.
INSTANTIATE_TEST_SUITE_P(Modules, Shell, ::testing::ValuesIn(bothModules()), moduleName);
INSTANTIATE_TEST_SUITE_P(Modules, HowTo, ::testing::ValuesIn(bothModules()), moduleName);

}  // namespace
}  // namespace shelltest
