// Both story packages: the module contract's frames and fields, the names the code looks
// up on the frames where it looks, and the two living side by side in one process.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "tests/story/story_fixture.hpp"

namespace story_test {
namespace {

struct PackageCase {
  const char* package;
  int level;
  const char* content;  // the child on the last frame
};
void PrintTo(const PackageCase& c, std::ostream* os) { *os << c.package; }

class StoryContract : public HostedModule, public ::testing::WithParamInterface<PackageCase> {};

TEST_P(StoryContract, MainTimelineKeepsTheContract) {
  const PackageCase& c = GetParam();
  // As loaded, before the host moves it: the start page on frame 1, stopped.
  host = std::make_shared<FakeHost>();
  h.stage().addChild(host);
  loader = h.load(c.package, host.get());
  root = loader->contentAs<rt::Clip>();
  ASSERT_TRUE(root);
  module = dynamic_cast<contract::Module*>(root.get());
  ASSERT_TRUE(module);
  EXPECT_EQ(root->totalFrames(), 5);
  EXPECT_EQ(root->currentFrame(), 1);
  EXPECT_FALSE(root->isPlaying());
  EXPECT_TRUE(root->find("start_btn"));
  EXPECT_EQ(root->frameOfLabel("game1"), 2);
  EXPECT_EQ(module->LockLevelChangeNum, 0);
  EXPECT_EQ(rt::toNumber(*root->field("LockLevelChangeNum")), 0);

  // The host's way in: last frame, stopped, content there; LockLevel gives the level.
  root->gotoAndStop(root->totalFrames());
  EXPECT_FALSE(root->isPlaying());
  EXPECT_FALSE(root->find("start_btn"));
  EXPECT_TRUE(root->find(c.content));
  module->LockLevel();
  EXPECT_EQ(module->LockOpenNum, c.level);
  EXPECT_EQ(rt::toNumber(*root->field("LockOpenNum")), c.level);
  h.frames(3);
  EXPECT_EQ(root->currentFrame(), 5);
  module->LockLevelPass();
  EXPECT_EQ(module->LockOpenNum, 0) << "left before the end";
}

TEST_P(StoryContract, EachLoadIsAFreshCopy) {
  const PackageCase& c = GetParam();
  open(c.package);
  h.frames(200);
  leave();
  open(c.package);
  EXPECT_EQ(module->LockLevelChangeNum, 0);
  auto content = std::dynamic_pointer_cast<rt::Clip>(root->find(c.content));
  ASSERT_TRUE(content);
  EXPECT_EQ(content->currentFrame(), 1);
}

INSTANTIATE_TEST_SUITE_P(Packages, StoryContract,
                         ::testing::Values(PackageCase{kModule1, 1, "Main_mc"},
                                           PackageCase{kModule2, 2, "Story_mc"}));

// The artwork holds every name, frame count, label and sound span the code relies on.
class StoryArtwork : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.loadRoot(kModule1));
    ASSERT_TRUE(h.loadRoot(kModule2));
  }
  const rt::ClipDef& def(std::string_view name) {
    auto d = h.library().clipDef(name);
    EXPECT_TRUE(d) << name;
    static const rt::ClipDef none;
    return d ? *d : none;
  }
  // The placement named `name` in symbol `sym`, or nullptr.
  const rt::PlacementDef* placed(std::string_view sym, std::string_view name) {
    for (auto& p : def(sym).placements)
      if (p.name == name) return &p;
    ADD_FAILURE() << sym << " has no " << name;
    return nullptr;
  }
  void soundSpans(std::string_view sym, std::string_view sound, int frames, double ms) {
    const auto& d = def(sym);
    EXPECT_EQ(d.totalFrames, frames) << sym;
    ASSERT_EQ(d.sounds.size(), 1u) << sym;
    EXPECT_EQ(d.sounds[0].sound, sound);
    EXPECT_EQ(d.sounds[0].first, 1);
    EXPECT_EQ(d.sounds[0].last, frames);
    auto s = h.library().sound(sound);
    ASSERT_TRUE(s) << sound;
    EXPECT_TRUE(s->valid);
    EXPECT_NEAR(s->durationMs, ms, 100) << sound;
    // The narration lasts the clip it sounds on.
    EXPECT_NEAR(s->durationMs, frames * 1000.0 / 30, 1000) << sound;
  }
  rt::test::Harness h;
};

TEST_F(StoryArtwork, Module1) {
  const auto& m = def("S1_Main");
  EXPECT_EQ(m.frameOfLabel("s1"), 2);
  EXPECT_EQ(m.frameOfLabel("story"), 3);
  if (auto* p = placed("S1_Root", "Main_mc")) {
    EXPECT_EQ(p->first, 5);
  }
  if (auto* p = placed("S1_Root", "start_btn")) {
    EXPECT_EQ(p->last, 1);
  }
  EXPECT_EQ(def("S1_LeadIn1").totalFrames, 90);
  soundSpans("S1_LeadIn2", "story1_leadin2", 777, 25900);
  soundSpans("S1_Story", "story1_mv", 4234, 141100);
  for (auto name : {"mv", "barplay2", "bar"}) placed("S1_Player", name);
  for (auto name : {"barplay", "barstop", "point", "Color_mc"}) placed("S1_Bar", name);
  // Buttons and the knob take pointer input as a whole.
  for (auto sym : {"S1_BigPlay", "S1_BarPlay", "S1_BarStop", "S1_Knob"}) {
    EXPECT_TRUE(def(sym).buttonMode) << sym;
    EXPECT_FALSE(def(sym).mouseChildren) << sym;
  }
}

TEST_F(StoryArtwork, Module2) {
  if (auto* p = placed("S2_Root", "Story_mc")) {
    EXPECT_EQ(p->first, 5);
  }
  placed("S2_Main", "mv");
  soundSpans("S2_Story", "story2", 1676, 55900);
}

TEST(StoryPackages, BothLiveInOneProcess) {
  rt::test::Harness h;
  auto host = std::make_shared<FakeHost>();
  h.stage().addChild(host);
  for (const char* pkg : {kModule1, kModule2, kModule1}) {
    auto loader = h.load(pkg, host.get());
    auto root = loader->contentAs<rt::Clip>();
    ASSERT_TRUE(root) << pkg;
    root->gotoAndStop(5);
    dynamic_cast<contract::Module*>(root.get())->LockLevel();
    EXPECT_EQ(rt::toNumber(*root->field("LockOpenNum")), pkg == kModule1 ? 1 : 2);
    h.frames(30);
    loader->unloadAndStop();
    loader->removeFromParent();
  }
  EXPECT_TRUE(host->treasures.empty());
}

}  // namespace
}  // namespace story_test
