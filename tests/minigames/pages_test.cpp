// The page controller and the start, title and end pages of both mini-game modules: page
// changes, the music button, the black frame and the lock, the how-to panel, the score.
#include <algorithm>
#include <map>
#include <set>

#include "runtime/log.hpp"
#include "tests/minigames/shell_fixture.hpp"

namespace shelltest {
namespace {

using shell::MV_4;

TEST(GetScore, GivesTheLastDigitsWithoutAddingZeros) {
  struct Case {
    unsigned value, length;
    const char* text;
  };
  // The digits are cut from the text, not taken as a remainder: 1000 with length 3 gives "000",
  // where 1000 % 1000 would give "0". Short numbers are not padded, so 42 stays "42" and 12 with
  // length 5 stays "12".
  const Case cases[] = {{0, 3, "0"},    {7, 3, "7"},     {42, 3, "42"},  {345, 2, "45"},
                        {5, 1, "5"},    {1000, 3, "000"}, {1500, 3, "500"}, {123456, 3, "456"},
                        {999, 3, "999"}, {12, 5, "12"}};
  for (const auto& c : cases)
    EXPECT_EQ(MV_4::getScore(c.value, c.length), c.text) << c.value << " length " << c.length;
}

TEST_P(Shell, LookUpsGiveNothingForAMissingNameAndLogTheLibraryMiss) {
  // Opening the shell may have logged lines already. The counts below hold only from an empty log.
  h.clearLog();
  EXPECT_FALSE(ctl()->getLibraryElement("no_such_symbol"));
  ASSERT_EQ(h.logLines().size(), 1u);
  // rfind with position 0 looks at the start of the line only, so this checks a prefix.
  EXPECT_EQ(h.logLines()[0].rfind(rt::kMissingSymbolLine, 0), 0u);
  EXPECT_NE(h.logLines()[0].find("no_such_symbol"), std::string::npos);
  // Library symbols carry the module's code in front, so the name is built from the row and works
  // for both modules.
  auto star = ctl()->getLoaderElement(row().code + "_PopStar", MV_4::LOADER);
  ASSERT_TRUE(star);
  EXPECT_EQ(star->symbolName(), row().code + "_PopStar");
  // An empty parent gives an empty result, just as an unknown child name does.
  EXPECT_FALSE(MV_4::getClipElement("mc_start", nullptr));
  EXPECT_FALSE(MV_4::getClipElement("no_such_child", ctl().get()));
  EXPECT_EQ(MV_4::getClipElement("mc_start", ctl().get()), clip("mc_start"));
  EXPECT_EQ(h.logLines().size(), 1u) << "a missing child is not a library miss";
}

TEST_P(Shell, TheHostsWayInShowsTheStartPage) {
  EXPECT_EQ(module()->LockOpenNum, row().level);
  EXPECT_EQ(main()->GameStart, "NO");
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kStartFrame);
  EXPECT_FALSE(ctl()->isPlaying());
  ASSERT_TRUE(page());
  EXPECT_EQ(page()->className(), row().pageClass[0]);
  ASSERT_TRUE(voice());
  EXPECT_FALSE(voice()->visible()) << "the music button waits for the title page";
  // Frame 1 of the music button means on and frame 2 means off; 0.5 is the volume that goes with
  // on.
  EXPECT_EQ(voice()->currentFrame(), 1);
  EXPECT_DOUBLE_EQ(ctl()->current_volume, 0.5);
  auto movie = clip("mc_start");
  ASSERT_TRUE(movie);
  // The movie has already moved on from frame 1 when the test first sees it. The next test counts
  // its frames from this 2.
  EXPECT_EQ(movie->currentFrame(), 2);
  EXPECT_TRUE(movie->isPlaying());
  EXPECT_EQ(ctl()->getChildAt(ctl()->numChildren() - 1), ctl()->mc_mask());
}

TEST_P(Shell, TheStartMovieLeadsToTheTitleWhenItShowsItsLastFrame) {
  // The movie is held here because the title page takes it off the controller, and its last frame
  // is read after that.
  auto movie = clip("mc_start");
  const int n = movie->totalFrames();
  ASSERT_GT(n, 30);
  std::vector<int> shown{movie->currentFrame()};
  // The size limit ends the loop if the title page never comes; the count below then fails instead
  // of the test hanging.
  while (ctl()->currentFrame() == MV_4::kStartFrame && shown.size() < size_t(n) + 5) {
    h.frames(1);
    // The page is asked again after the tick, so the frame on which the title appears is not
    // recorded. A movie of 40 frames leaves 38 entries, 2 to 39.
    if (ctl()->currentFrame() == MV_4::kStartFrame) shown.push_back(movie->currentFrame());
  }
  // Frames 2 to n-1 on the start page; the title page comes on the frame that shows n.
  ASSERT_EQ(shown.size(), size_t(n - 2));
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], int(i) + 2);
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
  // The end sound does not belong to the start page. It plays here to show that skipping stops
  // every sound, not just the movie's own.
  rt::Sound::fromLibrary("s_end")->play(0, 3);
  toTitle();
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kTitleFrame);
  EXPECT_FALSE(playing(row().code + "_movie"));
  EXPECT_FALSE(playing("s_end"));
  auto now = h.mixer().playing();
  ASSERT_EQ(now.size(), 1u) << "only the title voice, started by the title page";
  EXPECT_EQ(now[0]->name, row().titleVoice);
  EXPECT_TRUE(voice()->visible());
  EXPECT_EQ(page()->className(), row().pageClass[1]);
}

TEST_P(Shell, EnteringTheGameClosesTheTitlePageAndItsVoice) {
  toTitle();
  ASSERT_TRUE(playing(row().titleVoice));
  // The button is fetched while the title page still shows it. Its listener is checked later, when
  // a look-up by name might find nothing.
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

TEST_P(Shell, TheMusicButtonTwiceGivesTheMusicBack) {
  // The choice is kept in the controller as current_volume and shown by the frame of the button,
  // so both are checked after each tap.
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
  // The music is started at volume 0 and not left out. That is why the next tap can bring it back
  // by raising the volume, without starting it anew.
  EXPECT_DOUBLE_EQ(last(row().music)->volume, 0);
  EXPECT_EQ(voice()->currentFrame(), 2);
  tap("voiceBtn");
  EXPECT_DOUBLE_EQ(last(row().music)->volume, 0.5);
}

TEST_P(Shell, TheBlackFrameStaysOnTopOfEveryAddition) {
  auto mask = ctl()->mc_mask();
  // Looked up anew at each call, since the number of children changes between the checks.
  auto top = [&] { return ctl()->getChildAt(ctl()->numChildren() - 1); };
  ctl()->addChild(std::make_shared<rt::Sprite>());
  EXPECT_EQ(top(), mask);

  // An addition deep inside brings it back up too.
  ctl()->setChildIndex(mask.get(), 0);
  auto holder = std::make_shared<rt::Sprite>();
  ctl()->addChildAt(holder, 1);
  EXPECT_EQ(top(), mask);
  ctl()->setChildIndex(mask.get(), 0);
  // The controller itself gains no child here, only the holder does, yet the frame must still
  // rise.
  holder->addChild(std::make_shared<rt::Shape>());
  EXPECT_EQ(top(), mask);

  toTitle();  // the timeline's own children of the new page
  EXPECT_EQ(top(), mask);
  // Coming back up has to be a move. A second entry in the child list would also pass the check
  // for the top.
  EXPECT_EQ(std::count(ctl()->children().begin(), ctl()->children().end(), mask), 1);

  // A band one stage wide on every side, with a hole over the stage.
  const double w = h.stage().stageWidth(), hh = h.stage().stageHeight();
  // The box runs from one stage width left of the stage to one beyond its right edge: for a width
  // of 100 that is -100 to 200, or 3 * 100 wide. The height works the same way.
  rt::Rect b = mask->getBounds(ctl().get());
  EXPECT_DOUBLE_EQ(b.x, -w);
  EXPECT_DOUBLE_EQ(b.y, -hh);
  EXPECT_DOUBLE_EQ(b.width, 3 * w);
  EXPECT_DOUBLE_EQ(b.height, 3 * hh);
  // The box just checked contains the middle of the stage, so only a test against the drawn shape,
  // asked for by the true, can miss it.
  EXPECT_FALSE(mask->hitTestPoint(w / 2, hh / 2, true));
  EXPECT_FALSE(mask->hitTestPoint(1, 1, true));
  EXPECT_TRUE(mask->hitTestPoint(-5, hh / 2, true));
  EXPECT_TRUE(mask->hitTestPoint(w / 2, hh + 5, true));
}

TEST_P(Shell, TheLockCatchesTapsButLeavesTheMusicButtonUsable) {
  toTitle();
  // The second round locks while already locked. The order from the top must stay the same: black
  // frame, music button, lock.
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
  // The lock lies above the start button but below the music button, which is why the two taps end
  // differently.
  tap(row().startButton);
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kTitleFrame) << "the lock took the tap";
  tap("voiceBtn");
  EXPECT_DOUBLE_EQ(ctl()->current_volume, 0);
  ctl()->setLock(false);
  EXPECT_FALSE(ctl()->lock());
  // Unlocking takes the lock off the display list, so it cannot catch the taps that follow.
  EXPECT_FALSE(ctl()->mc_lock()->parent());
  tap(row().startButton);
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kGameFrame);
}

// ------------------------------------------------------------------------- how-to panel

class HowTo : public Shell {
 protected:
  // The base SetUp has to run first, as it opens the shell that toTitle works on. The panel exists
  // only on the title page.
  void SetUp() override {
    Shell::SetUp();
    toTitle();
    panel = clip("howToMC");
    ASSERT_TRUE(panel);
  }
  // Also usable while the panel is open, since the button plays the opening again. The loop gives
  // up after 20 frames. A failed assertion leaves only this helper, not the test that called it.
  void openAndWait() {
    tap(row().howToButton);
    for (int i = 0; i < 20 && panel->currentFrame() != shell::HowToPanel::kOpenedFrame; ++i) h.frames(1);
    ASSERT_EQ(panel->currentFrame(), shell::HowToPanel::kOpenedFrame);
  }
  // The panel's children are looked up at every call, because its timeline can replace them with
  // new objects between visits.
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
  // Four frames in, the close button is already on display but has no listener yet, so the tap
  // below must do nothing.
  h.frames(4);
  ASSERT_TRUE(closeButton());
  EXPECT_FALSE(closeButton()->has(rt::Ev::Tap, "TitleFrame.close")) << "not before the opening ends";
  h.tap(*closeButton());
  EXPECT_TRUE(panel->visible());

  for (int i = 0; i < 20 && panel->currentFrame() != shell::HowToPanel::kOpenedFrame; ++i) h.frames(1);
  EXPECT_EQ(panel->currentFrame(), shell::HowToPanel::kOpenedFrame);
  EXPECT_FALSE(panel->isPlaying()) << "stopped where the signal came";
  // Five more frames show that the panel really rests here and was not just caught in passing.
  h.frames(5);
  EXPECT_EQ(panel->currentFrame(), shell::HowToPanel::kOpenedFrame);
  EXPECT_TRUE(closeButton()->has(rt::Ev::Tap, "TitleFrame.close"));
  EXPECT_TRUE(demo()->isPlaying());
  EXPECT_TRUE(playing(row().code + "_howto"));
}

TEST_P(HowTo, ClosingStopsItsClipsAndOpeningAgainStartsAnew) {
  openAndWait();
  h.frames(10);
  auto d = demo();
  ASSERT_TRUE(d && d->isPlaying());
  // Remembered to tell a stopped example from one that was sent back to its first frame.
  const int at = d->currentFrame();
  // Kept in a variable, because closing sends the panel back to frame 1, where a look-up might no
  // longer find the button.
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
  // d still holds the old example, so its address cannot be used again and the comparison of
  // pointers is reliable.
  EXPECT_NE(demo(), d) << "a new visit of its span";
}

TEST_P(HowTo, TheHowToButtonWhileOpenPlaysTheOpeningAgain) {
  openAndWait();
  tap(row().howToButton);
  EXPECT_EQ(panel->currentFrame(), 2);
  EXPECT_TRUE(panel->isPlaying());
  // Playing the opening again does not take the listener away, unlike closing the panel does.
  EXPECT_TRUE(closeButton()->has(rt::Ev::Tap, "TitleFrame.close")) << "still usable";
  openAndWait();
  h.tap(*closeButton());
  EXPECT_FALSE(panel->visible());
}

TEST_P(HowTo, StartingWithThePanelOpenGoesStraightToTheGame) {
  openAndWait();
  // The panel object outlives its page through this pointer, so its listener can be checked after
  // the page has gone.
  auto p = panel;
  tap(row().startButton);
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kGameFrame);
  EXPECT_TRUE(game());
  EXPECT_FALSE(p->has(rt::Ev::Complete, "TitleFrame"));
  EXPECT_FALSE(clip("howToMC"));
  EXPECT_FALSE(playing(row().code + "_howto"));
}

bool startsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

TEST_P(HowTo, TheExampleStaysInItsBoxAndItsFingerOffTheFaces) {
  openAndWait();
  auto d = demo();
  ASSERT_TRUE(d);
  std::set<std::string> reported;  // each fault once, at its first frame
  // insert tells whether the text is new, so a fault that lasts many frames is reported once.
  // ADD_FAILURE does not end the test, and the remaining frames are still checked.
  auto fault = [&](const std::string& what, int frame, const rt::Rect& r) {
    if (reported.insert(what).second)
      ADD_FAILURE() << what << " on frame " << frame << ": x " << r.left() << ".." << r.right()
                    << ", y " << r.top() << ".." << r.bottom();
  };
  // Each frame is visited directly, so the result does not depend on where the example stood after
  // the opening.
  for (int f = 1; f <= d->totalFrames(); ++f) {
    d->gotoAndStop(f);
    // Child 0 is taken to be the box, and the loop over the others starts at 1. A new child placed
    // below the box would break this.
    const rt::Rect box = d->getChildAt(0)->getBounds(nullptr);
    auto finger = d->getChildByName("demoFinger");
    for (int i = 1; i < d->numChildren(); ++i) {
      const auto& c = d->getChildAt(i);
      const std::string name = c->name().empty() ? "child " + std::to_string(i) : c->name();
      const rt::Rect r = c->getBounds(nullptr);
      // Touching the edge is allowed; only going past it counts as leaving.
      if (r.left() < box.left() || r.right() > box.right() || r.top() < box.top() ||
          r.bottom() > box.bottom())
        fault(name + " leaves the box", f, r);
      // The finger marker keeps clear of the upper half of every character: its face.
      const rt::Rect upper{r.x, r.y, r.width, r.height / 2};
      // The finger's own name starts with "demo" too, so it has to be left out. A frame without a
      // finger skips the check. For a character at y 100 with height 40 the face is 100 to 120,
      // and a finger that begins at 125 is fine.
      if (finger && c != finger && startsWith(c->name(), "demo") &&
          upper.intersects(finger->getBounds(nullptr)))
        fault("the finger over " + name, f, upper);
    }
  }
}

TEST_P(Shell, TheTitleLeavesEveryDecorationInSight) {
  toTitle();
  auto logo = ctl()->getChildByName("titleLogo");
  ASSERT_TRUE(logo);
  // The logo's rectangle is read once. Only the decorations are measured again on each frame.
  const rt::Rect r = logo->getBounds(nullptr);
  std::set<std::string> decorations, covered;
  for (int f = 0; f < 60; ++f, h.frames(1)) {  // a whole swing
    for (const auto& c : ctl()->children()) {
      if (!startsWith(c->name(), "titleDeco")) continue;
      decorations.insert(c->name());
      const rt::Rect d = c->getBounds(nullptr);
      if (d.intersects(r) && covered.insert(c->name()).second)
        ADD_FAILURE() << c->name() << " on frame " << f << " spans x " << d.left() << ".."
                      << d.right() << ", y " << d.top() << ".." << d.bottom();
    }
  }
  // Without this the test would pass with nothing checked if the decorations were renamed.
  EXPECT_FALSE(decorations.empty());
}

// ----------------------------------------------------------------------------- end page

TEST_P(Shell, TheEndPageShowsTheLastThreeDigitsOfTheScore) {
  // The page should read "500", "0", "42" and "000". 1000 has to stay last, as the check after the
  // loop relies on it.
  const unsigned scores[] = {1500, 0, 42, 1000};
  bool first = true;
  for (unsigned s : scores) {
    SCOPED_TRACE(s);
    // The first game is entered from the title page and the later ones through the replay button,
    // so an old score left on the end page would show up too.
    if (first) {
      toGame();
      first = false;
    } else {
      tap("replayBtn");
      ASSERT_TRUE(game());
    }
    game()->end(s);
    // The end page does not come with end() itself but only when the hand-off time has passed.
    h.advance(shell::GameFrame::kHandOffMs);
    ASSERT_EQ(ctl()->currentFrame(), MV_4::kEndFrame);
    auto score = ctl()->findAs<rt::TextField>("mc_end.txt_info");
    ASSERT_TRUE(score);
    EXPECT_EQ(score->text(), MV_4::getScore(s));
  }
  // The loop compares the page with getScore itself. This fixed text would also notice a getScore
  // that drops the zeros.
  EXPECT_EQ(ctl()->findAs<rt::TextField>("mc_end.txt_info")->text(), "000");
}

TEST_P(Shell, TheMusicStopsWhenTheEndPageIsEnteredAndStaysStopped) {
  toGame();
  game()->end(3);
  h.advance(1000);
  EXPECT_TRUE(playing(row().music)) << "the music plays on during the hand-off";
  // 1000 ms after the end the game page is still there, and at 1500 ms the end page must have
  // taken over.
  h.advance(500);
  ASSERT_EQ(ctl()->currentFrame(), MV_4::kEndFrame);
  EXPECT_EQ(page()->className(), row().pageClass[3]);
  EXPECT_EQ(main()->GameStart, "NO");
  EXPECT_FALSE(playing(row().music));
  EXPECT_TRUE(playing("s_end"));
  EXPECT_TRUE(voice()->visible());
  h.advance(3000);
  EXPECT_FALSE(playing(row().music));
}

TEST_P(Shell, ReplayStopsTheEndSoundAndStartsANewGameWithMusic) {
  playTo(9);
  ASSERT_TRUE(playing("s_end"));
  // The time is read before the tap, so the check at the end shows that the music starts at the
  // press without any delay.
  const double pressedAt = h.now();
  tap("replayBtn");
  EXPECT_FALSE(playing("s_end"));
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kGameFrame);
  EXPECT_EQ(TestGame::started, 2);
  EXPECT_EQ(ctl()->lev_index, 0u);
  EXPECT_EQ(main()->GameStart, "YES");
  ASSERT_TRUE(playing(row().music));
  // Just one sound in all: the end sound is gone and the music was not started twice.
  EXPECT_EQ(h.mixer().playing().size(), 1u);
  EXPECT_DOUBLE_EQ(last(row().music)->startMs, 0);
  EXPECT_DOUBLE_EQ(last(row().music)->startedAt, pressedAt);
}

TEST_P(Shell, TheMainButtonStartsTheShellAgainWithTheMusicOn) {
  toTitle();
  // The music is switched off first, because otherwise the 0.5 after the main button would prove
  // nothing.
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
  // Starting again must reuse the black frame that is there and not add another.
  EXPECT_EQ(std::count(ctl()->children().begin(), ctl()->children().end(), ctl()->mc_mask()), 1);
  // The new start page has to work as well as look right, so it is left once more for the title.
  toTitle();
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kTitleFrame);
}

// ------------------------------------------------------- buttons that appear on a tap

// Every button shown now, with its stage rectangle.
void shownButtons(const rt::DisplayObject& obj, std::map<const rt::DisplayObject*, rt::Rect>& out) {
  // A hidden container hides its children as well, so the whole branch is left out and not just
  // this object.
  if (!obj.visible()) return;
  if (obj.buttonMode() && obj.mouseEnabled()) out[&obj] = obj.getBounds(nullptr);
  // The search also goes on inside a button, since it may contain further ones.
  if (const auto* c = dynamic_cast<const rt::Container*>(&obj))
    for (const auto& child : c->children()) shownButtons(*child, out);
}

// A child taps again where the finger was (or lifts it late): a button that comes up
// there takes that tap. A fingertip reaches this far past the button it tapped.
constexpr double kFingerPx = 24;

struct TapStep {
  const char* name;
  std::string (*path)(const shell::ShellConfig&);  // the button, from the controller
  void (*before)(Shell&);                           // brings up the page that shows it
};

TEST_P(Shell, NoTapBringsUpAButtonUnderTheFingerThatTapped) {
  // before runs up to the point where the button is shown, and the test itself does the tap. The
  // lambdas capture nothing, so they fit the plain function pointers of TapStep.
  const TapStep steps[] = {
      {"skip", [](const shell::ShellConfig&) { return std::string("skipBtn"); }, [](Shell&) {}},
      {"start", [](const shell::ShellConfig& c) { return c.startButton; },
       [](Shell& s) {
         // Set before the start button is tapped, since that tap is what brings up the game page.
         s.ctl()->setGamePage(s.row().gamePage);  // the module's own game comes up
         s.toTitle();
       }},
      {"how to", [](const shell::ShellConfig& c) { return c.howToButton; },
       [](Shell& s) { s.toTitle(); }},
      {"close how to", [](const shell::ShellConfig&) { return std::string("howToMC.closePanelBtn"); },
       [](Shell& s) {
         s.toTitle();
         s.tap(s.row().howToButton);
         // Long enough for the opening to end, since the close button takes no tap before that.
         s.h.frames(20);
       }},
      {"again", [](const shell::ShellConfig&) { return std::string("replayBtn"); },
       [](Shell& s) {
         s.playTo(1);
         // Set only after the end page is reached, so that the replay, and not the run leading up
         // to it, brings up the module's own game.
         s.ctl()->setGamePage(s.row().gamePage);
       }},
      {"main", [](const shell::ShellConfig&) { return std::string("btmBtn"); },
       [](Shell& s) { s.playTo(1); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // Each step begins with a newly opened shell, so the page and choices of the step before have
    // no effect on it.
    open();
    step.before(*this);
    auto button = ctl()->find(step.path(row()));
    ASSERT_TRUE(button);
    std::map<const rt::DisplayObject*, rt::Rect> before, after;
    shownButtons(*ctl(), before);
    // This also protects the at() below, which throws for a button that is not in the map.
    ASSERT_TRUE(before.count(button.get())) << "not shown";
    rt::Rect finger = before.at(button.get());
    // The rectangle grows on every side, so its size grows by twice the reach: a button at x 100
    // with width 50 becomes 76 to 174, 98 wide.
    finger = {finger.x - kFingerPx, finger.y - kFingerPx, finger.width + 2 * kFingerPx,
              finger.height + 2 * kFingerPx};
    h.tap(*button);
    shownButtons(*ctl(), after);
    for (const auto& [shown, rect] : after) {
      // Buttons that were on display before the tap, such as the music button on pages that keep
      // it, are not counted as coming up.
      if (!before.count(shown)) {
        EXPECT_FALSE(rect.intersects(finger)) << shown->name() << " comes up under the finger";
      }
    }
  }
}

// ------------------------------------------------------------- the controller's table

TEST_P(Shell, TakenOffTheStageTheControllerClosesItsPage) {
  toGame();
  auto g = game();
  // Both are held here, because the controller is about to leave the stage and the checks still
  // need it and its page.
  auto c = ctl();
  ASSERT_TRUE(playing(row().music));
  // Ending the game starts the hand-off, and the removal comes before its time is up.
  g->end(1);
  c->removeFromParent();
  // The modules differ here: the row says whether removal stops the music, and the test expects
  // exactly that for each.
  EXPECT_EQ(playing(row().music), !row().removeStopsMusic);
  EXPECT_FALSE(c->has(rt::Ev::RemovedFromStage, "removeFun"));
  EXPECT_EQ(c->as_frame, g) << "the closed page stays until the next one";
  // Well beyond the hand-off time, so one still pending would have led to the end page by now.
  h.advance(3000);
  EXPECT_EQ(c->currentFrame(), MV_4::kGameFrame) << "a closed page hands nothing off";
}

// Each TEST_P runs once for every module. HowTo is a suite of its own and needs its own line,
// although it derives from Shell. TEST_P(Shell, ...) tests in other files linked into the same
// program join this suite and get their modules from here too, so a second line there would run
// them twice.
INSTANTIATE_TEST_SUITE_P(Modules, Shell, ::testing::ValuesIn(bothModules()), moduleName);
INSTANTIATE_TEST_SUITE_P(Modules, HowTo, ::testing::ValuesIn(bothModules()), moduleName);

}  // namespace
}  // namespace shelltest
