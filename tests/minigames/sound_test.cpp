// The sound wrapper on the virtual mixer, and the controller's sound operations.
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"
#include "tests/minigames/shell_fixture.hpp"

namespace shelltest {
namespace {

using shell::SoundClass;

// "s_end" lasts 2200 ms and "s_get" 290 ms in both packages.
constexpr double kEndMs = 2200, kGetMs = 290;

// One package is loaded before each test so that its library sounds can be found by name. The
// tests then drive a SoundClass directly, without a controller, and compare its status with the
// mixer's records.
class Wrapper : public ::testing::Test {
 protected:
  void SetUp() override {
    auto l = h.load("assets/PW31K7R5T826006.so");
    ASSERT_TRUE(l->content());
    // The tests below compute end times from these two constants, so a package with other lengths
    // has to fail here and not in their timings.
    ASSERT_NEAR(rt::Sound::fromLibrary("s_end")->length(), kEndMs, 5);
    ASSERT_NEAR(rt::Sound::fromLibrary("s_get")->length(), kGetMs, 5);
  }
  // The callback is set before load. It counts into the fixture, so wrappers made in the same test
  // share one counter.
  std::shared_ptr<SoundClass> wrapper(const char* name) {
    auto w = std::make_shared<SoundClass>();
    w->fun = [this] { ++calls; };
    w->load(name);
    return w;
  }
  // The pointers go into the mixer's own records, so a test can advance the clock and then read
  // the new volume or completed flag through a pointer it already holds.
  std::vector<const rt::VirtualMixer::Record*> records(std::string_view name) {
    std::vector<const rt::VirtualMixer::Record*> out;
    for (const auto& r : h.mixer().records())
      if (r.name == name) out.push_back(&r);
    return out;
  }
  rt::test::Harness h;
  int calls = 0;
};

TEST_F(Wrapper, PauseResumesWhereItWasAndStopResumesFromTheStart) {
  auto w = wrapper("s_end");
  EXPECT_EQ(w->status_info(), "init");
  w->playSound();
  EXPECT_EQ(w->status_info(), "play");
  h.advance(500);
  w->pause();
  EXPECT_EQ(w->status_info(), "pause");
  EXPECT_FALSE(h.mixer().isPlaying("s_end"));
  EXPECT_NEAR(w->position(), 500, 1);
  // Time spent paused must not count: the resumed playback starts at 500, not 800, and 200 ms
  // later the position is 700.
  h.advance(300);
  w->resume();
  EXPECT_EQ(w->status_info(), "play");
  EXPECT_NEAR(records("s_end").back()->startMs, 500, 1);
  h.advance(200);
  EXPECT_NEAR(w->position(), 700, 1);

  w->stopSound();
  EXPECT_EQ(w->status_info(), "stop");
  EXPECT_DOUBLE_EQ(w->position(), 0);
  w->resume();
  EXPECT_DOUBLE_EQ(records("s_end").back()->startMs, 0);
  // The callback reports a sound that reached its end; pausing and stopping must not trigger it.
  EXPECT_EQ(calls, 0);
}

TEST_F(Wrapper, WithoutAPlaybackPauseAndStopChangeNothing) {
  auto w = wrapper("s_get");
  w->pause();
  w->stopSound();
  EXPECT_EQ(w->status_info(), "init");
  w->playSound();
  h.advance(kGetMs + 50);
  EXPECT_EQ(w->status_info(), "complete");
  EXPECT_EQ(calls, 1);
  // A finished sound has no playback left either, so the status stays "complete" and does not turn
  // into "stop" or "pause".
  w->stopSound();
  w->pause();
  EXPECT_EQ(w->status_info(), "complete");
}

TEST_F(Wrapper, ALoopCallsBackAtTheEndOfEveryPassUntilStopped) {
  auto w = wrapper("s_get");
  w->loops = true;
  w->playSound();
  // This is 970 ms: passes end at about 290, 580 and 870, and the fourth is under way. That gives
  // three callbacks but four records, as each pass is a playback of its own.
  h.advance(3 * kGetMs + 100);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(records("s_get").size(), 4u);
  EXPECT_TRUE(h.mixer().isPlaying("s_get"));
  EXPECT_EQ(w->status_info(), "play");
  w->stopSound();
  EXPECT_EQ(w->status_info(), "stop");
  h.advance(2000);
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(h.mixer().isPlaying("s_get"));
}

TEST_F(Wrapper, PlayingAgainLetsTheFirstRunOutAndTracksOnlyTheNewOne) {
  auto w = wrapper("s_end");
  w->playSound();
  h.advance(500);
  w->playSound();
  ASSERT_EQ(h.mixer().playing().size(), 2u);
  // The wrapper now follows the second playback, so the first keeps its volume of 1.
  w->setVolume(0.2);
  auto rs = records("s_end");
  EXPECT_DOUBLE_EQ(rs[0]->volume, 1);
  EXPECT_DOUBLE_EQ(rs[1]->volume, 0.2);
  // The clock reaches 2210 ms here. The first run ended at 2200 without a callback, while the
  // second, started at 500, lasts until 2700.
  h.advance(kEndMs - 500 + 10);  // the first ends
  EXPECT_TRUE(rs[0]->completed);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(w->status_info(), "play");
  h.advance(600);  // the second ends
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(w->status_info(), "complete");

  // Stop and pause act on the newest only.
  w->playSound();
  h.advance(100);
  w->playSound();
  // Stopping takes the playback just started. The one begun 100 ms earlier plays on untracked, so
  // its end within the next 2200 ms must leave the count at 1.
  w->stopSound();
  EXPECT_EQ(h.mixer().playing().size(), 1u);
  h.advance(kEndMs);
  EXPECT_EQ(calls, 1) << "the untracked one reports nothing";
}

TEST_F(Wrapper, AVolumeWrittenWhileStoppedIsTheNextPlaybacksVolume) {
  auto w = wrapper("s_end");
  w->setVolume(0.3);
  EXPECT_DOUBLE_EQ(w->volume(), 0.3);
  w->playSound();
  EXPECT_DOUBLE_EQ(records("s_end").back()->volume, 0.3);
  w->setVolume(0.8);
  EXPECT_DOUBLE_EQ(records("s_end").back()->volume, 0.8);
  EXPECT_DOUBLE_EQ(w->sound_from().volume, 0.8);
}

TEST_F(Wrapper, SeekRestartsAtThePosition) {
  auto w = wrapper("s_end");
  w->playSound();
  h.advance(300);
  // The argument is a fraction, not a number out of 100: 0.5 of 2200 ms is 1100. Seeking stops the
  // old playback and starts a second one there, without a callback.
  w->seekPercent(0.5);
  auto rs = records("s_end");
  ASSERT_EQ(rs.size(), 2u);
  EXPECT_GE(rs[0]->stoppedAt, 0);
  EXPECT_NEAR(rs[1]->startMs, kEndMs / 2, 5);
  EXPECT_EQ(w->status_info(), "play");
  EXPECT_EQ(calls, 0);
}

TEST_F(Wrapper, AMissingSymbolIsLoggedAndEveryPlayOnlyCallsBack) {
  h.clearLog();
  auto w = wrapper("no_such_sound");
  int lines = 0;
  for (const auto& l : h.logLines())
    if (l.rfind(rt::kMissingSymbolLine, 0) == 0 && l.find("no_such_sound") != std::string::npos) ++lines;
  // The line comes from load, as nothing has been played yet.
  EXPECT_EQ(lines, 1);
  EXPECT_FALSE(w->sound());
  // There is no playback to return, yet the callback runs at once, without the clock moving, so a
  // caller waiting for the end of the sound still goes on. Seeking, below, does not call back.
  EXPECT_EQ(w->playSound(), nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_DOUBLE_EQ(w->length(), 0);
  w->seek(100);
  w->seekPercent(0.5);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(w->status_info(), "init");
  EXPECT_TRUE(h.mixer().records().empty());
}

TEST_F(Wrapper, ProgressIsSentAtOnceAndThenEveryPeriodWhilePlaying) {
  struct Case {
    double period;
    int expected;  // in the first 1000 ms: one at once, then one per period
  };
  // With a period of 1000 the events fall at 0 and 1000, which makes 2; with 100 there is one at 0
  // and ten more up to 1000, which makes 11.
  for (const Case& c : {Case{1000, 2}, Case{100, 11}}) {
    SCOPED_TRACE(c.period);
    auto w = std::make_shared<SoundClass>(c.period);
    w->load("s_end");
    int n = 0;
    w->on(rt::Ev::Progress, "test", [&n](rt::Event&) { ++n; });
    w->playSound();
    h.advance(1000);
    EXPECT_EQ(n, c.expected);
    w->pause();
    h.advance(2000);
    EXPECT_EQ(n, c.expected) << "nothing while paused";
    w->stopSound();
  }
}

// ------------------------------------------------------------ the controller's sounds

TEST_P(Shell, SetVolumeClampsAndReachesOneWrapperOrAllOutput) {
  struct Case {
    double given, set;
  };
  // Without a name the volume goes to the mixer's master volume, limited to the range 0 to 1: 1.5
  // becomes 1 and -1 becomes 0.
  for (const Case& c : {Case{1.5, 1}, Case{-1, 0}, Case{0.3, 0.3}, Case{1, 1}}) {
    SCOPED_TRACE(c.given);
    ctl()->setVolume(c.given);
    EXPECT_DOUBLE_EQ(h.mixer().masterVolume(), c.set);
  }
  ctl()->playLibrarySound("s_end");
  ctl()->setVolume(1.5, "s_end");
  EXPECT_DOUBLE_EQ(ctl()->_obj_sound["s_end"]->volume(), 1);
  ctl()->setVolume(-0.5, "s_end");
  EXPECT_DOUBLE_EQ(last("s_end")->volume, 0);
  // A name that was never played is ignored and must not leave an entry behind.
  ctl()->setVolume(0.7, "never_played");
  EXPECT_EQ(ctl()->_obj_sound.count("never_played"), 0u);
}

TEST_P(Shell, EachSoundNameHasOneWrapperWhoseCallbackAndLoopTheLastPlaySets) {
  int first = 0, second = 0;
  auto a = ctl()->playLibrarySound("s_get", true, [&] { ++first; });
  // The second call reuses the wrapper and replaces both its loop flag and its callback. Had the
  // loop stayed on, the 1000 ms below would hold three ends of a 290 ms sound instead of one.
  auto b = ctl()->playLibrarySound("s_get", false, [&] { ++second; }, -200);
  EXPECT_EQ(a, b);
  EXPECT_FALSE(b->loops);
  EXPECT_DOUBLE_EQ(last("s_get")->startMs, 0) << "a negative start is 0";
  h.advance(1000);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(ctl()->playSound("s_get"), a);
}

TEST_P(Shell, StopSoundWithoutANameStopsTheLastStarted) {
  // With nothing started, and with an unknown name, stopping must simply do nothing.
  ctl()->stopSound();
  ctl()->stopSound("never_played");
  ctl()->playLibrarySound("s_end");
  EXPECT_EQ(ctl()->_sound_url, "s_end");
  ctl()->stopSound();
  EXPECT_FALSE(playing("s_end"));
  EXPECT_EQ(ctl()->_sound_url, "");
  ctl()->playLibrarySound("s_end");
  ctl()->playLibrarySound("s_get");
  ctl()->stopSound("s_end");  // another name also empties the last one
  EXPECT_EQ(ctl()->_sound_url, "");
  // The remembered name is already empty, so this call finds nothing to stop and "s_get" plays on,
  // although it was the last one started.
  ctl()->stopSound();
  EXPECT_TRUE(playing("s_get"));
}

TEST_P(Shell, PlayBGMTwiceLeavesOneMusicStartedAnew) {
  ctl()->playBGM();
  h.advance(1000);
  const double second = h.now();
  ctl()->playBGM();
  int now = 0;
  // Adds 1 for each playback of the music still running. A plain second playSound would leave two,
  // so playBGM has to end the old one first.
  for (const auto* r : h.mixer().playing()) now += r->name == row().music;
  EXPECT_EQ(now, 1);
  EXPECT_DOUBLE_EQ(last(row().music)->startMs, 0);
  EXPECT_DOUBLE_EQ(last(row().music)->startedAt, second);
  EXPECT_DOUBLE_EQ(last(row().music)->volume, 0.5);
  EXPECT_EQ(ctl()->bgm, ctl()->_obj_sound[row().music]);
  EXPECT_TRUE(ctl()->bgm->loops);
  ctl()->stopBGM();
  EXPECT_FALSE(playing(row().music));
}

TEST_P(Shell, TheMusicLoops) {
  toGame();
  const double length = rt::Sound::fromLibrary(row().music)->length();
  ASSERT_GT(length, 5000);
  // Passes start at 0, at one length and at two lengths, so 500 ms into the third there are three
  // plays. The length check above keeps a fourth from starting.
  h.advance(length * 2 + 500);
  EXPECT_TRUE(playing(row().music));
  EXPECT_EQ(plays(row().music), 3);
}

// A copy of the module's row with one point changed, kept for the controller's lifetime.
class Tweaked : public Shell {
 protected:
  // Builds a second controller beside the module's own. The clip definition is looked up with the
  // unchanged row, so the changed copy affects the controller's behaviour and not which artwork it
  // gets. Callers add the result to made, so that TearDown can detach it.
  std::shared_ptr<shell::MV_4> controllerWith(shell::ShellConfig cfg) {
    // The controller is given a reference to this copy. Holding it through a unique_ptr keeps its
    // address fixed when the vector grows.
    configs.push_back(std::make_unique<shell::ShellConfig>(std::move(cfg)));
    auto c = std::make_shared<shell::MV_4>(*configs.back());
    c->initFromDef(h.library().clipDef(shell::ShellSymbols::controller(row())));
    c->setName("Tweaked_mc");
    host->addChild(c);
    c->runInitialScripts();
    return c;
  }
  // The host belongs to the base class and outlives configs, so a controller left as its child
  // could outlast the row it was built from.
  void TearDown() override {
    for (auto& c : made)
      if (c) c->removeFromParent();
  }
  // Declared before made, and therefore destroyed after it.
  std::vector<std::unique_ptr<shell::ShellConfig>> configs;
  std::vector<std::shared_ptr<shell::MV_4>> made;
};

TEST_P(Tweaked, AMissingMusicIsLoggedOnceAndTheGamePlaysOnSilently) {
  auto cfg = row();
  cfg.music = row().code + "_no_music";
  auto c = controllerWith(cfg);
  made.push_back(c);
  c->setGamePage([] { return std::make_shared<TestGame>(); });
  // Cleared before the game page opens, because TestGame's init already asks for the music. That
  // request and the two playBGM calls together may log one line.
  h.clearLog();
  c->gotoAndStop("game");
  auto g = std::dynamic_pointer_cast<TestGame>(c->as_frame);
  ASSERT_TRUE(g);
  c->playBGM();
  c->playBGM();
  int lines = 0;
  for (const auto& l : h.logLines())
    if (l.find(rt::kMissingSymbolLine) != std::string::npos && l.find(cfg.music) != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
  for (const auto& r : h.mixer().records()) EXPECT_NE(r.name, cfg.music);
  // The missing music must not hold up the end of the game: the hand-off still leads to the end
  // page, which shows the score of 2.
  g->end(2);
  h.advance(shell::GameFrame::kHandOffMs);
  EXPECT_EQ(c->currentFrame(), shell::MV_4::kEndFrame);
  EXPECT_EQ(c->findAs<rt::TextField>("mc_end.txt_info")->text(), "2");
}

TEST_P(Tweaked, WithoutAGamePageOnlyModuleSevenBuildsAPlainOne) {
  auto cfg = row();
  cfg.gamePage = nullptr;
  auto c = controllerWith(cfg);
  made.push_back(c);
  c->gotoAndStop("game");
  // With no game page set, the row's fallbackPages decides: either a plain GameFrame carrying the
  // class name at index 2, or no page at all.
  if (row().fallbackPages) {
    ASSERT_TRUE(c->as_frame);
    EXPECT_EQ(c->as_frame->className(), row().pageClass[2]);
    EXPECT_TRUE(std::dynamic_pointer_cast<shell::GameFrame>(c->as_frame));
  } else {
    EXPECT_FALSE(c->as_frame);
  }
  // Leaving the game frame must work even when no page was built there; the end page is expected
  // in both cases.
  c->gotoAndStop("end");
  ASSERT_TRUE(c->as_frame);
  EXPECT_EQ(c->as_frame->className(), row().pageClass[3]);
}

// The row's code becomes the suffix of each test name, so it has to be unique and made of letters,
// digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Modules, Tweaked, ::testing::ValuesIn(bothModules()), moduleName);

}  // namespace
}  // namespace shelltest
