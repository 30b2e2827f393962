#pragma once
// Filters a display object carries; the renderer applies the list in order.
#include <array>
#include <cstdint>
#include <variant>
#include <vector>

namespace rt {

struct GlowFilter {
  uint32_t color = 0xFF0000;
  double alpha = 1, blurX = 6, blurY = 6, strength = 2;
  int quality = 1;
  bool inner = false, knockout = false;
};

struct BlurFilter {
  double blurX = 4, blurY = 4;
  int quality = 1;
};

struct DropShadowFilter {
  double distance = 4, angle = 45;  // degrees
  uint32_t color = 0x000000;
  double alpha = 1, blurX = 4, blurY = 4, strength = 1;
  int quality = 1;
  bool inner = false, knockout = false, hideObject = false;
};

// 4x5 matrix over (r, g, b, a, 1) with channels in 0..255, row-major, 20 entries.
struct ColorMatrixFilter {
  std::array<double, 20> matrix{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  // Saturation 0: every colour channel becomes the luminance (Rec. 709 weights).
  static ColorMatrixFilter grayscale() {
    constexpr double r = 0.2126, g = 0.7152, b = 0.0722;
    return {{r, g, b, 0, 0, r, g, b, 0, 0, r, g, b, 0, 0, 0, 0, 0, 1, 0}};
  }
};

using Filter = std::variant<GlowFilter, BlurFilter, DropShadowFilter, ColorMatrixFilter>;
using FilterList = std::vector<Filter>;

}  // namespace rt
