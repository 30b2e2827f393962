// Filters and colour transforms on raw pixels: what each does to a shape, and how far.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "render/pixel_filters.hpp"
#include "render_util.hpp"
#include "tests/support/case_names.hpp"

namespace render::test {
namespace {

using testsupport::PrintTo;

// Runs the filters on small images whose results can be worked out by hand, then reads single
// pixels back. Many tests start from square(), a 40 x 40 block with 60 empty pixels on each side,
// so a halo or shadow has room to end inside the image. A filter changes the pixels of a view in
// place, markDirty() follows, and then the pixels are read. Colour transforms are run from one
// table both on stored pixels and on a fill drawn by the renderer, so the two ways must agree.
constexpr int kSize = 160;
// An opaque white square [60, 100) x [60, 100).
constexpr int kLo = 60, kHi = 100;

// The edges lie on whole pixels, so the border pixels are fully covered and a reach can be counted
// exactly from them. Cairo takes the colour un-premultiplied here and stores it premultiplied.
std::unique_ptr<Image> square(uint32_t rgb = 0xFFFFFF, double alpha = 1) {
  auto img = std::make_unique<Image>(kSize, kSize);
  img->draw([&](cairo_t* c) {
    cairo_set_source_rgba(c, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                          (rgb & 0xff) / 255.0, alpha);
    cairo_rectangle(c, kLo, kLo, kHi - kLo, kHi - kLo);
    cairo_fill(c);
  });
  return img;
}

// Pixel `d` pixels to the right of the square's right edge, on its middle row.
int rightOf(int d) { return kHi - 1 + d; }
// This is 80, about 20 pixels from each edge of the square. A filter whose reach is shorter than
// that leaves the pixel at (kMid, kMid) as it would be inside an endless shape.
constexpr int kMid = (kLo + kHi) / 2;

// The radii differ (4 across, 2 down) so that mixed-up axes would show. Three passes reach 12
// pixels sideways and 6 down.
TEST(BoxBlur, KeepsTheMassAndStaysWithinItsReach) {
  FilterScratch s;
  for (int passes : {1, 2, 3}) {
    auto img = square();
    // A blur only spreads alpha around, so the sum must survive as long as nothing runs off the
    // image; the 1% allows for rounding in each pass.
    double before = img->alphaSum();
    boxBlurPixels(img->view(), 4, 2, passes, s);
    img->markDirty();
    EXPECT_NEAR(img->alphaSum(), before, before * 0.01) << passes << " passes";
    // Reach: `passes` times the radius on each axis, not a pixel more (the faint tail of
    // several passes rounds to nothing).
    EXPECT_GT(img->alpha(rightOf(passes == 1 ? 4 : 4 * passes * 2 / 3), kMid), 0) << passes;
    EXPECT_EQ(img->alpha(rightOf(4 * passes + 1), kMid), 0) << passes;
    EXPECT_GT(img->alpha(kMid, kHi - 1 + (passes == 1 ? 2 : 2 * passes * 2 / 3)), 0) << passes;
    // kHi is already one pixel outside the square, so this is the first pixel past the vertical
    // reach, like rightOf(4 * passes + 1) on the other axis.
    EXPECT_EQ(img->alpha(kMid, kHi + 2 * passes), 0) << passes;
    EXPECT_EQ(img->alpha(kMid, kMid), 255) << "the centre stays solid";
    // Premultiplied invariant: no channel above alpha.
    for (int x = kHi - 6; x < kHi + 14; ++x) EXPECT_LE(redOf(img->at(x, kMid)), img->alpha(x, kMid));
  }
}

TEST(BoxBlur, PlaneOutsideValueFillsTheBorder) {
  FilterScratch s;
  std::vector<uint8_t> plane(20 * 10, 0);
  // Pixels beyond the plane's border count as 255 here, although the plane itself is all zero.
  boxBlurPlane(plane.data(), 20, 10, 3, 3, 1, 255, s);
  EXPECT_GT(plane[0], 0);           // corner sees the outside
  // Row 5, column 10: a radius of 3 looks at columns 7 to 13 and rows 2 to 8, all within the 20 x
  // 10 plane.
  EXPECT_EQ(plane[5 * 20 + 10], 0);  // the middle does not
}

// The filter values are, in order, colour, alpha, blur x, blur y, strength, quality, inner and
// knockout. The reach is half the blur for each pass of the quality: blur 12 at quality 3 gives 6
// * 3 = 18.
struct GlowCase {
  const char* name;
  rt::GlowFilter f;
  int reach;  // pixels the glow extends beyond the square
};

class GlowTest : public ::testing::TestWithParam<GlowCase> {};

TEST_P(GlowTest, ColoursAroundTheShapeUpToItsReach) {
  const auto& c = GetParam();
  auto img = square();
  FilterScratch s;
  applyGlow(img->view(), c.f, 1.0, s);
  img->markDirty();
  EXPECT_EQ(img->at(kMid, kMid), 0xFFFFFFFFu) << "the object stays on top";
  // The far tail of several passes rounds away; the near part must be there.
  for (int d = 1; d <= std::max(1, c.reach * 2 / 3); ++d) {
    EXPECT_GT(img->alpha(rightOf(d), kMid), 0) << "distance " << d;
    // The colour is read un-premultiplied, so it stays full red while the alpha fades with
    // distance.
    EXPECT_EQ(img->red(rightOf(d), kMid), 255);
    EXPECT_LE(img->green(rightOf(d), kMid), 1);
  }
  // Just one pixel past the reach, so a glow that spreads too far by a single pixel fails here.
  EXPECT_EQ(img->alpha(rightOf(c.reach + 1), kMid), 0);
  EXPECT_EQ(img->alpha(kLo - c.reach - 2, kMid), 0);
  // Nearer is stronger.
  EXPECT_GT(img->alpha(rightOf(1), kMid), img->alpha(rightOf(c.reach * 2 / 3), kMid));
}

INSTANTIATE_TEST_SUITE_P(
    Glow, GlowTest,
    ::testing::Values(GlowCase{"blur8", {0xFF0000, 1, 8, 8, 2, 1, false, false}, 4},
                      GlowCase{"blur8q2", {0xFF0000, 1, 8, 8, 2, 2, false, false}, 8},
                      GlowCase{"blur12q3", {0xFF0000, 1, 12, 12, 1, 3, false, false}, 18}),
    [](const auto& i) { return std::string(i.param.name); });

// The three glows differ from weak in one value at most: strong has three times the strength,
// faint half the alpha.
TEST(Glow, StrengthAndAlphaScaleTheHalo) {
  FilterScratch s;
  auto weak = square(), strong = square(), faint = square();
  applyGlow(weak->view(), {0x00FF00, 1, 8, 8, 1, 1, false, false}, 1, s);
  applyGlow(strong->view(), {0x00FF00, 1, 8, 8, 3, 1, false, false}, 1, s);
  applyGlow(faint->view(), {0x00FF00, 0.5, 8, 8, 1, 1, false, false}, 1, s);
  for (auto* i : {weak.get(), strong.get(), faint.get()}) i->markDirty();
  int x = rightOf(2);
  // Strength multiplies the blurred alpha and the result is capped at 255. Tripling also triples
  // the rounding error in weak, hence the tolerance of 2.
  EXPECT_NEAR(strong->alpha(x, kMid), std::min(255, 3 * weak->alpha(x, kMid)), 2);
  EXPECT_NEAR(faint->alpha(x, kMid), weak->alpha(x, kMid) / 2.0, 1.5);
}

// The object is cut out after the halo has been made from it, so the centre is empty while the
// outside looks as it does without knockout.
TEST(Glow, KnockoutRemovesTheObjectAndKeepsTheHalo) {
  auto img = square();
  FilterScratch s;
  applyGlow(img->view(), {0xFF0000, 1, 8, 8, 2, 1, false, true}, 1, s);
  img->markDirty();
  EXPECT_EQ(img->alpha(kMid, kMid), 0);
  EXPECT_GT(img->alpha(rightOf(2), kMid), 0);
  EXPECT_EQ(img->red(rightOf(2), kMid), 255);
}

TEST(Glow, InnerTintsInsideTheEdgesOnly) {
  auto img = square();
  FilterScratch s;
  applyGlow(img->view(), {0x0000FF, 1, 8, 8, 2, 1, true, false}, 1, s);
  img->markDirty();
  EXPECT_EQ(img->alpha(rightOf(2), kMid), 0) << "nothing outside";
  EXPECT_EQ(img->alpha(kHi - 2, kMid), 255) << "the object keeps its alpha";
  EXPECT_LT(img->red(kHi - 1, kMid), 200) << "blue creeps in at the edge";
  // White already has full blue, so tinting it blue lowers red and green and leaves this channel
  // near 255.
  EXPECT_GT(img->blue(kHi - 1, kMid), 250);
  EXPECT_EQ(img->at(kMid, kMid), 0xFFFFFFFFu) << "the middle is out of reach";
}

// Angles are in degrees, and since y grows downwards, 90 puts the shadow below the object. Offsets
// are whole pixels: 4 at 45 degrees is 2.83 on each axis, expected as 3.
struct ShadowCase {
  double distance, angle;
  double dx, dy;  // expected offset of the shadow
};
void PrintTo(const ShadowCase& c, std::ostream* os) { *os << "distance " << c.distance << " angle " << c.angle; }

class ShadowOffset : public ::testing::TestWithParam<ShadowCase> {};

TEST_P(ShadowOffset, ShadowSitsAtDistanceAlongAngle) {
  const auto& c = GetParam();
  auto img = square();
  // The filter overwrites the image, so the object's centre has to be measured first.
  rt::Point objectCentre = img->alphaCentroid();
  rt::DropShadowFilter f;
  // Without the object the remaining alpha is the shadow alone, so its centroid is the shadow's
  // centre. The blur spreads evenly and does not shift it.
  f.distance = c.distance, f.angle = c.angle, f.blurX = f.blurY = 4, f.hideObject = true;
  FilterScratch s;
  applyDropShadow(img->view(), f, 1, s);
  img->markDirty();
  rt::Point shadow = img->alphaCentroid();
  EXPECT_NEAR(shadow.x - objectCentre.x, c.dx, 0.6);
  EXPECT_NEAR(shadow.y - objectCentre.y, c.dy, 0.6);
  // Black, and the object itself is hidden.
  int sx = static_cast<int>(objectCentre.x + c.dx), sy = static_cast<int>(objectCentre.y + c.dy);
  // The offsets are at most 10 and the square reaches 20 from its centre, so this point also lies
  // inside the object; white here would mean the object was still drawn.
  EXPECT_EQ(img->at(sx, sy), 0xFF000000u);
}

INSTANTIATE_TEST_SUITE_P(Shadow, ShadowOffset,
                         ::testing::Values(ShadowCase{4, 45, 3, 3}, ShadowCase{10, 90, 0, 10},
                                           ShadowCase{10, 0, 10, 0}, ShadowCase{8, 180, -8, 0},
                                           ShadowCase{14.14, -45, 10, -10}));

TEST(DropShadow, GoesBehindTheObject) {
  auto img = square(0xFFFFFF);
  rt::DropShadowFilter f;  // distance 4 at 45 degrees, blur 4, black
  FilterScratch s;
  applyDropShadow(img->view(), f, 1, s);
  img->markDirty();
  EXPECT_EQ(img->at(kHi - 2, kHi - 2), 0xFFFFFFFFu) << "object over its shadow";
  // The shadow is moved by 3 and covers 63 to 102 on each axis before blurring, so pixel 101 lies
  // inside it but outside the object.
  EXPECT_GT(img->alpha(kHi + 1, kHi + 1), 100) << "shadow below-right";
  EXPECT_LT(img->red(kHi + 1, kHi + 1), 5);
  // The shadow starts at 63 and the blur reaches back 2 pixels, to 61, so 57 stays empty.
  EXPECT_EQ(img->alpha(kLo - 3, kLo - 3), 0) << "nothing above-left";
}

TEST(DropShadow, KnockoutAndInner) {
  FilterScratch s;
  {
    auto img = square();
    rt::DropShadowFilter f;
    f.knockout = true;
    applyDropShadow(img->view(), f, 1, s);
    img->markDirty();
    EXPECT_EQ(img->alpha(kMid, kMid), 0);
    EXPECT_GT(img->alpha(kHi + 1, kHi + 1), 100);
  }
  {
    auto img = square();
    rt::DropShadowFilter f;
    // Distance 6 at the default 45 degrees is 4.24 on each axis, so the dark band inside the top
    // and left edges is about 4 pixels wide. The blur is kept small so that pixel 61 is well
    // within it.
    f.inner = true, f.distance = 6, f.blurX = f.blurY = 2;
    applyDropShadow(img->view(), f, 1, s);
    img->markDirty();
    EXPECT_EQ(img->alpha(kHi + 3, kHi + 3), 0) << "nothing outside";
    EXPECT_LT(img->red(kLo + 1, kMid), 60) << "dark along the top-left inner edge";
    // The inner shadow falls away from the top left, so the right edge gets none of it.
    EXPECT_EQ(img->red(kHi - 2, kMid), 255) << "the far edge stays lit";
    EXPECT_EQ(img->alpha(kLo + 1, kMid), 255);
  }
}

// Translucent colours are included because the matrix applies to un-premultiplied values: weighing
// the stored ones would give too dark a grey.
TEST(ColorMatrix, GrayscaleGivesEqualChannelsAndKeepsAlpha) {
  Image img(8, 4);
  // Opaque and translucent colours, premultiplied as cairo stores them.
  const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF336699,
                              0x80800000, 0x80004020, 0x40102030, 0xFFFFFFFF};
  auto v = img.view();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) v.row(y)[x] = colours[x];
  img.markDirty();
  applyColorMatrix(img.view(), rt::ColorMatrixFilter::grayscale());
  img.markDirty();
  for (int x = 0; x < 8; ++x) {
    uint32_t before = colours[x];
    EXPECT_EQ(img.alpha(x, 0), alphaOf(before));
    EXPECT_NEAR(img.red(x, 0), img.green(x, 0), 1) << x;
    EXPECT_NEAR(img.green(x, 0), img.blue(x, 0), 1) << x;
    // The weights are those of Rec. 709 luminance. For 0xFF336699 that is 0.2126 * 51 + 0.7152 *
    // 102 + 0.0722 * 153, about 95.
    double lum = 0.2126 * unpremultiplied(before, 16) + 0.7152 * unpremultiplied(before, 8) +
                 0.0722 * unpremultiplied(before, 0);
    EXPECT_NEAR(img.green(x, 0), lum, 3) << x;
  }
}

TEST(ColorMatrix, AlphaRowAndOffsets) {
  Image img(2, 1);
  img.view().row(0)[0] = 0xFF204060;
  img.view().row(0)[1] = 0;  // transparent
  img.markDirty();
  rt::ColorMatrixFilter f;
  // Four rows of five for red, green, blue and alpha, the last number of each row being an offset
  // in units of 0 to 255. Red becomes 32 + 50 = 82 and alpha 255 * 0.5, about 128.
  f.matrix = {1, 0, 0, 0, 50, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.5, 0};
  applyColorMatrix(img.view(), f);
  img.markDirty();
  EXPECT_NEAR(img.alpha(0, 0), 128, 1);
  EXPECT_NEAR(img.red(0, 0), 0x20 + 50, 2);
  EXPECT_NEAR(img.green(0, 0), 0x40, 2);
  // The red offset of 50 applies here too, but with alpha 0 the premultiplied pixel has to remain
  // 0.
  EXPECT_EQ(img.at(1, 0), 0u) << "transparent stays transparent";
}

struct CtCase {
  const char* name;
  uint32_t pixel;  // un-premultiplied 0xAARRGGBB
  rt::ColorTransform ct;
  uint32_t expected;  // un-premultiplied 0xAARRGGBB
};

// Adding 127 before dividing by 255 rounds to the nearest value: red 0x12 at alpha 0x80 gives (18
// * 128 + 127) / 255 = 9. Alpha itself is kept as it is.
uint32_t premultiply(uint32_t p) {
  uint32_t a = p >> 24;
  auto ch = [&](int sh) { return ((((p >> sh) & 0xff) * a + 127) / 255) << sh; };
  return (a << 24) | ch(16) | ch(8) | ch(0);
}

// The tints lesson code uses, as multipliers then offsets (red, green, blue, alpha).
const rt::ColorTransform kDarken{0.4, 0.4, 0.4, 1, 30, 30, 30, 0};
// With all colour multipliers 0 the offsets alone decide: 153 is 0x99 whatever the pixel was.
const rt::ColorTransform kGrey{0, 0, 0, 1, 153, 153, 153, 0};
const rt::ColorTransform kBlack{0, 0, 0, 1, 0, 0, 0, 0};
// The red offset already fills the channel, so whatever red the pixel had is clamped to 255.
const rt::ColorTransform kRed{1, 0, 0, 1, 255, 0, 0, 0};

// Results are clamped to 0 to 255 per channel. In clamp_low, 16 - 100 and 16 - 20 both end at 0
// while blue keeps its 16; in clamp_high, 200 * 2 ends at 255.
const CtCase kCtCases[] = {
    {"darken_white", 0xFFFFFFFF, kDarken, 0xFF848484},  // 132
    {"darken_black", 0xFF000000, kDarken, 0xFF1E1E1E},  // 30
    {"grey", 0xFF12AB34, kGrey, 0xFF999999},
    {"silhouette", 0xFF12AB34, kBlack, 0xFF000000},
    {"red_opaque", 0xFF12AB34, kRed, 0xFFFF0000},
    {"red_keeps_alpha", 0x8012AB34, kRed, 0x80FF0000},
    {"clamp_high", 0xFFC8C8C8, {2, 2, 2, 1, 0, 0, 0, 0}, 0xFFFFFFFF},
    {"clamp_low", 0xFF101010, {1, 1, 1, 1, -100, -20, 0, 0}, 0xFF000010},
    {"alpha_multiplier", 0xFFFFFFFF, {1, 1, 1, 0.5, 0, 0, 0, 0}, 0x80FFFFFF},
};

class ColorTransformPixels : public ::testing::TestWithParam<CtCase> {};

TEST_P(ColorTransformPixels, BitmapPixels) {
  const auto& c = GetParam();
  Image img(1, 1);
  // The table is un-premultiplied but the image stores premultiplied pixels, so the input is
  // converted first.
  img.view().row(0)[0] = premultiply(c.pixel);
  img.markDirty();
  applyColorTransform(img.view(), c.ct);
  img.markDirty();
  uint32_t e = c.expected;
  EXPECT_NEAR(img.alpha(0, 0), e >> 24, 1);
  // Translucent pixels lose precision to premultiplication.
  int tol = (e >> 24) == 255 ? 0 : 2;
  EXPECT_NEAR(img.red(0, 0), (e >> 16) & 0xff, tol);
  EXPECT_NEAR(img.green(0, 0), (e >> 8) & 0xff, tol);
  EXPECT_NEAR(img.blue(0, 0), e & 0xff, tol);
}

// The same table goes through the renderer, where the tint meets a fill colour instead of stored
// pixels. The path covers the whole image, and the pixel at (10, 10) is far from its edges.
TEST_P(ColorTransformPixels, SolidFills) {
  const auto& c = GetParam();
  Image img(20, 20);
  CairoRenderer r(img.surface());
  rt::GraphicsPath p;
  p.cmds = {{rt::PathCmd::Move, 0, 0}, {rt::PathCmd::Line, 20, 0}, {rt::PathCmd::Line, 20, 20},
            {rt::PathCmd::Line, 0, 20}, {rt::PathCmd::Close}};
  p.fill = rt::Fill{c.pixel & 0xFFFFFF, (c.pixel >> 24) / 255.0};
  r.drawPaths({p}, {}, c.ct);
  // Cairo did the drawing this time, so it must finish any pending work before the pixels are read
  // directly.
  cairo_surface_flush(img.surface());
  uint32_t e = c.expected;
  EXPECT_NEAR(img.alpha(10, 10), e >> 24, 1);
  int tol = (e >> 24) == 255 ? 0 : 2;
  EXPECT_NEAR(img.red(10, 10), (e >> 16) & 0xff, tol);
  EXPECT_NEAR(img.green(10, 10), (e >> 8) & 0xff, tol);
  EXPECT_NEAR(img.blue(10, 10), e & 0xff, tol);
}

INSTANTIATE_TEST_SUITE_P(Tints, ColorTransformPixels, ::testing::ValuesIn(kCtCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Each filter works on the output of the one before, so reaches add up: the glow gives 8 across
// and 4 down, the blur 3 and 0, and the colour matrix nothing.
TEST(FilterReach, AddsUpAlongTheList) {
  rt::FilterList l{rt::GlowFilter{0, 1, 8, 4, 2, 2, false, false}, rt::BlurFilter{6, 0, 1},
                   rt::ColorMatrixFilter::grayscale()};
  Reach r = filterReach(l);
  EXPECT_EQ(r.x, 2 * 4 + 3);
  EXPECT_EQ(r.y, 2 * 2 + 0);
  rt::DropShadowFilter d;  // 4 px at 45 degrees, blur 4
  r = filterReach({d});
  // Blur 4 reaches 2, and the offset of 2.83 is rounded up to 3.
  EXPECT_EQ(r.x, 2 + 3);
  EXPECT_EQ(r.y, 2 + 3);
  // At scale 2 the blur reaches 4 and the offset is 5.66, rounded up to 6.
  EXPECT_EQ(filterReach({d}, 2.0).x, 4 + 6) << "scaled with the target";
}

// There are no expectations on the pixels: the test is that each call returns. The calls share one
// image, so later filters also work on whatever the earlier ones left.
TEST(Filters, NonsenseValuesAreHarmless) {
  FilterScratch s;
  auto img = square();
  double nan = std::nan("");
  applyGlow(img->view(), {0xFF0000, nan, nan, 1e300, nan, -5, true, true}, 1, s);
  applyBlur(img->view(), {-3, 1e12, 99}, nan, s);
  rt::DropShadowFilter d;
  d.distance = 1e300, d.angle = nan, d.strength = -1;
  applyDropShadow(img->view(), d, 1, s);
  rt::ColorMatrixFilter m;
  m.matrix.fill(nan);
  applyColorMatrix(img->view(), m);
  applyColorTransform(img->view(), {nan, 1e300, -1e300, nan, nan, 0, 0, 0});
  // Empty and one-pixel views.
  applyGlow({}, rt::GlowFilter{}, 1, s);
  Image one(1, 1);
  // Blur 20 at quality 3 reaches 30 pixels, far beyond both borders of an image one pixel wide.
  applyBlur(one.view(), {20, 20, 3}, 1, s);
  SUCCEED();
}

}  // namespace
}  // namespace render::test
