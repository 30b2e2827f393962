// Shapes whose scale or rotation changes every frame (tweened) are filled afresh each frame:
// damage-only frames show the pixels of a full redraw, no picture is put on trial for keys
// that never come again, and a shape at rest is kept and copied, also one drawn from the
// same drawing as a tweened one.
#include <gtest/gtest.h>

#include "render/redraw_check.hpp"
#include "runtime/stage.hpp"

namespace render::test {
namespace {

std::shared_ptr<const rt::Graphics> star(uint32_t color) {
  auto g = std::make_shared<rt::Graphics>();
  g->lineStyle(3, 0x202020);
  g->beginFill(color, 0.85);
  g->moveTo(0, -40);
  for (int i = 1; i < 10; ++i) {
    double r = i % 2 ? 17 : 40, t = i * M_PI / 5;
    g->curveTo(r * 0.9 * std::sin(t - 0.2), -r * 0.9 * std::cos(t - 0.2), r * std::sin(t), -r * std::cos(t));
  }
  g->endFill();
  return g;
}

std::shared_ptr<rt::Shape> panel(double x, double y, double w, double h, uint32_t color, double alpha) {
  auto s = std::make_shared<rt::Shape>();
  s->graphics().beginFill(color, alpha);
  s->graphics().drawEllipse(x, y, w, h);
  return s;
}

// A scene like the story's: a full-stage background and a see-through drawing over it (big
// pictures, copied through the damage's clip), two shapes tweened far apart (so the damage
// is several rectangles), one that only moves, and one at rest drawn from the same timeline
// drawing as the tweened two.
struct Scene {
  std::shared_ptr<const rt::Graphics> drawing = star(0xDD8822);
  std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>(1024, 768);
  std::shared_ptr<rt::Shape> spinning = std::make_shared<rt::Shape>(drawing),
                             growing = std::make_shared<rt::Shape>(drawing),
                             still = std::make_shared<rt::Shape>(drawing),
                             sliding = std::make_shared<rt::Shape>(star(0x55AA44));
  Scene() {
    stage->addChild(panel(-20, -20, 1064, 808, 0xBBDDEE, 1));
    stage->addChild(panel(60, 300, 900, 420, 0x88AA55, 0.6));
    spinning->setPosition(150.3, 140.6);
    growing->setPosition(820.7, 560.2);
    still->setPosition(300, 600);
    still->setScale(0.7);
    sliding->setPosition(500, 90);
    for (auto& s : {spinning, growing, still, sliding}) stage->addChild(s);
  }
  void tween(int frame, bool slide) {
    spinning->setRotation(frame * 7.3);
    growing->setScaleX(1 + frame * 0.037);
    growing->setScaleY(1 + frame * 0.029);
    if (slide) sliding->setX(sliding->x() + 1.6);
  }
};

TEST(TweenedShape, DamageOnlyFramesMatchAFullRedraw) {
  struct Size {
    int width, height;
  };
  for (Size sz : {Size{1024, 768}, Size{1440, 1080}, Size{2880, 2160}}) {
    SCOPED_TRACE(std::to_string(sz.width) + "x" + std::to_string(sz.height));
    Scene scene;
    double k = sz.height / 768.0;
    RedrawCheck check(sz.width, sz.height, rt::Matrix{k, 0, 0, k, 0, 0});
    ASSERT_NE(check.picture(), nullptr);
    // Tweened, then at rest (kept pictures copied), then tweened again.
    for (int frame = 0; frame < 14; ++frame) {
      bool tweening = frame < 6 || frame >= 10;
      if (tweening) scene.tween(frame, true);
      else scene.sliding->setX(scene.sliding->x() + 1.6);
      check.draw(*scene.stage);
      if (frame > 0 && tweening) {
        EXPECT_GT(check.renderer().lastRedrawn().size(), 1u) << "frame " << frame << ": apart";
      }
      auto d = check.compare(*scene.stage);
      EXPECT_FALSE(d) << "frame " << frame << ": " << d->pixels << " pixels differ, up to "
                      << d->maxDelta << ", in " << d->area.x << "," << d->area.y << " "
                      << d->area.width << "x" << d->area.height;
    }
  }
}

TEST(TweenedShape, PutsNoPictureOnTrialAndKeepsItOnceAtRest) {
  // At 1440x1080 the full-stage drawings are pictures of their tiles, the breathing one too.
  for (int height : {768, 1080}) {
    SCOPED_TRACE(height);
    const double k = height / 768.0;
    Scene scene;
    auto wave = panel(-40, 200, 1100, 560, 0x4477AA, 0.5);
    scene.stage->addChild(wave);
    cairo_surface_t* target = createImageSurface(CAIRO_FORMAT_ARGB32, 1024 * height / 768, height);
    ASSERT_NE(target, nullptr);
    CairoRenderer r(target);  // full redraws: every shape drawn every frame
    r.setPictureBudget(long{1} << 30);  // whatever is at rest is kept
    auto draw = [&] { r.renderFrame(*scene.stage, rt::Matrix{k, 0, 0, k, 0, 0}, 0xFFFFFF); };
    for (int frame = 0; frame < 12; ++frame) {
      scene.tween(frame, false);
      wave->setScaleY(1 + frame * 0.011);
      draw();
      if (frame >= 8) {
        EXPECT_EQ(r.memoryUse().trialPictures, 0) << "frame " << frame << ": pictures of tweened keys";
      }
      if (frame >= 2) {
        EXPECT_EQ(r.lastFilled(), 3u) << "frame " << frame << ": the three tweened, not the one at rest";
      }
    }
    // At rest: kept, then copied, also when moved by whole pixels.
    draw();
    EXPECT_EQ(r.memoryUse().trialPictures, 0);
    scene.growing->setX(scene.growing->x() - 64);
    scene.spinning->setY(scene.spinning->y() + 64);
    draw();
    EXPECT_EQ(r.lastFilled(), 0u) << "every shape is copied";
    cairo_surface_destroy(target);
  }
}

}  // namespace
}  // namespace render::test
