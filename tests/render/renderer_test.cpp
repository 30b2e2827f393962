// The cairo renderer through the display tree: shapes, colour transforms, filters, text,
// bitmaps, bad input and the redraw of only what changed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "render/cairo_renderer.hpp"
#include "render/recording_renderer.hpp"
#include "render_util.hpp"
#include "runtime/log.hpp"
#include "tests/support/case_names.hpp"
#include "tests/support/scratch.hpp"

namespace render::test {
namespace {

using testsupport::PrintTo;

// The geometry carries x and y itself and the shape's own position is left alone, so a later
// setPosition or setScale works about the drawing's local origin. There is a fill and no stroke,
// which keeps whole-pixel rectangles free of soft edges.
std::shared_ptr<rt::Shape> rect(double x, double y, double w, double h, uint32_t color,
                                double alpha = 1, std::string name = "") {
  auto s = std::make_shared<rt::Shape>();
  s->setName(std::move(name));
  s->graphics().beginFill(color, alpha);
  s->graphics().drawRect(x, y, w, h);
  s->graphics().endFill();
  return s;
}

// Ink extent (alpha above a threshold) of an image region.
struct Ink {
  // The corners start inside out so that the first pixel found sets all four through min and max.
  // They are inclusive, and x1 stays at -1 when nothing was found, which is what any() tests.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool any() const { return x1 >= 0; }
  // The 1 is there because x1 is the last inked column, not the one after it: ink in columns 10 to
  // 19 has its centre at (10 + 19 + 1) / 2 = 15.
  double cx() const { return (x0 + x1 + 1) / 2.0; }
  double cy() const { return (y0 + y1 + 1) / 2.0; }
};
// The comparison is strict and the default threshold skips faint anti-aliased rims, so the extent
// can be slightly tighter than the outermost touched pixel. A blank image returns the untouched
// Ink, so check any() before using the corners.
Ink inkOf(const Image& img, int threshold = 40) {
  Ink k;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.alpha(x, y) > threshold)
        k.x0 = std::min(k.x0, x), k.y0 = std::min(k.y0, y), k.x1 = std::max(k.x1, x),
        k.y1 = std::max(k.y1, y);
  return k;
}

// Returns the largest difference in any one channel, alpha included, on the premultiplied values.
// It walks the size of a: where b is smaller its pixels read as transparent, and where b is larger
// the rest is not looked at.
int maxDiff(const Image& a, const Image& b) {
  int m = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      uint32_t p = a.at(x, y), q = b.at(x, y);
      for (int sh = 0; sh < 32; sh += 8)
        m = std::max(m, std::abs(int((p >> sh) & 0xff) - int((q >> sh) & 0xff)));
    }
  return m;
}

// Both circles share a centre and go into one fill. A point inside the smaller one is enclosed
// twice, which even-odd counts as outside and the winding rule as inside.
TEST(Shapes, EvenOddHoleIsEmptyAndWindingIsFilled) {
  for (bool evenOdd : {true, false}) {
    auto s = std::make_shared<rt::Shape>();
    s->graphics().setEvenOdd(evenOdd);
    s->graphics().beginFill(0x3366CC);
    s->graphics().drawCircle(60, 60, 50);
    s->graphics().drawCircle(60, 60, 25);
    s->graphics().endFill();
    auto img = renderImage(*s, 120, 120);
    EXPECT_EQ(img->alpha(60, 60), evenOdd ? 0 : 255) << "evenOdd " << evenOdd;
    EXPECT_EQ(img->alpha(70, 60), evenOdd ? 0 : 255);
    // Pixel 98 lies about 38 from the centre, between the radii 25 and 50, so it is enclosed once
    // and filled under either rule.
    EXPECT_EQ(img->alpha(98, 60), 255) << "the ring itself";
    EXPECT_EQ(img->at(60, 20), 0xFF3366CCu);
    EXPECT_EQ(img->alpha(3, 3), 0);
  }
}

TEST(Shapes, FillThenRoundStroke) {
  auto s = std::make_shared<rt::Shape>();
  // A width of 10 puts 5 pixels on each side of the rectangle's edge, so the left stroke covers x
  // from 15 to 25. That is why column 16 is red and column 13 is empty.
  s->graphics().lineStyle(10, 0xFF0000);
  s->graphics().beginFill(0x00FF00);
  s->graphics().drawRect(20, 20, 60, 60);
  s->graphics().endFill();
  // An open polyline: round caps reach past its ends by half the width.
  s->graphics().lineStyle(8, 0x0000FF, 0.5);
  s->graphics().moveTo(20, 100);
  s->graphics().lineTo(80, 100);
  auto img = renderImage(*s, 120, 120);
  EXPECT_EQ(img->at(50, 50), 0xFF00FF00u) << "fill inside";
  EXPECT_EQ(img->at(20, 50), 0xFFFF0000u) << "stroke on the edge, over the fill";
  EXPECT_EQ(img->at(16, 50), 0xFFFF0000u) << "stroke outside the edge";
  EXPECT_EQ(img->alpha(13, 50), 0);
  // The centre of pixel (18, 18) is about 2.1 from the corner at (20, 20), within the join's
  // radius of 5. That of (15, 15) is about 6.4 away, which a round join misses and a mitre would
  // cover.
  EXPECT_EQ(img->at(18, 18), 0xFFFF0000u) << "round join covers the corner";
  EXPECT_EQ(img->alpha(15, 15), 0) << "but not as far as a mitre";
  // The line starts at x = 20 and is 8 wide, so its cap reaches back to 16 and column 17 is
  // covered by the cap alone. Half of 255 is 127.5, hence the tolerance of 1.
  EXPECT_NEAR(img->alpha(17, 100), 128, 1) << "round cap, half alpha";
  EXPECT_EQ(img->blue(17, 100), 255);
}

// One tint and the colour it must give. The object alpha is set apart from the transform, so that
// a case can combine the two, as red_faded does.
struct TintCase {
  const char* name;
  rt::ColorTransform ct;
  double objectAlpha;
  uint32_t fill;
  int r, g, b, a;  // expected, un-premultiplied
};

class TintThroughTree : public ::testing::TestWithParam<TintCase> {};

// Both the transform and the alpha are set on the parent while the pixel comes from a child with
// neither, so the values can be right only if they are handed down the tree.
TEST_P(TintThroughTree, OnAContainerReachesItsShapes) {
  const auto& c = GetParam();
  auto parent = std::make_shared<rt::Sprite>();
  parent->addChild(rect(0, 0, 40, 40, c.fill));
  parent->setColorTransform(c.ct);
  parent->setAlpha(c.objectAlpha);
  auto img = renderImage(*parent, 40, 40);
  int tol = c.a == 255 ? 0 : 3;  // premultiplied storage loses precision when translucent
  EXPECT_NEAR(img->alpha(20, 20), c.a, 1);
  EXPECT_NEAR(img->red(20, 20), c.r, tol);
  EXPECT_NEAR(img->green(20, 20), c.g, tol);
  EXPECT_NEAR(img->blue(20, 20), c.b, tol);
}

// Each expected channel is source * multiplier + offset: white gives 255 * 0.4 + 30 = 132 and
// black just 30. Alpha follows the object's alpha, as in 0.25 * 255 = 63.75, which rounds to 64.
INSTANTIATE_TEST_SUITE_P(
    Tints, TintThroughTree,
    ::testing::Values(TintCase{"darken_white", {0.4, 0.4, 0.4, 1, 30, 30, 30, 0}, 1, 0xFFFFFF, 132, 132, 132, 255},
                      TintCase{"darken_black", {0.4, 0.4, 0.4, 1, 30, 30, 30, 0}, 1, 0x000000, 30, 30, 30, 255},
                      TintCase{"red", {1, 0, 0, 1, 255, 0, 0, 0}, 1, 0x2288CC, 255, 0, 0, 255},
                      TintCase{"red_faded", {1, 0, 0, 1, 255, 0, 0, 0}, 0.5, 0x2288CC, 255, 0, 0, 128},
                      TintCase{"grey", {0, 0, 0, 1, 153, 153, 153, 0}, 1, 0x2288CC, 153, 153, 153, 255},
                      TintCase{"none_faded", {}, 0.25, 0x2288CC, 0x22, 0x88, 0xCC, 64}),
    [](const auto& i) { return std::string(i.param.name); });

// The child's own transform must act first and the parent's on its result. White becomes 127.5 and
// then 147.5 in red and 107.5 in green. The other way round, green would be (255 - 20) * 0.5 =
// 117.5 and fail.
TEST(Tints, NestedTransformsConcatenate) {
  auto outer = std::make_shared<rt::Sprite>();
  auto inner = std::make_shared<rt::Sprite>();
  outer->addChild(inner);
  inner->addChild(rect(0, 0, 10, 10, 0xFFFFFF));
  inner->setColorTransform({0.5, 0.5, 0.5, 1, 0, 0, 0, 0});  // 255 -> 127.5
  outer->setColorTransform({1, 1, 1, 1, 20, -20, 0, 0});     // then +20 / -20
  auto img = renderImage(*outer, 10, 10);
  EXPECT_NEAR(img->red(5, 5), 148, 1);
  EXPECT_NEAR(img->green(5, 5), 108, 1);
  EXPECT_NEAR(img->blue(5, 5), 128, 1);
}

// A white 40x40 square at (100, 100) in a 240x240 target, carrying `filters`.
std::shared_ptr<rt::Shape> filteredSquare(rt::FilterList filters, double x = 100, double y = 100) {
  auto s = rect(0, 0, 40, 40, 0xFFFFFF);
  s->setPosition(x, y);
  s->setFilters(std::move(filters));
  return s;
}

// The square fills columns and rows 100 to 139, so 139 + d and 100 - d are both d pixels outside
// it. A blur of 32 spreads 16 each way, so 14 is still inside the glow and 18 is past it.
TEST(Layers, GlowReachesBeyondTheObjectBounds) {
  auto s = filteredSquare({rt::GlowFilter{0xFF0000, 1, 32, 32, 2, 1, false, false}});
  auto img = renderImage(*s, 240, 240);
  EXPECT_EQ(img->at(120, 120), 0xFFFFFFFFu);
  // Radius 16: the layer must have grown by that much on every side.
  for (int d : {1, 8, 14}) {
    EXPECT_GT(img->alpha(139 + d, 120), 0) << "right " << d;
    EXPECT_GT(img->alpha(100 - d, 120), 0) << "left " << d;
    EXPECT_GT(img->alpha(120, 100 - d), 0) << "top " << d;
    EXPECT_GT(img->alpha(120, 139 + d), 0) << "bottom " << d;
  }
  EXPECT_EQ(img->alpha(139 + 18, 120), 0);
  EXPECT_EQ(img->alpha(100 - 18, 120), 0);
}

// Hiding the object and turning the blur off leaves a sharp copy of the square as the only ink, so
// the centroid of the alpha measures where the shadow fell. An angle of 90 points down, so only y
// moves.
TEST(Layers, ShadowScalesWithTheStageButNotWithTheObject) {
  rt::DropShadowFilter f;
  f.distance = 10, f.angle = 90, f.hideObject = true, f.blurX = f.blurY = 0;
  // Drawn at twice the stage size: the shadow offset doubles in target pixels.
  {
    auto stage = std::make_shared<rt::Stage>(120, 120);
    stage->addChild(filteredSquare({f}, 40, 40));
    auto img = renderImage(*stage, 240, 240, std::nullopt, rt::Matrix{2, 0, 0, 2, 0, 0});
    rt::Point c = img->alphaCentroid();
    EXPECT_NEAR(c.x, 120, 0.6);
    // The square spans 40 to 80 on the stage, so its centre at 60 lands on 120 in the target, and
    // the distance of 10 becomes 20.
    EXPECT_NEAR(c.y, 120 + 20, 0.6);
  }
  // An object drawn bigger keeps the stage-pixel offset.
  {
    auto s = filteredSquare({f}, 40, 40);
    // Scaling works from the square's top left corner, so it now spans 40 to 120 with its centre
    // at 80. A shadow offset that grew with the object would put the centroid at 100 instead of
    // 90.
    s->setScale(2);
    auto img = renderImage(*s, 240, 240);
    rt::Point c = img->alphaCentroid();
    EXPECT_NEAR(c.y, 80 + 10, 0.6);
  }
}

TEST(Layers, FiltersApplyInListOrder) {
  // Blur then grey scale, and grey scale then glow: the glow keeps its colour only when
  // it comes last.
  auto greyThenGlow = filteredSquare(
      {rt::ColorMatrixFilter::grayscale(), rt::GlowFilter{0xFF0000, 1, 8, 8, 2, 1, false, false}});
  auto glowThenGrey = filteredSquare(
      {rt::GlowFilter{0xFF0000, 1, 8, 8, 2, 1, false, false}, rt::ColorMatrixFilter::grayscale()});
  auto a = renderImage(*greyThenGlow, 240, 240);
  auto b = renderImage(*glowThenGrey, 240, 240);
  // Column 141 is just outside the square, whose last column is 139, so what is read here is glow
  // without any of the white square.
  EXPECT_EQ(a->red(141, 120), 255);
  EXPECT_EQ(a->green(141, 120), 0);
  EXPECT_NEAR(b->red(141, 120), b->green(141, 120), 1);
  EXPECT_GT(b->alpha(141, 120), 0);
}

// The inner square covers 20 to 59, so column 62 holds only its blue glow. Equal red and blue
// there show that the outer filter worked on the child's finished result, glow included.
TEST(Layers, NestedFilteredObjects) {
  auto outer = std::make_shared<rt::Sprite>();
  outer->setFilters({rt::ColorMatrixFilter::grayscale()});
  auto red = filteredSquare({rt::GlowFilter{0x0000FF, 1, 8, 8, 2, 1, false, false}}, 20, 20);
  outer->addChild(red);
  auto img = renderImage(*outer, 100, 100);
  // The inner glow is drawn, then the whole is made grey.
  EXPECT_GT(img->alpha(62, 40), 0);
  EXPECT_NEAR(img->red(62, 40), img->blue(62, 40), 1);
  EXPECT_EQ(img->at(40, 40), 0xFFFFFFFFu);
}

// A layer cut at the edge of the target draws the same pixels there as an uncut one.
TEST(Layers, CutAtTheTargetEdgeMatchesAnUncutLayer) {
  const rt::FilterList lists[] = {
      {rt::GlowFilter{0xFF0000, 1, 16, 16, 2, 2, false, false}},
      {rt::GlowFilter{0x00FF00, 1, 16, 16, 2, 2, true, false}},
      {rt::BlurFilter{12, 12, 2}},
  };
  for (const auto& filters : lists) {
    // The square runs from 85 to 125, so the 100 pixel target cuts through it while the 200 pixel
    // one holds it whole.
    auto s = filteredSquare(filters, 85, 30);  // straddles x = 100
    auto small = renderImage(*s, 100, 100);
    auto big = renderImage(*s, 200, 100);
    int worst = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        worst = std::max(worst, std::abs(int(small->alpha(x, y)) - int(big->alpha(x, y))));
    // The match has to be exact. A blur near the cut needs source pixels from beyond the edge, and
    // a layer trimmed right at x = 100 would blend in emptiness and fade towards the border.
    EXPECT_EQ(worst, 0);
  }
}

TEST(Text, DrawnInsideItsBoxCentredAndTinted) {
  struct Case {
    rt::TextFormat::Align align;
    double expectCx;  // expected ink centre x, or < 0 to skip
  };
  // The box is 200 by 80 at (20, 20), so centred text has its middle at x = 120 and, for every
  // alignment, y = 60. Left and right are checked by the ink's outer edge further down, since
  // their centre depends on the font.
  for (auto [align, cx] : {Case{rt::TextFormat::Left, -1}, Case{rt::TextFormat::Center, 120},
                           Case{rt::TextFormat::Right, -1}}) {
    auto t = std::make_shared<rt::TextField>();
    rt::TextFormat f;
    f.size = 30, f.bold = true, f.color = 0x0000FF, f.align = align;
    t->setFormat(f);
    t->setBox(200, 80);
    t->setText("Hello");
    t->setPosition(20, 20);
    auto img = renderImage(*t, 240, 120);
    Ink k = inkOf(*img);
    ASSERT_TRUE(k.any());
    EXPECT_GE(k.x0, 20);
    EXPECT_LE(k.x1, 220);
    EXPECT_GE(k.y0, 20);
    EXPECT_LE(k.y1, 100);
    EXPECT_NEAR(k.cy(), 60, 5) << "vertically centred in the box";
    EXPECT_GT(k.x1 - k.x0, 40) << "a word of five letters";
    if (cx > 0) {
      EXPECT_NEAR(k.cx(), cx, 4);
    }
    if (align == rt::TextFormat::Left) {
      EXPECT_LT(k.x0, 30);
    }
    if (align == rt::TextFormat::Right) {
      EXPECT_GT(k.x1, 205);
    }
    // Blue ink where it is solid.
    for (int y = k.y0; y <= k.y1; ++y)
      for (int x = k.x0; x <= k.x1; ++x)
        if (img->alpha(x, y) == 255) {
          // Only fully covered pixels are compared, because the rims of the letters are
          // translucent and hold premultiplied values smaller than the text colour.
          ASSERT_EQ(img->at(x, y), 0xFF0000FFu);
        }
  }
}

TEST(Text, WrapsAtTheBoxWidthAndTakesTheTint) {
  auto t = std::make_shared<rt::TextField>();
  rt::TextFormat f;
  f.size = 20;
  t->setFormat(f);
  t->setBox(120, 200);
  t->setText("one two three four five six seven");
  // Red is pushed to 255 and green multiplied by zero whatever the text's own colour, so the check
  // below can hold for every pixel with any alpha, not just the solid ones.
  t->setColorTransform({1, 0, 0, 1, 255, 0, 0, 0});
  auto img = renderImage(*t, 200, 200);
  Ink k = inkOf(*img);
  ASSERT_TRUE(k.any());
  EXPECT_LE(k.x1, 121);
  // The ink must be taller than twice the font size, which a single line of 20 pixel text cannot
  // reach.
  EXPECT_GT(k.y1 - k.y0, 2 * 20) << "several lines";
  for (int y = k.y0; y <= k.y1; ++y)
    for (int x = k.x0; x <= k.x1; ++x)
      if (img->alpha(x, y) > 0) {
        ASSERT_EQ(img->red(x, y), 255);
        ASSERT_EQ(img->green(x, y), 0);
      }
}

TEST(Text, LayoutsAreCachedAndFollowChanges) {
  Image img(200, 60);
  CairoRenderer r(img.surface());
  auto t = std::make_shared<rt::TextField>();
  t->setBox(200, 60);
  t->setText("I");
  r.renderFrame(*t);
  // The same image is reused for the following frames, so the ink of the short text has to be
  // measured before the next text is drawn.
  Ink narrow = inkOf(img);
  r.renderFrame(*t);
  EXPECT_EQ(r.cachedTextLayouts(), 1u);
  t->setText("IIIIIIII");
  r.renderFrame(*t);
  // The count stays at one because the new text's layout takes the place of the old one for the
  // same field.
  EXPECT_EQ(r.cachedTextLayouts(), 1u);
  Ink wide = inkOf(img);
  EXPECT_GT(wide.x1 - wide.x0, 4 * (narrow.x1 - narrow.x0));
  // Unused layouts go after a while.
  r.setCacheFrames(2);
  // A scene without the text field lets its layout go unused. Four such frames are more than the
  // limit of 2 set above, so the layout must be dropped.
  auto empty = std::make_shared<rt::Sprite>();
  for (int i = 0; i < 4; ++i) r.renderFrame(*empty);
  EXPECT_EQ(r.cachedTextLayouts(), 0u);
}

std::shared_ptr<rt::BitmapData> quad() {
  // Red, green / blue, white; premultiplied opaque.
  auto b = rt::BitmapData::create(2, 2);
  b->pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  return b;
}

TEST(Bitmaps, NearestKeepsPixelsExactAndTintsApply) {
  auto bmp = std::make_shared<rt::Bitmap>(quad(), false);
  // Each source pixel becomes a 10 by 10 block, so (5, 5) is inside the red one, (14, 5) the
  // green, (5, 14) the blue, and (19, 19) is the last pixel of the white one.
  bmp->setScale(10);
  auto img = renderImage(*bmp, 20, 20);
  EXPECT_EQ(img->at(5, 5), 0xFFFF0000u);
  EXPECT_EQ(img->at(14, 5), 0xFF00FF00u);
  EXPECT_EQ(img->at(5, 14), 0xFF0000FFu);
  EXPECT_EQ(img->at(19, 19), 0xFFFFFFFFu);

  bmp->setColorTransform({0.4, 0.4, 0.4, 1, 30, 30, 30, 0});
  img = renderImage(*bmp, 20, 20);
  EXPECT_EQ(img->at(19, 19), 0xFF848484u) << "white -> 132";
  // Red gives 255 * 0.4 + 30 = 132, or 0x84, and the two empty channels get just the offset of 30,
  // or 0x1E.
  EXPECT_EQ(img->at(5, 5), 0xFF841E1Eu) << "red -> 132, 30, 30";

  // The transform is reset first so that the alpha is the only thing acting on the next picture.
  bmp->setColorTransform({});
  bmp->setAlpha(0.5);
  img = renderImage(*bmp, 20, 20);
  EXPECT_NEAR(img->alpha(5, 5), 128, 1);
  EXPECT_EQ(img->red(5, 5), 255);
}

TEST(Bitmaps, SmoothingBlendsNeighbours) {
  auto bmp = std::make_shared<rt::Bitmap>(quad(), true);
  bmp->setScale(10);
  auto img = renderImage(*bmp, 20, 20);
  // Between red and green, both contribute.
  EXPECT_GT(img->red(10, 2), 40);
  EXPECT_GT(img->green(10, 2), 40);
  EXPECT_EQ(img->alpha(10, 10), 255) << "padded edges keep the picture opaque";
}

TEST(Bitmaps, TintedCopiesAreCachedPerTransform) {
  Image img(20, 20);
  CairoRenderer r(img.surface());
  auto data = quad();
  auto bmp = std::make_shared<rt::Bitmap>(data, false);
  bmp->setColorTransform({0, 0, 0, 1, 0, 0, 0, 0});
  r.renderFrame(*bmp);
  r.renderFrame(*bmp);
  EXPECT_EQ(r.cachedBitmaps(), 1u);
  bmp->setColorTransform({1, 0, 0, 1, 255, 0, 0, 0});
  r.renderFrame(*bmp);
  // The copy for the first transform stays beside the new one, so the key must include the
  // transform and not just the bitmap.
  EXPECT_EQ(r.cachedBitmaps(), 2u);
  // Without scaling, (0, 1) is the blue source pixel. The second transform makes it 0 * 1 + 255 in
  // red and drops the blue, whereas the first copy would show black here.
  EXPECT_EQ(img.at(0, 1), 0xFFFF0000u);
}

TEST(BadInput, IsSkippedAndLaterDrawsStillWork) {
  std::vector<std::string> logs;
  // The sink writes into a local vector, so the previous one must be put back before the test
  // returns. The checks in between are EXPECTs, which do not leave early; an ASSERT among them
  // could leave the sink pointing at a dead vector.
  auto prev = rt::setLogSink([&](rt::LogLevel, std::string_view m) { logs.emplace_back(m); });
  double nan = std::nan(""), inf = INFINITY;
  auto stage = std::make_shared<rt::Stage>(100, 100);
  auto add = [&](std::shared_ptr<rt::DisplayObject> o) { stage->addChild(std::move(o)); };

  auto flat = rect(0, 0, 50, 50, 0xFF0000);
  flat->setScaleX(0);  // singular matrix
  add(flat);
  auto lost = rect(0, 0, 50, 50, 0xFF0000);
  lost->setX(nan);
  add(lost);
  // This one is huge but valid, so it has to be drawn and not skipped: the probe at (5, 95) finds
  // its half alpha, 127.5, where no other ordinary shape lies.
  auto far = rect(-1e12, -1e12, 2e12, 2e12, 0x00FF00, 0.5);  // covers everything
  add(far);
  auto weird = std::make_shared<rt::Shape>();
  weird->graphics().lineStyle(inf, 0xFF0000);
  weird->graphics().beginFill(0xFF0000, nan);
  weird->graphics().moveTo(nan, 0);
  weird->graphics().lineTo(10, inf);
  weird->graphics().curveTo(1e300, -1e300, 5, 5);
  add(weird);
  auto text = std::make_shared<rt::TextField>();
  text->setText(std::string("bad \xff\xfe utf8"));
  text->setBox(-5, nan);
  rt::TextFormat tf;
  tf.size = nan;
  tf.font = "";
  text->setFormat(tf);
  add(text);
  auto broken = std::make_shared<rt::BitmapData>();
  broken->width = 100, broken->height = 100;  // no pixels behind it
  add(std::make_shared<rt::Bitmap>(broken));
  auto hugeFilter = rect(0, 0, 10, 10, 0x0000FF);
  hugeFilter->setFilters({rt::BlurFilter{1e9, nan, 1000}, rt::GlowFilter{0, nan, -1, 1e300, 1, -3}});
  add(hugeFilter);
  // Finally an ordinary square: it must still be drawn.
  auto ok = rect(60, 60, 30, 30, 0x0000FF);
  // It is added last, so it is drawn on top of the green square and after every bad object. Pure
  // opaque blue at (75, 75) shows that none of them left the drawing context unusable.
  add(ok);

  auto img = renderImage(*stage, 100, 100);
  EXPECT_EQ(img->at(75, 75), 0xFF0000FFu);
  EXPECT_NEAR(img->alpha(5, 95), 128, 1) << "the huge half-green square";

  // A target that is not ARGB32 is refused with a log line.
  cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, 10, 10);
  renderToSurface(*stage, a8);
  cairo_surface_destroy(a8);
  rt::setLogSink(prev);
  bool logged = false;
  for (auto& l : logs) logged |= l.find("ARGB32") != std::string::npos;
  EXPECT_TRUE(logged);
}

// Builds a scene, draws it, changes it, and compares the incremental redraw with a full one.
TEST(Incremental, RedrawOfTheDamageMatchesAFullRedraw) {
  auto stage = std::make_shared<rt::Stage>(300, 200);
  auto a = rect(0, 0, 40, 40, 0xFF0000, 1, "a");
  a->setPosition(20, 20);
  auto b = rect(0, 0, 60, 30, 0x00FF00, 0.6, "b");
  b->setPosition(100, 40);
  auto glow = filteredSquare({rt::GlowFilter{0x0000FF, 1, 12, 12, 2, 2, false, false}}, 200, 120);
  auto group = std::make_shared<rt::Sprite>();
  group->setPosition(30, 120);
  group->addChild(rect(0, 0, 30, 30, 0x888888));
  group->addChild(rect(20, 20, 30, 30, 0x444444));
  auto c = rect(0, 0, 25, 25, 0xFFFF00, 1, "c");
  c->setPosition(240, 20);
  auto label = std::make_shared<rt::TextField>();
  label->setBox(80, 16);  // smaller than its text: it spills over
  label->setText("Score 10");
  label->setPosition(110, 150);
  for (auto& o : std::vector<rt::DisplayPtr>{a, b, glow, group, c, label}) stage->addChild(o);

  Image img(300, 200);
  CairoRenderer r(img.surface());
  // The image and the renderer live through all the steps. Each frame repaints only the damage
  // over what the earlier ones left, so a region missed once would still be wrong in later
  // comparisons.
  r.setIncremental(true);
  r.renderFrame(*stage, {}, 0xFFFFFF);
  ASSERT_EQ(r.lastRedrawn().size(), 1u);
  EXPECT_EQ(r.lastRedrawn()[0], (rt::Rect{0, 0, 300, 200})) << "first frame: everything";
  r.renderFrame(*stage, {}, 0xFFFFFF);
  EXPECT_TRUE(r.lastRedrawn().empty()) << "nothing changed, nothing drawn";

  using Step = std::function<void()>;
  // The steps build on one another and their order matters. Moving a to x = 80 makes it span 80 to
  // 120 and overlap b, which starts at 100; without that, putting b below a later would change no
  // pixels.
  const Step steps[] = {
      [&] { a->setX(80); },                              // moves onto b's left part
      [&] { b->setColorTransform({0, 0, 0, 1, 0, 0, 255, 0}); },
      [&] { glow->setX(180); },                          // a filtered object moves
      [&] { group->setRotation(20); },                   // a container turns its children
      [&] { stage->removeChild(c.get()); },
      [&] { glow->setFilters({rt::BlurFilter{20, 20, 2}}); },
      [&] { stage->setChildIndex(b.get(), 0); },          // b goes below a
      [&] { b->setVisible(false); },
      [&] { label->setText("Score 2000"); },
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i]();
    r.renderFrame(*stage, {}, 0xFFFFFF);
    double area = 0;
    // Sums the repainted rectangles, counting any overlap twice. The limit is 0.6 of 60,000, or
    // 36,000 square pixels, so falling back to a full repaint fails even though its pixels would
    // be right.
    for (auto& d : r.lastRedrawn()) area += d.width * d.height;
    EXPECT_GT(area, 0) << "step " << i;
    EXPECT_LT(area, 300 * 200 * 0.6) << "step " << i << " redrew too much";
    // The reference comes from a separate renderer and image, so it shares no kept state with the
    // one under test.
    auto full = renderImage(*stage, 300, 200, 0xFFFFFF);
    EXPECT_LE(maxDiff(img, *full), 1) << "step " << i;
  }
}

// Shapes kept as pictures between frames look the same as shapes drawn afresh, and a
// change is never hidden behind an old picture.
TEST(ShapeCache, PicturesMatchDrawingAfresh) {
  auto stage = std::make_shared<rt::Stage>(300, 200);
  auto add = [&](std::shared_ptr<rt::Shape> s, double x, double y) {
    s->setPosition(x, y);
    stage->addChild(s);
    return s;
  };
  // Positions in this scene are mostly fractional, so a kept picture put back at a rounded
  // position would differ from fresh drawing along its edges.
  auto plain = add(rect(0, 0, 40, 30, 0xFF0000), 10.25, 10.75);
  auto turned = add(rect(-20, -10, 40, 20, 0x00FF00, 0.7), 100.5, 40);
  turned->setRotation(33);
  turned->setScaleX(1.7);
  auto lines = std::make_shared<rt::Shape>();
  lines->graphics().lineStyle(0, 0x000000);  // hairline
  lines->graphics().moveTo(0, 0);
  lines->graphics().lineTo(60, 25);
  lines->graphics().lineStyle(7, 0x0000FF, 0.5);
  lines->graphics().moveTo(0, 30);
  lines->graphics().curveTo(30, 0, 60, 30);
  lines->setScale(0.6);
  add(lines, 180.3, 20.6);
  auto ring = std::make_shared<rt::Shape>();
  ring->graphics().setEvenOdd(true);
  ring->graphics().beginFill(0xAA00AA);
  ring->graphics().drawCircle(0, 0, 30);
  ring->graphics().drawCircle(0, 0, 15);
  ring->setColorTransform({0.4, 0.4, 0.4, 1, 30, 30, 30, 0});
  add(ring, 60.6, 140.1);
  auto glowing = add(filteredSquare({rt::GlowFilter{0xFFAA00, 1, 10, 10, 2, 2, false, false}}), 200.4, 120.7);

  Image img(300, 200);
  CairoRenderer r(img.surface());
  // Three frames are compared after each change because pictures are kept only once a shape has
  // stood still. This covers the frame that draws directly as well as later ones that can use a
  // kept picture.
  auto check = [&](const char* what) {
    for (int frame = 0; frame < 3; ++frame) {
      r.renderFrame(*stage, {}, 0xFFFFFF);
      // A new renderer is made for every frame and its cache switched off before it draws, so the
      // reference cannot hold anything from an earlier frame.
      CairoRenderer fresh(nullptr);
      fresh.setShapeCache(false);
      Image ref(300, 200);
      fresh.setTarget(ref.surface());
      fresh.renderFrame(*stage, {}, 0xFFFFFF);
      EXPECT_LE(maxDiff(img, ref), 1) << what << ", frame " << frame;
    }
  };
  check("still");
  EXPECT_GE(r.cachedShapeRasters(), 5u) << "every shape is kept once it stood still";
  // Each of the five shapes changes in a different way: a move of a quarter pixel, one degree of
  // rotation, an added line, a new tint, and a move with a filter. Each must stop the old picture
  // from being used as it was.
  plain->setX(10.5);  // a sub-pixel move
  turned->setRotation(34);
  // This adds to the drawing of the same Shape object, so a cache that knew shapes by identity
  // alone would go on showing the old lines.
  lines->graphics().lineTo(90, 30);
  ring->setColorTransform({1, 0, 0, 1, 255, 0, 0, 0});
  glowing->setY(100);
  check("after changes");
  // Switching the cache off empties it at once, without waiting for the next frame.
  r.setShapeCache(false);
  EXPECT_EQ(r.cachedShapeRasters(), 0u);
  check("cache off");
}

TEST(SavePng, WritesTheStageOverWhite) {
  auto stage = std::make_shared<rt::Stage>(1024, 768);
  // The rectangle fills the stage's top left quarter, and the file is half the stage's size, so it
  // should cover 256 by 192 pixels there. Pixel (100, 100) is inside it and (400, 300) is outside.
  stage->addChild(rect(0, 0, 512, 384, 0x0000FF));
  auto path = ::test::scratchPath("render_test_stage.png").string();
  ASSERT_TRUE(savePng(*stage, path, 512, 384));
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(s), 512);
  cairo_surface_flush(s);
  auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  // Cairo gives the stride in bytes and may pad rows, so it is turned into 32-bit pixels here and
  // used for indexing in place of the width.
  int stride = cairo_image_surface_get_stride(s) / 4;
  EXPECT_EQ(px[100 * stride + 100] & 0xFFFFFF, 0x0000FFu) << "drawn at half size";
  EXPECT_EQ(px[300 * stride + 400], 0xFFFFFFFFu) << "white background";
  cairo_surface_destroy(s);
  std::filesystem::remove(path);

  // The two calls below are meant to fail, one on a missing directory and one on a width of zero.
  // The empty sink keeps their log lines out of the test output.
  auto prev = rt::setLogSink([](rt::LogLevel, std::string_view) {});
  EXPECT_FALSE(savePng(*stage, "/nonexistent-dir/x.png"));
  EXPECT_FALSE(savePng(*stage, "/tmp/x.png", 0, 10));
  rt::setLogSink(prev);
}

TEST(Recording, NamesOrderAndTransforms) {
  auto stage = std::make_shared<rt::Stage>();
  auto group = std::make_shared<rt::Sprite>();
  group->setName("group");
  group->setPosition(10, 20);
  group->setAlpha(0.5);
  group->setFilters({rt::BlurFilter{}});
  group->addChild(rect(0, 0, 5, 5, 0xFF0000, 1, "box"));
  auto label = std::make_shared<rt::TextField>();
  label->setName("label");
  label->setText("7");
  group->addChild(label);
  stage->addChild(group);
  auto hidden = rect(0, 0, 5, 5, 0, 1, "hidden");
  hidden->setVisible(false);
  stage->addChild(hidden);

  RecordingRenderer rec;
  rec.record(*stage);
  // The group has a filter, so its children are bracketed by a layer: begin, box, label, end. The
  // hidden shape adds no call.
  ASSERT_EQ(rec.calls.size(), 4u);
  EXPECT_EQ(rec.calls[0].kind, RecordingRenderer::Call::BeginLayer);
  EXPECT_EQ(rec.calls[0].name, "group");
  EXPECT_EQ(rec.calls[1].kind, RecordingRenderer::Call::Graphics);
  EXPECT_EQ(rec.calls[1].name, "box");
  // The box has no position of its own, so this is the group's offset carried down to it. The
  // group's alpha of 0.5 reaches it in the same way.
  EXPECT_EQ(rec.calls[1].matrix, rt::Matrix::translate(10, 20));
  EXPECT_EQ(rec.calls[1].color.alphaMultiplier, 0.5);
  EXPECT_EQ(rec.calls[2].kind, RecordingRenderer::Call::Text);
  EXPECT_EQ(rec.calls[2].text, "7");
  EXPECT_EQ(rec.calls[3].kind, RecordingRenderer::Call::EndLayer);
  // The filters are read from the call that ends the layer, the point at which everything inside
  // it has been drawn.
  EXPECT_EQ(rec.calls[3].filters.size(), 1u);
  EXPECT_TRUE(rec.named("hidden").empty());
}

}  // namespace
}  // namespace render::test
