// A composed scene of shapes, tints and every filter kind, compared with a stored picture
// within a small tolerance. Set TAMORELO_UPDATE_GOLDEN=1 to rewrite the picture after a
// deliberate change of the look (and look at it before committing it).
#include <gtest/gtest.h>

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
  expectMatchesGolden(*img, std::string(TAMORELO_TEST_DATA) + "/golden/filters_scene.png");
}

}  // namespace
}  // namespace render::test
