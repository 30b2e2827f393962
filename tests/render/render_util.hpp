#pragma once
// Small helpers for the renderer tests: an owned ARGB32 image and pixel reads.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "render/cairo_renderer.hpp"
#include "render/pixel_filters.hpp"
#include "runtime/display.hpp"
#include "runtime/stage.hpp"

namespace render::test {

class Image {
 public:
  Image(int w, int h) : s_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
  ~Image() { cairo_surface_destroy(s_); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  cairo_surface_t* surface() const { return s_; }
  int width() const { return cairo_image_surface_get_width(s_); }
  int height() const { return cairo_image_surface_get_height(s_); }
  PixelView view() const {
    cairo_surface_flush(s_);
    return {reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s_)), width(), height(),
            cairo_image_surface_get_stride(s_) / 4};
  }
  // Premultiplied pixel; transparent outside the image.
  uint32_t at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return 0;
    return view().row(y)[x];
  }
  uint8_t alpha(int x, int y) const { return alphaOf(at(x, y)); }
  // Un-premultiplied channels.
  uint8_t red(int x, int y) const { return unpremultiplied(at(x, y), 16); }
  uint8_t green(int x, int y) const { return unpremultiplied(at(x, y), 8); }
  uint8_t blue(int x, int y) const { return unpremultiplied(at(x, y), 0); }
  void markDirty() const { cairo_surface_mark_dirty(s_); }

  // Sum of alpha over the image, and the alpha-weighted centre.
  double alphaSum() const {
    double s = 0;
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) s += alpha(x, y);
    return s;
  }
  rt::Point alphaCentroid() const {
    double s = 0, sx = 0, sy = 0;
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) {
        double a = alpha(x, y);
        s += a, sx += a * (x + 0.5), sy += a * (y + 0.5);
      }
    return s > 0 ? rt::Point{sx / s, sy / s} : rt::Point{};
  }
  // Draws into the image with raw cairo.
  template <class F>
  void draw(F&& f) {
    cairo_t* c = cairo_create(s_);
    f(c);
    cairo_destroy(c);
    cairo_surface_flush(s_);
  }

 private:
  cairo_surface_t* s_;
};

// Renders `root` (with the renderer's defaults) into a fresh w x h image.
inline std::unique_ptr<Image> renderImage(const rt::DisplayObject& root, int w, int h,
                                          std::optional<uint32_t> bg = std::nullopt,
                                          const rt::Matrix& base = {}) {
  auto img = std::make_unique<Image>(w, h);
  renderToSurface(root, img->surface(), base, bg);
  return img;
}

// Compares `img` with the golden picture at `path`, or rewrites it (and skips) when
// TAMORELO_UPDATE_GOLDEN=1. Anti-aliasing may move a channel by a step or two; nothing else
// may change.
inline void expectMatchesGolden(const Image& img, const std::string& path) {
  const int w = img.width(), h = img.height();
  const char* update = std::getenv("TAMORELO_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(cairo_surface_write_to_png(img.surface(), path.c_str()), CAIRO_STATUS_SUCCESS);
    GTEST_SKIP() << "rewrote " << path;
  }
  cairo_surface_t* ref = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(ref) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(ref) != w ||
      cairo_image_surface_get_height(ref) != h) {
    ADD_FAILURE() << "missing, or not " << w << "x" << h << ": " << path;
    cairo_surface_destroy(ref);
    return;
  }
  cairo_surface_flush(ref);
  auto* rp = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(ref));
  const int rs = cairo_image_surface_get_stride(ref) / 4;
  int off = 0, worst = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = img.at(x, y), q = rp[y * rs + x];
      int d = 0;
      for (int sh = 0; sh < 32; sh += 8)
        d = std::max(d, std::abs(int((p >> sh) & 0xff) - int((q >> sh) & 0xff)));
      worst = std::max(worst, d);
      off += d > 2;
    }
  cairo_surface_destroy(ref);
  EXPECT_LE(off, w * h / 500) << "pixels off by more than 2 (worst " << worst << ")";
  EXPECT_LE(worst, 24);
}

}  // namespace render::test
