#include "render/damage.hpp"

#include <algorithm>
#include <cmath>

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

const rt::Graphics* drawingOf(const rt::DisplayObject& obj) {
  if (obj.isContainer()) {
    auto* c = dynamic_cast<const rt::Container*>(&obj);
    return c ? c->graphicsIfAny() : nullptr;
  }
  if (auto* sh = dynamic_cast<const rt::Shape*>(&obj)) return &sh->graphics();
  return nullptr;
}

}  // namespace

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
void DamageTracker::restacked(std::vector<rt::Rect>& out) {
  size_t n = kept_.size();
  if (n < 2) return;
  bool inOrder = true;
  for (size_t i = 1; i < n && inOrder; ++i) inOrder = kept_[i - 1].oldOrder < kept_[i].oldOrder;
  if (inOrder) return;
  // Longest increasing subsequence of the old orders, by patience sorting.
  std::vector<size_t> tails, prev(n, SIZE_MAX);
  for (size_t i = 0; i < n; ++i) {
    auto pos = std::lower_bound(tails.begin(), tails.end(), kept_[i].oldOrder,
                                [&](size_t t, uint64_t v) { return kept_[t].oldOrder < v; });
    if (pos != tails.begin()) prev[i] = *(pos - 1);
    if (pos == tails.end()) tails.push_back(i);
    else *pos = i;
  }
  std::vector<bool> inRun(n, false);
  for (size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = prev[i]) inRun[i] = true;
  for (size_t i = 0; i < n; ++i) {
    if (inRun[i]) continue;
    if (!kept_[i].oldBounds.empty()) out.push_back(kept_[i].oldBounds);
    if (!kept_[i].entry->bounds.empty()) out.push_back(kept_[i].entry->bounds);
  }
}

std::vector<rt::Rect> DamageTracker::update(const rt::DisplayObject& root, const rt::Matrix& base,
                                            double pixelScale) {
  ++generation_;
  order_ = 0;
  kept_.clear();
  std::vector<rt::Rect> out;
  visit(root, base, {}, 0, 0, 0, pixelScale, out);
  restacked(out);
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.seen != generation_) {
      if (!it->second.bounds.empty()) out.push_back(it->second.bounds);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  return merge(std::move(out));
}

rt::Rect DamageTracker::visit(const rt::DisplayObject& obj, const rt::Matrix& m,
                              const rt::ColorTransform& ct, uint64_t context, int reachX,
                              int reachY, double scale, std::vector<rt::Rect>& out) {
  if (!obj.visible()) return {};
  rt::Matrix om = m * obj.matrix();
  rt::ColorTransform own = obj.colorTransform();
  own.alphaMultiplier *= obj.alpha();
  rt::ColorTransform oct = ct.concat(own);
  if (!obj.filters().empty()) {
    Reach r = filterReach(obj.filters(), scale);
    reachX += r.x, reachY += r.y;
    // Everything under a filtered object redraws with it when the object changes.
    context = mix(mix(context, reinterpret_cast<uintptr_t>(&obj)), obj.revision());
  }
  rt::Rect b = ownDrawnBounds(obj, om);
  if (!b.empty()) b = grow(b, reachX, reachY);

  // Code may keep a Graphics and draw into it later, which the object does not see.
  uint64_t drawing = 0;
  if (auto* g = drawingOf(obj)) drawing = g->version();

  auto [it, inserted] = entries_.try_emplace(&obj);
  Entry& e = it->second;
  if (!inserted) kept_.push_back({e.order, e.bounds, &e});
  if (inserted) {
    if (!b.empty()) out.push_back(b);
  } else if (e.revision != obj.revision() || e.drawing != drawing || !(e.matrix == om) ||
             !(e.color == oct) || e.context != context || !(e.bounds == b)) {
    if (!e.bounds.empty()) out.push_back(e.bounds);
    if (!b.empty()) out.push_back(b);
  }
  e.revision = obj.revision();
  e.drawing = drawing;
  e.matrix = om;
  e.color = oct;
  e.context = context;
  e.bounds = b;
  e.seen = generation_;
  e.order = ++order_;

  rt::Rect subtree = b;
  if (auto* c = dynamic_cast<const rt::Container*>(&obj)) {
    const auto& kids = c->children();
    for (size_t i = 0; i < kids.size(); ++i)
      if (kids[i]) {
        rt::Rect k = visit(*kids[i], om, oct, context, reachX, reachY, scale, out);
        if (!k.empty()) subtree = subtree.empty() ? k : subtree.united(k);
      }
  }
  e.subtree = subtree;  // entries are nodes: adding the children's moved none
  return subtree;
}

const rt::Rect* DamageTracker::drawnBounds(const rt::DisplayObject* obj) const {
  auto it = entries_.find(obj);
  return it == entries_.end() || it->second.seen != generation_ ? nullptr : &it->second.subtree;
}

}  // namespace render
