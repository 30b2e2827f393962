/*
 * Applies glow, blur, drop shadow and colour matrix filters, and colour transforms, in place to
 * premultiplied 32-bit ARGB pixels. Glow and shadow share one path: buildPlane turns the layer's
 * alpha into a blurred 8-bit plane left in the scratch, and composite then lays that plane in
 * colour behind or inside the object. Blurs are repeated box passes with running sums, so their
 * cost per pixel does not grow with the radius. filterReach predicts how far these effects spread
 * from the same radii, pass limit and distance limit, so a change to one side needs the other.
 * Each call overwrites the scratch buffers, so concurrent calls need a FilterScratch each.
 */
#include "render/pixel_filters.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace render {

namespace {

// Beyond these a blur looks no different, and costs grow with them.
constexpr int kMaxRadius = 128;
constexpr int kMaxPasses = 3;
// In pixels after scaling; filterReach and applyDropShadow must clamp to the same value or a
// shadow could outgrow its reach.
constexpr double kMaxDistance = 2048;

// Rounded division by 255 without a divide, exact for the product of two bytes: 255 * 128 = 32640
// becomes 32768 after the bias, then (32768 + 128) >> 8 = 128.
inline uint32_t div255(uint32_t v) {
  v += 128;
  return (v + (v >> 8)) >> 8;
}

inline uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Multiplier for dividing a window sum by the window size in 8.24 fixed point.
inline uint64_t windowMul(int r) {
  uint64_t n = 2 * static_cast<uint64_t>(r) + 1;
  // Adding n / 2 rounds the reciprocal to nearest. For r = 1 the window is 3 and the multiplier
  // 5592405, which still brings a full sum of 765 back to 255 in windowAvg.
  return ((uint64_t{1} << 24) + n / 2) / n;
}
inline uint32_t windowAvg(int64_t sum, uint64_t mul) {
  uint64_t s = static_cast<uint64_t>(std::max<int64_t>(sum, 0));
  // The cap at 255 matters beyond the value itself: callers OR the results into packed samples,
  // where a larger one would spill into the next channel.
  return static_cast<uint32_t>(std::min<uint64_t>(255, (s * mul + (uint64_t{1} << 23)) >> 24));
}

// A quality of zero or less gives no passes: a blur then changes nothing, while a glow or shadow
// is still drawn with hard edges.
int clampPasses(int q) { return std::clamp(q, 0, kMaxPasses); }

// One horizontal box pass over a row of `w` samples of `C` interleaved 8-bit channels.
// `line` holds a copy of the source row.
template <int C, class T>
void hPass(T* row, int w, int r, uint64_t mul, uint8_t outside, std::vector<uint32_t>& line) {
  line.resize(static_cast<size_t>(w));
  // The row is overwritten from the left while the window still has to subtract samples up to r
  // behind it, so the originals must be kept.
  for (int i = 0; i < w; ++i) line[i] = static_cast<uint32_t>(row[i]);
  auto ch = [&](int i, int c) -> int64_t {
    if (i < 0 || i >= w) return outside;
    return (line[i] >> (8 * c)) & 0xff;
  };
  int64_t sum[C] = {};
  // The first window is centred on sample 0, so its left half lies wholly outside the row.
  for (int c = 0; c < C; ++c)
    for (int k = -r; k <= r; ++k) sum[c] += ch(k, c);
  for (int i = 0; i < w; ++i) {
    uint32_t v = 0;
    for (int c = 0; c < C; ++c) v |= windowAvg(sum[c], mul) << (8 * c);
    row[i] = static_cast<T>(v);
    // Moves the window to be centred on i + 1: with r = 2 and i = 0, sample 3 enters and sample
    // -2, an outside one, leaves.
    for (int c = 0; c < C; ++c) sum[c] += ch(i + r + 1, c) - ch(i - r, c);
  }
}

// One vertical box pass; rows are `stride` samples apart; `out` gets the result rows
// (tightly packed, `w` per row).
template <int C, class T>
void vPass(const T* src, long stride, int w, int h, int r, uint64_t mul, uint8_t outside, T* out,
           std::vector<int32_t>& sums) {
  // One running sum per column and channel. The largest, 257 samples of 255, is 65535 and fits
  // easily.
  sums.assign(static_cast<size_t>(w) * C, 0);
  auto at = [&](int y, int x, int c) -> int64_t {
    if (y < 0 || y >= h) return outside;
    return (static_cast<uint32_t>(src[y * stride + x]) >> (8 * c)) & 0xff;
  };
  for (int k = -r; k <= r; ++k)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < C; ++c) sums[x * C + c] += at(k, x, c);
  for (int y = 0; y < h; ++y) {
    // `out` must not overlap `src`: row y - r is read again for subtraction after its result has
    // been written.
    T* o = out + static_cast<long>(y) * w;
    for (int x = 0; x < w; ++x) {
      uint32_t v = 0;
      for (int c = 0; c < C; ++c) v |= windowAvg(sums[x * C + c], mul) << (8 * c);
      o[x] = static_cast<T>(v);
    }
    int add = y + r + 1, sub = y - r;
    bool addIn = add >= 0 && add < h, subIn = sub >= 0 && sub < h;
    if (!addIn && !subIn) continue;  // both outside: the window sum is unchanged
    // One of the two rows may still be outside; `at` then supplies the constant, which keeps the
    // sum matched to a full window.
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < C; ++c) sums[x * C + c] += at(add, x, c) - at(sub, x, c);
  }
}

// Alpha-like 8-bit plane of a glow or shadow: blurred, scaled by strength and alpha. Gives
// the plane's value beyond the layer, where the object is transparent.
uint8_t buildPlane(const PixelView& px, bool inverse, int rx, int ry, int passes, double strength,
                double alpha, FilterScratch& s) {
  int w = px.width, h = px.height;
  s.a.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = px.row(y);
    uint8_t* dst = s.a.data() + static_cast<long>(y) * w;
    for (int x = 0; x < w; ++x) {
      uint8_t a = alphaOf(row[x]);
      // An inner effect starts from the space around the object, so that blurring carries it
      // inwards across the edges.
      dst[x] = inverse ? static_cast<uint8_t>(255 - a) : a;
    }
  }
  // Beyond the layer the object is transparent, which the inverted plane must see as 255; with 0
  // an inner effect would fade at the layer's border.
  boxBlurPlane(s.a.data(), w, h, rx, ry, passes, inverse ? 255 : 0, s);
  if (!std::isfinite(strength) || strength < 0) strength = 0;
  if (!std::isfinite(alpha)) alpha = 0;
  alpha = std::clamp(alpha, 0.0, 1.0);
  std::array<uint8_t, 256> lut;
  for (int v = 0; v < 256; ++v) {
    // Strength saturates before alpha scales: v = 100 with strength 3 and alpha 0.5 gives min(255,
    // 300) * 0.5 = 127.5, stored as 128.
    double g = std::min(255.0, v * strength) * alpha;
    lut[v] = static_cast<uint8_t>(std::clamp(std::lround(g), 0L, 255L));
  }
  for (auto& v : s.a) v = lut[v];
  // The outside value goes through the same table, so that a shifted plane continues at the right
  // level where composite reads past its edge.
  return lut[inverse ? 255 : 0];
}

// Composites an effect plane of colour `rgb` with the object's pixels: outer effects go
// behind the object, inner ones on top of it inside its shape; knockout removes the object,
// `hideObject` leaves only the effect.
void composite(const PixelView& px, const uint8_t* plane, uint8_t outside, int dx, int dy,
               uint32_t rgb, bool inner, bool knockout, bool hideObject) {
  int w = px.width, h = px.height;
  uint32_t cr = (rgb >> 16) & 0xff, cg = (rgb >> 8) & 0xff, cb = rgb & 0xff;
  for (int y = 0; y < h; ++y) {
    uint32_t* row = px.row(y);
    // Reading from (x - dx, y - dy) moves the effect by (+dx, +dy) without shifting the plane
    // itself.
    int sy = y - dy;
    for (int x = 0; x < w; ++x) {
      int sx = x - dx;
      uint32_t g = (sx >= 0 && sx < w && sy >= 0 && sy < h) ? plane[static_cast<long>(sy) * w + sx]
                                                           : outside;
      uint32_t p = row[x];
      uint32_t a = alphaOf(p);
      uint32_t out;
      if (!inner) {
        if (knockout) {
          // Only the part of the effect not covered by the object remains, so a half-covered edge
          // pixel keeps about half of it.
          uint32_t ga = div255(g * (255 - a));
          out = pack(ga, div255(cr * ga), div255(cg * ga), div255(cb * ga));
        } else if (hideObject) {
          // Unlike knockout, this keeps the full effect where the object stood.
          out = pack(g, div255(cr * g), div255(cg * g), div255(cb * g));
        } else {
          // Skipping is right only here, where the object stays as it is; the knockout and hidden
          // cases must write even a zero effect to erase the object.
          if (g == 0) continue;
          uint32_t k = 255 - a;  // object over effect
          // The effect fills at most what the object leaves free, so the alpha sum cannot pass
          // 255: a = 128 and g = 255 give ga = 127 and a total of 255.
          uint32_t ga = div255(g * k);
          out = pack(a + ga, redOf(p) + div255(cr * ga), greenOf(p) + div255(cg * ga),
                     blueOf(p) + div255(cb * ga));
        }
      } else {
        uint32_t m = div255(g * a);  // the effect inside the object's shape
        if (knockout || hideObject) {
          out = pack(m, div255(cr * m), div255(cg * m), div255(cb * m));
        } else {
          if (g == 0) continue;
          uint32_t k = 255 - g;  // effect atop the object
          // Alpha stays that of the object, so an inner effect recolours the shape without
          // widening it or filling its soft edges.
          out = pack(a, div255(cr * m) + div255(redOf(p) * k), div255(cg * m) + div255(greenOf(p) * k),
                     div255(cb * m) + div255(blueOf(p) * k));
        }
      }
      row[x] = out;
    }
  }
}

double finiteOr(double v, double d) { return std::isfinite(v) ? v : d; }

}  // namespace

int blurRadius(double blur, double scale) {
  double b = finiteOr(blur, 0) * finiteOr(scale, 1);
  if (b <= 0) return 0;
  // Half the scaled blur width, rounded: 4 gives radius 2 and a window of 5, while anything below
  // 1 gives 0. The limit is applied before the cast, because converting a huge double to int is
  // undefined.
  return static_cast<int>(std::min<double>(kMaxRadius, std::floor(b / 2 + 0.5)));
}

Reach filterReach(const rt::FilterList& filters, double scale) {
  Reach r;
  auto blur = [&](double bx, double by, int q) {
    // Every pass spreads the image by one more radius, so 3 passes of radius 4 reach 12 pixels.
    int p = clampPasses(q);
    r.x += p * blurRadius(bx, scale);
    r.y += p * blurRadius(by, scale);
  };
  // Reaches add up over the list, since a later filter spreads what an earlier one has already
  // spread. A colour matrix moves no pixels and adds nothing.
  for (const auto& f : filters) {
    if (auto* g = std::get_if<rt::GlowFilter>(&f)) {
      blur(g->blurX, g->blurY, g->quality);
    } else if (auto* b = std::get_if<rt::BlurFilter>(&f)) {
      blur(b->blurX, b->blurY, b->quality);
    } else if (auto* d = std::get_if<rt::DropShadowFilter>(&f)) {
      blur(d->blurX, d->blurY, d->quality);
      double dist = std::clamp(finiteOr(d->distance, 0) * finiteOr(scale, 1), -kMaxDistance, kMaxDistance);
      double ang = finiteOr(d->angle, 0) * M_PI / 180;
      // Rounding up the absolute offset covers the nearest-pixel rounding in applyDropShadow, in
      // either direction: distance 4 at 45 degrees is 2.83 each way, so 3.
      r.x += static_cast<int>(std::ceil(std::abs(dist * std::cos(ang))));
      r.y += static_cast<int>(std::ceil(std::abs(dist * std::sin(ang))));
    }
  }
  return r;
}

void boxBlurPlane(uint8_t* plane, int w, int h, int radiusX, int radiusY, int passes,
                  uint8_t outside, FilterScratch& s) {
  if (w <= 0 || h <= 0) return;
  radiusX = std::clamp(radiusX, 0, kMaxRadius);
  radiusY = std::clamp(radiusY, 0, kMaxRadius);
  passes = clampPasses(passes);
  uint64_t mx = windowMul(radiusX), my = windowMul(radiusY);
  // Receives the vertical pass, so `plane` must not be s.b itself; buildPlane passes s.a.
  s.b.resize(static_cast<size_t>(w) * h);
  for (int p = 0; p < passes; ++p) {
    if (radiusX > 0)
      for (int y = 0; y < h; ++y) hPass<1>(plane + static_cast<long>(y) * w, w, radiusX, mx, outside, s.line);
    if (radiusY > 0) {
      vPass<1>(plane, w, w, h, radiusY, my, outside, s.b.data(), s.sums);
      std::memcpy(plane, s.b.data(), static_cast<size_t>(w) * h);
    }
  }
}

void boxBlurPixels(const PixelView& px, int radiusX, int radiusY, int passes, FilterScratch& s) {
  int w = px.width, h = px.height;
  if (w <= 0 || h <= 0) return;
  radiusX = std::clamp(radiusX, 0, kMaxRadius);
  radiusY = std::clamp(radiusY, 0, kMaxRadius);
  passes = clampPasses(passes);
  uint64_t mx = windowMul(radiusX), my = windowMul(radiusY);
  for (int p = 0; p < passes; ++p) {
    // Outside counts as transparent black, so content at the border fades out. Averaging
    // premultiplied channels keeps the colour of see-through pixels from bleeding into their
    // neighbours.
    if (radiusX > 0)
      for (int y = 0; y < h; ++y) hPass<4>(px.row(y), w, radiusX, mx, 0, s.line);
    if (radiusY > 0) {
      // The vertical pass needs the untouched source rows; write into a packed copy.
      std::vector<uint32_t>& tmp = s.pixels;
      tmp.resize(static_cast<size_t>(w) * h);
      vPass<4>(px.data, px.stride, w, h, radiusY, my, 0, tmp.data(), s.sums);
      // Copied row by row because the view's rows lie `stride` apart while the copy is packed.
      for (int y = 0; y < h; ++y)
        std::memcpy(px.row(y), tmp.data() + static_cast<long>(y) * w, sizeof(uint32_t) * w);
    }
  }
}

void applyGlow(const PixelView& px, const rt::GlowFilter& f, double scale, FilterScratch& s) {
  if (px.width <= 0 || px.height <= 0) return;
  int p = clampPasses(f.quality);
  // The plane must be finished before composite runs, since that overwrites the alpha it is made
  // from.
  uint8_t outside = buildPlane(px, f.inner, blurRadius(f.blurX, scale),
                               blurRadius(f.blurY, scale), p, f.strength, f.alpha, s);
  composite(px, s.a.data(), outside, 0, 0, f.color & 0xffffff, f.inner, f.knockout, false);
}

void applyBlur(const PixelView& px, const rt::BlurFilter& f, double scale, FilterScratch& s) {
  boxBlurPixels(px, blurRadius(f.blurX, scale), blurRadius(f.blurY, scale), f.quality, s);
}

void applyDropShadow(const PixelView& px, const rt::DropShadowFilter& f, double scale,
                     FilterScratch& s) {
  if (px.width <= 0 || px.height <= 0) return;
  int p = clampPasses(f.quality);
  uint8_t outside = buildPlane(px, f.inner, blurRadius(f.blurX, scale),
                               blurRadius(f.blurY, scale), p, f.strength, f.alpha, s);
  double dist = std::clamp(finiteOr(f.distance, 0) * finiteOr(scale, 1), -kMaxDistance, kMaxDistance);
  double ang = finiteOr(f.angle, 0) * M_PI / 180;
  // Whole-pixel offsets, so the plane is never resampled. Rows grow with y, so an angle of 90
  // moves the shadow to higher rows.
  int dx = static_cast<int>(std::lround(dist * std::cos(ang)));
  int dy = static_cast<int>(std::lround(dist * std::sin(ang)));
  composite(px, s.a.data(), outside, dx, dy, f.color & 0xffffff, f.inner, f.knockout, f.hideObject);
}

uint8_t unpremultiplied(uint32_t p, int shift) {
  uint32_t a = alphaOf(p);
  if (a == 0) return 0;
  uint32_t c = (p >> shift) & 0xff;
  // Rounded to nearest: c = 64 at a = 128 gives (16320 + 64) / 128 = 128. The cap handles a
  // channel larger than its alpha, which valid premultiplied pixels do not have.
  return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
}

void applyColorMatrix(const PixelView& px, const rt::ColorMatrixFilter& f) {
  std::array<double, 20> m;
  for (int i = 0; i < 20; ++i) m[i] = finiteOr(f.matrix[i], 0);
  // A transparent pixel stays transparent unless the alpha row adds alpha by itself.
  bool keepTransparent = m[19] <= 0;
  auto clamp8 = [](double v) {
    return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L));
  };
  for (int y = 0; y < px.height; ++y) {
    uint32_t* row = px.row(y);
    for (int x = 0; x < px.width; ++x) {
      uint32_t p = row[x];
      if (keepTransparent && alphaOf(p) == 0) continue;
      // The matrix works on straight colour in 0..255, so the pixel is divided by its alpha here
      // and multiplied by the new alpha when packed.
      double r = unpremultiplied(p, 16), g = unpremultiplied(p, 8), b = unpremultiplied(p, 0),
             a = alphaOf(p);
      uint32_t nr = clamp8(m[0] * r + m[1] * g + m[2] * b + m[3] * a + m[4]);
      uint32_t ng = clamp8(m[5] * r + m[6] * g + m[7] * b + m[8] * a + m[9]);
      uint32_t nb = clamp8(m[10] * r + m[11] * g + m[12] * b + m[13] * a + m[14]);
      uint32_t na = clamp8(m[15] * r + m[16] * g + m[17] * b + m[18] * a + m[19]);
      row[x] = pack(na, div255(nr * na), div255(ng * na), div255(nb * na));
    }
  }
}

void applyFilter(const PixelView& px, const rt::Filter& f, double scale, FilterScratch& s) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // Chosen at compile time by the stored type. The last branch takes whatever is left, so a
        // new filter type needs its own branch before it.
        if constexpr (std::is_same_v<T, rt::GlowFilter>) applyGlow(px, v, scale, s);
        else if constexpr (std::is_same_v<T, rt::BlurFilter>) applyBlur(px, v, scale, s);
        else if constexpr (std::is_same_v<T, rt::DropShadowFilter>) applyDropShadow(px, v, scale, s);
        else applyColorMatrix(px, v);
      },
      f);
}

namespace {

// Each output channel depends on one input channel alone, so four tables of 256 entries replace
// the floating-point work per pixel. They are rebuilt for every call, whatever the pixel count.
struct CtLuts {
  std::array<uint8_t, 256> r, g, b, a;
  explicit CtLuts(const rt::ColorTransform& ct) {
    auto fill = [](std::array<uint8_t, 256>& lut, double m, double o) {
      m = finiteOr(m, 0), o = finiteOr(o, 0);
      for (int c = 0; c < 256; ++c)
        lut[c] = static_cast<uint8_t>(std::clamp(std::lround(c * m + o), 0L, 255L));
    };
    fill(r, ct.redMultiplier, ct.redOffset);
    fill(g, ct.greenMultiplier, ct.greenOffset);
    fill(b, ct.blueMultiplier, ct.blueOffset);
    fill(a, ct.alphaMultiplier, ct.alphaOffset);
  }
  uint32_t apply(uint32_t p) const {
    uint32_t na = a[alphaOf(p)];
    // A result with no alpha becomes all zero, as premultiplied colour requires. A transparent
    // pixel can still turn visible through a positive alpha offset, with colour made of the
    // offsets alone.
    if (na == 0) return 0;
    uint32_t nr = r[unpremultiplied(p, 16)], ng = g[unpremultiplied(p, 8)],
             nb = b[unpremultiplied(p, 0)];
    return pack(na, div255(nr * na), div255(ng * na), div255(nb * na));
  }
};

}  // namespace

void applyColorTransform(const PixelView& px, const rt::ColorTransform& ct) {
  CtLuts l(ct);
  for (int y = 0; y < px.height; ++y) {
    uint32_t* row = px.row(y);
    for (int x = 0; x < px.width; ++x) row[x] = l.apply(row[x]);
  }
}

void colorTransformCopy(const uint32_t* src, uint32_t* dst, size_t count,
                        const rt::ColorTransform& ct) {
  CtLuts l(ct);
  // Each pixel is read before its own slot is written, so `dst` may be the same as `src`.
  for (size_t i = 0; i < count; ++i) dst[i] = l.apply(src[i]);
}

}  // namespace render
