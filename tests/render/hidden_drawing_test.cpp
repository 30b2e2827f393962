// What an opaque rectangle drawn later covers is neither drawn nor counted as damage: a
// module's background over the map with its turning sun. The window must still show, pixel
// for pixel, what a full redraw of everything shows, whatever the cover does.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "render/redraw_check.hpp"
#include "runtime/stage.hpp"

namespace render::test {
namespace {

std::shared_ptr<rt::Shape> rect(double x, double y, double w, double h, uint32_t color,
                                double alpha = 1) {
  auto s = std::make_shared<rt::Shape>();
  s->graphics().beginFill(color, alpha);
  s->graphics().drawRect(0, 0, w, h);
  s->setPosition(x, y);
  return s;
}

std::shared_ptr<rt::Shape> star(double x, double y, double r) {
  auto s = std::make_shared<rt::Shape>();
  s->graphics().lineStyle(2, 0x884400);
  s->graphics().beginFill(0xFFCC00);
  for (int i = 0; i < 10; ++i) {
    double a = i * M_PI / 5, k = i % 2 ? r * 0.45 : r;
    if (i == 0) s->graphics().moveTo(k * std::cos(a), k * std::sin(a));
    else s->graphics().lineTo(k * std::cos(a), k * std::sin(a));
  }
  s->graphics().closePath();
  s->setPosition(x, y);
  return s;
}

// A map below (a sky, a turning sun, a drifting cloud), a module's opaque background over
// it, and the module's own moving piece on top.
struct Scene {
  std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>(400, 300);
  std::shared_ptr<rt::Container> map = std::make_shared<rt::Container>();
  std::shared_ptr<rt::Shape> sun = star(60, 60, 40);
  std::shared_ptr<rt::Shape> cloud = rect(150, 40, 60, 25, 0xEEEEFF, 0.8);
  std::shared_ptr<rt::Container> module = std::make_shared<rt::Container>();
  std::shared_ptr<rt::Shape> cover = rect(0, 0, 400, 300, 0x223355);
  std::shared_ptr<rt::Shape> piece = star(200, 150, 25);
  Scene() {
    map->addChild(rect(0, 0, 400, 300, 0x88CCFF));
    map->addChild(sun);
    map->addChild(cloud);
    stage->addChild(map);
    module->addChild(cover);
    module->addChild(piece);
    stage->addChild(module);
  }
  // The map keeps moving under the module whatever happens to the cover.
  void animate(int i) {
    sun->setRotation(i * 7.0);
    cloud->setX(150 + i * 1.3);
    piece->setX(200 + 20 * std::sin(i * 0.3));
  }
};

struct Case {
  const char* name;
  std::function<void(Scene&, int)> change;  // what happens to the cover at frame i
  bool staysHidden;                         // the map never shows: no damage from it
};

const Case kCases[] = {
    {"still", [](Scene&, int) {}, true},
    {"slides_off", [](Scene& s, int i) { s.cover->setX(i * 6.5); }, false},
    {"fades", [](Scene& s, int i) { s.cover->setAlpha(i < 10 || i > 20 ? 1 : 0.6); }, false},
    {"tinted_see_through",
     [](Scene& s, int i) {
       if (i == 10) s.cover->setColorTransform({1, 1, 1, 1, 0, 0, 0, -80});
       if (i == 20) s.cover->setColorTransform({});
     },
     false},
    {"goes_below_the_map",
     [](Scene& s, int i) {
       if (i == 10) s.module->setChildIndex(s.cover.get(), 0), s.stage->setChildIndex(s.module.get(), 0);
       if (i == 20) s.stage->setChildIndex(s.module.get(), 1);
     },
     false},
    {"hidden_then_shown", [](Scene& s, int i) { s.cover->setVisible(i < 10 || i > 20); }, false},
    {"removed_then_put_back",
     [](Scene& s, int i) {
       if (i == 10) s.module->removeChild(s.cover.get());
       if (i == 20) s.module->addChildAt(s.cover, 0);
     },
     false},
    {"redrawn_see_through",
     [](Scene& s, int i) {
       if (i != 10 && i != 20) return;
       s.cover->graphics().clear();
       s.cover->graphics().beginFill(0x223355, i == 10 ? 0.9 : 1);
       s.cover->graphics().drawRect(0, 0, 400, 300);
     },
     false},
    {"turned", [](Scene& s, int i) { s.cover->setRotation(i >= 10 && i <= 20 ? 3 : 0); }, false},
    {"filtered",
     [](Scene& s, int i) {
       if (i == 10) s.module->setFilters({rt::BlurFilter{6, 6, 1}});
       if (i == 20) s.module->setFilters({});
     },
     false},
    {"shrunk_off_the_edges",
     [](Scene& s, int i) { s.cover->setScale(i >= 10 && i <= 20 ? 0.9 + i * 0.001 : 1); }, false},
};

struct Placed {
  Case c;
  double scale;
};
void PrintTo(const Placed& p, std::ostream* os) { *os << p.c.name << " at " << p.scale; }

class HiddenDrawing : public ::testing::TestWithParam<Placed> {};

TEST_P(HiddenDrawing, WindowMatchesAFullRedrawOfEverything) {
  const Placed& p = GetParam();
  Scene s;
  int w = static_cast<int>(400 * p.scale), h = static_cast<int>(300 * p.scale);
  RedrawCheck check(w, h, rt::Matrix{p.scale, 0, 0, p.scale, 0, 0});
  check.draw(*s.stage);
  for (int i = 1; i <= 30; ++i) {
    s.animate(i);
    p.c.change(s, i);
    check.draw(*s.stage);
    auto d = check.compare(*s.stage);
    ASSERT_FALSE(d) << "frame " << i << ": " << d->pixels << " pixels up to " << d->maxDelta
                    << " apart in " << d->area.x << "," << d->area.y << " " << d->area.width
                    << "x" << d->area.height;
    if (p.c.staysHidden) {
      // Only the module's piece redraws, and nothing of the map is drawn.
      double area = 0;
      for (const auto& r : check.renderer().lastRedrawn()) area += r.width * r.height;
      EXPECT_LT(area, 0.1 * w * h) << "frame " << i;
      EXPECT_LE(check.renderer().lastDrawCalls(), 2u) << "frame " << i;
    }
  }
}

std::vector<Placed> placed() {
  std::vector<Placed> v;
  for (const auto& c : kCases)
    for (double scale : {1.0, 1.37}) v.push_back({c, scale});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Covers, HiddenDrawing, ::testing::ValuesIn(placed()),
                         [](const auto& i) {
                           return std::string(i.param.c.name) + (i.param.scale == 1 ? "" : "_scaled");
                         });

// A whole frame skips the hidden part too, and draws the same as one that does not.
TEST(HiddenDrawing, AWholeFrameSkipsWhatIsCovered) {
  Scene s;
  cairo_surface_t* a = createImageSurface(CAIRO_FORMAT_ARGB32, 400, 300);
  cairo_surface_t* b = createImageSurface(CAIRO_FORMAT_ARGB32, 400, 300);
  CairoRenderer skipping(a), everything(b);
  everything.setSkipHidden(false);
  for (int i = 0; i < 3; ++i) {
    s.animate(i);
    skipping.renderFrame(*s.stage, {}, 0xFFFFFF);
    everything.renderFrame(*s.stage, {}, 0xFFFFFF);
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    EXPECT_FALSE(comparePictures(a, b)) << "frame " << i;
    EXPECT_EQ(skipping.lastDrawCalls(), 2u) << "the cover and the piece";
    EXPECT_EQ(everything.lastDrawCalls(), 5u);
  }
  cairo_surface_destroy(a);
  cairo_surface_destroy(b);
}

}  // namespace
}  // namespace render::test
