// The renderer's memory is held in bytes, not in screenfuls: whatever the target's size, kept
// pictures, pictures on trial and the scratch picture stay within their budgets, and a shape
// whose picture is bigger than the scratch picture, drawn as tiles, shows the same pixels
// in a damage-only frame as in a full redraw.
#include <gtest/gtest.h>

#include <cmath>

#include "render/redraw_check.hpp"
#include "runtime/stage.hpp"

namespace render::test {
namespace {

std::shared_ptr<rt::Shape> blob(double x, double y, double r, uint32_t color) {
  auto s = std::make_shared<rt::Shape>();
  s->graphics().lineStyle(2.5, 0x223344);
  s->graphics().beginFill(color, 0.9);
  s->graphics().drawEllipse(-r, -0.7 * r, 2 * r, 1.4 * r);
  s->setPosition(x, y);
  return s;
}

// A stage like a scene's: two full-stage drawings under many small ones.
std::shared_ptr<rt::Stage> busyStage(std::vector<std::shared_ptr<rt::Shape>>& small) {
  auto stage = std::make_shared<rt::Stage>(1024, 768);
  stage->addChild(blob(512, 384, 640, 0x88CC66));
  stage->addChild(blob(500, 400, 560, 0x6699DD));
  for (int i = 0; i < 60; ++i) {
    auto s = blob(40 + (i % 10) * 100, 60 + (i / 10) * 120, 12 + i % 7 * 6, 0x101010u * (i % 15));
    stage->addChild(s);
    small.push_back(s);
  }
  return stage;
}

struct Size {
  int width, height;
};
void PrintTo(const Size& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class PictureBudget : public ::testing::TestWithParam<Size> {};

TEST_P(PictureBudget, HoldsWhateverTheTargetSize) {
  const Size sz = GetParam();
  std::vector<std::shared_ptr<rt::Shape>> small;
  auto stage = busyStage(small);
  cairo_surface_t* target = createImageSurface(CAIRO_FORMAT_ARGB32, sz.width, sz.height);
  ASSERT_NE(target, nullptr);
  double k = std::min(sz.width / 1024.0, sz.height / 768.0);
  CairoRenderer r(target);
  for (int frame = 0; frame < 24; ++frame) {
    // Every third frame the small ones move, so new pictures keep coming.
    if (frame % 3 == 0)
      for (size_t i = 0; i < small.size(); ++i) small[i]->setX(small[i]->x() + 0.3 + i % 3);
    r.renderFrame(*stage, rt::Matrix{k, 0, 0, k, 0, 0}, 0xFFFFFF);
    auto use = r.memoryUse();
    ASSERT_LE(use.keptPictures, CairoRenderer::kPictureBudget) << "frame " << frame;
    ASSERT_LE(use.trialPictures, CairoRenderer::kTrialBytes) << "frame " << frame;
    ASSERT_LE(use.scratch, CairoRenderer::kScratchBytes) << "frame " << frame;
  }
  EXPECT_GT(r.cachedShapeRasters(), 10u) << "the small shapes are kept";
  cairo_surface_destroy(target);
}

// A landscape (sky with a hill over it) is mostly tiles of one colour and tiles of two with
// an edge through them: drawn again where the budget is short, it is kept in a small part
// of its picture's bytes, and shows what it shows filled afresh, whole and through a clip.
TEST_P(PictureBudget, LandscapeIsKeptSmall) {
  const Size sz = GetParam();
  auto stage = std::make_shared<rt::Stage>(1024, 768);
  auto landscape = std::make_shared<rt::Shape>();
  landscape->graphics().beginFill(0x8ACFEA, 1);
  landscape->graphics().drawRect(-10.3, -8.6, 1050, 790);
  landscape->graphics().beginFill(0x4C9A2A, 1);
  landscape->graphics().drawEllipse(-200.4, 380.2, 1400, 600);
  stage->addChild(landscape);
  const double k = std::min(sz.width / 1024.0, sz.height / 768.0);
  const rt::Matrix base{k, 0, 0, k, 0, 0};
  cairo_surface_t* target = createImageSurface(CAIRO_FORMAT_ARGB32, sz.width, sz.height);
  cairo_surface_t* fresh = createImageSurface(CAIRO_FORMAT_ARGB32, sz.width, sz.height);
  ASSERT_TRUE(target && fresh);
  CairoRenderer r(target), plain(fresh);
  r.setPictureBudget(4l << 20);  // too little to keep it whole at 1024x768
  plain.setShapeCache(false);
  for (int frame = 0; frame < 3; ++frame) r.renderFrame(*stage, base, 0xFFFFFF);
  plain.renderFrame(*stage, base, 0xFFFFFF);
  long picture = 4l * sz.width * sz.height;
  // (Its tiles with the edge through them, kept as pictures, come to 1/12 to 1/24 of it.)
  EXPECT_LT(r.memoryUse().keptPictures, picture / 28) << "of " << picture << " bytes of its picture";
  EXPECT_GT(r.palettedTiles(), 10u);
  EXPECT_FALSE(comparePictures(target, fresh));
  r.setClip({{130, 200, 300, 151}, {700, 500, 211, 97}});
  r.renderFrame(*stage, base, 0xFFFFFF);
  EXPECT_FALSE(comparePictures(target, fresh)) << "through a clip";
  cairo_surface_destroy(target);
  cairo_surface_destroy(fresh);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureBudget,
                         ::testing::Values(Size{1024, 768}, Size{1440, 1080}, Size{2880, 2160}));

// A drawing bigger than the scratch picture is pictures of its tiles, in a damage-only frame
// only those that meet the damage: the same pixels as a full redraw, kept or not.
TEST(PictureBudget, TiledDrawingMatchesAFullRedraw) {
  constexpr int w = 2880, h = 2160;
  const double k = h / 768.0;
  auto stage = std::make_shared<rt::Stage>(1024, 768);
  stage->addChild(blob(512.3, 384.6, 700, 0x88CC66));
  auto top = blob(100, 80, 30, 0xCC3322), bottom = blob(900, 700, 30, 0x3322CC);
  stage->addChild(top);
  stage->addChild(bottom);
  RedrawCheck check(w, h, rt::Matrix{k, 0, 0, k, 0, 0});
  ASSERT_NE(check.picture(), nullptr);
  for (int frame = 0; frame < 6; ++frame) {
    top->setY(top->y() + 1.7);
    bottom->setX(bottom->x() - 2.3);
    check.draw(*stage);
    auto d = check.compare(*stage);
    EXPECT_FALSE(d) << "frame " << frame << ": " << d->pixels << " pixels differ, up to "
                    << d->maxDelta << ", in " << d->area.x << "," << d->area.y << " "
                    << d->area.width << "x" << d->area.height;
  }
  EXPECT_LE(check.renderer().memoryUse().scratch, CairoRenderer::kScratchBytes);

  // Kept whole-tile pictures show what tiles filled afresh show.
  cairo_surface_t* target = createImageSurface(CAIRO_FORMAT_ARGB32, w, h);
  ASSERT_NE(target, nullptr);
  CairoRenderer r(target);
  r.setPictureBudget(long{1} << 30);
  for (int frame = 0; frame < 3; ++frame) r.renderFrame(*stage, rt::Matrix{k, 0, 0, k, 0, 0}, 0xFFFFFF);
  EXPECT_GT(r.memoryUse().keptPictures, CairoRenderer::kScratchBytes) << "its tiles are kept";
  check.compare(*stage);
  EXPECT_FALSE(comparePictures(target, check.reference()));
  cairo_surface_destroy(target);
}

}  // namespace
}  // namespace render::test
