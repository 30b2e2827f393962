#pragma once
// Guards the damage-only redraw: draws frames as the window does (one incremental renderer
// kept from frame to frame, its picture kept between frames) and compares that picture with
// a full redraw of the same tree.
#include <cairo.h>

#include <cstdint>
#include <optional>
#include <string>

#include "render/cairo_renderer.hpp"

namespace render {

// Where two pictures differ.
struct PictureDifference {
  rt::Rect area;    // bounding box of the differing pixels, in target pixels
  long pixels = 0;  // how many differ
  int maxDelta = 0; // the largest difference in one channel (0..255)
};

// Pixels of two ARGB32 surfaces of one size compared channel by channel; a pixel differs
// when a channel is more than `tolerance` apart. nullopt when none does (or the sizes
// differ: then the whole of the larger counts as different).
std::optional<PictureDifference> comparePictures(cairo_surface_t* a, cairo_surface_t* b,
                                                 int tolerance = 0);

class RedrawCheck {
 public:
  // Pictures of width x height target pixels; `base` places the stage in them. Both are
  // null (nothing is drawn or compared) when they cannot be made.
  RedrawCheck(int width, int height, const rt::Matrix& base,
              std::optional<uint32_t> background = 0xFFFFFF);
  ~RedrawCheck();
  RedrawCheck(const RedrawCheck&) = delete;
  RedrawCheck& operator=(const RedrawCheck&) = delete;

  // The next frame, into the window's picture: only what changed since the last draw.
  void draw(const rt::DisplayObject& root);
  // Redraws `root` whole into the reference and compares it with the window's picture,
  // which must show the same state (draw() first). Pixel for pixel: the renderer draws
  // the same thing the same way whatever the clip, so any difference is a fault.
  std::optional<PictureDifference> compare(const rt::DisplayObject& root);

  cairo_surface_t* picture() const { return picture_; }
  cairo_surface_t* reference() const { return reference_; }
  const CairoRenderer& renderer() const { return incremental_; }
  const rt::Matrix& base() const { return base_; }

 private:
  cairo_surface_t* picture_;
  cairo_surface_t* reference_;
  rt::Matrix base_;
  std::optional<uint32_t> background_;
  CairoRenderer incremental_;
  CairoRenderer full_;
};

}  // namespace render
