#pragma once
// A cheaper form of a tile's picture. A tile with an edge through it (sky and grass, path
// and grass) is an opaque colour with a second one filled over it by coverage: kept as that
// coverage (A8, a quarter of the picture's bytes) and its two colours, and drawn by filling
// the tile with the first colour and the second through the coverage. Opaque, so what lies
// under it does not matter, and blended pixel by pixel, so through a clip of whole pixels it
// gives the pixels a copy of its picture gives. The edge of a drawing over nothing (a hill
// drawn on its own) is one colour over clear: its picture's pixels are that colour through
// the coverage, so copying them over anything blends as drawing the colour through it.
#include <cairo.h>

#include <cstdint>

namespace render {

struct TwoColourTile {
  uint32_t under = 0, over = 0;  // premultiplied pixels: `over` opaque, `under` opaque or clear (0)
  cairo_surface_t* mask = nullptr;   // A8 coverage of `over`; owned by the caller
};

// Whether ARGB32 picture `s` is exactly what drawTwoColours draws from two colours and a
// coverage mask; the mask is made and drawn into a scratch picture to check it byte for
// byte. mask == nullptr when the picture is not (then it is kept as it is).
TwoColourTile findTwoColours(cairo_surface_t* s);

// Draws `t` with its top-left corner at whole pixel (x, y) of `c`'s device space; with
// `underFilled`, its first colour is there already.
void drawTwoColours(cairo_t* c, const TwoColourTile& t, double x, double y, bool underFilled = false);

}  // namespace render
