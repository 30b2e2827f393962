/*
 * Draws one display tree in two ways, into a picture that carries over from call to call and into
 * a reference with hidden objects included, then scans both pixel by pixel. draw() advances only
 * the first picture and compare() repaints only the second, so both calls have to see the tree in
 * the same state. Both renderers share one base matrix and background, so these cannot cause a
 * difference.
 */
#include "render/redraw_check.hpp"

#include <algorithm>
#include <cstdlib>

namespace render {

std::optional<PictureDifference> comparePictures(cairo_surface_t* a, cairo_surface_t* b,
                                                 int tolerance) {
  // Null surfaces give the same nullopt as equal pictures, so a caller that must know whether
  // anything was compared has to check its surfaces itself.
  if (!a || !b) return std::nullopt;
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  int bw = cairo_image_surface_get_width(b), bh = cairo_image_surface_get_height(b);
  if (w != bw || h != bh) {
    int mw = std::max(w, bw), mh = std::max(h, bh);
    return PictureDifference{{0, 0, double(mw), double(mh)}, long(mw) * mh, 255};
  }
  const unsigned char* da = cairo_image_surface_get_data(a);
  const unsigned char* db = cairo_image_surface_get_data(b);
  int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
  if (!da || !db) return std::nullopt;
  // The box starts inverted, so the first differing pixel sets all four edges. The edges are
  // inclusive, hence the + 1 at the end: differing columns 3 and 7 give x = 3 and width 5.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  PictureDifference d;
  for (int y = 0; y < h; ++y) {
    auto* ra = reinterpret_cast<const uint32_t*>(da + static_cast<ptrdiff_t>(y) * sa);
    auto* rb = reinterpret_cast<const uint32_t*>(db + static_cast<ptrdiff_t>(y) * sb);
    for (int x = 0; x < w; ++x) {
      uint32_t pa = ra[x], pb = rb[x];
      if (pa == pb) continue;
      int delta = 0;
      for (int shift = 0; shift < 32; shift += 8)
        delta = std::max(delta, std::abs(int((pa >> shift) & 0xFF) - int((pb >> shift) & 0xFF)));
      // With 0xFF102030 against 0xFF102230 the delta is 2, which counts at tolerance 1 but not at
      // 2.
      if (delta <= tolerance) continue;
      ++d.pixels;
      d.maxDelta = std::max(d.maxDelta, delta);
      x0 = std::min(x0, x), x1 = std::max(x1, x);
      y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  if (d.pixels == 0) return std::nullopt;
  d.area = {double(x0), double(y0), double(x1 - x0 + 1), double(y1 - y0 + 1)};
  return d;
}

// The renderers are built from the surfaces, so the surface members must stay declared before
// them. A size below 1 becomes 1.
RedrawCheck::RedrawCheck(int width, int height, const rt::Matrix& base,
                         std::optional<uint32_t> background)
    : picture_(createImageSurface(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1))),
      reference_(createImageSurface(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1))),
      base_(base),
      background_(background),
      incremental_(picture_),
      full_(reference_) {
  incremental_.setIncremental(true);
  // The reference keeps shape pictures too (a kept picture and a fresh one are the same
  // pixels); it draws only the frames compared, so what it keeps differs from the window's.
  // It draws everything, hidden or not, so that what the window skips is checked as well.
  full_.setSkipHidden(false);
}

RedrawCheck::~RedrawCheck() {
  if (picture_) cairo_surface_destroy(picture_);
  if (reference_) cairo_surface_destroy(reference_);
}

void RedrawCheck::draw(const rt::DisplayObject& root) {
  incremental_.renderFrame(root, base_, background_);
  if (picture_) cairo_surface_flush(picture_);
}

std::optional<PictureDifference> RedrawCheck::compare(const rt::DisplayObject& root) {
  full_.renderFrame(root, base_, background_);
  if (reference_) cairo_surface_flush(reference_);
  return comparePictures(picture_, reference_);
}

}  // namespace render
