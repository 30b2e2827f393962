// Damage-only frames skip what lies outside the damage, and shapes that only move are
// copied from pictures made at an earlier place; either way the window must show, pixel
// for pixel, what a full redraw shows. The damage merge must stay cheap for many rects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "render/redraw_check.hpp"
#include "runtime/stage.hpp"

namespace render::test {
namespace {

bool inside(const rt::Rect& a, const rt::Rect& b) {
  return a.x >= b.x && a.y >= b.y && a.right() <= b.right() && a.bottom() <= b.bottom();
}
// A w x w box at (x, y) as the tracker rounds it: whole pixels and one of margin.
rt::Rect padded(double x, double y, double w) { return {x - 1, y - 1, w + 2, w + 2}; }
bool touch(const rt::Rect& a, const rt::Rect& b) {
  return a.x <= b.right() && b.x <= a.right() && a.y <= b.bottom() && b.y <= a.bottom();
}

struct MergeCase {
  const char* name;
  int count;
  double size;  // largest side
};
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class Merge : public ::testing::TestWithParam<MergeCase> {};

// Every rectangle is covered, the results do not touch (or are the one union), and there
// are never more than the cap.
TEST_P(Merge, CoversEveryRectWithFewApartOnes) {
  const MergeCase& c = GetParam();
  std::mt19937 rng(c.count);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  std::vector<rt::Rect> in;
  for (int i = 0; i < c.count; ++i)
    in.push_back({std::floor(uni(0, 1000)), std::floor(uni(0, 700)), std::ceil(uni(1, c.size)),
                  std::ceil(uni(1, c.size))});
  auto out = DamageTracker::merge(in);
  ASSERT_FALSE(out.empty());
  EXPECT_LE(out.size(), DamageTracker::kMaxRects);
  for (const auto& r : in) {
    bool covered = false;
    for (const auto& o : out) covered = covered || inside(r, o);
    EXPECT_TRUE(covered) << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
  for (size_t i = 0; i < out.size(); ++i)
    for (size_t j = i + 1; j < out.size(); ++j) EXPECT_FALSE(touch(out[i], out[j]));
}

INSTANTIATE_TEST_SUITE_P(Sets, Merge,
                         ::testing::Values(MergeCase{"few_small", 6, 30}, MergeCase{"some", 20, 60},
                                           MergeCase{"many_small", 3000, 8},
                                           MergeCase{"many_large", 2000, 300}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Merge, BoxesGrownByAMergeJoinWhatTheyNowTouch) {
  // a and b touch; their box reaches c, which neither of them does; d stays apart.
  auto out = DamageTracker::merge(
      {{0, 0, 10, 10}, {9, 9, 10, 10}, {0, 15, 4, 4}, {200, 200, 5, 5}});
  ASSERT_EQ(out.size(), 2u);
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.x < b.x; });
  EXPECT_EQ(out[0], (rt::Rect{0, 0, 19, 19}));
  EXPECT_EQ(out[1], (rt::Rect{200, 200, 5, 5}));
}

std::shared_ptr<rt::Shape> blob(double x, double y, double r, uint32_t color) {
  auto s = std::make_shared<rt::Shape>();
  s->graphics().lineStyle(1.5, 0x222222);
  s->graphics().beginFill(color, 0.85);
  s->graphics().drawEllipse(-r, -r * 0.7, 2 * r, 1.4 * r);
  s->setPosition(x, y);
  return s;
}

// A scene of nested groups, a filtered group, texts and a picture, with a few things moving
// by fractions of a pixel, turning and fading among many still ones.
struct Scene {
  std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>(400, 300);
  std::shared_ptr<rt::Shape> slider, turner, fader;
  std::shared_ptr<rt::Container> drifting;
  Scene() {
    for (int row = 0; row < 3; ++row) {
      auto g = std::make_shared<rt::Container>();
      g->setPosition(0, row * 100.0);
      for (int i = 0; i < 12; ++i) g->addChild(blob(15 + i * 33.3, 40, 14, 0x3366CC + i * 0x0A0500));
      stage->addChild(g);
    }
    auto glowing = std::make_shared<rt::Container>();
    glowing->addChild(blob(300, 150, 20, 0xFF8800));
    glowing->setFilters({rt::GlowFilter{0x00FF00, 1, 8, 8, 2, 1, false, false}});
    stage->addChild(glowing);
    auto label = std::make_shared<rt::TextField>();
    label->setBox(120, 30);
    label->setText("Well done!");
    label->setPosition(140, 250);
    stage->addChild(label);
    auto pic = std::make_shared<rt::BitmapData>();
    pic->width = pic->height = 16;
    pic->pixels.assign(256, 0xFF00AA55);
    auto bm = std::make_shared<rt::Bitmap>();
    bm->setData(pic);
    bm->setPosition(360, 20);
    stage->addChild(bm);
    slider = blob(40, 160, 18, 0xCC2222);
    turner = blob(200, 120, 22, 0x22AA22);
    fader = blob(330, 240, 16, 0x8822CC);
    drifting = std::make_shared<rt::Container>();
    drifting->addChild(blob(0, 0, 10, 0xEEEE00));
    drifting->addChild(blob(18, 6, 8, 0x00EEEE));
    drifting->setPosition(90, 60);
    for (auto& s : {slider, turner, fader}) stage->addChild(s);
    stage->addChild(drifting);
  }
  void step(int i) {
    slider->setX(40 + i * 3.37);
    turner->setRotation(i * 7.5);
    fader->setAlpha(0.3 + 0.02 * (i % 30));
    drifting->setPosition(90 + i * 0.3, 60 + i * 0.45);
  }
};

// Objects added, removed, restacked, moved to another group, hidden and shown, a few each
// frame: the damage walk and the culled redraw follow their list of last frame's objects,
// which every such change breaks somewhere.
TEST(CulledRedraw, FollowsTheTreeThroughAddsRemovesAndRestacking) {
  auto stage = std::make_shared<rt::Stage>(400, 300);
  std::vector<std::shared_ptr<rt::Container>> groups;
  for (int g = 0; g < 4; ++g) {
    auto c = std::make_shared<rt::Container>();
    c->setPosition(g * 90.0, g * 60.0);
    for (int i = 0; i < 8; ++i) c->addChild(blob(20 + i * 12.5, 30 + (i % 3) * 15, 9, 0x3366CC + i * 0x110500));
    stage->addChild(c);
    groups.push_back(c);
  }
  std::mt19937 rng(5);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  RedrawCheck check(400, 300, rt::Matrix{});
  check.draw(*stage);
  for (int frame = 1; frame <= 120; ++frame) {
    for (int edit = 0; edit < 3; ++edit) {
      auto& g = groups[pick(4)];
      int n = g->numChildren();
      switch (pick(6)) {
        case 0: g->addChildAt(blob(pick(300), pick(200), 6 + pick(10), rng() & 0xFFFFFF), n ? pick(n + 1) : 0); break;
        case 1: if (n) g->removeChildAt(pick(n)); break;
        case 2: if (n > 1) g->setChildIndex(g->getChildAt(pick(n)).get(), pick(n)); break;
        case 3: if (n) groups[pick(4)]->addChild(g->getChildAt(pick(n))); break;
        case 4: if (n) { auto c = g->getChildAt(pick(n)); c->setVisible(!c->visible()); } break;
        case 5: stage->setChildIndex(g.get(), pick(4)); break;
      }
    }
    check.draw(*stage);
    auto d = check.compare(*stage);
    ASSERT_FALSE(d) << "frame " << frame << ": " << d->pixels << " pixels up to " << d->maxDelta
                    << " apart in " << d->area.x << "," << d->area.y << " " << d->area.width
                    << "x" << d->area.height;
  }
}

struct SpreadCase {
  const char* name;
  int count;
  double size;
  double spread;  // the rectangles lie in a square this big
  bool whole;     // comes back as one box for a whole redraw
};
void PrintTo(const SpreadCase& c, std::ostream* os) { *os << c.name; }

class DamageShare : public ::testing::TestWithParam<SpreadCase> {};

// Damage plainly past the share is handed back as one box without merging; below it, or
// heaped in one place however many rectangles there are, it is merged as before.
TEST_P(DamageShare, PastTheShareComesBackWhole) {
  const SpreadCase& c = GetParam();
  auto stage = std::make_shared<rt::Stage>(1000, 700);
  std::mt19937 rng(c.count);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  std::vector<std::shared_ptr<rt::Shape>> shapes;
  for (int i = 0; i < c.count; ++i) {
    auto s = std::make_shared<rt::Shape>();
    s->graphics().beginFill(0x808080);
    s->graphics().drawRect(0, 0, c.size, c.size);
    s->setPosition(2 + std::floor(uni(0, c.spread)), 2 + std::floor(uni(0, c.spread * 0.7)));
    stage->addChild(s);
    shapes.push_back(s);
  }
  rt::Rect target{0, 0, 1000, 700};
  DamageTracker tracker;
  tracker.update(*stage, {}, 1, target, CairoRenderer::kFullRedrawShare);
  std::vector<rt::Rect> moved;
  for (auto& s : shapes) {
    moved.push_back(padded(s->x(), s->y(), c.size));
    s->setX(s->x() + 3);
    moved.push_back(padded(s->x(), s->y(), c.size));
  }
  auto out = tracker.update(*stage, {}, 1, target, CairoRenderer::kFullRedrawShare);
  ASSERT_FALSE(out.empty());
  for (const auto& r : moved) {
    bool covered = false;
    for (const auto& o : out) covered = covered || inside(r, o);
    EXPECT_TRUE(covered) << r.x << "," << r.y << " " << r.width << "x" << r.height << " of " << out.size();
  }
  double area = 0;
  for (const auto& o : out) area += o.width * o.height;
  if (c.whole) {
    EXPECT_EQ(out.size(), 1u);
    EXPECT_GT(area, CairoRenderer::kFullRedrawShare * target.width * target.height);
  } else {
    EXPECT_EQ(out, DamageTracker::merge(moved));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Spreads, DamageShare,
    ::testing::Values(SpreadCase{"few_apart", 10, 20, 900, false},
                      SpreadCase{"many_small_apart", 400, 6, 900, false},
                      SpreadCase{"many_heaped", 1500, 12, 120, false},
                      SpreadCase{"many_everywhere", 1500, 14, 900, true},
                      SpreadCase{"some_large", 40, 200, 700, true}),
    [](const auto& i) { return std::string(i.param.name); });

struct PlaceCase {
  const char* name;
  double scale;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class CulledAndCopied : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(CulledAndCopied, MatchesAFullRedrawEveryFrame) {
  const PlaceCase& c = GetParam();
  Scene s;
  int w = static_cast<int>(400 * c.scale), h = static_cast<int>(300 * c.scale);
  RedrawCheck check(w, h, rt::Matrix{c.scale, 0, 0, c.scale, 0, 0});
  check.draw(*s.stage);
  size_t everything = check.renderer().lastDrawCalls();
  for (int i = 1; i <= 60; ++i) {
    s.step(i);
    check.draw(*s.stage);
    auto d = check.compare(*s.stage);
    ASSERT_FALSE(d) << "frame " << i << ": " << d->pixels << " pixels up to " << d->maxDelta
                    << " apart in " << d->area.x << "," << d->area.y << " " << d->area.width
                    << "x" << d->area.height;
    // Only what lies in the damage is drawn at all.
    EXPECT_LT(check.renderer().lastDrawCalls(), everything / 2) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, CulledAndCopied,
                         ::testing::Values(PlaceCase{"one", 1}, PlaceCase{"fractional", 1.37}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(MovingShapes, AreCopiedFromPicturesOnceTheirPlacementsRecur) {
  auto stage = std::make_shared<rt::Stage>(400, 300);
  auto mover = blob(30, 100, 20, 0xCC2222);
  stage->addChild(mover);
  cairo_surface_t* target = createImageSurface(CAIRO_FORMAT_ARGB32, 400, 300);
  CairoRenderer r(target);
  for (int i = 0; i < 200; ++i) {
    mover->setPosition(30 + i * 1.3, 100 + i * 0.25);  // never the same place twice
    r.renderFrame(*stage, {}, 0xFFFFFF);
  }
  // A picture for each offset within a pixel it met, not one for each place.
  EXPECT_GE(r.cachedShapeRasters(), 1u);
  EXPECT_LE(r.cachedShapeRasters(), size_t(CairoRenderer::kPlacementSteps * CairoRenderer::kPlacementSteps));
  cairo_surface_destroy(target);
}

// A drawing wider than the target (a river's waves) that moves along: its pictures are cut
// near the target on a coarse grid of its own, so it meets areas it has pictures for
// instead of a new one each frame, and the window still shows what a full redraw shows.
TEST(MovingShapes, WiderThanTheTargetAreCopiedAsTheyMove) {
  auto stage = std::make_shared<rt::Stage>(400, 300);
  auto waves = std::make_shared<rt::Shape>();
  waves->graphics().lineStyle(6, 0x2266CC, 0.85);
  waves->graphics().moveTo(0, 0);
  for (int i = 0; i < 24; ++i) waves->graphics().curveTo(i * 40 + 20, i % 2 ? 12 : -12, i * 40 + 40, 0);
  stage->addChild(blob(200, 100, 30, 0x33AA33));
  stage->addChild(waves);
  RedrawCheck check(400, 300, {});
  int filled = 0;
  for (int i = 0; i < 200; ++i) {
    waves->setPosition(-i * 1.3, 250.25);  // never the same place twice
    check.draw(*stage);
    auto d = check.compare(*stage);
    ASSERT_FALSE(d) << "frame " << i << ": " << d->pixels << " pixels up to " << d->maxDelta
                    << " apart";
    if (i >= 100) filled += check.renderer().lastFilled() > 0;
  }
  EXPECT_LE(filled, 20) << "frames of the second half whose waves were filled afresh";
}

// Placing shapes on a grid of a fraction of a pixel moves their edges by at most half a
// step: an edge pixel's coverage changes by at most that much.
TEST(MovingShapes, PlacementOnTheGridLooksTheSameAsExact) {
  Scene s;
  cairo_surface_t* grid = createImageSurface(CAIRO_FORMAT_ARGB32, 548, 411);
  cairo_surface_t* exact = createImageSurface(CAIRO_FORMAT_ARGB32, 548, 411);
  CairoRenderer onGrid(grid), atExact(exact);
  atExact.setExactPlacement(true);
  rt::Matrix base{1.37, 0, 0, 1.37, 0, 0};
  for (int i : {0, 7, 13}) {
    s.step(i);
    onGrid.renderFrame(*s.stage, base, 0xFFFFFF);
    atExact.renderFrame(*s.stage, base, 0xFFFFFF);
    cairo_surface_flush(grid);
    cairo_surface_flush(exact);
    // Rounding x and y each by up to half a step moves a slanted edge by up to 1.41 of that.
    int bound = static_cast<int>(std::ceil(255 * std::sqrt(2.0) / (2 * CairoRenderer::kPlacementSteps))) + 2;
    auto d = comparePictures(grid, exact, bound);
    EXPECT_FALSE(d) << "frame " << i << ": " << d->pixels << " pixels up to " << d->maxDelta << " apart";
  }
  cairo_surface_destroy(grid);
  cairo_surface_destroy(exact);
}

}  // namespace
}  // namespace render::test
