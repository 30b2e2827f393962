// The lesson kit's clip helpers by themselves: where a clip rests and ends, a button at rest,
// and a module's ending with and without its main timeline and host.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modules/common/kit.hpp"
#include "runtime/clip.hpp"
#include "tests/support/case_names.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/stand_in_host.hpp"

namespace {

using testsupport::PrintTo;

using lesson::AtLastFrame;

// Empty clips of 1 and of 6 frames.
constexpr const char* kArt = R"({ "root": "KitOne", "symbols": {
  "KitOne": { "frames": 1, "layers": [] },
  "KitSix": { "frames": 6, "layers": [] } } })";

// Fixture for the clip helpers. The library is filled once in SetUp, while the helper under test
// changes with each test, so it travels through the setUp member: show stores it, and the factory
// picks it up while the library makes the clip.
class Kit : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    auto defs = rt::parseArtwork(kArt, "kit.json", "inline", nullptr, err);
    ASSERT_TRUE(defs) << err;
    // Made as a module's class is: the helper runs before the clip is bound and shown.
    rt::ClassRegistry classes;
    // The factories capture `this` and read setUp when a clip is made, not when they are bound, so
    // one registration serves whatever helper show is given later.
    for (const char* symbol : {"KitOne", "KitSix"})
      classes.bindFactory(symbol, [this] {
        auto c = std::make_shared<rt::Clip>();
        // Calling an empty std::function throws, so a clip made before show has stored a helper
        // comes out plain.
        if (setUp) setUp(*c);
        return c;
      });
    h.library().addPackage(*defs, classes);
  }
  // A clip of `symbol` on the stage, `helper` applied as its class's constructor would.
  rt::ClipPtr show(const char* symbol, std::function<void(rt::Clip&)> helper) {
    // Must come before make, which runs the factory that reads setUp.
    setUp = std::move(helper);
    auto c = std::dynamic_pointer_cast<rt::Clip>(h.library().make(symbol));
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed make is reported
    // here and handed back as null; callers assert on the result before they use it.
    EXPECT_TRUE(c) << symbol;
    if (c) h.stage().addChild(c);
    return c;
  }
  bool logged(const std::string& text) const {
    auto lines = h.logLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  rt::test::Harness h;
  std::function<void(rt::Clip&)> setUp;
};

struct EndsCase {
  const char* name;
  const char* symbol;
  AtLastFrame atLast;
  int lastFrame;  // 0: the clip's own last frame
  int restsOn;    // after being played from frame 2 for longer than the clip
};

class KitEnds : public Kit, public ::testing::WithParamInterface<EndsCase> {};

TEST_P(KitEnds, AClipRestsOnFrameOneAndEndsWhereItIsTold) {
  const auto& c = GetParam();
  auto clip = show(c.symbol, [&c](rt::Clip& clip) {
    // A lastFrame of 0 picks the call without a frame, so both ways of calling restBetweenEnds are
    // covered by one table.
    if (c.lastFrame)
      lesson::restBetweenEnds(clip, c.atLast, c.lastFrame);
    else
      lesson::restBetweenEnds(clip, c.atLast);
  });
  ASSERT_TRUE(clip);
  h.frames(3);
  EXPECT_EQ(clip->currentFrame(), 1);
  EXPECT_FALSE(clip->isPlaying());
  // A one-frame clip has no frame 2 to play from; for it the checks below only confirm that it is
  // still at rest on frame 1.
  if (clip->totalFrames() > 1) {
    clip->gotoAndPlay(2);
    h.frames(10);
  }
  EXPECT_EQ(clip->currentFrame(), c.restsOn);
  // Needed beside the frame number: a clip that ran on could happen to stand on the expected frame
  // after ten steps.
  EXPECT_FALSE(clip->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KitEnds,
    ::testing::Values(EndsCase{"StopsOnItsOwnLastFrame", "KitSix", AtLastFrame::Stop, 0, 6},
                      EndsCase{"RewindsFromItsOwnLastFrame", "KitSix", AtLastFrame::Rewind, 0, 1},
                      EndsCase{"StopsOnAGivenFrame", "KitSix", AtLastFrame::Stop, 4, 4},
                      EndsCase{"RewindsFromAGivenFrame", "KitSix", AtLastFrame::Rewind, 4, 1},
                      EndsCase{"OneFrameOnlyRests", "KitOne", AtLastFrame::Rewind, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Kit, StopAtLastFramePlaysFromFrameOneAndHoldsTheEnd) {
  auto clip = show("KitSix", [](rt::Clip& clip) { lesson::stopAtLastFrame(clip); });
  ASSERT_TRUE(clip);
  h.frames(10);
  EXPECT_EQ(clip->currentFrame(), 6);
  EXPECT_FALSE(clip->isPlaying());
}

TEST_F(Kit, ARestingButtonRunsItsMethodOnATap) {
  int taps = 0;
  auto clip = show("KitSix", [&taps](rt::Clip& clip) {
    lesson::restAsButton(clip, "kitTap", [&taps](rt::Clip&) { ++taps; });
  });
  ASSERT_TRUE(clip);
  h.frames(2);
  EXPECT_EQ(clip->currentFrame(), 1);
  EXPECT_FALSE(clip->isPlaying());
  EXPECT_TRUE(clip->buttonMode());
  // The event is sent straight to the clip because KitSix has no layers, and so no area that a
  // finger could hit.
  clip->emit(rt::Ev::Tap);
  EXPECT_EQ(taps, 1);
}

class KitTimeline : public contract::ModuleTimeline {
 public:
  KitTimeline() : ModuleTimeline(4) {}
  void TimeOff() override {}
};

TEST_F(Kit, FinishingAModuleShowsItsTreasureOrSaysWhyNot) {
  // With no timeline to ask, the 4 in the message can only come from the second argument.
  lesson::finishModule(nullptr, 4);
  EXPECT_TRUE(logged("module 4: finished outside its main timeline; no treasure to show"));

  h.clearLog();
  auto alone = std::make_shared<KitTimeline>();
  lesson::finishModule(alone.get(), 4);
  EXPECT_TRUE(alone->finished());
  EXPECT_TRUE(logged("module 4: finished without a host; no treasure to show"));

  // Both earlier messages contain "no treasure to show", so the last check of this test would fail
  // on old lines without a fresh log.
  h.clearLog();
  auto host = std::make_shared<rt::test::StandInHost>();
  auto loader = std::make_shared<rt::Clip>();
  auto hosted = std::make_shared<KitTimeline>();
  // The host stands two levels above the timeline, with the loader between, and finishModule is
  // handed only the timeline.
  host->addChild(loader);
  loader->addChild(hosted);
  lesson::finishModule(hosted.get(), 4);
  // Module 4 reaches the host as 5, one more than the number passed in.
  EXPECT_EQ(host->treasures, std::vector<int>{5});
  EXPECT_FALSE(logged("no treasure to show"));
}

}  // namespace
