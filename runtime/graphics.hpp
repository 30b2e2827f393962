#pragma once
// Vector drawing commands of a Shape (or of any container's own graphics), kept as a list
// that the renderer replays and that hit tests flatten into polygons.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/geom.hpp"

namespace rt {

// The longest text a text field lays out, in bytes; artwork with a longer one is refused.
// Laying out one long word grows faster than its length; real labels are a few lines.
inline constexpr size_t kMaxTextBytes = 4096;

struct LineStyle {
  double width = 1;
  uint32_t color = 0;
  double alpha = 1;
};

struct Fill {
  uint32_t color = 0;
  double alpha = 1;
};

// One closed-or-open path with its fill and stroke, as the drawing API builds it.
struct PathCmd {
  enum Kind : uint8_t { Move, Line, Quad, Cubic, Close } kind;
  double x = 0, y = 0, cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
};

struct GraphicsPath {
  std::vector<PathCmd> cmds;
  std::optional<Fill> fill;
  std::optional<LineStyle> line;
  bool evenOdd = false;
};

class Graphics {
 public:
  void clear();
  void lineStyle(double width, uint32_t color = 0, double alpha = 1);
  void noLine();
  void beginFill(uint32_t color, double alpha = 1);
  void endFill();
  void setEvenOdd(bool on);  // fill rule of the paths that follow
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void curveTo(double cx, double cy, double x, double y);  // quadratic
  void cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
  void closePath();
  void drawRect(double x, double y, double w, double h);
  void drawRoundRect(double x, double y, double w, double h, double radius);
  void drawEllipse(double x, double y, double w, double h);  // bounding box, as in the API
  void drawCircle(double cx, double cy, double r);

  const std::vector<GraphicsPath>& paths() const { return paths_; }
  bool isEmpty() const;
  // Bounds in local space, strokes included (half the width on each side).
  Rect bounds() const;
  // Exact test in local space: inside a fill (by its rule) or on a stroke.
  bool hitTest(double x, double y) const;
  // Changes on every change, to a value no other drawing has had (0: empty, as made);
  // renderers and caches key on it.
  uint64_t version() const { return version_; }

  struct Flat;  // flattened polygons, built lazily for hit tests

 private:
  GraphicsPath& current();
  void finishPath();
  void touched();
  std::vector<GraphicsPath> paths_;
  std::optional<Fill> fill_;
  std::optional<LineStyle> line_;
  bool evenOdd_ = false;
  bool open_ = false;  // the last path still takes commands
  uint64_t version_ = 0;
  mutable std::shared_ptr<const Flat> flat_;
  mutable uint64_t flatVersion_ = ~0ull;
  mutable std::optional<Rect> bounds_;
  mutable uint64_t boundsVersion_ = ~0ull;
};

}  // namespace rt
