#pragma once
// Which parts of the target need redrawing: remembers what every display object drew last
// frame (where, how, and its revision) and reports the old and new areas of whatever
// changed, appeared or vanished since.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "runtime/display.hpp"

namespace render {

class DamageTracker {
 public:
  // Walks the visible tree under `root` placed by `base` and gives the target-pixel
  // rectangles (whole pixels, a pixel of margin for anti-aliasing, overlaps merged) whose
  // content may differ from the previous call. The first call damages everything drawn.
  // `pixelScale` converts filter sizes to target pixels, as the renderer does.
  std::vector<rt::Rect> update(const rt::DisplayObject& root, const rt::Matrix& base = {},
                               double pixelScale = 1);
  // Forgets the previous frame: the next update damages everything drawn.
  void reset() { entries_.clear(); }
  size_t tracked() const { return entries_.size(); }
  // Where `obj` and everything under it drew in the last update (target pixels, filter
  // reach included; empty: nothing); nullptr when the update did not see it.
  const rt::Rect* drawnBounds(const rt::DisplayObject* obj) const;

  // Past this many rectangles, they collapse into their union.
  static constexpr size_t kMaxRects = 24;
  // Merging passes before the rectangles collapse into their union.
  static constexpr int kMaxMergePasses = 8;

  // Merges overlapping or touching rectangles (in place); gives the result.
  static std::vector<rt::Rect> merge(std::vector<rt::Rect> rects);

 private:
  struct Entry {
    uint64_t revision = 0;
    uint64_t drawing = 0;  // version of its own Graphics, if it has one
    rt::Matrix matrix;
    rt::ColorTransform color;
    uint64_t context = 0;  // the filtered ancestors it is drawn through
    rt::Rect bounds;       // target pixels, filter reach included; empty: drew nothing
    uint64_t seen = 0;
    uint64_t order = 0;    // place in the drawing order
    rt::Rect subtree;      // bounds with everything under it
  };
  rt::Rect visit(const rt::DisplayObject& obj, const rt::Matrix& m, const rt::ColorTransform& ct,
             uint64_t context, int reachX, int reachY, double scale,
             std::vector<rt::Rect>& out);
  void restacked(std::vector<rt::Rect>& out);
  std::unordered_map<const rt::DisplayObject*, Entry> entries_;
  uint64_t generation_ = 0;
  uint64_t order_ = 0;
  // Objects drawn this frame and the previous one: old drawing order, old bounds, entry.
  struct Kept {
    uint64_t oldOrder;
    rt::Rect oldBounds;
    const Entry* entry;
  };
  std::vector<Kept> kept_;
};

// The target-pixel area an object's own drawing covers under `m` (children not included),
// rounded out to whole pixels with a pixel of margin; empty when it draws nothing. Text gets
// room to spill out of its box.
rt::Rect ownDrawnBounds(const rt::DisplayObject& obj, const rt::Matrix& m);

}  // namespace render
