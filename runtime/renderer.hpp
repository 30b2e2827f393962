#pragma once
// What the display tree draws through. The cairo renderer draws; a recording one lets
// tests check what would be drawn.
#include "runtime/display.hpp"

namespace rt {

class Renderer {
 public:
  virtual ~Renderer() = default;
  // `m` maps local coordinates to the target's pixels; `ct` is the concatenated colour
  // transform, alpha included (an object's alpha multiplies its alpha multiplier).
  virtual void drawGraphics(const Graphics& g, const Matrix& m, const ColorTransform& ct) = 0;
  virtual void drawText(const TextField& t, const Matrix& m, const ColorTransform& ct) = 0;
  virtual void drawBitmap(const BitmapData& b, bool smoothing, const Matrix& m,
                          const ColorTransform& ct) = 0;
  // An object with filters is drawn into a layer between these two calls; the renderer
  // applies the filters in list order when the layer ends. `bounds` is the object's
  // untransformed extent in target pixels.
  virtual void beginLayer(const DisplayObject& obj, const Rect& bounds) = 0;
  virtual void endLayer(const DisplayObject& obj, const FilterList& filters, const Matrix& m) = 0;
};

// Draws `root` and everything under it; invisible objects and their children are skipped.
void renderTree(const DisplayObject& root, Renderer& r, const Matrix& base = {});

}  // namespace rt
