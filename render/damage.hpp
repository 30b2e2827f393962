#pragma once
// Which parts of the target need redrawing: remembers what every display object drew last
// frame (where, how, and its revision) and reports the old and new areas of whatever
// changed, appeared or vanished since.
#include <cstdint>
#include <optional>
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
  // The same, for a caller that redraws all of `target` once the damage there covers more
  // than `share` of it: the rectangles are cut to the target, and damage that plainly
  // covers more than the share comes back as its bounding box, unmerged.
  std::vector<rt::Rect> update(const rt::DisplayObject& root, const rt::Matrix& base,
                               double pixelScale, const rt::Rect& target, double share);
  // Forgets the previous frame: the next update damages everything drawn.
  void reset();
  size_t tracked() const { return nodes_.size(); }

  // The objects the last update saw, in drawing order (the visible tree walked depth first,
  // as rt::renderTree walks it): node i's descendants are the nodes before nodeEnd(i).
  size_t nodes() const { return nodes_.size(); }
  const rt::DisplayObject* nodeObject(size_t i) const { return nodes_[i].obj; }
  size_t nodeEnd(size_t i) const { return nodes_[i].end; }
  // Where node i and everything under it drew (target pixels, filter reach included;
  // empty: nothing).
  const rt::Rect& nodeBounds(size_t i) const { return nodes_[i].subtree; }
  // The first node whose drawing may show in every one of `rects`: an opaque rectangle
  // drawn later covers each of them wholly, so no node before it shows there (0: none).
  // Changes that only such hidden nodes make are left out of the damage, too.
  size_t hiddenBefore(const std::vector<rt::Rect>& rects) const;

  // Past this many rectangles, they collapse into their union.
  static constexpr size_t kMaxRects = 24;
  // Merging passes before the rectangles collapse into their union.
  static constexpr int kMaxMergePasses = 8;

  // Merges overlapping or touching rectangles (in place); gives the result.
  static std::vector<rt::Rect> merge(std::vector<rt::Rect> rects);

 private:
  // What one object drew in one frame. Kept in drawing order, so the next frame finds an
  // object where it was without looking it up.
  struct Node {
    const rt::DisplayObject* obj = nullptr;
    uint64_t revision = 0;
    uint64_t drawing = 0;  // version of its own Graphics, if it has one
    rt::Matrix matrix;
    rt::ColorTransform color;
    uint64_t context = 0;  // the filtered ancestors it is drawn through
    rt::Rect bounds;       // target pixels, filter reach included; empty: drew nothing
    rt::Rect subtree;      // bounds with everything under it
    uint32_t end = 0;      // one past its last descendant
    uint32_t oldOrder = 0; // its place in the previous frame's list, kNew: none
    int reachX = 0, reachY = 0;
    enum Kind : uint8_t { Unknown, Plain, Container, Shape } kind = Unknown;
    bool matched = false;  // in the previous frame's list: seen again this frame
    bool stable = false;   // drawn as last frame, at the same place in the order
    rt::Rect cover;        // target pixels its drawing surely makes opaque
  };
  // Opaque rectangles of this frame, in drawing order.
  struct Cover {
    rt::Rect rect;
    uint32_t node;
    bool stable;
  };
  // A damaged rectangle and the places in this frame's and the last one's order of the
  // object it comes from (kNew: not in that frame).
  struct Pending {
    rt::Rect rect;
    uint32_t now, old;
  };
  // Covers smaller than this many pixels hide too little to look for.
  static constexpr double kMinCover = 128 * 128;
  static constexpr uint32_t kNew = UINT32_MAX;
  std::vector<rt::Rect> walk(const rt::DisplayObject& root, const rt::Matrix& base,
                             double pixelScale);
  rt::Rect visit(const rt::DisplayObject& obj, const rt::Matrix& m, const rt::ColorTransform& ct,
                 uint64_t context, int reachX, int reachY, bool plain, double scale);
  // Adds r (cut to the target, when there is one) to this frame's damage.
  void damage(rt::Rect r, uint32_t now, uint32_t old);
  bool hidden(const Pending& p) const;
  // The previous frame's node of `obj`, or nullptr when it had none.
  Node* previous(const rt::DisplayObject& obj);
  void restacked();
  // Whether `rects` (inside `target`) cover more than `limit` pixels, give or take a cell.
  bool coveredMoreThan(const std::vector<rt::Rect>& rects, const rt::Rect& target, double limit);
  std::vector<uint8_t> cells_;

  std::vector<Node> nodes_, prev_;  // this frame's and the last one's
  std::vector<Cover> covers_;
  std::optional<rt::Rect> target_;
  std::vector<Pending> pending_;
  size_t cursor_ = 0;               // where in prev_ the next object is expected
  // prev_ by object, made only when an object is not where it was expected.
  std::unordered_map<const rt::DisplayObject*, uint32_t> index_;
  bool indexValid_ = false;
  bool reordered_ = false;  // this frame's list differs from the last one's
  // Objects drawn this frame and the previous one: old drawing order, old bounds, node.
  struct Kept {
    uint32_t oldOrder;
    rt::Rect oldBounds;
    uint32_t node;
  };
  std::vector<Kept> kept_;
};

// The rectangle a path outlines, if it is one: four different corners joined along the axes.
std::optional<rt::Rect> rectangleOf(const rt::GraphicsPath& p);

// The target-pixel area an object's own drawing covers under `m` (children not included),
// rounded out to whole pixels with a pixel of margin; empty when it draws nothing. Text gets
// room to spill out of its box.
rt::Rect ownDrawnBounds(const rt::DisplayObject& obj, const rt::Matrix& m);

}  // namespace render
