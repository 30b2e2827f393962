// Tiles of a big drawing that come out one colour throughout are kept as that colour and
// filled as rectangles, those of few colours as their colours and each pixel's, and cairo's
// unused glyphs are let go: all must leave every pixel as it was.
#include <gtest/gtest.h>
#include <malloc.h>
#include <pango/pangocairo.h>

#include "render/redraw_check.hpp"
#include "runtime/stage.hpp"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace render::test {
namespace {

constexpr int kW = 2880, kH = 2160;
const rt::Matrix kBase{kH / 768.0, 0, 0, kH / 768.0, 0, 0};

// A field of one colour over most of the stage, with a hill across it (tiles with edges)
// and a hole (clear tiles), and a small shape that moves.
std::shared_ptr<rt::Stage> field(uint32_t colour, const rt::ColorTransform& ct,
                                 std::shared_ptr<rt::Shape>& mover) {
  auto stage = std::make_shared<rt::Stage>(1024, 768);
  auto ground = std::make_shared<rt::Shape>();
  auto& g = ground->graphics();
  g.beginFill(colour, 1);
  g.moveTo(-20.3, 90.2);
  g.lineTo(1040, 90.2);
  g.lineTo(1040, 790);
  g.lineTo(-20.3, 790);
  g.lineTo(-20.3, 90.2);
  g.moveTo(300, 300);  // the hole
  g.lineTo(300, 600);
  g.lineTo(700, 600);
  g.lineTo(700, 300);
  g.endFill();
  g.beginFill(0x336622, 1);
  g.drawEllipse(100, 200, 800, 180);
  ground->setColorTransform(ct);
  ground->setPosition(0.37, 0.21);
  stage->addChild(ground);
  mover = std::make_shared<rt::Shape>();
  mover->graphics().beginFill(0xCC2233, 0.8);
  mover->graphics().drawEllipse(-20, -15, 40, 30);
  mover->setPosition(120, 500);
  stage->addChild(mover);
  return stage;
}

struct Case {
  const char* name;
  uint32_t colour;
  rt::ColorTransform ct;
  bool opaqueTiles;  // some tiles are opaque throughout
};
// The stage as a 1024x768 window, and as full-screen 1080p and 4K windows letterbox it:
// one picture cut into pieces, and pictures of tiles.
struct Size {
  int width, height;
};

class TileColour : public ::testing::TestWithParam<std::tuple<Case, Size>> {};

TEST_P(TileColour, ShowsWhatItsPictureShows) {
  const auto& [c, size] = GetParam();
  const int w = size.width, h = size.height;
  const rt::Matrix base{h / 768.0, 0, 0, h / 768.0, 0, 0};
  std::shared_ptr<rt::Shape> mover;
  auto stage = field(c.colour, c.ct, mover);
  // The reference fills every tile afresh through the scratch picture.
  cairo_surface_t* fresh = createImageSurface(CAIRO_FORMAT_ARGB32, w, h);
  ASSERT_NE(fresh, nullptr);
  CairoRenderer plain(fresh);
  plain.setShapeCache(false);
  // Damage-only frames draw the tiles through a clip; its full redraws, unclipped.
  RedrawCheck check(w, h, base);
  ASSERT_NE(check.picture(), nullptr);
  for (int frame = 0; frame < 5; ++frame) {
    mover->setPosition(mover->x() + 37.3, mover->y() - 11.6);
    check.draw(*stage);
    auto d = check.compare(*stage);
    EXPECT_FALSE(d) << "frame " << frame << ": " << d->pixels << " pixels differ in " << d->area.x
                    << "," << d->area.y << " " << d->area.width << "x" << d->area.height;
    plain.renderFrame(*stage, base, 0xFFFFFF);
    cairo_surface_flush(fresh);
    auto f = comparePictures(check.picture(), fresh);
    EXPECT_FALSE(f) << "frame " << frame << ": " << f->pixels << " pixels differ from tiles filled afresh, in "
                    << f->area.x << "," << f->area.y << " " << f->area.width << "x" << f->area.height;
  }
  // (At 1024x768 the field is one picture, kept whole while the budget has room.)
  if (w > 1024) {
    EXPECT_GT(check.renderer().uniformTiles(), c.opaqueTiles ? 40u * h / kH : 4u);
    EXPECT_GT(check.renderer().palettedTiles(), 0u) << "the hill's and the hole's edges";
  }
  cairo_surface_destroy(fresh);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, TileColour,
    ::testing::Combine(::testing::Values(Case{"odd_channels", 0x7F3A01, {}, true},
                                         Case{"tinted", 0x80C0FF, {0.5, 0.9, 1, 1, 13, -20, 0, 0}, true},
                                         Case{"see_through", 0x80C0FF, {1, 1, 1, 0.6, 0, 0, 0, 0}, false}),
                       ::testing::Values(Size{1024, 768}, Size{1440, 1080}, Size{kW, kH})),
    [](const auto& info) {
      const Size& size = std::get<1>(info.param);
      return std::string(std::get<0>(info.param).name) + "_" + std::to_string(size.width) + "x" +
             std::to_string(size.height);
    });

size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

// Text drawn at a new scale each frame leaves cairo holding the glyphs of every scale: they
// are let go, the renderer lets them go as it draws, and text is drawn again the same.
TEST(UnusedGlyphs, AreLetGoAndDrawnAgainTheSame) {
  auto stage = std::make_shared<rt::Stage>(1024, 768);
  auto title = std::make_shared<rt::TextField>();
  rt::TextFormat format;
  format.size = 60;
  title->setFormat(format);
  title->setText("Once upon a time");
  title->setBox(900, 120);
  stage->addChild(title);
  cairo_surface_t* first = createImageSurface(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_surface_t* again = createImageSurface(CAIRO_FORMAT_ARGB32, kW, kH);
  ASSERT_TRUE(first && again);
  renderToSurface(*stage, first, kBase, 0xFFFFFF);
  auto atScales = [&](auto draw) {
    releaseUnusedGlyphs();
    size_t before = heapInUse();
    for (int i = 1; i <= 60; ++i) {
      title->setScale(1 + i / 97.0);
      draw();
    }
    return heapInUse() - std::min(before, heapInUse());
  };

  // Plain cairo keeps them.
  PangoContext* pango = pango_font_map_create_context(pango_cairo_font_map_get_default());
  PangoLayout* layout = pango_layout_new(pango);
  PangoFontDescription* fd = pango_font_description_from_string("Sans 60px");
  pango_layout_set_font_description(layout, fd);
  pango_font_description_free(fd);
  pango_layout_set_text(layout, "Once upon a time", -1);
  size_t kept = atScales([&] {
    cairo_t* c = cairo_create(again);
    double k = kBase.a * title->scaleX();
    cairo_scale(c, k, k);
    pango_cairo_show_layout(c, layout);
    cairo_destroy(c);
  });
  size_t before = heapInUse();
  releaseUnusedGlyphs();
  size_t left = heapInUse();
  EXPECT_GT(kept, size_t{8} << 20) << "glyphs of 60 scales at 4K";
  EXPECT_GT(before, left + kept * 3 / 4) << "the glyphs are let go";
  g_object_unref(layout);
  g_object_unref(pango);

  // The renderer holds them to its budget (cairo's copy and pixman's).
  CairoRenderer r(again);
  size_t held = atScales([&] { r.renderFrame(*stage, kBase, 0xFFFFFF); });
  EXPECT_LT(held, 3 * CairoRenderer::kGlyphBytes);

  title->setScale(1);
  renderToSurface(*stage, again, kBase, 0xFFFFFF);
  EXPECT_FALSE(comparePictures(first, again));
  cairo_surface_destroy(first);
  cairo_surface_destroy(again);
}

}  // namespace
}  // namespace render::test
