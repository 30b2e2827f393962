// The damage tracker: which areas of the target must be redrawn after a change.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "render/damage.hpp"
#include "render/pixel_filters.hpp"
#include "runtime/stage.hpp"
#include "tests/support/case_names.hpp"

namespace render::test {
namespace {

using testsupport::PrintTo;

// Compares the rectangles the damage tracker returns with ones worked out by hand. Scene pairs a
// stage of two grey boxes with the tracker that remembers the last frame. Its update() reports the
// damage since the previous call and also makes the present state the new baseline, so a test of a
// change must call it once before making the change. box() gives shapes with known edges, padded()
// turns such edges into the expected rectangle, and sorted() takes the order out of the
// comparison. Merging is also tested on its own, on plain rectangles without a stage.
std::shared_ptr<rt::Shape> box(double x, double y, double w, double h) {
  auto s = std::make_shared<rt::Shape>();
  s->graphics().beginFill(0x808080);
  s->graphics().drawRect(0, 0, w, h);
  s->setPosition(x, y);
  return s;
}

// The tracker's rounding: whole pixels plus one of margin.
rt::Rect padded(double x, double y, double w, double h, int extra = 0) {
  return {x - 1 - extra, y - 1 - extra, w + 2 + 2 * extra, h + 2 + 2 * extra};
}

// Vectors compare element by element, so both sides of a comparison need this same order; an
// expected list of several rectangles that is not already in it must be passed through here too.
std::vector<rt::Rect> sorted(std::vector<rt::Rect> v) {
  std::sort(v.begin(), v.end(), [](const rt::Rect& a, const rt::Rect& b) {
    return std::tie(a.x, a.y, a.width, a.height) < std::tie(b.x, b.y, b.width, b.height);
  });
  return v;
}

// The padded areas of a and b are far apart (a ends at x = 31, b starts at 199), so they come back
// as two rectangles. Moving them closer could merge them and upset the expected lists.
struct Scene {
  std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>(400, 300);
  std::shared_ptr<rt::Shape> a = box(10, 10, 20, 20);
  std::shared_ptr<rt::Shape> b = box(200, 100, 30, 30);
  DamageTracker tracker;
  Scene() {
    stage->addChild(a);
    stage->addChild(b);
  }
  std::vector<rt::Rect> update() { return sorted(tracker.update(*stage)); }
};

TEST(Damage, FirstFrameDamagesAllThatIsDrawnThenNothing) {
  Scene s;
  EXPECT_EQ(s.update(), (std::vector<rt::Rect>{padded(10, 10, 20, 20), padded(200, 100, 30, 30)}));
  EXPECT_TRUE(s.update().empty());
  EXPECT_EQ(s.tracker.tracked(), 3u) << "stage and two shapes";
}

TEST(Damage, MovingOneObjectDamagesExactlyItsOldAndNewAreas) {
  Scene s;
  s.update();
  s.a->setX(60);
  // The old area ends at x = 31 and the new one starts at 59, so they stay two rectangles.
  EXPECT_EQ(s.update(), (std::vector<rt::Rect>{padded(10, 10, 20, 20), padded(60, 10, 20, 20)}));
  // Overlapping old and new areas merge into one.
  s.a->setX(65);
  EXPECT_EQ(s.update(), (std::vector<rt::Rect>{padded(60, 10, 25, 20)}));
  // A fractional move rounds outwards.
  s.a->setY(10.5);
  // The shape now spans y 10.5 to 30.5, which rounds to 10 to 31 and with the margin to 9 to 32.
  // The old area ended at 31, hence a height of 23 instead of 22.
  EXPECT_EQ(s.update(), (std::vector<rt::Rect>{{64, 9, 22, 23}}));
}

struct ChangeCase {
  const char* name;
  std::function<void(Scene&)> change;
  std::vector<rt::Rect> expected;
};

class DamageOfChange : public ::testing::TestWithParam<ChangeCase> {};

// The first update sets the baseline and its result is dropped, the second must report the change,
// and the third shows that the change became part of the baseline.
TEST_P(DamageOfChange, CoversOnlyWhatChanged) {
  const auto& c = GetParam();
  Scene s;
  s.update();
  c.change(s);
  EXPECT_EQ(s.update(), sorted(c.expected)) << c.name;
  EXPECT_TRUE(s.update().empty()) << c.name << ": settled";
}

// These repeat the positions and sizes Scene gives a and b, so they must change together with it.
const rt::Rect kA = padded(10, 10, 20, 20);
const rt::Rect kB = padded(200, 100, 30, 30);

INSTANTIATE_TEST_SUITE_P(
    Changes, DamageOfChange,
    ::testing::Values(
        ChangeCase{"tint", [](Scene& s) { s.a->setColorTransform({0, 0, 0, 1, 255, 0, 0, 0}); }, {kA}},
        ChangeCase{"alpha", [](Scene& s) { s.b->setAlpha(0.5); }, {kB}},
        ChangeCase{"hidden", [](Scene& s) { s.b->setVisible(false); }, {kB}},
        ChangeCase{"removed", [](Scene& s) { s.stage->removeChild(s.a.get()); }, {kA}},
        ChangeCase{"added", [](Scene& s) { s.stage->addChild(box(300, 200, 10, 10)); },
                   {padded(300, 200, 10, 10)}},
        ChangeCase{"redrawn_bigger",
                   [](Scene& s) {
                     // The new 40 x 20 box contains the old 20 x 20 one, so old and new areas join
                     // into just the new one.
                     s.a->graphics().clear();
                     s.a->graphics().beginFill(0);
                     s.a->graphics().drawRect(0, 0, 40, 20);
                   },
                   {padded(10, 10, 40, 20)}},
        ChangeCase{"glow_added",
                   [](Scene& s) { s.a->setFilters({rt::GlowFilter{0, 1, 8, 8, 2, 1, false, false}}); },
                   {padded(10, 10, 20, 20, 4)}},
        ChangeCase{"removed_below_another",  // b moves down a place but keeps its order
                   [](Scene& s) {
                     // b stays above whatever else is on the stage, so its area must be missing
                     // from the result although its neighbours changed.
                     s.stage->addChildAt(box(300, 10, 5, 5), 0);
                     s.stage->removeChild(s.a.get());
                   },
                   {kA, padded(300, 10, 5, 5)}},
        ChangeCase{"nothing", [](Scene&) {}, {}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(Damage, RestackingDamagesWhereTheOrderChanged) {
  Scene s;
  auto c = box(20, 20, 30, 30);  // overlaps a
  // The children are now a, b, c and the group, from bottom to top. a covers 10 to 30 and c 20 to
  // 50 on both axes, so their order matters for the pixels from 20 to 30.
  s.stage->addChild(c);
  auto group = std::make_shared<rt::Sprite>();
  group->addChild(box(300, 200, 10, 10));
  group->addChild(box(320, 200, 10, 10));
  s.stage->addChild(group);
  s.update();
  // a goes on top of c: one of the two redraws, which covers where they overlap.
  s.stage->addChild(s.a);
  auto r = s.update();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0] == kA || r[0] == padded(20, 20, 30, 30));
  // A group of three (itself and two boxes) goes below b and c: fewer objects lose their
  // order if b and c count as the ones that moved, so they are redrawn.
  s.stage->setChildIndex(group.get(), 0);
  EXPECT_EQ(s.update(), sorted({kB, padded(20, 20, 30, 30)}));
}

TEST(Damage, MovingAContainerDamagesItsChildren) {
  Scene s;
  auto group = std::make_shared<rt::Sprite>();
  group->addChild(box(0, 0, 10, 10));
  group->addChild(box(100, 0, 10, 10));
  group->setPosition(50, 200);
  s.stage->addChild(group);
  s.update();
  group->setY(250);
  // The group draws nothing itself, so it adds no rectangle, and the space between its two boxes
  // stays undamaged.
  EXPECT_EQ(s.update(), sorted({padded(50, 200, 10, 10), padded(150, 200, 10, 10),
                                padded(50, 250, 10, 10), padded(150, 250, 10, 10)}));
}

TEST(Damage, ChildrenOfAFilteredParentCarryItsReach) {
  Scene s;
  auto group = std::make_shared<rt::Sprite>();
  auto child = box(0, 0, 10, 10);
  group->addChild(child);
  group->setPosition(100, 20);
  rt::FilterList blur{rt::BlurFilter{10, 6, 2}};  // reach 10 x 6
  group->setFilters(blur);
  s.stage->addChild(group);
  s.update();
  child->setX(5);  // overlapping areas merge
  Reach r = filterReach(blur);
  ASSERT_EQ(r.x, 10);
  ASSERT_EQ(r.y, 6);
  // The child covered x 100 to 110 and now covers 105 to 115, together 15 wide. The margin of 1
  // and the reach of 10 and 6 are then added on both sides, giving {89, 13, 37, 24}.
  EXPECT_EQ(s.update(), (std::vector<rt::Rect>{{100 - 1 - 10, 20 - 1 - 6, 15 + 2 + 20, 10 + 2 + 12}}));
  // Changing the parent's filters redraws what is under it.
  group->setFilters({});
  // The old area still has the blur's reach and contains the new, unfiltered one, so the old one
  // alone comes back.
  EXPECT_EQ(s.update(), (std::vector<rt::Rect>{{105 - 1 - 10, 20 - 1 - 6, 10 + 2 + 20, 10 + 2 + 12}}));
}

TEST(Damage, MergeJoinsTouchingRectsAndCapsTheirNumber) {
  auto m = DamageTracker::merge({{0, 0, 10, 10}, {10, 0, 10, 10}, {50, 50, 5, 5}, {0, 0, 0, 0}});
  // The first two share only the edge at x = 10, which is enough to join them. The empty rectangle
  // adds no box of its own.
  EXPECT_EQ(sorted(m), sorted({{0, 0, 20, 10}, {50, 50, 5, 5}}));
  std::vector<rt::Rect> many;
  for (int i = 0; i < 40; ++i) many.push_back({i * 20.0, 0, 5, 5});
  m = DamageTracker::merge(many);
  ASSERT_EQ(m.size(), 1u);
  // The 40 rectangles have gaps of 15 and none touch, but they are more than the cap, so one union
  // of 785 x 5 replaces them.
  EXPECT_EQ(m[0], (rt::Rect{0, 0, 39 * 20 + 5, 5}));
}

TEST(Damage, ScaledBaseScalesTheAreas) {
  Scene s;
  auto r = sorted(s.tracker.update(*s.stage, rt::Matrix{2, 0, 0, 2, 0, 0}, 2));
  // The margin is added after scaling and stays one target pixel: a becomes 20 to 60 and is
  // reported as 19 to 61, not 18 to 62.
  EXPECT_EQ(r, (std::vector<rt::Rect>{padded(20, 20, 40, 40), padded(400, 200, 60, 60)}));
}

}  // namespace
}  // namespace render::test
