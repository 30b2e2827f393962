// A composed scene of shapes, tints and every filter kind, compared with a stored picture
// within a small tolerance. Set TAMORELO_UPDATE_GOLDEN=1 to rewrite the picture after a
// deliberate change of the look (and look at it before committing it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "render_util.hpp"

namespace render::test {
namespace {

std::shared_ptr<rt::Shape> shape(std::function<void(rt::Graphics&)> draw, double x, double y) {
  auto s = std::make_shared<rt::Shape>();
  draw(s->graphics());
  s->setPosition(x, y);
  return s;
}

std::shared_ptr<rt::Stage> scene() {
  auto stage = std::make_shared<rt::Stage>(320, 240);
  auto star = [](rt::Graphics& g) {
    g.lineStyle(3, 0x663300);
    g.beginFill(0xFFCC00);
    for (int i = 0; i < 10; ++i) {
      double a = i * M_PI / 5 - M_PI / 2, r = i % 2 ? 14 : 32;
      if (i == 0) g.moveTo(r * std::cos(a), r * std::sin(a));
      else g.lineTo(r * std::cos(a), r * std::sin(a));
    }
    g.closePath();
  };
  auto glow = shape(star, 50, 50);
  glow->setFilters({rt::GlowFilter{0x33CCFF, 1, 12, 12, 2, 2, false, false}});
  auto shadow = shape(star, 140, 50);
  shadow->setFilters({rt::DropShadowFilter{}});
  auto blurred = shape(star, 230, 50);
  blurred->setFilters({rt::BlurFilter{6, 2, 2}});
  auto grey = shape(star, 50, 150);
  grey->setFilters({rt::ColorMatrixFilter::grayscale(), rt::GlowFilter{0xFF0000, 0.6, 8, 8, 3, 1, true, false}});
  auto red = shape(star, 140, 150);
  red->setColorTransform({1, 0, 0, 1, 255, 0, 0, 0});
  red->setRotation(20);
  auto ring = shape(
      [](rt::Graphics& g) {
        g.setEvenOdd(true);
        g.beginFill(0x22AA44, 0.8);
        g.drawCircle(0, 0, 34);
        g.drawRoundRect(-15, -15, 30, 30, 8);
      },
      230, 150);
  ring->setFilters({rt::DropShadowFilter{6, 135, 0x000044, 0.7, 6, 6, 1, 2, false, false, false}});
  auto group = std::make_shared<rt::Sprite>();
  group->addChild(glow);
  group->addChild(shadow);
  group->setAlpha(0.9);
  for (auto& o : std::vector<rt::DisplayPtr>{group, blurred, grey, red, ring}) stage->addChild(o);
  return stage;
}

TEST(Golden, FiltersAndTintsScene) {
  auto stage = scene();
  auto img = renderImage(*stage, 320, 240, 0xF0F0E0);
  std::string path = std::string(TAMORELO_TEST_DATA) + "/golden/filters_scene.png";
  const char* update = std::getenv("TAMORELO_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(cairo_surface_write_to_png(img->surface(), path.c_str()), CAIRO_STATUS_SUCCESS);
    GTEST_SKIP() << "rewrote " << path;
  }
  cairo_surface_t* ref = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(ref), CAIRO_STATUS_SUCCESS) << "missing " << path;
  ASSERT_EQ(cairo_image_surface_get_width(ref), 320);
  ASSERT_EQ(cairo_image_surface_get_height(ref), 240);
  cairo_surface_flush(ref);
  auto* rp = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(ref));
  int rs = cairo_image_surface_get_stride(ref) / 4;
  int off = 0, worst = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      uint32_t p = img->at(x, y), q = rp[y * rs + x];
      int d = 0;
      for (int sh = 0; sh < 32; sh += 8)
        d = std::max(d, std::abs(int((p >> sh) & 0xff) - int((q >> sh) & 0xff)));
      worst = std::max(worst, d);
      off += d > 2;
    }
  cairo_surface_destroy(ref);
  // Anti-aliasing may move a channel by a step or two; nothing else may change.
  EXPECT_LE(off, 320 * 240 / 500) << "pixels off by more than 2 (worst " << worst << ")";
  EXPECT_LE(worst, 24);
}

}  // namespace
}  // namespace render::test
