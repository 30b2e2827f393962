// A tile kept as its colours and each pixel's must draw exactly what copying its picture
// draws, over anything and through a clip; one of more colours than that is not kept so.
#include <gtest/gtest.h>

#include <functional>

#include "render/cairo_renderer.hpp"
#include "render/redraw_check.hpp"
#include "render/tile_store.hpp"

namespace render::test {
namespace {

// Each case paints a small ARGB picture, and the test asks findPalette to reduce it to a list of
// colours plus a surface of indices, checking that it succeeds or declines as the case says. On
// success, palettedPixels turns both back into a surface, which is drawn into one target while the
// picture itself goes into an identical one. The two targets are then compared over several
// backgrounds, offsets and clips. Every rebuild is handed the same scratch memory, so the scratch
// surface has to outlive the whole loop.
constexpr int kW = 128, kH = 64;

void ellipse(cairo_t* c, double x, double y, double rx, double ry) {
  cairo_save(c);
  cairo_translate(c, x, y);
  cairo_scale(c, rx, ry);
  cairo_arc(c, 0, 0, 1, 0, 6.2832);
  // The path is not part of cairo's saved state, so restoring undoes the scaling but keeps the
  // ellipse for the caller to fill.
  cairo_restore(c);
}

// Sky with the edge of a hill through it (the sky see-through below 1).
void skyAndHill(cairo_t* c, double skyAlpha = 1) {
  cairo_set_source_rgba(c, 0.53, 0.81, 0.92, skyAlpha);
  cairo_paint(c);
  cairo_set_source_rgb(c, 0.2, 0.55, 0.13);
  // The hill's top is at y 80.2 - 50.1 = 30.1 and its sides run past both tile edges, so the
  // antialiased edge crosses the full width.
  ellipse(c, 70.3, 80.2, 90.7, 50.1);
  cairo_fill(c);
}

struct Case {
  const char* name;
  std::function<void(cairo_t*)> draw;
  bool paletted;
};
// Lets a failure print the case's name instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"edge_between_two", [](cairo_t* c) { skyAndHill(c); }, true},
    {"colour_through_coverage_over_clear",
     [](cairo_t* c) {
       cairo_surface_t* coverage = createImageSurface(CAIRO_FORMAT_A8, kW, kH);
       // A new context paints opaque black, so this fill leaves just the antialiased coverage in
       // the A8 surface.
       cairo_t* m = cairo_create(coverage);
       ellipse(m, 40.6, 30.3, 60.2, 21.7);
       cairo_fill(m);
       cairo_destroy(m);
       cairo_set_source_rgb(c, 0.5, 0.23, 0.01);
       cairo_mask_surface(c, coverage, 0, 0);
       cairo_surface_destroy(coverage);
     },
     true},
    {"dark_over_light_in_one_channel",
     [](cairo_t* c) {
       cairo_set_source_rgb(c, 1, 1, 1);
       cairo_paint(c);
       // Only blue differs from the white, by about 5 steps of 255, so the edge has very few
       // shades.
       cairo_set_source_rgb(c, 1, 1, 0.98);
       ellipse(c, 64, 32, 50.5, 20.25);
       cairo_fill(c);
     },
     true},
    {"colour_over_clear",
     [](cairo_t* c) {
       cairo_set_source_rgb(c, 0.5, 0.23, 0.01);
       ellipse(c, 40.6, 30.3, 60.2, 21.7);
       cairo_fill(c);
     },
     true},
    {"three_colours",
     [](cairo_t* c) {
       skyAndHill(c);
       cairo_set_source_rgb(c, 0.9, 0.1, 0.1);
       ellipse(c, 20.5, 20.5, 8.3, 6.1);
       cairo_fill(c);
     },
     true},
    {"see_through_over_clear",
     [](cairo_t* c) {
       cairo_set_source_rgba(c, 0.5, 0.23, 0.01, 0.6);
       ellipse(c, 40.6, 30.3, 60.2, 21.7);
       cairo_fill(c);
     },
     true},
    {"edge_on_see_through_sky", [](cairo_t* c) { skyAndHill(c, 0.7); }, true},
    {"gradient_across",
     [](cairo_t* c) {
       // Colour changes with x alone, so 128 columns give at most 128 colours, within the 256
       // limit.
       cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, kW, 0);
       cairo_pattern_add_color_stop_rgb(p, 0, 0.1, 0.2, 0.9);
       cairo_pattern_add_color_stop_rgb(p, 1, 0.9, 0.8, 0.1);
       cairo_set_source(c, p);
       cairo_paint(c);
       cairo_pattern_destroy(p);
     },
     true},
    {"gradient_corner_to_corner",  // more than 256 colours
     [](cairo_t* c) {
       // Colour follows 2x + y, which runs from 0 to 2 * 127 + 63 = 317: 318 positions, enough to
       // pass 256 colours.
       cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, kW, kH);
       cairo_pattern_add_color_stop_rgba(p, 0, 0.1, 0.2, 0.9, 0.3);
       cairo_pattern_add_color_stop_rgb(p, 1, 0.9, 0.8, 0.1);
       cairo_set_source(c, p);
       cairo_paint(c);
       cairo_pattern_destroy(p);
     },
     false},
};

class PalettedTiles : public ::testing::TestWithParam<Case> {};

// What lies under the tile: clear, opaque, see-through, and a clip of whole pixels or none.
void under(cairo_surface_t* s, int kind) {
  cairo_t* c = cairo_create(s);
  // SOURCE replaces what the previous round drew; with the default operator, painting clear would
  // change nothing.
  cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
  if (kind == 1) cairo_set_source_rgb(c, 0.9, 0.4, 0.7);
  else if (kind == 2) cairo_set_source_rgba(c, 0.1, 0.5, 0.2, 0.45);
  else cairo_set_source_rgba(c, 0, 0, 0, 0);
  cairo_paint(c);
  cairo_destroy(c);
}

TEST_P(PalettedTiles, DrawWhatTheirPictureDraws) {
  const Case& tc = GetParam();
  cairo_surface_t* picture = createImageSurface(CAIRO_FORMAT_ARGB32, kW, kH);
  ASSERT_NE(picture, nullptr);
  cairo_t* c = cairo_create(picture);
  tc.draw(c);
  cairo_destroy(c);
  cairo_surface_flush(picture);

  PalettedTile t = findPalette(picture);
  EXPECT_EQ(t.indices != nullptr, tc.paletted);
  if (t.indices) {
    // One byte per pixel can number 256 colours, hence the limit checked next.
    EXPECT_EQ(cairo_image_surface_get_format(t.indices), CAIRO_FORMAT_A8);
    EXPECT_LE(t.colours.size(), 256u);
    cairo_surface_t* scratch = createImageSurface(CAIRO_FORMAT_ARGB32, kW, kH);
    ASSERT_NE(scratch, nullptr);
    cairo_surface_flush(scratch);
    void* memory = cairo_image_surface_get_data(scratch);
    size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(scratch)) * kH;
    // Placed anywhere in a row (the blends' vector and scalar parts), over what may lie
    // under it, clipped or not.
    constexpr int kTargetW = 320, kTargetH = 100;
    // The tile fits whole even at the largest offset: 161 + 128 = 289 of 320 across, 7 + 64 = 71
    // of 100 down.
    cairo_surface_t* copied = createImageSurface(CAIRO_FORMAT_ARGB32, kTargetW, kTargetH);
    cairo_surface_t* drawn = createImageSurface(CAIRO_FORMAT_ARGB32, kTargetW, kTargetH);
    ASSERT_TRUE(copied && drawn) << "no memory";
    for (int kind = 0; kind < 3; ++kind)
      for (bool clipped : {false, true})
        for (int x : {0, 3, 17, 161}) {
          under(copied, kind);
          under(drawn, kind);
          for (cairo_surface_t* s : {copied, drawn}) {
            cairo_t* d = cairo_create(s);
            if (clipped) {
              // Both rectangles go into one path before the clip, so it admits their union; two
              // separate clips would intersect to nothing.
              cairo_rectangle(d, x + 10, 5, 37, 20);
              cairo_rectangle(d, x + 60, 30, 50, 29);
              cairo_clip(d);
            }
            cairo_surface_t* pixels = s == copied ? picture : palettedPixels(t.indices, t.colours, memory, bytes, 0, 0, kW, kH);
            ASSERT_NE(pixels, nullptr);
            cairo_set_source_surface(d, pixels, x, 7);
            cairo_rectangle(d, x, 7, kW, kH);
            cairo_fill(d);
            // The context still holds its own reference to the source until it is destroyed on the
            // next line.
            if (pixels != picture) cairo_surface_destroy(pixels);
            cairo_destroy(d);
            cairo_surface_flush(s);
          }
          auto diff = comparePictures(copied, drawn);
          EXPECT_FALSE(diff) << "under " << kind << (clipped ? ", clipped" : "") << ", at x " << x << ": "
                             << diff->pixels << " pixels differ";
        }
    cairo_surface_destroy(copied);
    cairo_surface_destroy(drawn);
    cairo_surface_destroy(scratch);
    cairo_surface_destroy(t.indices);
  }
  cairo_surface_destroy(picture);
}

// The case names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Pictures, PalettedTiles, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace render::test
