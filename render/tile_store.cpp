#include "render/tile_store.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/cairo_renderer.hpp"

namespace render {
namespace {

int channel(uint32_t p, int k) { return static_cast<int>((p >> (16 - 8 * k)) & 255); }

// a * b / 255, rounded as the blends do.
int mul(int a, int b) {
  int t = a * b + 0x80;
  return ((t >> 8) + t) >> 8;
}

// Opaque `over` through coverage m on `under`, opaque or clear.
uint32_t blend(uint32_t under, uint32_t over, int m) {
  uint32_t p = static_cast<uint32_t>(mul(255, m) + mul(static_cast<int>(under >> 24), 255 - m)) << 24;
  for (int k = 0; k < 3; ++k)
    p |= static_cast<uint32_t>(mul(channel(over, k), m) + mul(channel(under, k), 255 - m)) << (16 - 8 * k);
  return p;
}

int distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int k = 0; k < 3; ++k) d += std::abs(channel(a, k) - channel(b, k));
  return d;
}

// The coverage that blends `p` from `under` and `over`, or -1 when none does.
int coverageOf(uint32_t p, uint32_t under, uint32_t over, int k) {
  if (p == under) return 0;
  if (p == over) return 255;
  if ((under >> 24) == 0) return blend(under, over, static_cast<int>(p >> 24)) == p ? static_cast<int>(p >> 24) : -1;
  int span = channel(over, k) - channel(under, k);
  int m0 = static_cast<int>(std::lround((channel(p, k) - channel(under, k)) * 255.0 / span));
  for (int step : {0, -1, 1, -2, 2}) {
    int m = m0 + step;
    if (m >= 0 && m <= 255 && blend(under, over, m) == p) return m;
  }
  return -1;
}

const uint32_t* row(const unsigned char* data, int stride, int y) {
  return reinterpret_cast<const uint32_t*>(data + static_cast<long>(y) * stride);
}

void setPixelColour(cairo_t* c, uint32_t p) {
  cairo_set_source_rgb(c, channel(p, 0) / 255.0, channel(p, 1) / 255.0, channel(p, 2) / 255.0);
}

}  // namespace

TwoColourTile findTwoColours(cairo_surface_t* s) {
  TwoColourTile t;
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) return t;
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  if (!data || w <= 0 || h <= 0) return t;
  // Opaque throughout: the two ends of the colours it holds, the one farthest from its first
  // pixel and the one farthest from that. Else one opaque colour over clear, whose coverage
  // is each pixel's alpha.
  uint32_t first = row(data, stride, 0)[0], over = first, under = first;
  bool opaque = true, anyOpaque = false;
  int far = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = row(data, stride, y)[x];
      if ((p >> 24) != 255) opaque = false;
      else anyOpaque = true;
      if (int d = distance(p, first); d > far) far = d, over = p;
    }
  if (!opaque) {
    if (!anyOpaque) return t;
    under = 0;
    for (int y = 0; y < h && (over >> 24) != 255; ++y)
      for (int x = 0; x < w && (over >> 24) != 255; ++x) over = row(data, stride, y)[x];
  } else {
    if (over == first) return t;  // one colour: kept as that
    far = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (uint32_t p = row(data, stride, y)[x]; distance(p, over) > far) far = distance(p, over), under = p;
  }
  int k = 0;  // the channel the two differ most in
  for (int j = 1; j < 3; ++j)
    if (std::abs(channel(over, j) - channel(under, j)) > std::abs(channel(over, k) - channel(under, k)))
      k = j;

  cairo_surface_t* mask = createImageSurface(CAIRO_FORMAT_A8, w, h);
  if (!mask) return t;
  cairo_surface_flush(mask);
  unsigned char* coverage = cairo_image_surface_get_data(mask);
  int maskStride = cairo_image_surface_get_stride(mask);
  uint32_t lastPixel = under;
  int lastCoverage = 0;
  for (int y = 0; y < h; ++y) {
    const uint32_t* r = row(data, stride, y);
    unsigned char* out = coverage + static_cast<long>(y) * maskStride;
    for (int x = 0; x < w; ++x) {
      if (r[x] != lastPixel) {
        lastPixel = r[x];
        lastCoverage = coverageOf(lastPixel, under, over, k);
        if (lastCoverage < 0) {
          cairo_surface_destroy(mask);
          return t;
        }
      }
      out[x] = static_cast<unsigned char>(lastCoverage);
    }
  }
  cairo_surface_mark_dirty(mask);

  // Drawn as it will be drawn, it must give the picture's bytes exactly.
  TwoColourTile found{under, over, mask};
  cairo_surface_t* check = createImageSurface(CAIRO_FORMAT_ARGB32, w, h);
  bool same = check != nullptr;
  if (same) {
    cairo_t* c = cairo_create(check);
    drawTwoColours(c, found, 0, 0);
    cairo_destroy(c);
    cairo_surface_flush(check);
    const unsigned char* drawn = cairo_image_surface_get_data(check);
    int checkStride = cairo_image_surface_get_stride(check);
    for (int y = 0; y < h && same; ++y)
      same = std::memcmp(drawn + static_cast<long>(y) * checkStride, data + static_cast<long>(y) * stride,
                         static_cast<size_t>(w) * 4) == 0;
    cairo_surface_destroy(check);
  }
  if (!same) {
    cairo_surface_destroy(mask);
    return t;
  }
  return found;
}

void drawTwoColours(cairo_t* c, const TwoColourTile& t, double x, double y, bool underFilled) {
  cairo_save(c);
  cairo_identity_matrix(c);
  cairo_set_operator(c, CAIRO_OPERATOR_OVER);
  if ((t.under >> 24) != 0 && !underFilled) {
    setPixelColour(c, t.under);
    cairo_rectangle(c, x, y, cairo_image_surface_get_width(t.mask), cairo_image_surface_get_height(t.mask));
    cairo_fill(c);
  }
  setPixelColour(c, t.over);
  cairo_mask_surface(c, t.mask, x, y);
  cairo_restore(c);
}

}  // namespace render
