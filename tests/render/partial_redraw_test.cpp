// The window redraws only what changed; what it then shows must be, pixel for pixel, what a
// full redraw of the same frame shows. A box moving over a drawing redraws the drawing in
// pieces, at a scale and place that put its edges between pixels.
#include <gtest/gtest.h>

#include <functional>

#include "render/redraw_check.hpp"
#include "runtime/stage.hpp"

namespace render::test {
namespace {

std::shared_ptr<const rt::Graphics> disc() {
  auto g = std::make_shared<rt::Graphics>();
  g->lineStyle(3, 0x663300);
  g->beginFill(0xFFCC00, 0.8);
  g->drawCircle(0, 0, 37.3);
  return g;
}

struct Case {
  const char* name;
  std::function<void(rt::Stage&)> build;
  double scale;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PartialRedraw : public ::testing::TestWithParam<Case> {};

TEST_P(PartialRedraw, MatchesAFullRedraw) {
  const Case& c = GetParam();
  auto stage = std::make_shared<rt::Stage>(300, 200);
  c.build(*stage);
  auto mover = std::make_shared<rt::Shape>();
  mover->graphics().beginFill(0x3355FF);
  mover->graphics().drawRect(0, 0, 90, 90);
  stage->addChild(mover);
  int w = static_cast<int>(300 * c.scale), h = static_cast<int>(200 * c.scale);
  RedrawCheck check(w, h, rt::Matrix{c.scale, 0, 0, c.scale, 0, 0});
  for (int step = 0; step < 24; ++step) {
    mover->setPosition(20 + step * 11.3, 40 + step * 5.1);
    check.draw(*stage);
    auto d = check.compare(*stage);
    ASSERT_FALSE(d) << c.name << ", step " << step << ": " << d->pixels << " pixels up to "
                    << d->maxDelta << " apart in " << d->area.x << "," << d->area.y << " "
                    << d->area.width << "x" << d->area.height;
    if (step > 0) {
      double area = 0;
      for (const auto& r : check.renderer().lastRedrawn()) area += r.width * r.height;
      EXPECT_GT(area, 0);
      EXPECT_LT(area, 0.6 * w * h) << "only around the box";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, PartialRedraw,
    ::testing::Values(
        Case{"letter",
             [](rt::Stage& st) {
               auto t = std::make_shared<rt::TextField>();
               t->setBox(110, 134.4);
               t->setFormat({"Sans", 96, 0xFF5A5F, true, rt::TextFormat::Center});
               t->setText("T");
               t->setPosition(64.64, 32.8);
               st.addChild(t);
             },
             1.0},
        Case{"one_drawing_shared_by_two_shapes",
             [](rt::Stage& st) {
               auto g = disc();
               for (double x : {90.0, 190.0}) {
                 auto s = std::make_shared<rt::Shape>(g);
                 s->setPosition(x, 80);
                 st.addChild(s);
               }
             },
             1.0417},
        Case{"scaled_smoothed_picture",
             [](rt::Stage& st) {
               auto data = rt::BitmapData::create(40, 30);
               for (int y = 0; y < 30; ++y)
                 for (int x = 0; x < 40; ++x)
                   data->pixels[y * 40 + x] = 0xFF000000u | (x * 6) << 16 | (y * 8) << 8 | 0x40;
               auto b = std::make_shared<rt::Bitmap>(data, true);
               b->setScale(5.3);
               b->setRotation(3);
               b->setPosition(30.4, 20.7);
               st.addChild(b);
             },
             1.35}),
    [](const auto& i) { return std::string(i.param.name); });

// Opaque rectangles on whole pixels are filled straight into the target, not through a
// picture: they must come out as the same pixels as a picture of them does (a drawing with
// an invisible extra path goes through one), tinted, flipped, in a scaled frame, over
// what is below.
TEST(PartialRedraw, BoxesOnWholePixelsMatchTheirPictures) {
  struct Box {
    double x, y, w, h, sx, sy;
    uint32_t color;
    rt::ColorTransform tint;
  };
  const Box boxes[] = {{10, 10, 60, 40, 1, 1, 0x3366CC, {}},
                       {50, 30, 80, 20, 1, 1, 0xCC3300, {0.5, 1, 1, 1, 40, 0, 0, 0}},
                       {200, 90, 40, 30, -1, 2, 0x22AA44, {}},
                       {120, 120, 70, 50, 1, 1, 0xFFEE00, {1, 1, 1, 2, 0, 0, 0, 0}}};
  auto scene = [&](bool throughPictures) {
    auto stage = std::make_shared<rt::Stage>(300, 200);
    auto under = std::make_shared<rt::Shape>(disc());
    under->setPosition(100, 80);
    stage->addChild(under);
    for (const auto& b : boxes) {
      auto s = std::make_shared<rt::Shape>();
      s->graphics().beginFill(b.color);
      s->graphics().drawRect(0, 0, b.w, b.h);
      if (throughPictures) {
        s->graphics().beginFill(0, 0);
        s->graphics().drawRect(0, 0, 1, 1);
      }
      s->setPosition(b.x, b.y);
      s->setScaleX(b.sx);
      s->setScaleY(b.sy);
      s->setColorTransform(b.tint);
      stage->addChild(s);
    }
    return stage;
  };
  auto straight = scene(false), pictured = scene(true);
  for (double scale : {1.0, 2.0}) {
    int w = static_cast<int>(300 * scale), h = static_cast<int>(200 * scale);
    cairo_surface_t* a = createImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_t* b = createImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    ASSERT_TRUE(a && b);
    rt::Matrix base{scale, 0, 0, scale, 0, 0};
    renderToSurface(*straight, a, base, 0xFFFFFF);
    renderToSurface(*pictured, b, base, 0xFFFFFF);
    auto d = comparePictures(a, b);
    EXPECT_FALSE(d) << "at " << scale << ": " << d->pixels << " pixels up to " << d->maxDelta
                    << " apart in " << d->area.x << "," << d->area.y;
    cairo_surface_destroy(a);
    cairo_surface_destroy(b);
  }
}

// What the check reports when the window's picture kept something wrongly: the box around
// the wrong pixels, how many, how far off.
TEST(RedrawCheck, ReportsWhereThePicturesDiffer) {
  auto stage = std::make_shared<rt::Stage>(100, 80);
  auto s = std::make_shared<rt::Shape>();
  s->graphics().beginFill(0x2255AA);
  s->graphics().drawRect(0, 0, 100, 80);
  stage->addChild(s);
  RedrawCheck check(100, 80, {});
  check.draw(*stage);
  EXPECT_FALSE(check.compare(*stage));
  // A stale piece: a strip of another colour the redraw left behind.
  cairo_t* c = cairo_create(check.picture());
  cairo_set_source_rgb(c, 1, 1, 1);
  cairo_rectangle(c, 40, 30, 5, 3);
  cairo_fill(c);
  cairo_destroy(c);
  auto d = check.compare(*stage);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->area, (rt::Rect{40, 30, 5, 3}));
  EXPECT_EQ(d->pixels, 15);
  EXPECT_EQ(d->maxDelta, 0xFF - 0x22);
  // A channel one step off is a difference too, unless allowed.
  cairo_surface_t* other = createImageSurface(CAIRO_FORMAT_ARGB32, 100, 80);
  ASSERT_TRUE(other);
  c = cairo_create(other);
  cairo_set_source_surface(c, check.reference(), 0, 0);
  cairo_paint(c);
  cairo_destroy(c);
  cairo_surface_flush(other);
  reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(other))[0] += 1;
  cairo_surface_mark_dirty(other);
  auto one = comparePictures(check.reference(), other);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->pixels, 1);
  EXPECT_FALSE(comparePictures(check.reference(), other, 1));
  cairo_surface_destroy(other);
}

}  // namespace
}  // namespace render::test
