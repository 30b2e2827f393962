// The play-script runner against the platform test package (a host stand-in with a module
// slot): path look-ups, pointer actions through the stage, conditions, and how a run ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/boot.hpp"
#include "platform/headless.hpp"
#include "platform/play_script.hpp"
#include "platform/posix_files.hpp"
#include "runtime/store.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/scratch.hpp"

namespace {

using namespace platform::play;

// Relative to the app folder, and under assets/ because modules load from there.
constexpr const char* kPkg = "assets/PlatformTestPkg.so";

// Parses one line that is meant to be good. ASSERT_TRUE can't be used in a function that returns a
// value, so a bad line is reported as a failure and an empty Command is handed back.
Command line(const std::string& text) {
  std::string err;
  auto c = parseLine(text, err);
  EXPECT_TRUE(c) << text << ": " << err;
  return c.value_or(Command{});
}

// Borrows the log command, which takes nothing but a path, so the tests look objects up with the
// paths the real parser makes.
Path path(const std::string& text) { return line("log " + text).path; }

// Each test gets a new harness with the test package loaded as root, and a Runner over the same
// runtime, mixer and services. Tests mostly send script lines through run() and read the error
// text, and look at the harness directly where a script line can't.
class PlayRunner : public ::testing::Test {
 protected:
  void SetUp() override { start(); }

  // Takes the old set down before building the new one. Assigning to `h_` alone would build the
  // second harness while the first still lived, and there may be only one runtime at a time.
  void start() {
    runner_.reset();
    root_.reset();
    h_.reset();
    h_ = std::make_unique<rt::test::Harness>();
    // With no shot folder given, shots are skipped. What log and shot print goes to `out_`, where
    // the tests read it.
    runner_ = std::make_unique<Runner>(h_->runtime(), h_->mixer(), h_->services(),
                                       Runner::Options{"", "", &out_});
    std::string err;
    root_ = platform::loadRootPackage(h_->runtime(), kPkg, err);
    ASSERT_TRUE(root_) << err;
    h_->advance(0);  // the module slot's load completes on a later turn
  }

  // Runs one line; gives the error ("" when it held).
  std::string run(const std::string& text) {
    std::string err;
    // The returned result is not used here: the tests compare the error text, which starts empty
    // for each line.
    runner_->step(line(text), err);
    return err;
  }

  // Gives null when the path leads nowhere and drops the reason; whyNot() is the one that returns
  // it.
  rt::DisplayPtr find(const std::string& p) {
    std::string why;
    return runner_->resolve(path(p), why);
  }
  // For paths that must fail: finding an object is itself a test failure.
  std::string whyNot(const std::string& p) {
    std::string why;
    EXPECT_FALSE(runner_->resolve(path(p), why)) << p;
    return why;
  }

  // Members are destroyed from the last one up, so `root_` and `runner_` are gone before the
  // harness whose runtime they use.
  std::unique_ptr<rt::test::Harness> h_;
  std::unique_ptr<Runner> runner_;
  std::shared_ptr<rt::Clip> root_;
  std::ostringstream out_;
};

TEST_F(PlayRunner, TheRootIsTheStagesFirstChildAndTheHost) {
  EXPECT_EQ(h_->stage().getChildAt(0), root_);
  EXPECT_EQ(runner_->host(), root_);
  EXPECT_EQ(find("host"), root_);
  EXPECT_EQ(find("stage"), h_->runtime().stagePtr());
  EXPECT_EQ(find("Button_mc")->name(), "Button_mc");
  EXPECT_EQ(find("Button_mc"), find("host.Button_mc"));
  // The star matches the stage's first child, which is the root, so this reaches the same button
  // by the long way round.
  EXPECT_EQ(find("stage.*.Button_mc"), find("Button_mc"));
}

TEST_F(PlayRunner, ModuleIsTheLoadedContentThatOffersTheContract) {
  auto m = find("module");
  ASSERT_TRUE(m);
  // The content's parent is the loader, although the path `module` never names it.
  EXPECT_EQ(m->parent()->name(), "ldr");
  // A loader's content counts as its child in paths.
  EXPECT_EQ(find("ldr.*"), m);
  EXPECT_EQ(find("module.Main_mc.Ball_mc"), find("ldr.*.Main_mc.Ball_mc"));
  // Score is a field the module exposes and currentFrame is a property of any clip; both are
  // reached through the same path form.
  EXPECT_EQ(run("expect module.score == 7"), "");
  EXPECT_EQ(run("expect module.LockOpenNum == 0"), "");
  EXPECT_EQ(run("expect module.currentFrame == 1"), "");
}

// Children are tried from the bottom of the stack up, and the first that fits both the pattern and
// the filter wins.
TEST_F(PlayRunner, WildcardsAndFiltersPickTheFirstMatchInStackingOrder) {
  struct Case {
    const char* path;
    const char* expected;  // name of the object found
  };
  // `b*` fits b1, b2 and b3, so without a filter b1 is taken. Ref_mc stands on frame 3, so
  // comparing currentFrame with it passes over b1 and b2 and gives b3. `*_btn` meets Link_btn
  // before Quit_btn, and the filter on y is what reaches the second. The path inside a filter
  // starts at the host, not at the row being searched.
  const Case cases[] = {
      {"Row_mc.b*", "b1"},
      {"Row_mc.*", "b1"},
      {"Row_mc.*3", "b3"},
      {"Row_mc.b*[currentFrame=2]", "b2"},
      {"Row_mc.b*[x=200]", "b3"},
      {"Row_mc.b*[currentFrame=Ref_mc.currentFrame]", "b3"},  // read at that moment
      {"*_btn", "Link_btn"},
      {"*_btn[y=650]", "Quit_btn"},
      {"*[visible=false]", "Hidden_mc"},
      {"L*[text=\"hello\"]", "Label_txt"},
      {"module.M*n_mc.*", "Ball_mc"},
  };
  for (const Case& c : cases) {
    auto o = find(c.path);
    // The text after << is evaluated only when the check fails. That matters here, because
    // whyNot() reports a failure of its own when the path does resolve.
    ASSERT_TRUE(o) << c.path << ": " << whyNot(c.path);
    EXPECT_EQ(o->name(), c.expected) << c.path;
  }
}

// The message names the first segment that failed, the object it was looked for in and that
// object's children. When the path inside a filter fails, its own missing name is reported instead
// of the segment being filtered.
TEST_F(PlayRunner, MissingObjectsAreNamedWithWhatIsThere) {
  EXPECT_EQ(whyNot("Row_mc.b4"), "'b4' not found in host.Row_mc (children: b1, b2, b3)");
  EXPECT_EQ(whyNot("Row_mc.b*[currentFrame=9]"),
            "'b*[currentFrame=9]' not found in host.Row_mc (children: b1, b2, b3)");
  // rfind with position 0 tests for a prefix, so the host's full list of children needn't be
  // repeated here.
  EXPECT_EQ(whyNot("Nope_mc.b1").rfind("'Nope_mc' not found in host (children: ", 0), 0u);
  EXPECT_EQ(whyNot("Row_mc.b1.x"), "'x' not found in host.Row_mc.b1 (children: 1 unnamed)");
  EXPECT_EQ(whyNot("Row_mc.b*[currentFrame=Nope_mc.currentFrame]").rfind("'Nope_mc' not found in host", 0), 0u);
}

TEST_F(PlayRunner, PropertiesFieldsAndTheirMistakes) {
  struct Case {
    const char* line;
    const char* error;  // "" when it holds
  };
  // `exists` answers false for a missing object, where any other property of it is an error.
  // currentFrame needs a clip and text needs a text field, and the error says what the object is
  // instead. Names that aren't display properties, such as taps and guard, are looked up among the
  // fields the object exposes.
  const Case cases[] = {
      {"expect Button_mc.exists == true", ""},
      {"expect Nope_mc.exists == false", ""},
      {"expect module.Nope_mc.exists == false", ""},
      {"expect Button_mc.x == 412", ""},
      {"expect Button_mc.y == 334", ""},
      {"expect Button_mc.visible == true", ""},
      {"expect Hidden_mc.visible == false", ""},
      {"expect Button_mc.alpha == 1", ""},
      {"expect Button_mc.width == 200", ""},
      {"expect Ref_mc.currentFrame == 3", ""},
      {"expect Ref_mc.totalFrames == 3", ""},
      {"expect Ref_mc.playing == false", ""},
      {"expect host.currentLabel == \"idle\"", ""},
      {"expect Row_mc.numChildren == 3", ""},
      {"expect Label_txt.text == \"hello\"", ""},
      {"expect host.taps == 0", ""},
      {"expect host.guard == false", ""},
      {"expect stage.numChildren == 1", ""},
      {"expect Button_mc.x > 500", "Button_mc.x is 412"},
      {"expect Label_txt.text != \"hello\"", "Label_txt.text is \"hello\""},
      {"expect Nope_mc.x == 1", "'Nope_mc' not found in host (children: "},
      {"expect Label_txt.currentFrame == 1", "Label_txt is a TextField, not a clip: it has no currentFrame"},
      {"expect Button_mc.text == \"Tap\"", "Button_mc is a MovieClip, not a text field"},
      {"expect host.Nope == 1", "(unnamed MovieClip) has no property or field 'Nope' (fields: "},
      {"expect module.Main_mc.Ball_mc.x == Nope_mc.x", "'Nope_mc' not found in host"},
  };
  for (const Case& c : cases) {
    std::string err = run(c.line);
    // An empty text means the line must hold. Otherwise just the start is compared, because the
    // lists of children and fields at the end may grow.
    if (*c.error == 0) {
      EXPECT_EQ(err, "") << c.line;
    } else {
      EXPECT_EQ(err.rfind(c.error, 0), 0u) << c.line << " gave: " << err;
    }
  }
}

// One tap is followed through all its effects: the count, the frame label, the chime and the
// stored value.
TEST_F(PlayRunner, TapGoesThroughHitTestingToTheHandlers) {
  EXPECT_EQ(run("tap Button_mc"), "");
  EXPECT_EQ(run("expect host.taps == 1"), "");
  EXPECT_EQ(run("expect host.currentLabel == \"tapped\""), "");
  EXPECT_EQ(run("expect sound PlatformChime playing"), "");
  EXPECT_EQ(run("expect sound PlatformChime played"), "");
  EXPECT_EQ(run("expect store.PlatformTest.taps == 1"), "");
  // A tap on a point inside the button counts too; a point off it does not.
  EXPECT_EQ(run("tap 413 335"), "");
  // The button's left edge is at x 412, so 413 is inside and 411 just outside. The count goes from
  // 1 to 2, not 3.
  EXPECT_EQ(run("tap 411 335"), "");
  EXPECT_EQ(run("expect host.taps == 2"), "");
  // Press and release are separate actions; moving off before the release is no tap.
  EXPECT_EQ(run("press Button_mc"), "");
  EXPECT_EQ(run("move 10 10"), "");
  // The press was on the button but the release is at 10, 10, so the count stays at 2.
  EXPECT_EQ(run("release 10 10"), "");
  EXPECT_EQ(run("expect host.taps == 2"), "");
}

TEST_F(PlayRunner, TargetsMustBeThereAndVisible) {
  EXPECT_EQ(run("tap Hidden_mc"), "Hidden_mc is invisible");
  EXPECT_EQ(run("tap Nope_mc").rfind("'Nope_mc' not found in host", 0), 0u);
  root_->getChildByName("Row_mc")->setVisible(false);
  // b2 itself is visible; the check also looks at its parents, and the message names the one that
  // hides it.
  EXPECT_EQ(run("tap Row_mc.b2"), "Row_mc.b2 is invisible (Row_mc is hidden)");
  // Shown again, or the next tap would fail for the same reason.
  root_->getChildByName("Row_mc")->setVisible(true);
  EXPECT_EQ(run("tap Row_mc.b1.*"), "");  // an unnamed shape is fine to point at
  EXPECT_EQ(run("expect host.taps == 0"), "");
}

// The eight moves are a frame apart, so the drag takes 8 frames, about 267 ms at 30 frames a
// second. The press and the release add nothing to host.moves.
TEST_F(PlayRunner, DragPressesMovesEightFramesApartAndReleases) {
  double t0 = h_->now();
  EXPECT_EQ(run("drag Drag_mc to 600 300"), "");
  EXPECT_EQ(run("expect Drag_mc.x == 600"), "");
  EXPECT_EQ(run("expect Drag_mc.y == 300"), "");
  EXPECT_EQ(run("expect host.moves == 8"), "");
  EXPECT_EQ(h_->runtime().frames(), 8u);
  // One millisecond less than eight full frames is accepted, which leaves room for rounding in the
  // clock.
  EXPECT_GE(h_->now() - t0, 8 * 1000.0 / rt::kFrameRate - 1);
  // Released: the ball no longer follows the pointer.
  EXPECT_EQ(run("move 100 100"), "");
  EXPECT_EQ(run("expect Drag_mc.x == 600"), "");
}

// A child tapping again and again: during every wait a tap lands every N ms where the last
// pointer command went, from that command on; none while the pointer is held down.
TEST_F(PlayRunner, TappingRepeatsTheLastPointDuringWaits) {
  EXPECT_EQ(run("tapping every 80"), "");
  EXPECT_EQ(run("wait 400"), "");
  EXPECT_EQ(run("expect host.taps == 0"), "");  // no pointer command yet
  EXPECT_EQ(run("tap Button_mc"), "");
  EXPECT_EQ(run("wait 400"), "");  // at +80, +160, ... +400
  // The tap command itself makes one, and the repeats at 80, 160, 240, 320 and 400 ms make five
  // more.
  EXPECT_EQ(run("expect host.taps == 6"), "");
  EXPECT_EQ(run("frames 6"), "");  // 200 ms: at +480 and +560
  EXPECT_EQ(run("expect host.taps == 8"), "");
  // Counting from the tap, 600 ms have passed. The repeats at 640 and 720 ms bring the count from
  // 8 to 10, well within the limit.
  EXPECT_EQ(run("wait until host.taps == 10 within 1000"), "");
  EXPECT_EQ(run("press Button_mc"), "");  // held: the finger is busy
  EXPECT_EQ(run("wait 400"), "");
  EXPECT_EQ(run("release Button_mc"), "");
  // Nothing was added during the 400 ms hold; the release completes one tap, from 10 to 11.
  EXPECT_EQ(run("expect host.taps == 11"), "");
  EXPECT_EQ(run("tap 10 10"), "");  // off the button: the taps follow the finger
  EXPECT_EQ(run("wait 400"), "");
  EXPECT_EQ(run("expect host.taps == 11"), "");
  EXPECT_EQ(run("tap Button_mc"), "");
  EXPECT_EQ(run("tapping off"), "");
  EXPECT_EQ(run("wait 400"), "");
  // Only the tap command counts, because tapping was switched off before the wait began.
  EXPECT_EQ(run("expect host.taps == 12"), "");
}

TEST_F(PlayRunner, WaitsStepTheVirtualClock) {
  EXPECT_EQ(run("wait 1000"), "");
  EXPECT_DOUBLE_EQ(h_->now(), 1000);
  EXPECT_EQ(run("frames 3"), "");
  // 1000 ms at 30 frames a second is 30 frames, and the 3 asked for make 33.
  EXPECT_EQ(h_->runtime().frames(), 33u);
  EXPECT_EQ(run("tap Button_mc"), "");
  // The chime lasts 500 ms: `wait until` steps frame by frame until it has ended.
  EXPECT_EQ(run("wait until sound PlatformChime stopped within 1000"), "");
  // The chime starts at 1100 ms, after 33 frames, and ends at 1600. The wait looks once a frame,
  // so it may notice the end up to a frame late.
  EXPECT_NEAR(h_->now(), 1100 + 500, 1000.0 / rt::kFrameRate + 1);
  EXPECT_EQ(run("wait until host.taps == 5 within 200"), "not true within 200 ms; host.taps is 1");
}

// For a sound that never started, `stopped` holds, but asking for its position is an error and not
// 0.
TEST_F(PlayRunner, SoundPositionAndVolumeComeFromTheMixer) {
  EXPECT_EQ(run("expect sound PlatformChime position == 0"), "sound PlatformChime has not played");
  EXPECT_EQ(run("expect sound PlatformChime played"), "sound PlatformChime has not played");
  EXPECT_EQ(run("expect sound PlatformChime stopped"), "");
  EXPECT_EQ(run("tap Button_mc"), "");
  EXPECT_EQ(run("wait 200"), "");
  EXPECT_EQ(run("expect sound PlatformChime position == 200"), "");
  EXPECT_EQ(run("expect sound PlatformChime volume == 1"), "");
  EXPECT_EQ(run("expect sound PlatformChime stopped"), "sound PlatformChime is playing");
  EXPECT_EQ(run("wait 1000"), "");
  // 1200 ms have passed since the tap, but the position stays at the sound's length of 500 ms.
  EXPECT_EQ(run("expect sound PlatformChime position == 500"), "");
  EXPECT_EQ(run("expect sound PlatformChime playing"), "sound PlatformChime has played and stopped");
}

TEST_F(PlayRunner, BackQuitsUnlessAListenerSuppressesIt) {
  EXPECT_EQ(run("key back"), "");
  EXPECT_EQ(run("expect quit"), "");
  // Read straight from the root's field, because after the quit the runner refuses any condition
  // on an object, as the lines below show.
  EXPECT_EQ(rt::toNumber(root_->field("backs").value_or(rt::Value{})), 1);
  // Once the app has quit, only `expect quit` still makes sense.
  EXPECT_EQ(run("tap Button_mc"), "the app has quit");
  EXPECT_EQ(run("expect host.backs == 1"), "the app has quit");

  // The package suppresses Back when its store says so; the preset is written before it loads.
  std::vector<Diagnostic> errors;
  Script s = parseScript("store PlatformTest guard 1\n", "g.play", errors);
  ASSERT_TRUE(errors.empty());
  auto dir = test::scratchPath("tamorelo-platform-guard");
  // Clears what an earlier run may have left, so the guard can come only from the preset.
  std::filesystem::remove_all(dir);
  std::string err;
  ASSERT_TRUE(applyStorePresets(s, dir.string(), err)) << err;
  // Same order as in start(): first what uses the runtime, then the harness that owns it.
  runner_.reset();
  root_.reset();
  h_.reset();  // one runtime at a time
  // The data folder has to be the one the presets were just written to, or the package would find
  // no guard.
  h_ = std::make_unique<rt::test::Harness>(rt::test::Harness::Options{1, TAMORELO_APP_DIR, dir.string(), nullptr, ""});
  runner_ = std::make_unique<Runner>(h_->runtime(), h_->mixer(), h_->services(), Runner::Options{});
  root_ = platform::loadRootPackage(h_->runtime(), kPkg, err);
  ASSERT_TRUE(root_) << err;
  EXPECT_EQ(run("expect host.guard == true"), "");
  EXPECT_EQ(run("key back"), "");
  EXPECT_EQ(run("expect quit"), "the app has not quit");
  EXPECT_EQ(run("expect host.backs == 1"), "");
  // The harness is closed before its data folder is deleted.
  runner_.reset();
  root_.reset();
  h_.reset();
  std::filesystem::remove_all(dir);
}

// Both `key home` and `background` deactivate the app, so the count reaches 2, with one activation
// between them. Neither counts as quitting.
TEST_F(PlayRunner, HomeAndTheBackgroundDeactivate) {
  EXPECT_EQ(run("key home"), "");  // not suppressed: the app goes to the background
  EXPECT_EQ(run("expect host.deactivations == 1"), "");
  EXPECT_EQ(run("foreground"), "");
  EXPECT_EQ(run("expect host.activations == 1"), "");
  EXPECT_EQ(run("background"), "");
  EXPECT_EQ(run("expect host.deactivations == 2"), "");
  EXPECT_EQ(run("expect quit"), "the app has not quit");
}

TEST_F(PlayRunner, QuitAndLinksAreRecorded) {
  EXPECT_EQ(run("expect link https://example.org/page"), "no link was opened");
  EXPECT_EQ(run("tap Link_btn"), "");
  EXPECT_EQ(run("expect link https://example.org/page"), "");
  // A link that doesn't match gives an error listing those that were opened, in place of the "no
  // link was opened" seen before the tap.
  EXPECT_EQ(run("expect link https://example.org/other"), "links opened: https://example.org/page");
  EXPECT_EQ(run("tap Quit_btn"), "");
  EXPECT_EQ(run("expect quit"), "");
}

TEST_F(PlayRunner, StoreConditionsReadWhatIsOnDisk) {
  // A missing key is an empty value and not 0: `== 0` fails and `!= 0` holds.
  EXPECT_EQ(run("expect store.PlatformTest.taps == 0"), "store.PlatformTest.taps is missing");
  EXPECT_EQ(run("expect store.PlatformTest.taps != 0"), "");
  auto s = rt::Store::open(platform::posixFiles(), h_->dataDir(), "Other");
  s->setText("name", "Tam");
  // The store is written through a handle of its own, so the text must be flushed to disk before a
  // condition can find it.
  ASSERT_TRUE(s->flush());
  EXPECT_EQ(run("expect store.Other.name == \"Tam\""), "");
  EXPECT_EQ(run("expect store.Other.name == \"Tom\""), "store.Other.name is \"Tam\"");
}

TEST_F(PlayRunner, ShotsAreSkippedWithoutAFolderAndWrittenWithOne) {
  // Without a folder a shot is no error, so the same script can run either way; it just leaves a
  // note in the output.
  EXPECT_EQ(run("shot first"), "");
  EXPECT_NE(out_.str().find("shot first skipped"), std::string::npos);

  auto dir = test::scratchPath("tamorelo-platform-shots");
  std::filesystem::remove_all(dir);
  // A second runner over the same runtime, differing only in that it has a folder for shots.
  Runner withShots(h_->runtime(), h_->mixer(), h_->services(), {dir.string(), "", &out_});
  std::string err;
  ASSERT_TRUE(withShots.step(line("shot first"), err)) << err;
  auto png = dir / "first.png";
  ASSERT_TRUE(std::filesystem::exists(png));
  std::ifstream f(png, std::ios::binary);
  char sig[8] = {};
  f.read(sig, 8);
  // A PNG file starts with the byte 0x89, followed by the letters PNG, so the comparison starts at
  // the second byte.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  std::filesystem::remove_all(dir);
}

TEST_F(PlayRunner, LogShowsPropertiesFieldsAndChildren) {
  EXPECT_EQ(run("log Row_mc"), "");
  std::string s = out_.str();
  EXPECT_NE(s.find("Row_mc: MovieClip x=100 y=600"), std::string::npos) << s;
  EXPECT_NE(s.find("children (3):"), std::string::npos) << s;
  EXPECT_NE(s.find("[1] b2: MovieClip x=100 y=0"), std::string::npos) << s;
  EXPECT_NE(s.find("frame 2/3"), std::string::npos) << s;
  // Emptied so that the checks below see the second log alone.
  out_.str("");
  EXPECT_EQ(run("log host"), "");
  EXPECT_NE(out_.str().find("taps=0"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("[0] (unnamed Shape)"), std::string::npos) << out_.str();
}

TEST_F(PlayRunner, RunCollectsFailedExpectsButStopsAtOtherFailures) {
  std::vector<Diagnostic> errors;
  Script s = parseScript("expect host.taps == 1\n"
                         "tap Button_mc\n"
                         "expect host.taps == 2\n"
                         "tap Nope_mc\n"
                         "tap Button_mc\n",
                         "r.play", errors);
  ASSERT_TRUE(errors.empty());
  EXPECT_FALSE(runner_->run(s));
  const auto& f = runner_->failures();
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].format("r.play"), "r.play:1: expect host.taps == 1: host.taps is 0");
  EXPECT_EQ(f[1].format("r.play"), "r.play:3: expect host.taps == 2: host.taps is 1");
  // Only the line number is checked, since this message ends in a list of the host's children.
  EXPECT_EQ(f[2].line, 4);
  EXPECT_EQ(run("expect host.taps == 1"), "");  // the last line never ran
}

// `expect quit` still passes after the quit, but the wait after it can't run, so the script as a
// whole fails with that one entry.
TEST_F(PlayRunner, TheRunStopsWhenTheAppQuits) {
  std::vector<Diagnostic> errors;
  Script s = parseScript("tap Quit_btn\nexpect quit\nwait 100\n", "q.play", errors);
  EXPECT_FALSE(runner_->run(s));
  ASSERT_EQ(runner_->failures().size(), 1u);
  EXPECT_EQ(runner_->failures()[0].format("q.play"), "q.play:3: wait 100: the app has quit");
}

// The whole headless path as the binary takes it: a script file, presets, exit code.
class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the test, so tests that run side by side don't share a folder.
    dir_ = test::scratchPath("tamorelo-headless-" +
                            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Settings come in by value: a test fills in just what it cares about, such as the data folder
  // or seed, and the script, assets and root are set here over whatever it held.
  int play(const std::string& script, platform::Settings s = {}) {
    // The unnamed stream is destroyed at the end of the statement, which closes the file before
    // runHeadless reads it.
    std::ofstream(dir_ / "t.play") << script;
    s.playFile = (dir_ / "t.play").string();
    s.headless = true;
    s.assetsDir = TAMORELO_APP_DIR;
    s.root = kPkg;
    // Both streams are emptied, so a test that plays several scripts sees the output of the latest
    // one.
    out_.str("");
    err_.str("");
    return platform::runHeadless(s, out_, err_);
  }
  std::filesystem::path dir_;
  std::ostringstream out_, err_;
};

TEST_F(Headless, PassingScriptExitsZero) {
  EXPECT_EQ(play("tap Button_mc\nexpect host.taps == 1\nkey back\nexpect quit\n"), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");
}

TEST_F(Headless, FailuresNameFileLineAndWhatWasFound) {
  EXPECT_EQ(play("tap Button_mc\nexpect host.taps == 3\n"), 1);
  EXPECT_EQ(err_.str(), (dir_ / "t.play").string() + ":2: expect host.taps == 3: host.taps is 1\n");
}

TEST_F(Headless, MalformedScriptsFailBeforeAnythingRuns) {
  platform::Settings s;
  s.dataDir = (dir_ / "data").string();
  EXPECT_EQ(play("tap Button_mc\nfly\nexpect host.taps == 1\n", s), 1);
  EXPECT_EQ(err_.str(), (dir_ / "t.play").string() + ":2: fly: unknown command 'fly'\n");
  // Nothing ran: not even the data folder was made.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "data"));
}

TEST_F(Headless, StorePresetsAreThereBeforeTheRootLoads) {
  platform::Settings s;
  s.dataDir = (dir_ / "data").string();
  EXPECT_EQ(play("store PlatformTest guard 1\nexpect host.guard == true\nkey back\n"
                 "expect quit\n", s), 1);
  EXPECT_NE(err_.str().find(":4: expect quit: the app has not quit"), std::string::npos) << err_.str();
  // The data folder given is kept; without one a temporary folder is used and removed.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "data"));
}

TEST_F(Headless, SeedOfTheScriptUnlessTheCommandLineGivesOne) {
  // The package draws one random number at set-up and shows it as `dice`.
  auto firstDraw = [](uint64_t seed) {
    rt::Random r(seed);
    char b[40];
    // Seventeen significant digits are enough to write a double and read back the same value, so
    // the number in the script equals the one drawn.
    std::snprintf(b, sizeof b, "%.17g", r.next());
    return std::string(b);
  };
  // If the two seeds gave the same first draw, the checks below couldn't tell which one was used.
  ASSERT_NE(firstDraw(9), firstDraw(5));
  EXPECT_EQ(play("seed 9\nexpect host.dice == " + firstDraw(9) + "\n"), 0) << err_.str();
  platform::Settings s;
  s.seed = 5;
  s.seedGiven = true;
  // The script asks for 9, but the seed in the settings wins, so the dice shows the draw of seed
  // 5.
  EXPECT_EQ(play("seed 9\nexpect host.dice == " + firstDraw(5) + "\n", s), 0) << err_.str();
  // With no seed from either side the run uses 1, so it can still be repeated.
  EXPECT_EQ(play("expect host.dice == " + firstDraw(1) + "\n"), 0) << err_.str();
}

TEST_F(Headless, AMissingRootPackageIsAClearError) {
  platform::Settings s;
  std::ofstream(dir_ / "t.play") << "wait 1\n";
  // Filled in by hand because play() would set the root back to the package that exists.
  s.playFile = (dir_ / "t.play").string();
  s.assetsDir = TAMORELO_APP_DIR;
  s.root = "assets/NoSuchPackage.so";
  EXPECT_EQ(platform::runHeadless(s, out_, err_), 1);
  EXPECT_EQ(err_.str(), "tamorelo: cannot start the app: assets/NoSuchPackage.so: no such package\n");
}

TEST_F(Headless, AnUnreadableScriptIsAClearError) {
  platform::Settings s;
  s.playFile = (dir_ / "missing.play").string();
  // Neither assets nor root are set. The script is read before they are needed, so its error is
  // the only one printed.
  EXPECT_EQ(platform::runHeadless(s, out_, err_), 1);
  EXPECT_EQ(err_.str(), s.playFile + ": cannot be read\n");
}

}  // namespace
