#include "render/damage.hpp"

#include <algorithm>
#include <cmath>

#include "render/cairo_renderer.hpp"
#include "render/pixel_filters.hpp"

namespace render {

namespace {

uint64_t mix(uint64_t h, uint64_t v) {
  // splitmix64 step over the running hash.
  uint64_t z = h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

bool finiteRect(const rt::Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
         std::isfinite(r.height);
}

rt::Rect grow(const rt::Rect& r, double dx, double dy) {
  return {r.x - dx, r.y - dy, r.width + 2 * dx, r.height + 2 * dy};
}

// The rectangle an opaque fill of `g` covers in its own space, if one of its paths is an
// axis-aligned rectangle filled without transparency (a background, a panel).
std::optional<rt::Rect> opaqueRect(const rt::Graphics& g) {
  std::optional<rt::Rect> best;
  for (const auto& p : g.paths()) {
    if (!p.fill || !(p.fill->alpha >= 1)) continue;
    auto box = rectangleOf(p);
    if (box && (!best || box->width * box->height > best->width * best->height)) best = box;
  }
  return best;
}

// The target pixels that `local` under the axis-aligned `m` surely covers whole, wherever
// the renderer places it: at its exact offset or on its grid of a fraction of a pixel.
// Edges between pixels keep a pixel more to spare.
rt::Rect coveredPixels(const rt::Rect& local, const rt::Matrix& m) {
  double lo[2] = {-INFINITY, -INFINITY}, hi[2] = {INFINITY, INFINITY};
  constexpr double kSteps = CairoRenderer::kPlacementSteps;
  for (bool grid : {false, true}) {
    double tx = grid ? std::round(m.tx * kSteps) / kSteps : m.tx;
    double ty = grid ? std::round(m.ty * kSteps) / kSteps : m.ty;
    double x0 = m.a * local.x + tx, x1 = m.a * local.right() + tx;
    double y0 = m.d * local.y + ty, y1 = m.d * local.bottom() + ty;
    double edge[2][2] = {{std::min(x0, x1), std::max(x0, x1)}, {std::min(y0, y1), std::max(y0, y1)}};
    for (int k = 0; k < 2; ++k) {
      double l = edge[k][0], h = edge[k][1];
      lo[k] = std::max(lo[k], l == std::floor(l) ? l : std::ceil(l) + 1);
      hi[k] = std::min(hi[k], h == std::floor(h) ? h : std::floor(h) - 1);
    }
  }
  if (!(hi[0] > lo[0]) || !(hi[1] > lo[1]) || !std::isfinite(lo[0] + lo[1] + hi[0] + hi[1])) return {};
  return {lo[0], lo[1], hi[0] - lo[0], hi[1] - lo[1]};
}

}  // namespace

std::optional<rt::Rect> rectangleOf(const rt::GraphicsPath& p) {
  const auto& c = p.cmds;
  size_t n = c.size();
  while (n > 0 && c[n - 1].kind == rt::PathCmd::Close) --n;
  if (n == 5 && c[4].kind == rt::PathCmd::Line && c[4].x == c[0].x && c[4].y == c[0].y) n = 4;
  if (n != 4 || c[0].kind != rt::PathCmd::Move) return std::nullopt;
  // Four different corners, each step along one axis: the outline of a rectangle.
  for (size_t i = 0; i < 4; ++i) {
    const auto& a = c[i];
    const auto& b = c[(i + 1) % 4];
    if ((i > 0 && a.kind != rt::PathCmd::Line) || !std::isfinite(a.x) || !std::isfinite(a.y) ||
        (a.x == b.x) == (a.y == b.y))
      return std::nullopt;
    for (size_t k = 0; k < i; ++k)
      if (c[k].x == a.x && c[k].y == a.y) return std::nullopt;
  }
  double l = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), r = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  double t = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), b = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  for (size_t i = 0; i < 4; ++i)
    if ((c[i].x != l && c[i].x != r) || (c[i].y != t && c[i].y != b)) return std::nullopt;
  if (!(r > l) || !(b > t)) return std::nullopt;
  return rt::Rect{l, t, r - l, b - t};
}

rt::Rect ownDrawnBounds(const rt::DisplayObject& obj, const rt::Matrix& m) {
  rt::Rect local;
  if (obj.isContainer()) {
    auto* c = dynamic_cast<const rt::Container*>(&obj);
    const rt::Graphics* g = c ? c->graphicsIfAny() : nullptr;
    if (!g || g->isEmpty()) return {};
    local = g->bounds();
  } else {
    bool has = false;
    local = obj.localBounds(&has);
    if (!has) return {};
    if (auto* t = dynamic_cast<const rt::TextField*>(&obj)) {
      // Text centred in a box too small for it spills over; allow a line each way.
      double s = std::isfinite(t->format().size) ? std::clamp(t->format().size, 0.0, 1000.0) : 0;
      local = {local.x - s / 2, local.y - s, local.width + s, local.height + 2 * s};
    }
  }
  rt::Rect r = m.applyRect(local);
  if (!finiteRect(r) || r.width < 0 || r.height < 0) return {};
  // Whole pixels, with one of margin for anti-aliased edges; clamped far outside any target.
  constexpr double kFar = 1e7;
  double l = std::clamp(std::floor(r.x) - 1, -kFar, kFar);
  double t = std::clamp(std::floor(r.y) - 1, -kFar, kFar);
  double rr = std::clamp(std::ceil(r.right()) + 1, -kFar, kFar);
  double b = std::clamp(std::ceil(r.bottom()) + 1, -kFar, kFar);
  return {l, t, rr - l, b - t};
}

std::vector<rt::Rect> DamageTracker::merge(std::vector<rt::Rect> rects) {
  std::erase_if(rects, [](const rt::Rect& r) { return r.empty(); });
  auto unionOf = [](const std::vector<rt::Rect>& rs) {
    rt::Rect u = rs[0];
    for (const auto& r : rs) u = u.united(r);
    return std::vector<rt::Rect>{u};
  };
  // Sort and sweep: rectangles that touch join one group, and each group becomes its
  // bounding box; boxes so grown may touch others, so passes repeat until none join. A pass
  // costs n log n plus the pairs that overlap across x; past a budget of pairs or passes
  // the damage is spread so widely that its union redraws about as much and costs nothing.
  std::vector<size_t> parent;
  auto find = [&](size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (int pass = 0; rects.size() > 1; ++pass) {
    if (pass == kMaxMergePasses) return unionOf(rects);
    std::sort(rects.begin(), rects.end(), [](const rt::Rect& a, const rt::Rect& b) { return a.x < b.x; });
    size_t n = rects.size();
    parent.resize(n);
    for (size_t i = 0; i < n; ++i) parent[i] = i;
    size_t budget = 64 * n + 1024;
    bool joined = false;
    for (size_t i = 0; i < n; ++i) {
      double right = rects[i].right();
      for (size_t j = i + 1; j < n && rects[j].x <= right; ++j) {
        if (--budget == 0) return unionOf(rects);
        if (rects[i].y <= rects[j].bottom() && rects[j].y <= rects[i].bottom()) {
          size_t a = find(i), b = find(j);
          if (a != b) parent[std::max(a, b)] = std::min(a, b), joined = true;
        }
      }
    }
    if (!joined) break;
    std::vector<rt::Rect> boxes;
    std::vector<size_t> slot(n, SIZE_MAX);
    for (size_t i = 0; i < n; ++i) {
      size_t r = find(i);
      if (slot[r] == SIZE_MAX) {
        slot[r] = boxes.size();
        boxes.push_back(rects[i]);
      } else {
        boxes[slot[r]] = boxes[slot[r]].united(rects[i]);
      }
    }
    rects = std::move(boxes);
  }
  if (rects.size() > kMaxRects) return unionOf(rects);
  return rects;
}

// Objects that changed their place in the drawing order against others: those outside a
// longest run that kept its order. Of any two that swapped, at least one is outside it, and
// the area where they overlap lies in both, so redrawing those covers every swap.
void DamageTracker::restacked() {
  kept_.clear();
  for (uint32_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].oldOrder != kNew) kept_.push_back({nodes_[i].oldOrder, prev_[nodes_[i].oldOrder].bounds, i});
  size_t n = kept_.size();
  if (n < 2) return;
  bool inOrder = true;
  for (size_t i = 1; i < n && inOrder; ++i) inOrder = kept_[i - 1].oldOrder < kept_[i].oldOrder;
  if (inOrder) return;
  // Longest increasing subsequence of the old orders, by patience sorting.
  std::vector<size_t> tails, prev(n, SIZE_MAX);
  for (size_t i = 0; i < n; ++i) {
    auto pos = std::lower_bound(tails.begin(), tails.end(), kept_[i].oldOrder,
                                [&](size_t t, uint32_t v) { return kept_[t].oldOrder < v; });
    if (pos != tails.begin()) prev[i] = *(pos - 1);
    if (pos == tails.end()) tails.push_back(i);
    else *pos = i;
  }
  std::vector<bool> inRun(n, false);
  for (size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = prev[i]) inRun[i] = true;
  for (size_t i = 0; i < n; ++i) {
    if (inRun[i]) continue;
    Node& moved = nodes_[kept_[i].node];
    moved.stable = false;
    damage(kept_[i].oldBounds, kept_[i].node, moved.oldOrder);
    damage(moved.bounds, kept_[i].node, moved.oldOrder);
  }
}

void DamageTracker::reset() {
  nodes_.clear();
  prev_.clear();
  index_.clear();
  indexValid_ = false;
}

std::vector<rt::Rect> DamageTracker::walk(const rt::DisplayObject& root, const rt::Matrix& base,
                                          double pixelScale) {
  std::swap(prev_, nodes_);
  nodes_.clear();
  nodes_.reserve(prev_.size());
  covers_.clear();
  pending_.clear();
  cursor_ = 0;
  reordered_ = false;
  visit(root, base, {}, 0, 0, 0, true, pixelScale);
  // Found every object where it was: nothing vanished and nothing changed places.
  bool same = !reordered_ && cursor_ == prev_.size();
  if (!same) {
    restacked();
    for (uint32_t i = 0; i < prev_.size(); ++i)
      if (!prev_[i].matched) damage(prev_[i].bounds, kNew, i);
  }
  // The lookup made for the last frame's list serves the next frame only if the lists match.
  if (!same || nodes_.size() != prev_.size()) indexValid_ = false;
  for (auto& c : covers_) c.stable = nodes_[c.node].stable;
  std::vector<rt::Rect> out;
  out.reserve(pending_.size());
  for (const auto& p : pending_)
    if (!hidden(p)) out.push_back(p.rect);
  return out;
}

void DamageTracker::damage(rt::Rect r, uint32_t now, uint32_t old) {
  if (target_) {
    double l = std::max(r.x, target_->x), t = std::max(r.y, target_->y);
    double rr = std::min(r.right(), target_->right()), b = std::min(r.bottom(), target_->bottom());
    r = {l, t, rr - l, b - t};
  }
  if (!r.empty()) pending_.push_back({r, now, old});
}

// A change under an opaque cover that was there, unchanged and drawn after it, last frame
// too shows in neither frame.
bool DamageTracker::hidden(const Pending& p) const {
  for (const auto& c : covers_) {
    if (!c.stable || (p.now != kNew && c.node <= p.now) ||
        (p.old != kNew && nodes_[c.node].oldOrder <= p.old))
      continue;
    if (p.rect.x >= c.rect.x && p.rect.y >= c.rect.y && p.rect.right() <= c.rect.right() &&
        p.rect.bottom() <= c.rect.bottom())
      return true;
  }
  return false;
}

size_t DamageTracker::hiddenBefore(const std::vector<rt::Rect>& rects) const {
  size_t first = SIZE_MAX;
  for (const auto& r : rects) {
    size_t top = 0;  // the last cover drawn over all of r
    for (const auto& c : covers_)
      if (c.node > top && r.x >= c.rect.x && r.y >= c.rect.y && r.right() <= c.rect.right() &&
          r.bottom() <= c.rect.bottom())
        top = c.node;
    first = std::min(first, top);
  }
  return first == SIZE_MAX ? 0 : first;
}

std::vector<rt::Rect> DamageTracker::update(const rt::DisplayObject& root, const rt::Matrix& base,
                                            double pixelScale) {
  target_.reset();
  return merge(walk(root, base, pixelScale));
}

std::vector<rt::Rect> DamageTracker::update(const rt::DisplayObject& root, const rt::Matrix& base,
                                            double pixelScale, const rt::Rect& target,
                                            double share) {
  target_ = target;
  std::vector<rt::Rect> out = walk(root, base, pixelScale);
  double sum = 0;
  rt::Rect box;
  size_t kept = 0;
  for (const auto& r : out) {
    double l = std::max(r.x, target.x), t = std::max(r.y, target.y);
    double rr = std::min(r.right(), target.right()), b = std::min(r.bottom(), target.bottom());
    if (rr <= l || b <= t) continue;
    rt::Rect c{l, t, rr - l, b - t};
    sum += c.width * c.height;
    box = kept == 0 ? c : box.united(c);
    out[kept++] = c;
  }
  out.resize(kept);
  double limit = share * target.width * target.height;
  // Many rectangles adding up to more than the share: if their union, counted on a grid of
  // small cells, passes the share too, merging them would only lead to a whole redraw.
  if (out.size() > kMaxRects && sum > limit && coveredMoreThan(out, target, limit))
    return {box};
  return merge(std::move(out));
}

bool DamageTracker::coveredMoreThan(const std::vector<rt::Rect>& rects, const rt::Rect& target,
                                    double limit) {
  constexpr int kCell = 4;
  int cols = static_cast<int>(std::ceil(target.width / kCell));
  int rows = static_cast<int>(std::ceil(target.height / kCell));
  if (cols <= 0 || rows <= 0 || static_cast<long>(cols) * rows > (1l << 24)) return true;
  cells_.assign(static_cast<size_t>(cols) * rows, 0);
  // Edge cells count whole, so this overstates the area by at most a cell around each.
  long need = static_cast<long>(limit / (kCell * kCell)) + 1, covered = 0;
  for (const auto& r : rects) {
    int x0 = std::clamp(static_cast<int>(std::floor((r.x - target.x) / kCell)), 0, cols);
    int x1 = std::clamp(static_cast<int>(std::ceil((r.right() - target.x) / kCell)), 0, cols);
    int y0 = std::clamp(static_cast<int>(std::floor((r.y - target.y) / kCell)), 0, rows);
    int y1 = std::clamp(static_cast<int>(std::ceil((r.bottom() - target.y) / kCell)), 0, rows);
    for (int y = y0; y < y1; ++y) {
      uint8_t* row = cells_.data() + static_cast<size_t>(y) * cols;
      for (int x = x0; x < x1; ++x) covered += row[x] == 0, row[x] = 1;
      if (covered >= need) return true;
    }
  }
  return false;
}

DamageTracker::Node* DamageTracker::previous(const rt::DisplayObject& obj) {
  if (cursor_ < prev_.size() && prev_[cursor_].obj == &obj) {
    Node* p = &prev_[cursor_++];
    p->matched = true;
    return p;
  }
  // Not where it was: added, or something before it was added, removed or moved.
  reordered_ = true;
  if (!indexValid_) {
    index_.clear();
    index_.reserve(prev_.size());
    for (uint32_t i = 0; i < prev_.size(); ++i) index_.emplace(prev_[i].obj, i);
    indexValid_ = true;
  }
  auto it = index_.find(&obj);
  if (it == index_.end() || prev_[it->second].matched) return nullptr;
  Node* p = &prev_[it->second];
  p->matched = true;
  if (it->second >= cursor_) cursor_ = it->second + 1;
  return p;
}

rt::Rect DamageTracker::visit(const rt::DisplayObject& obj, const rt::Matrix& m,
                              const rt::ColorTransform& ct, uint64_t context, int reachX,
                              int reachY, bool plain, double scale) {
  if (!obj.visible()) return {};
  rt::Matrix om = m * obj.matrix();
  rt::ColorTransform own = obj.colorTransform();
  own.alphaMultiplier *= obj.alpha();
  rt::ColorTransform oct = ct.concat(own);
  // Nothing on the way down makes it see-through: no filter, no added alpha.
  plain = plain && obj.filters().empty() && own.alphaOffset == 0;
  if (!obj.filters().empty()) {
    Reach r = filterReach(obj.filters(), scale);
    reachX += r.x, reachY += r.y;
    // Everything under a filtered object redraws with it when the object changes.
    context = mix(mix(context, reinterpret_cast<uintptr_t>(&obj)), obj.revision());
  }
  const Node* old = previous(obj);
  uint32_t idx = static_cast<uint32_t>(nodes_.size());
  Node& n = nodes_.emplace_back();  // filled in place; children may move it later
  n.obj = &obj;
  n.revision = obj.revision();
  n.oldOrder = old ? static_cast<uint32_t>(old - prev_.data()) : kNew;
  // Revisions are never shared, so an unchanged one is the same object as last frame.
  bool same = old && old->revision == n.revision;
  n.kind = same ? old->kind
                : obj.isContainer() ? Node::Container
                : dynamic_cast<const rt::Shape*>(&obj) ? Node::Shape
                                                        : Node::Plain;
  // Code may keep a Graphics and draw into it later, which the object does not see.
  if (n.kind == Node::Container) {
    if (auto* g = static_cast<const rt::Container&>(obj).graphicsIfAny()) n.drawing = g->version();
  } else if (n.kind == Node::Shape) {
    n.drawing = static_cast<const rt::Shape&>(obj).graphics().version();
  }
  n.matrix = om;
  n.color = oct;
  n.context = context;
  n.reachX = reachX, n.reachY = reachY;
  if (same && old->drawing == n.drawing && old->matrix == om && old->context == context &&
      old->reachX == reachX && old->reachY == reachY) {
    n.bounds = old->bounds;  // drawn the same way as last frame: where it was
  } else {
    n.bounds = ownDrawnBounds(obj, om);
    if (!n.bounds.empty()) n.bounds = grow(n.bounds, reachX, reachY);
  }
  if (!old) {
    damage(n.bounds, idx, kNew);
  } else if (!same || old->drawing != n.drawing || !(old->matrix == om) ||
             !(old->color == oct) || old->context != context || !(old->bounds == n.bounds)) {
    damage(old->bounds, idx, n.oldOrder);
    damage(n.bounds, idx, n.oldOrder);
  } else {
    n.stable = true;
  }
  // An opaque rectangle big enough to hide much: what is drawn before it there never shows.
  if (same && n.stable) {
    n.cover = old->cover;
  } else if (plain && n.drawing != 0 && om.b == 0 && om.c == 0 && oct.alphaMultiplier >= 1 &&
             n.bounds.width * n.bounds.height >= kMinCover) {
    const rt::Graphics* g = n.kind == Node::Shape ? &static_cast<const rt::Shape&>(obj).graphics()
                                                  : static_cast<const rt::Container&>(obj).graphicsIfAny();
    if (auto local = g ? opaqueRect(*g) : std::nullopt) n.cover = coveredPixels(*local, om);
  }
  if (!n.cover.empty()) covers_.push_back({n.cover, idx, false});
  rt::Rect subtree = n.bounds;
  if (n.kind == Node::Container) {
    for (const auto& kid : static_cast<const rt::Container&>(obj).children())
      if (kid) {
        rt::Rect k = visit(*kid, om, oct, context, reachX, reachY, plain, scale);
        if (!k.empty()) subtree = subtree.empty() ? k : subtree.united(k);
      }
  }
  nodes_[idx].subtree = subtree;
  nodes_[idx].end = static_cast<uint32_t>(nodes_.size());
  return subtree;
}

}  // namespace render
