/*
 * Records drawing calls as paths of commands and answers bounds and hit questions from them. Style
 * calls only set what the next path will carry: the first drawing call after one opens a path with
 * a copy of the current styles, and later calls add to it. Both queries flatten curves into
 * straight segments and keep their result until the version moves on.
 */
#include "runtime/graphics.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace rt {

namespace {
constexpr int kCurveSteps = 16;
constexpr double kKappa = 0.5522847498307936;  // cubic approximation of a quarter circle
}  // namespace

// Built whole by hitTest and then only read, so copies of a Graphics can share one until either is
// redrawn.
struct Graphics::Flat {
  struct Poly {
    std::vector<Point> pts;
    bool closed;
  };
  struct Item {
    std::vector<Poly> polys;
    bool fill, evenOdd;
    double halfWidth;  // < 0: no stroke
  };
  std::vector<Item> items;
};

namespace {
// Versions come from one counter: a version names one drawing, whichever Graphics (or copy
// of one) holds it, so a cache keyed on it never mistakes a new drawing for a freed one.
std::atomic<uint64_t> versions{0};
}  // namespace

// The counter hands out its old value, so adding 1 makes the first version 1 and leaves 0 to a
// drawing never touched. Relaxed order is enough because only uniqueness matters.
void Graphics::touched() { version_ = versions.fetch_add(1, std::memory_order_relaxed) + 1; }

void Graphics::clear() {
  paths_.clear();
  fill_.reset();
  line_.reset();
  evenOdd_ = false;
  open_ = false;
  touched();
}

void Graphics::finishPath() { open_ = false; }

// The styles are copied when the path opens, so whoever changes fill_, line_ or evenOdd_ must call
// finishPath, or the following commands would join a path with the old style.
GraphicsPath& Graphics::current() {
  if (!open_) {
    paths_.push_back({{}, fill_, line_, evenOdd_});
    open_ = true;
  }
  return paths_.back();
}

// No new version is taken here or in the other style setters: the recorded paths stay as they were
// until something is drawn.
void Graphics::lineStyle(double width, uint32_t color, double alpha) {
  line_ = LineStyle{width, color, alpha};
  finishPath();
}
void Graphics::noLine() {
  line_.reset();
  finishPath();
}
void Graphics::beginFill(uint32_t color, double alpha) {
  fill_ = Fill{color, alpha};
  finishPath();
}
void Graphics::endFill() {
  fill_.reset();
  finishPath();
}
void Graphics::setEvenOdd(bool on) {
  evenOdd_ = on;
  finishPath();
}

void Graphics::moveTo(double x, double y) {
  current().cmds.push_back({PathCmd::Move, x, y});
  touched();
}
void Graphics::lineTo(double x, double y) {
  auto& p = current();
  // A path that begins with a line or curve starts at the origin, so its first command is a Move.
  if (p.cmds.empty()) p.cmds.push_back({PathCmd::Move, 0, 0});
  p.cmds.push_back({PathCmd::Line, x, y});
  touched();
}
void Graphics::curveTo(double cx, double cy, double x, double y) {
  auto& p = current();
  if (p.cmds.empty()) p.cmds.push_back({PathCmd::Move, 0, 0});
  p.cmds.push_back({PathCmd::Quad, x, y, cx, cy});
  touched();
}
void Graphics::cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  auto& p = current();
  if (p.cmds.empty()) p.cmds.push_back({PathCmd::Move, 0, 0});
  p.cmds.push_back({PathCmd::Cubic, x, y, c1x, c1y, c2x, c2y});
  touched();
}
void Graphics::closePath() {
  current().cmds.push_back({PathCmd::Close});
  touched();
}

void Graphics::drawRect(double x, double y, double w, double h) {
  moveTo(x, y);
  lineTo(x + w, y);
  lineTo(x + w, y + h);
  lineTo(x, y + h);
  closePath();
}

void Graphics::drawRoundRect(double x, double y, double w, double h, double r) {
  // The radius is held to half the shorter side so that opposite corners cannot overlap: for 10 by
  // 40 with r = 8 it becomes 5. A negative radius or size ends up as 0 and draws a plain
  // rectangle.
  r = std::max(0.0, std::min({r, w / 2, h / 2}));
  if (r == 0) return drawRect(x, y, w, h);
  double k = r * kKappa;
  moveTo(x + r, y);
  lineTo(x + w - r, y);
  cubicCurveTo(x + w - r + k, y, x + w, y + r - k, x + w, y + r);
  lineTo(x + w, y + h - r);
  cubicCurveTo(x + w, y + h - r + k, x + w - r + k, y + h, x + w - r, y + h);
  lineTo(x + r, y + h);
  cubicCurveTo(x + r - k, y + h, x, y + h - r + k, x, y + h - r);
  lineTo(x, y + r);
  cubicCurveTo(x, y + r - k, x + r - k, y, x + r, y);
  closePath();
}

// Four cubics, one per quarter, run from the rightmost point through the bottom, left and top back
// to the start.
void Graphics::drawEllipse(double x, double y, double w, double h) {
  double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
  double kx = rx * kKappa, ky = ry * kKappa;
  moveTo(cx + rx, cy);
  cubicCurveTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  cubicCurveTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  cubicCurveTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  cubicCurveTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  closePath();
}

void Graphics::drawCircle(double cx, double cy, double r) { drawEllipse(cx - r, cy - r, 2 * r, 2 * r); }

bool Graphics::isEmpty() const {
  // Commands recorded with neither fill nor line draw nothing, so they do not count.
  for (auto& p : paths_)
    if (!p.cmds.empty() && (p.fill || p.line)) return false;
  return true;
}

namespace {

// Flattens one path into polylines (one per subpath).
std::vector<Graphics::Flat::Poly> flatten(const GraphicsPath& p) {
  std::vector<Graphics::Flat::Poly> out;
  Point cur{0, 0}, start{0, 0};
  auto begin = [&](Point at) {
    out.push_back({{at}, false});
    start = at;
  };
  for (const auto& c : p.cmds) {
    switch (c.kind) {
      case PathCmd::Move:
        cur = {c.x, c.y};
        begin(cur);
        break;
      case PathCmd::Line:
        if (out.empty()) begin(cur);
        cur = {c.x, c.y};
        out.back().pts.push_back(cur);
        break;
      case PathCmd::Quad: {
        if (out.empty()) begin(cur);
        Point p0 = cur;
        for (int i = 1; i <= kCurveSteps; ++i) {
          double t = double(i) / kCurveSteps, u = 1 - t;
          // With 16 steps the last t is exactly 1, so the polyline ends on the curve's end point;
          // its start is already in the list. From (0, 0) with control (8, 8) to (16, 0), step 8
          // has weights 0.25, 0.5, 0.25 and gives (8, 4).
          out.back().pts.push_back({u * u * p0.x + 2 * u * t * c.cx1 + t * t * c.x,
                                    u * u * p0.y + 2 * u * t * c.cy1 + t * t * c.y});
        }
        cur = {c.x, c.y};
        break;
      }
      case PathCmd::Cubic: {
        if (out.empty()) begin(cur);
        Point p0 = cur;
        for (int i = 1; i <= kCurveSteps; ++i) {
          double t = double(i) / kCurveSteps, u = 1 - t;
          double a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, d = t * t * t;
          out.back().pts.push_back({a * p0.x + b * c.cx1 + cc * c.cx2 + d * c.x,
                                    a * p0.y + b * c.cy1 + cc * c.cy2 + d * c.y});
        }
        cur = {c.x, c.y};
        break;
      }
      // The start point is not added again; readers of a closed polyline must supply the last edge
      // themselves.
      case PathCmd::Close:
        if (!out.empty()) {
          out.back().closed = true;
          cur = start;
        }
        break;
    }
  }
  return out;
}

// Squared distance from p to the segment, compared with a squared half width to avoid a root.
// Clamping t keeps the nearest point on the segment, and a segment of zero length counts as the
// point a.
double segDist2(Point p, Point a, Point b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
  double qx = a.x + t * dx - p.x, qy = a.y + t * dy - p.y;
  return qx * qx + qy * qy;
}

}  // namespace

Rect Graphics::bounds() const {
  if (bounds_ && boundsVersion_ == version_) return *bounds_;
  bool any = false;
  double l = 0, t = 0, r = 0, b = 0;
  for (const auto& p : paths_) {
    if (!p.fill && !p.line) continue;
    // Strokes thinner than 1 count as 1, so width 0 still adds 0.5 on each side; hitTest uses the
    // same rule.
    double hw = p.line ? std::max(p.line->width, 1.0) / 2 : 0;
    for (const auto& poly : flatten(p)) {
      for (auto q : poly.pts) {
        // The first point sets the box; starting from zeros would pull the origin into every
        // drawing's bounds.
        if (!any) {
          l = q.x - hw, t = q.y - hw, r = q.x + hw, b = q.y + hw;
          any = true;
        } else {
          l = std::min(l, q.x - hw), t = std::min(t, q.y - hw);
          r = std::max(r, q.x + hw), b = std::max(b, q.y + hw);
        }
      }
    }
  }
  bounds_ = any ? Rect{l, t, r - l, b - t} : Rect{};
  boundsVersion_ = version_;
  return *bounds_;
}

bool Graphics::hitTest(double x, double y) const {
  // The cached polygons serve only the version they were built from, so moving the pointer over an
  // unchanged drawing does not flatten it again.
  if (!flat_ || flatVersion_ != version_) {
    auto f = std::make_shared<Flat>();
    for (const auto& p : paths_) {
      if (!p.fill && !p.line) continue;
      f->items.push_back({flatten(p), p.fill.has_value(), p.evenOdd,
                          p.line ? std::max(p.line->width, 1.0) / 2 : -1});
    }
    flat_ = f;
    flatVersion_ = version_;
  }
  Point pt{x, y};
  for (const auto& it : flat_->items) {
    if (it.fill) {
      // A ray runs from the point to the right. Around (5, 5) in a square from 0 to 10, only the
      // edge at x = 10 lies ahead, giving one crossing and a winding of 1 or -1.
      int winding = 0, crossings = 0;
      for (const auto& poly : it.polys) {
        size_t n = poly.pts.size();
        if (n < 3) continue;
        for (size_t i = 0; i < n; ++i) {
          Point a = poly.pts[i], b = poly.pts[(i + 1) % n];  // fills close implicitly
          // Counting only one end of the edge as level with the ray makes a vertex shared by two
          // edges count correctly, and it skips horizontal edges, which would divide by zero
          // below.
          if ((a.y <= y) != (b.y <= y)) {
            double xi = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (xi > x) {
              ++crossings;
              winding += b.y > a.y ? 1 : -1;
            }
          }
        }
      }
      // Two nested outlines drawn in the same direction give winding 2 and two crossings inside
      // the inner one: filled by the winding rule, a hole by even-odd.
      if (it.evenOdd ? (crossings & 1) : winding != 0) return true;
    }
    if (it.halfWidth >= 0) {
      double hw2 = it.halfWidth * it.halfWidth;
      for (const auto& poly : it.polys) {
        size_t n = poly.pts.size();
        // A lone point has no segments for the loop below, so it is tested as a dot.
        if (n == 1 && segDist2(pt, poly.pts[0], poly.pts[0]) <= hw2) return true;
        for (size_t i = 0; i + 1 < n; ++i)
          if (segDist2(pt, poly.pts[i], poly.pts[i + 1]) <= hw2) return true;
        // With two points the closing edge would only repeat the segment already tested.
        if (poly.closed && n > 2 && segDist2(pt, poly.pts[n - 1], poly.pts[0]) <= hw2) return true;
      }
    }
  }
  return false;
}

}  // namespace rt
