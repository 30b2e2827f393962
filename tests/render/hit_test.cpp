// Exact-shape hit tests agree with what is drawn: a point well inside the painted pixels
// hits, a point well away from them does not.
#include <gtest/gtest.h>

#include <functional>

#include "render_util.hpp"
#include "tests/support/case_names.hpp"

namespace render::test {
namespace {

using testsupport::PrintTo;

// x and y place the holder, while rotation and scale act on the shape inside it. Cases leave off
// trailing values, so the defaults must mean "no change".
struct HitCase {
  const char* name;
  std::function<void(rt::Graphics&)> draw;
  double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

class HitAgreesWithDrawing : public ::testing::TestWithParam<HitCase> {};

// The painted alpha is the expected answer, so a case needs no list of points. The first
// disagreement ends that case.
TEST_P(HitAgreesWithDrawing, OnAGridOfPoints) {
  const auto& c = GetParam();
  constexpr int kW = 300, kH = 300, kBand = 2;
  auto stage = std::make_shared<rt::Stage>(kW, kH);
  auto holder = std::make_shared<rt::Sprite>();  // the shape sits one level down
  holder->setPosition(c.x, c.y);
  auto shape = std::make_shared<rt::Shape>();
  c.draw(shape->graphics());
  shape->setRotation(c.rotation);
  shape->setScaleX(c.scaleX);
  shape->setScaleY(c.scaleY);
  holder->addChild(shape);
  stage->addChild(holder);
  auto img = renderImage(*stage, kW, kH);

  int inside = 0, outside = 0;
  // Starting and stopping kBand short of the edges keeps the 5 by 5 window below inside the
  // picture.
  for (int y = kBand; y < kH - kBand; y += 2)
    for (int x = kBand; x < kW - kBand; x += 2) {
      int lo = 255, hi = 0;
      for (int dy = -kBand; dy <= kBand; ++dy)
        for (int dx = -kBand; dx <= kBand; ++dx) {
          int a = img->alpha(x + dx, y + dy);
          lo = std::min(lo, a), hi = std::max(hi, a);
        }
      double px = x + 0.5, py = y + 0.5;  // the pixel's centre
      // Any alpha above zero counts as paint, so a fill at 0.3 must hit too. A window with both
      // painted and empty pixels lies on an edge, where smoothing blurs the answer, and is
      // skipped.
      if (lo > 0) {
        ++inside;
        ASSERT_TRUE(shape->hitTestPoint(px, py, true)) << c.name << " painted at " << x << "," << y;
      } else if (hi == 0) {
        ++outside;
        ASSERT_FALSE(shape->hitTestPoint(px, py, true)) << c.name << " empty at " << x << "," << y;
      }
    }
  // Both kinds of points were really checked.
  EXPECT_GT(inside, 300) << c.name;
  // Without these floors a blank or fully covered picture would pass. The plain rect gives 58 by
  // 33 inside points, 1914 in all.
  EXPECT_GT(outside, 300) << c.name;
}

const HitCase kHitCases[] = {
    {"rect",
     [](rt::Graphics& g) {
       g.beginFill(0x336699);
       g.drawRect(0, 0, 120, 70);
     },
     60, 80},
    {"rect_translucent_rotated",
     [](rt::Graphics& g) {
       g.beginFill(0x336699, 0.3);  // faint, but still there to tap
       g.drawRect(-60, -35, 120, 70);
     },
     150, 150, 30},
    {"ellipse",
     [](rt::Graphics& g) {
       g.beginFill(0xCC3300);
       g.drawEllipse(0, 0, 200, 110);
     },
     40, 90},
    {"ellipse_scaled",
     [](rt::Graphics& g) {
       g.beginFill(0xCC3300);
       // Centred on the shape's own origin, so it turns about its middle; scaling makes it 220 by
       // 84.
       g.drawEllipse(-50, -30, 100, 60);
     },
     150, 150, -20, 2.2, 1.4},
    {"even_odd_ring",
     [](rt::Graphics& g) {
       // Points within 60 of the centre lie in both circles, so they stay empty and must miss,
       // though they are inside the outline.
       g.setEvenOdd(true);
       g.beginFill(0x22AA44);
       g.drawCircle(0, 0, 110);
       g.drawCircle(0, 0, 60);
     },
     150, 150},
    {"ring_with_rect_hole",
     [](rt::Graphics& g) {
       g.setEvenOdd(true);
       g.beginFill(0x22AA44);
       g.drawRoundRect(-120, -90, 240, 180, 30);
       g.drawRect(-50, -40, 100, 80);
     },
     150, 150, 15},
    {"thick_polyline",
     [](rt::Graphics& g) {
       // With no fill, only points within 9 of the line should hit, not the space between its
       // arms.
       g.lineStyle(18, 0x000000);
       g.moveTo(20, 250);
       g.lineTo(80, 40);
       g.lineTo(140, 240);  // a sharp turn: the round join shows
       g.lineTo(280, 120);
     },
     0, 0},
    {"curved_stroke_and_fill",
     [](rt::Graphics& g) {
       g.lineStyle(12, 0x880088);
       g.beginFill(0xFFCC00);
       g.moveTo(0, 0);
       g.curveTo(100, -80, 200, 0);
       g.cubicCurveTo(220, 80, 40, 140, 0, 0);
     },
     50, 120},
};

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, HitAgreesWithDrawing, ::testing::ValuesIn(kHitCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace render::test
