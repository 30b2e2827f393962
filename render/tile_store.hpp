#pragma once
// A cheaper form of a tile's picture. Most tiles that are not one colour hold few colours:
// an edge between sky and grass, a path's border, a hill over nothing are two colours and
// the blends of their anti-aliased edge. Such a tile is kept as the colours it holds (up to
// 256) and one byte per pixel naming each pixel's colour, a little over a quarter of the
// picture's bytes. To draw it, its pixels are made again into a small scratch picture laid
// out as a kept picture is and copied as that would be: the same bytes copied the same way,
// so the same pixels through any clip, whatever lies under them.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace render {

struct PalettedTile {
  cairo_surface_t* indices = nullptr;  // A8: each pixel's colour in `colours`; owned by the caller
  std::vector<uint32_t> colours;       // premultiplied ARGB pixels
  long bytes() const;
};

// Picture `s` (ARGB32) as a paletted tile; indices == nullptr when it holds more than 256
// colours (it is kept as it is).
PalettedTile findPalette(cairo_surface_t* s);

// The tile's pixels in [x0, x1) x [y0, y1) of it made again into `out`, whose rows are
// `outStride` bytes apart: out's first pixel is the tile's first.
void expandPalette(cairo_surface_t* indices, const uint32_t* colours, uint32_t* out, int outStride, int x0,
                   int y0, int x1, int y1);

// The tile's pixels made again into `memory` (`bytes` of it, on a 64-byte boundary): an
// ARGB32 surface on it whose rows start on 64-byte steps, as a kept picture's do, to copy
// as that would be copied and destroy; nullptr when it cannot be made. Only the pixels in
// [x0, x1) x [y0, y1) of the tile are made: nothing else of it may be copied.
cairo_surface_t* palettedPixels(cairo_surface_t* indices, const std::vector<uint32_t>& colours, void* memory,
                                size_t bytes, int x0, int y0, int x1, int y1);

}  // namespace render
