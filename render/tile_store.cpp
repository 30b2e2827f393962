#include "render/tile_store.hpp"

#include <algorithm>
#include <cstring>

#include "render/cairo_renderer.hpp"

namespace render {
namespace {

constexpr int kMaxColours = 256;

}  // namespace

void expandPalette(cairo_surface_t* indices, const uint32_t* colours, uint32_t* out, int outStride, int x0,
                   int y0, int x1, int y1) {
  // A row is mostly runs of one colour (sky, then grass): each run is filled at once.
  int stride = cairo_image_surface_get_stride(indices);
  const unsigned char* idx = cairo_image_surface_get_data(indices);
  for (int y = y0; y < y1; ++y) {
    const unsigned char* in = idx + static_cast<long>(y) * stride;
    uint32_t* row = out + static_cast<long>(y) * (outStride / 4);
    for (int x = x0; x < x1;) {
      // Eight pixels of one colour at a time where they are.
      unsigned char i = in[x];
      uint64_t eight;
      if (x + 8 <= x1 && (std::memcpy(&eight, in + x, 8), eight == i * 0x0101010101010101ull)) {
        uint32_t p = colours[i];
        for (int k = 0; k < 8; ++k) row[x + k] = p;
        x += 8;
      } else {
        row[x] = colours[i];
        ++x;
      }
    }
  }
}

long PalettedTile::bytes() const {
  if (!indices) return 0;
  return static_cast<long>(cairo_image_surface_get_stride(indices)) * cairo_image_surface_get_height(indices) +
         static_cast<long>(colours.size() * sizeof(uint32_t));
}

PalettedTile findPalette(cairo_surface_t* s) {
  PalettedTile t;
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) return t;
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  if (!data || w <= 0 || h <= 0) return t;
  cairo_surface_t* indices = createImageSurface(CAIRO_FORMAT_A8, w, h);
  if (!indices) return t;
  cairo_surface_flush(indices);
  unsigned char* idx = cairo_image_surface_get_data(indices);
  int idxStride = cairo_image_surface_get_stride(indices);
  // Colours found so far, in an open-addressed table of twice as many slots; runs of one
  // colour (most of a tile) skip it.
  constexpr int kSlots = 2 * kMaxColours;
  uint32_t slotPixel[kSlots];
  int slotIndex[kSlots];
  std::memset(slotIndex, -1, sizeof slotIndex);
  uint32_t last = 0;
  int lastIndex = -1;
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<long>(y) * stride);
    unsigned char* out = idx + static_cast<long>(y) * idxStride;
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      if (p != last || lastIndex < 0) {
        uint32_t slot = (p * 2654435761u) >> 23;  // 9 bits: kSlots
        while (slotIndex[slot] >= 0 && slotPixel[slot] != p) slot = (slot + 1) % kSlots;
        if (slotIndex[slot] < 0) {
          if (t.colours.size() == kMaxColours) {
            cairo_surface_destroy(indices);
            t.colours.clear();
            return t;
          }
          slotPixel[slot] = p;
          slotIndex[slot] = static_cast<int>(t.colours.size());
          t.colours.push_back(p);
        }
        last = p;
        lastIndex = slotIndex[slot];
      }
      out[x] = static_cast<unsigned char>(lastIndex);
    }
  }
  // Each index names the very pixel it was made from, so made again it gives the
  // picture's bytes exactly.
  cairo_surface_mark_dirty(indices);
  t.indices = indices;
  t.colours.shrink_to_fit();
  return t;
}

cairo_surface_t* palettedPixels(cairo_surface_t* indices, const std::vector<uint32_t>& colours, void* memory,
                                size_t bytes, int x0, int y0, int x1, int y1) {
  int w = cairo_image_surface_get_width(indices), h = cairo_image_surface_get_height(indices);
  x0 = std::clamp(x0, 0, w), x1 = std::clamp(x1, x0, w), y0 = std::clamp(y0, 0, h), y1 = std::clamp(y1, y0, h);
  // On a 64-byte boundary, as a kept picture's rows are: pixman blends a row's first and
  // last pixels by other code than the rest, so where rows start shows in the pixels.
  int stride = alignedStride(CAIRO_FORMAT_ARGB32, w);
  if (!memory || stride <= 0 || reinterpret_cast<uintptr_t>(memory) % 64 != 0 ||
      bytes < static_cast<size_t>(stride) * static_cast<size_t>(h))
    return nullptr;
  auto* base = static_cast<uint32_t*>(memory);
  expandPalette(indices, colours.data(), base, stride, x0, y0, x1, y1);
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(base),
                                                           CAIRO_FORMAT_ARGB32, w, h, stride);
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) return s;
  cairo_surface_destroy(s);
  return nullptr;
}

}  // namespace render
