// A shape moving inside a filtered group inside a glowing group: its old and new places
// spread by both filters, one after the other, so the damage must reach as far as both
// together. The damage-only redraw must match a full redraw at every step.
#include <gtest/gtest.h>

#include "render/redraw_check.hpp"
#include "runtime/stage.hpp"

namespace render::test {
namespace {

TEST(NestedFilterRedraw, AMoverUnderTwoFiltersRedrawsAsFarAsBothReach) {
  auto stage = std::make_shared<rt::Stage>(320, 220);
  auto glowing = std::make_shared<rt::Sprite>();
  glowing->setFilters({rt::GlowFilter{0xFF6600, 1, 24, 24, 2, 1, false, false}});
  auto blurred = std::make_shared<rt::Sprite>();
  blurred->setFilters({rt::BlurFilter{10, 10, 2}});
  auto mover = std::make_shared<rt::Shape>();
  mover->graphics().beginFill(0x3355FF);
  mover->graphics().drawRect(0, 0, 30, 30);
  blurred->addChild(mover);
  glowing->addChild(blurred);
  stage->addChild(glowing);

  RedrawCheck check(320, 220, rt::Matrix{});
  for (int step = 0; step < 12; ++step) {
    mover->setPosition(60 + step * 17, 70 + step * 6);
    check.draw(*stage);
    auto d = check.compare(*stage);
    ASSERT_FALSE(d) << "step " << step << ": " << d->pixels << " pixels up to " << d->maxDelta
                    << " apart in " << d->area.x << "," << d->area.y << " " << d->area.width
                    << "x" << d->area.height;
  }
}

}  // namespace
}  // namespace render::test
