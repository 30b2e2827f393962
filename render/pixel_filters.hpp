#pragma once
// Pixel operations behind the filters and colour transforms, on premultiplied ARGB32
// buffers (cairo's native layout: one uint32_t per pixel, alpha in the top byte).
#include <cstdint>
#include <vector>

#include "runtime/filters.hpp"
#include "runtime/geom.hpp"

namespace render {

// A window onto pixel memory; `stride` counts pixels, not bytes.
struct PixelView {
  uint32_t* data = nullptr;
  int width = 0, height = 0, stride = 0;
  uint32_t* row(int y) const { return data + static_cast<long>(y) * stride; }
};

// How far (in target pixels, per axis) a filter list makes the output depend on input:
// a change at one pixel can alter the result up to this far away, and a layer needs this
// margin around what it draws. `scale` converts filter units (stage pixels) to target pixels.
struct Reach {
  int x = 0, y = 0;
};
Reach filterReach(const rt::FilterList& filters, double scale = 1.0);

// Buffers the filters reuse between calls, so a frame allocates nothing once warm.
struct FilterScratch {
  std::vector<uint8_t> a, b, mask;
  std::vector<uint32_t> line, pixels;
  std::vector<int32_t> sums;
};

// Separable box blur, `passes` times, of an 8-bit plane (`w` x `h`, tightly packed).
// Samples outside the plane read as `outside`.
void boxBlurPlane(uint8_t* plane, int w, int h, int radiusX, int radiusY, int passes,
                  uint8_t outside, FilterScratch& s);
// The same over all four premultiplied channels; outside reads as transparent.
void boxBlurPixels(const PixelView& px, int radiusX, int radiusY, int passes, FilterScratch& s);

// Box radius for a filter's blur amount (the box is 2r+1 wide).
int blurRadius(double blur, double scale);

void applyGlow(const PixelView& px, const rt::GlowFilter& f, double scale, FilterScratch& s);
void applyBlur(const PixelView& px, const rt::BlurFilter& f, double scale, FilterScratch& s);
void applyDropShadow(const PixelView& px, const rt::DropShadowFilter& f, double scale,
                     FilterScratch& s);
void applyColorMatrix(const PixelView& px, const rt::ColorMatrixFilter& f);
void applyFilter(const PixelView& px, const rt::Filter& f, double scale, FilterScratch& s);

// Colour transform on un-premultiplied channels, rounded and clamped to 0..255.
void applyColorTransform(const PixelView& px, const rt::ColorTransform& ct);
// `src` (premultiplied) through `ct` into `dst` (same size).
void colorTransformCopy(const uint32_t* src, uint32_t* dst, size_t count,
                        const rt::ColorTransform& ct);

// Channel helpers for tests and callers that read pixels.
inline uint8_t alphaOf(uint32_t p) { return static_cast<uint8_t>(p >> 24); }
inline uint8_t redOf(uint32_t p) { return static_cast<uint8_t>(p >> 16); }
inline uint8_t greenOf(uint32_t p) { return static_cast<uint8_t>(p >> 8); }
inline uint8_t blueOf(uint32_t p) { return static_cast<uint8_t>(p); }
// Un-premultiplied channel (0..255) of a premultiplied pixel; 0 when transparent.
uint8_t unpremultiplied(uint32_t p, int shift);

}  // namespace render
