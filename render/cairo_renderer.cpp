#include "render/cairo_renderer.hpp"
#include "render/tile_store.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "runtime/log.hpp"
#include "runtime/stage.hpp"

namespace render {

namespace {

bool finite(double v) { return std::isfinite(v); }

bool sameFormat(const rt::TextFormat& a, const rt::TextFormat& b) {
  return a.font == b.font && a.size == b.size && a.color == b.color && a.bold == b.bold &&
         a.align == b.align;
}

void setColor(cairo_t* c, const rt::Color& col) {
  cairo_set_source_rgba(c, col.r, col.g, col.b, col.a);
}

bool pathFinite(const rt::GraphicsPath& p) {
  for (const auto& c : p.cmds)
    if (!finite(c.x) || !finite(c.y) || !finite(c.cx1) || !finite(c.cy1) || !finite(c.cx2) ||
        !finite(c.cy2))
      return false;
  return true;
}

// Coordinates beyond this are clamped: cairo's fixed-point geometry cannot hold them and
// nothing out there is visible anyway.
constexpr double kMaxCoord = 1 << 22;
double clampCoord(double v) { return std::clamp(v, -kMaxCoord, kMaxCoord); }

void buildPath(cairo_t* c, const rt::GraphicsPath& p) {
  cairo_new_path(c);
  double cx = 0, cy = 0, sx = 0, sy = 0;
  bool has = false;
  for (const auto& cmd : p.cmds) {
    switch (cmd.kind) {
      case rt::PathCmd::Move:
        cx = sx = cmd.x, cy = sy = cmd.y;
        cairo_move_to(c, cx, cy);
        has = true;
        break;
      case rt::PathCmd::Line:
        if (!has) cairo_move_to(c, cx, cy), sx = cx, sy = cy, has = true;
        cx = cmd.x, cy = cmd.y;
        cairo_line_to(c, cx, cy);
        break;
      case rt::PathCmd::Quad: {
        if (!has) cairo_move_to(c, cx, cy), sx = cx, sy = cy, has = true;
        // The quadratic's control point, raised to a cubic's two.
        double qx = cmd.cx1, qy = cmd.cy1;
        cairo_curve_to(c, cx + 2.0 / 3 * (qx - cx), cy + 2.0 / 3 * (qy - cy),
                       cmd.x + 2.0 / 3 * (qx - cmd.x), cmd.y + 2.0 / 3 * (qy - cmd.y), cmd.x,
                       cmd.y);
        cx = cmd.x, cy = cmd.y;
        break;
      }
      case rt::PathCmd::Cubic:
        if (!has) cairo_move_to(c, cx, cy), sx = cx, sy = cy, has = true;
        cairo_curve_to(c, cmd.cx1, cmd.cy1, cmd.cx2, cmd.cy2, cmd.x, cmd.y);
        cx = cmd.x, cy = cmd.y;
        break;
      case rt::PathCmd::Close:
        if (has) cairo_close_path(c);
        cx = sx, cy = sy;
        break;
    }
  }
}

int floorInt(double v) { return static_cast<int>(std::floor(std::clamp(v, -1e8, 1e8))); }
int ceilInt(double v) { return static_cast<int>(std::ceil(std::clamp(v, -1e8, 1e8))); }

struct IRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  IRect grown(int dx, int dy) const { return {x0 - dx, y0 - dy, x1 + dx, y1 + dy}; }
  IRect intersected(const IRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
};

IRect roundOut(const rt::Rect& r) {
  return {floorInt(r.x), floorInt(r.y), ceilInt(r.right()), ceilInt(r.bottom())};
}

}  // namespace

namespace {
const cairo_user_data_key_t kPixelsKey{};

// An opaque premultiplied pixel as the source: filled on whole pixels, each becomes exactly it.
void setOpaqueSource(cairo_t* c, uint32_t p) {
  cairo_set_source_rgb(c, ((p >> 16) & 255) / 255.0, ((p >> 8) & 255) / 255.0, (p & 255) / 255.0);
}
}  // namespace

int alignedStride(cairo_format_t format, int width) {
  int stride = cairo_format_stride_for_width(format, width);
  if (stride <= 0 || stride > INT32_MAX - 64) return 0;
  return (stride + 63) / 64 * 64;
}

void copyRows(unsigned char* to, int toStride, const unsigned char* from, int fromStride, size_t rowBytes,
              int rows) {
  for (int y = 0; y < rows; ++y)
    std::memcpy(to + static_cast<long>(y) * toStride, from + static_cast<long>(y) * fromStride, rowBytes);
}

cairo_surface_t* createImageSurface(cairo_format_t format, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  int stride = alignedStride(format, width);
  if (stride <= 0) return nullptr;
  size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
  void* pixels = std::aligned_alloc(64, bytes);
  if (!pixels) return nullptr;
  std::memset(pixels, 0, bytes);
  cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels),
                                                          format, width, height, stride);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s, &kPixelsKey, pixels, std::free) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    std::free(pixels);
    return nullptr;
  }
  return s;
}

size_t CairoRenderer::ShapeKeyHash::operator()(const ShapeKey& k) const {
  size_t h = std::hash<const void*>()(k.paths) ^ std::hash<uint64_t>()(k.content) ^ k.versioned;
  const double v[14] = {k.a, k.b, k.c, k.d, k.fx, k.fy, k.ct.redMultiplier, k.ct.greenMultiplier,
                        k.ct.blueMultiplier, k.ct.alphaMultiplier, k.ct.redOffset,
                        k.ct.greenOffset, k.ct.blueOffset, k.ct.alphaOffset};
  for (double d : v) h = h * 1000003u ^ std::hash<double>()(d);
  for (int i : {k.area.x0, k.area.y0, k.area.x1, k.area.y1}) h = h * 1000003u ^ std::hash<int>()(i);
  return h;
}

size_t CairoRenderer::BitmapKeyHash::operator()(const BitmapKey& k) const {
  size_t h = std::hash<uint64_t>()(k.id);
  const double v[8] = {k.ct.redMultiplier, k.ct.greenMultiplier, k.ct.blueMultiplier,
                       k.ct.alphaMultiplier, k.ct.redOffset, k.ct.greenOffset,
                       k.ct.blueOffset, k.ct.alphaOffset};
  for (double d : v) h = h * 1000003u ^ std::hash<double>()(d);
  return h;
}

CairoRenderer::CairoRenderer(cairo_surface_t* target) {
  pango_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
  // Layouts measured without hinting do not depend on the scale they are drawn at, so one
  // cached layout serves every transform.
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(pango_, fo);
  cairo_font_options_destroy(fo);
  if (target) setTarget(target);
}

CairoRenderer::~CairoRenderer() {
  for (auto& l : layers_)
    if (l.cr) cairo_destroy(l.cr);
  layers_.clear();
  releaseRoot();
  for (auto* s : layerPool_)
    if (s) cairo_surface_destroy(s);
  for (auto& [k, e] : texts_) {
    dropMask(e);
    if (e.layout) g_object_unref(e.layout);
  }
  for (auto& [k, e] : bitmaps_)
    if (e.surface) cairo_surface_destroy(e.surface);
  for (auto& [k, e] : shapes_) dropRaster(e);
  std::free(pictureMemory_);
  if (pango_) g_object_unref(pango_);
}

void CairoRenderer::releaseRoot() {
  if (root_) cairo_destroy(root_);
  if (target_) cairo_surface_destroy(target_);
  root_ = nullptr;
  target_ = nullptr;
  targetW_ = targetH_ = 0;
}

void CairoRenderer::setTarget(cairo_surface_t* target) {
  if (target == target_) return;
  for (auto& l : layers_)
    if (l.cr) cairo_destroy(l.cr);
  layers_.clear();
  releaseRoot();
  fullNext_ = true;
  damage_.reset();
  if (!target) return;
  if (cairo_surface_status(target) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32) {
    rt::logWarn("renderer: the target is not an ARGB32 image surface; nothing is drawn");
    return;
  }
  target_ = cairo_surface_reference(target);
  targetW_ = cairo_image_surface_get_width(target);
  targetH_ = cairo_image_surface_get_height(target);
  root_ = cairo_create(target_);
  cairo_set_line_join(root_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(root_, CAIRO_LINE_CAP_ROUND);
  applyClip(root_);
}

void CairoRenderer::applyClip(cairo_t* c) const {
  cairo_reset_clip(c);
  if (clip_.empty()) return;
  cairo_identity_matrix(c);
  for (const auto& r : clip_) cairo_rectangle(c, r.x, r.y, r.width, r.height);
  cairo_clip(c);
}

void CairoRenderer::setClip(const std::vector<rt::Rect>& rects) {
  clip_.clear();
  for (const auto& r : rects)
    if (finite(r.x) && finite(r.y) && finite(r.width) && finite(r.height) && !r.empty())
      clip_.push_back(r);
  // Asked for a clip but every rectangle was empty: nothing may be drawn.
  if (clip_.empty() && !rects.empty()) clip_.push_back({0, 0, 0, 0});
  if (root_) applyClip(root_);
}

void CairoRenderer::setIncremental(bool on) {
  incremental_ = on;
  fullNext_ = true;
  damage_.reset();
}

void CairoRenderer::renderFrame(const rt::DisplayObject& root, const rt::Matrix& base,
                                std::optional<uint32_t> background) {
  ++frame_;
  redrawn_.clear();
  drawCalls_ = 0;
  filled_ = 0;
  if (!root_) return;
  double det = std::abs(base.a * base.d - base.b * base.c);
  setPixelScale(std::sqrt(det));

  bool full = true;
  std::vector<rt::Rect> rects;
  rt::Rect whole{0, 0, static_cast<double>(targetW_), static_cast<double>(targetH_)};
  // The damage walk also finds what opaque rectangles hide, which a whole frame can skip.
  bool walked = incremental_ || skipHidden_;
  if (walked) rects = damage_.update(root, base, pixelScale_, whole, kFullRedrawShare);
  if (incremental_) {
    full = fullNext_ || !(base == lastBase_) || background != lastBackground_;
    fullNext_ = false;
    lastBase_ = base;
    lastBackground_ = background;
  }
  if (full) {
    setClip({});
    redrawn_.push_back(whole);
  } else {
    for (auto& r : rects) {
      double l = std::max(r.x, 0.0), t = std::max(r.y, 0.0);
      double rr = std::min(r.right(), whole.right()), b = std::min(r.bottom(), whole.bottom());
      if (rr > l && b > t) redrawn_.push_back({l, t, rr - l, b - t});
    }
    if (redrawn_.empty()) return;  // nothing changed
    double area = 0;
    for (const auto& r : redrawn_) area += r.width * r.height;
    if (area > kFullRedrawShare * whole.width * whole.height) {
      full = true;
      redrawn_.assign(1, whole);
      setClip({});
    } else {
      setClip(redrawn_);
    }
  }

  hiddenBefore_ = walked && skipHidden_ ? damage_.hiddenBefore(redrawn_) : 0;
  if (hiddenBefore_ == 0) {  // else an opaque rectangle covers every redrawn pixel
    cairo_save(root_);
    cairo_identity_matrix(root_);
    cairo_set_operator(root_, CAIRO_OPERATOR_SOURCE);
    if (background) {
      setColor(root_, rt::Color::rgb(*background));
    } else {
      cairo_set_source_rgba(root_, 0, 0, 0, 0);
    }
    cairo_paint(root_);
    cairo_restore(root_);
  }

  if (walked) {
    cullToClip_ = !full;
    size_t node = 0;
    drawDamaged(root, base, {}, node);
  } else {
    rt::renderTree(root, *this, base);
  }

  if (!layers_.empty()) {
    rt::logWarn("renderer: a layer was left open at the end of a frame");
    for (auto& l : layers_)
      if (l.cr) cairo_destroy(l.cr);
    layers_.clear();
  }
  setClip({});
  evictCaches();
  releaseBigLayers();
  if (glyphBytes_ > kGlyphBytes) {
    releaseUnusedGlyphs();
    glyphBytes_ = 0;
  }
}

void releaseUnusedGlyphs() {
  // cairo holds the last 256 scaled fonts let go, glyphs and all, and lets the oldest go
  // only when another is let go: this many fonts made and let go at once, each new and
  // without a glyph, push out every one that held glyphs.
  constexpr int kHeldFonts = 256;
  static cairo_font_face_t* face =
      cairo_toy_font_face_create("Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  static uint64_t made = 0;
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_matrix_t ctm;
  cairo_matrix_init_identity(&ctm);
  for (int i = 0; i < kHeldFonts; ++i) {
    // A size no text uses, and another each time, so none is found among those held.
    double size = 1 + static_cast<double>(++made % (1u << 30)) / (1u << 30);
    cairo_matrix_t fm;
    cairo_matrix_init_scale(&fm, size, size);
    cairo_scaled_font_destroy(cairo_scaled_font_create(face, &fm, &ctm, options));
  }
  cairo_font_options_destroy(options);
}

namespace {
long surfaceBytes(cairo_surface_t* s) {
  return s ? static_cast<long>(cairo_image_surface_get_stride(s)) * cairo_image_surface_get_height(s) : 0;
}
long filterScratchBytes(const FilterScratch& f) {
  return static_cast<long>(f.a.capacity() + f.b.capacity() + f.mask.capacity() +
                           4 * (f.line.capacity() + f.pixels.capacity() + f.sums.capacity()));
}
}  // namespace

void CairoRenderer::releaseBigLayers() {
  // A filtered drawing redrawn whole at 4K takes a 25 MB layer and more in filter planes; a
  // damage-only frame's layers are cut to the damage. What is kept between frames is what
  // the small ones need: the rest is made again when a frame needs it.
  for (auto*& l : layerPool_)
    if (surfaceBytes(l) > kLayerKeepBytes) {
      cairo_surface_destroy(l);
      l = nullptr;
    }
  if (filterScratchBytes(scratch_) > kLayerKeepBytes) scratch_ = FilterScratch{};
}

bool CairoRenderer::missesClip(const rt::Rect& r) const {
  for (const auto& c : clip_)
    if (r.x < c.right() && c.x < r.right() && r.y < c.bottom() && c.y < r.bottom()) return false;
  return true;
}

// The tree drawn as rt::renderTree draws it, less every subtree whose drawing (as the damage
// tracker found it this frame) lies wholly outside the damage: the clip would discard all
// of it, and walking, transforming and copying it is most of a damage-only frame's cost.
// Less, too, whatever comes before hiddenBefore_: an opaque rectangle drawn later covers
// it wherever it is redrawn. The tracker walked the same tree in the same order, so `node`
// follows along its list.
void CairoRenderer::drawDamaged(const rt::DisplayObject& o, const rt::Matrix& parentM,
                                const rt::ColorTransform& parentCT, size_t& node) {
  size_t self = node;
  // Only what is visible is in the list: a match needs no look at the object itself.
  bool tracked = self < damage_.nodes() && damage_.nodeObject(self) == &o;
  if (!tracked && !o.visible()) return;
  bool hidden = false;
  if (tracked) {
    node = damage_.nodeEnd(self);  // past this subtree, however much of it is drawn
    const rt::Rect& drawn = damage_.nodeBounds(self);
    if (drawn.empty() || (cullToClip_ && missesClip(drawn)) || node <= hiddenBefore_) return;
    hidden = self < hiddenBefore_;  // itself hidden, but not all that is drawn over it
    ++self;
  } else {
    node = self = SIZE_MAX;  // lost the list (never expected): the rest is drawn unculled
  }
  rt::Matrix m = parentM * o.matrix();
  rt::ColorTransform own = o.colorTransform();
  own.alphaMultiplier *= o.alpha();
  own.alphaOffset *= o.alpha();
  rt::ColorTransform ct = parentCT.concat(own);
  bool layer = !o.filters().empty();
  if (layer) {
    bool has = false;
    rt::Rect b = o.localBounds(&has);
    if (!has) return;
    beginLayer(o, m.applyRect(b));
  }
  if (!hidden || layer) o.renderSelf(*this, m, ct);
  if (o.isContainer())
    for (auto& c : static_cast<const rt::Container&>(o).children()) drawDamaged(*c, m, ct, self);
  if (layer) endLayer(o, o.filters(), m);
}

const CairoRenderer::Layer* CairoRenderer::drawLayer() const {
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
    if (it->mode == Layer::Offscreen) return &*it;
  return nullptr;
}

bool CairoRenderer::skipping() const {
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
    if (it->mode == Layer::Skip) return true;
    if (it->mode == Layer::Offscreen) return false;
  }
  return false;
}

cairo_t* CairoRenderer::cr() const {
  const Layer* l = drawLayer();
  return l ? l->cr : root_;
}

bool CairoRenderer::setMatrix(const rt::Matrix& m) {
  cairo_t* c = cr();
  if (!c) return false;
  const Layer* l = drawLayer();
  double ox = l ? l->x : 0, oy = l ? l->y : 0;
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx - ox, m.ty - oy);
  if (!finite(cm.xx) || !finite(cm.yx) || !finite(cm.xy) || !finite(cm.yy) || !finite(cm.x0) ||
      !finite(cm.y0))
    return false;
  if (std::abs(cm.x0) > kMaxCoord || std::abs(cm.y0) > kMaxCoord) return false;
  // A context given a singular matrix goes into an error state for good; never hand one over.
  cairo_matrix_t inv = cm;
  if (cairo_matrix_invert(&inv) != CAIRO_STATUS_SUCCESS) return false;
  double det = cm.xx * cm.yy - cm.xy * cm.yx;
  if (!(std::abs(det) > 1e-12)) return false;
  cairo_set_matrix(c, &cm);
  return true;
}

void CairoRenderer::drawGraphics(const rt::Graphics& g, const rt::Matrix& m,
                                 const rt::ColorTransform& ct) {
  ++drawCalls_;
  drawPaths(g.paths(), m, ct, g.version());
}

namespace {

uint64_t mixBits(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h * 0xff51afd7ed558ccdull;
}
uint64_t mixDouble(uint64_t h, double d) {
  uint64_t v;
  std::memcpy(&v, &d, sizeof v);
  return mixBits(h, v);
}

// Everything about the paths that shows in their pixels.
uint64_t contentHash(const std::vector<rt::GraphicsPath>& paths) {
  uint64_t h = paths.size();
  for (const auto& p : paths) {
    h = mixBits(h, p.cmds.size() * 8 + (p.fill ? 1 : 0) + (p.line ? 2 : 0) + (p.evenOdd ? 4 : 0));
    if (p.fill) h = mixDouble(mixBits(h, p.fill->color), p.fill->alpha);
    if (p.line) h = mixDouble(mixDouble(mixBits(h, p.line->color), p.line->alpha), p.line->width);
    for (const auto& c : p.cmds) {
      h = mixBits(h, c.kind);
      h = mixDouble(mixDouble(h, c.x), c.y);
      if (c.kind == rt::PathCmd::Quad || c.kind == rt::PathCmd::Cubic)
        h = mixDouble(mixDouble(h, c.cx1), c.cy1);
      if (c.kind == rt::PathCmd::Cubic) h = mixDouble(mixDouble(h, c.cx2), c.cy2);
    }
  }
  return h;
}

// Bytes of a picture w x h pixels as the renderer makes it (rows on 64-byte boundaries).
long pictureBytes(long w, long h) {
  return static_cast<long>(alignedStride(CAIRO_FORMAT_ARGB32, static_cast<int>(w))) * h;
}

}  // namespace

std::optional<CairoRenderer::PixelArea> CairoRenderer::pixelArea(rt::Rect dev, double margin,
                                                                  double ox, double oy) const {
  // Relative to (ox, oy) in target pixels: the drawing with a margin, cut a little outside
  // the target, and further out inside filtered layers by as far as their filters reach
  // (never at the clip or a layer's edge, so the picture does not depend on what else
  // changed).
  double rx = margin + (layers_.empty() ? 0 : layers_.back().reachX);
  double ry = margin + (layers_.empty() ? 0 : layers_.back().reachY);
  double x0 = std::floor(dev.x) - margin, y0 = std::floor(dev.y) - margin;
  double x1 = std::ceil(dev.right()) + margin, y1 = std::ceil(dev.bottom()) + margin;
  double cx0 = std::max(x0, -ox - rx), cy0 = std::max(y0, -oy - ry);
  double cx1 = std::min(x1, targetW_ - ox + rx), cy1 = std::min(y1, targetH_ - oy + ry);
  // A small picture is cut on a grid of kCutStep pixels of the drawing's own, so that a
  // drawing wider than the target (a river's waves) keeps one area, and one picture per
  // sub-pixel offset, while it moves less than a step, not a new area every frame. A big
  // one is cut close: its pixels cost more than the misses.
  auto down = [](double v) { return std::floor(v / kCutStep) * kCutStep; };
  auto up = [](double v) { return std::ceil(v / kCutStep) * kCutStep; };
  double gx0 = std::max(x0, down(-ox - rx)), gy0 = std::max(y0, down(-oy - ry));
  double gx1 = std::min(x1, up(targetW_ - ox + rx)), gy1 = std::min(y1, up(targetH_ - oy + ry));
  if ((gx1 - gx0) * (gy1 - gy0) <= kTrialMaxPixels) x0 = gx0, y0 = gy0, x1 = gx1, y1 = gy1;
  else x0 = cx0, y0 = cy0, x1 = cx1, y1 = cy1;
  if (!finite(x0) || !finite(y0) || !finite(x1) || !finite(y1) || x1 <= x0 || y1 <= y0)
    return std::nullopt;
  return PixelArea{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                   static_cast<int>(y1)};
}

CairoRenderer::Extent CairoRenderer::extentOf(const std::vector<rt::GraphicsPath>& paths) {
  // Curves stay inside their control points; strokes add half their width.
  Extent x;
  double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
  auto add = [&](double px, double py) {
    l = std::min(l, px), t = std::min(t, py), r = std::max(r, px), b = std::max(b, py);
  };
  for (const auto& p : paths) {
    if (p.cmds.empty() || (!p.fill && !p.line) || !pathFinite(p)) continue;
    for (const auto& c : p.cmds) {
      if (c.kind == rt::PathCmd::Close) continue;
      add(clampCoord(c.x), clampCoord(c.y));
      if (c.kind == rt::PathCmd::Quad || c.kind == rt::PathCmd::Cubic)
        add(clampCoord(c.cx1), clampCoord(c.cy1));
      if (c.kind == rt::PathCmd::Cubic) add(clampCoord(c.cx2), clampCoord(c.cy2));
    }
    if (p.line && finite(p.line->width)) {
      if (p.line->width > 0) x.halfWidth = std::max(x.halfWidth, std::min(p.line->width, kMaxCoord) / 2);
      else x.hairline = true;
    }
  }
  if (!(l <= r) || !(t <= b)) return x;
  x.any = true;
  x.boxes = x.halfWidth == 0 && !x.hairline;
  for (const auto& p : paths) {
    if (!x.boxes) break;
    if (p.cmds.empty() || (!p.fill && !p.line)) continue;
    x.boxes = p.fill && !p.line && p.fill->alpha >= 1 && rectangleOf(p);
  }
  x.local = {l - x.halfWidth, t - x.halfWidth, r - l + 2 * x.halfWidth, b - t + 2 * x.halfWidth};
  return x;
}

std::optional<CairoRenderer::PixelArea> CairoRenderer::shapeArea(const Extent& x,
                                                                  const cairo_matrix_t& dm,
                                                                  double ix, double iy) const {
  if (!x.any) return std::nullopt;
  rt::Matrix frac{dm.xx, dm.yx, dm.xy, dm.yy, dm.x0 - ix, dm.y0 - iy};
  const Layer* layer = drawLayer();
  return pixelArea(frac.applyRect(x.local), x.hairline ? 3 : 2, ix + (layer ? layer->x : 0),
                   iy + (layer ? layer->y : 0));
}

namespace {

// A context on picture `s` whose origin is target pixel (ix + x0, iy + y0): the drawing's
// matrix moved by that corner. Kept and scratch pictures are both drawn through it, so they
// give the same pixels.
cairo_t* pictureContext(cairo_surface_t* s, double ix, double iy, int x0, int y0,
                        const cairo_matrix_t& dm) {
  cairo_t* c = cairo_create(s);
  cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
  cairo_matrix_t rm = dm;
  rm.x0 = dm.x0 - ix - x0;
  rm.y0 = dm.y0 - iy - y0;
  cairo_set_matrix(c, &rm);
  return c;
}

}  // namespace

std::vector<CairoRenderer::PixelArea> CairoRenderer::shownTiles(const PixelArea& a, double ix,
                                                                 double iy) const {
  // Tiles lie on a grid of the picture's own, whatever the clip: a drawing cut at another
  // row or column is filled a step or more apart in a few edge pixels (the scan converter
  // steps its edges from where the cut starts), so a tile is always cut the same way and a
  // damage-only frame shows the pixels of a full redraw. What can show: inside a layer its
  // area, else the clip's rectangles. Picture pixel (0, 0) is context pixel
  // (ix + a.x0, iy + a.y0).
  long ox = static_cast<long>(ix) + a.x0, oy = static_cast<long>(iy) + a.y0;
  long w = a.x1 - a.x0, h = a.y1 - a.y0;
  long nx = (w + kTileColumns - 1) / kTileColumns, ny = (h + kTileRows - 1) / kTileRows;
  std::vector<bool> shows(static_cast<size_t>(std::max(0l, nx * ny)), false);
  auto addShown = [&](const IRect& r) {
    long x0 = std::max(0l, r.x0 - ox), y0 = std::max(0l, r.y0 - oy);
    long x1 = std::min(w, r.x1 - ox), y1 = std::min(h, r.y1 - oy);
    if (x1 <= x0 || y1 <= y0) return;
    for (long ty = y0 / kTileRows; ty <= (y1 - 1) / kTileRows; ++ty)
      for (long tx = x0 / kTileColumns; tx <= (x1 - 1) / kTileColumns; ++tx) shows[ty * nx + tx] = true;
  };
  IRect target{0, 0, targetW_, targetH_};
  if (const Layer* l = drawLayer()) addShown({0, 0, l->w, l->h});
  else if (clip_.empty()) addShown(target);
  else for (const auto& r : clip_) addShown(roundOut(r).intersected(target));
  std::vector<PixelArea> tiles;
  for (long ty = 0; ty < ny; ++ty)
    for (long tx = 0; tx < nx; ++tx)
      if (shows[ty * nx + tx]) {
        int x0 = a.x0 + static_cast<int>(tx * kTileColumns), y0 = a.y0 + static_cast<int>(ty * kTileRows);
        tiles.push_back({x0, y0, std::min(a.x1, x0 + static_cast<int>(kTileColumns)),
                         std::min(a.y1, y0 + static_cast<int>(kTileRows))});
      }
  return tiles;
}

void CairoRenderer::paintThroughScratch(cairo_t* c, const PixelArea& a, double ix, double iy,
                                        const cairo_matrix_t& dm,
                                        const std::function<void(cairo_t*)>& draw,
                                        ShapeEntry* tile) {
  int w = a.x1 - a.x0, h = a.y1 - a.y0;
  if (pictureBytes(w, h) > kScratchBytes) {
    // Made in tiles, as a big shape's pictures are: scratch memory does not grow with the
    // target.
    eachShownTile(a, ix, iy, [&](const PixelArea& tile) { paintThroughScratch(c, tile, ix, iy, dm, draw); });
    return;
  }
  // Made like a kept raster (same size, same row starts), so that both give the same pixels.
  int stride = alignedStride(CAIRO_FORMAT_ARGB32, w);
  size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(h);
  if (bytes > pictureBytes_) {
    std::free(pictureMemory_);
    pictureMemory_ = std::aligned_alloc(64, bytes);
    pictureBytes_ = pictureMemory_ ? bytes : 0;
  }
  cairo_surface_t* s = nullptr;
  if (stride > 0 && pictureMemory_) {
    std::memset(pictureMemory_, 0, bytes);
    s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pictureMemory_),
                                            CAIRO_FORMAT_ARGB32, w, h, stride);
  }
  if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    if (s) cairo_surface_destroy(s);
    // No room for the picture: drawn straight, which only rounds edges a little differently.
    cairo_save(c);
    draw(c);
    cairo_restore(c);
    return;
  }
  cairo_t* sc = pictureContext(s, ix, iy, a.x0, a.y0, dm);
  draw(sc);
  cairo_destroy(sc);
  cairo_surface_flush(s);
  if (tile) settleTile(*tile, s);
  double x = ix + a.x0, y = iy + a.y0;
  cairo_save(c);
  cairo_identity_matrix(c);
  cairo_set_source_surface(c, s, x, y);
  cairo_rectangle(c, x, y, w, h);
  cairo_fill(c);
  cairo_restore(c);
  cairo_surface_destroy(s);
}

void CairoRenderer::drawPaths(const std::vector<rt::GraphicsPath>& paths, const rt::Matrix& m,
                              const rt::ColorTransform& ct, uint64_t version) {
  if (skipping()) return;
  if (paths.empty() || !setMatrix(m)) return;
  cairo_t* c = cr();
  cairo_matrix_t dm;
  cairo_get_matrix(c, &dm);
  // Placed on a grid of a fraction of a pixel, a shape that only moves comes back to a
  // placement it has been drawn at before, and its picture is copied instead of filled.
  if (!exactPlacement_) {
    dm.x0 = std::round(dm.x0 * kPlacementSteps) / kPlacementSteps;
    dm.y0 = std::round(dm.y0 * kPlacementSteps) / kPlacementSteps;
  }
  double ix = std::floor(dm.x0), iy = std::floor(dm.y0);
  // A version names one drawing: what is known of it is looked up, not worked out again.
  Extent fresh;
  Extent* extent = &fresh;
  bool tweened = false;
  if (version != 0) {
    auto [it, inserted] = extents_.try_emplace(version);
    if (inserted) it->second = extentOf(paths);
    Extent& x = it->second;
    x.used = frame_;
    tweened = x.drawn != 0 && x.drawn + 1 >= frame_ && (x.a != dm.xx || x.b != dm.yx || x.c != dm.xy || x.d != dm.yy);
    x.a = dm.xx, x.b = dm.yx, x.c = dm.xy, x.d = dm.yy;
    x.drawn = frame_;
    extent = &x;
  } else {
    fresh = extentOf(paths);
  }
  auto area = shapeArea(*extent, dm, ix, iy);
  if (!area) return;  // nothing to draw, or none of it near the target
  if (extent->boxes && fillBoxes(c, paths, dm, ct)) return;
  // Shapes are always filled into a picture of their own and copied into place: filled
  // straight through a clip, their anti-aliased edges come out a little different from
  // the same shape filled unclipped, and a partly redrawn shape would show it.
  auto fill = [&](cairo_t* sc) { strokeAndFill(sc, paths, ct); };
  if (!shapeCache_) return paintThroughScratch(c, *area, ix, iy, dm, fill);
  // One entry per drawing and way of drawing it, wherever it is placed: by its content,
  // the matrix's linear part and the offset within a pixel. A version names one drawing;
  // paths without one are told apart by a hash of what they hold.
  ShapeKey key{version != 0 ? nullptr : &paths, version != 0, version != 0 ? version : contentHash(paths),
               dm.xx, dm.yx, dm.xy, dm.yy, dm.x0 - ix, dm.y0 - iy, ct, *area};
  long pixels = long{area->x1 - area->x0} * (area->y1 - area->y0);
  if (pictureBytes(area->x1 - area->x0, area->y1 - area->y0) <= kScratchBytes)
    return pixels > kPieceAbove ? drawPieces(c, key, paths, dm, ix, iy, fill)
                                : drawPicture(c, key, paths, dm, ix, iy, fill, false, tweened);
  // A big drawing is pictures of its tiles, each kept or filled as a picture of its own,
  // and only those that meet what can show are drawn.
  eachShownTile(*area, ix, iy, [&](const PixelArea& tile) {
    key.area = tile;
    drawPicture(c, key, paths, dm, ix, iy, fill, true, tweened);
  });
}

void CairoRenderer::drawPicture(cairo_t* c, const ShapeKey& key,
                                const std::vector<rt::GraphicsPath>& paths, const cairo_matrix_t& dm,
                                double ix, double iy, const std::function<void(cairo_t*)>& fill,
                                bool tile, bool tweened) {
  auto [it, inserted] = shapes_.try_emplace(key);
  ShapeEntry& e = it->second;
  e.used = frame_;
  if (e.uniform) return fillUniform(c, e, ix, iy);
  if (inserted) e.key = key;
  if (tile) {
    // A tile of a big drawing is often all sky or all grass, or an edge between two: kept
    // in the cheapest form that gives its pixels, settled when it is first filled.
    if (drawKeptTile(c, e, ix, iy)) return;
    // A tile of a tweened drawing is new every frame too: kept only should it come again.
    if (inserted && tweened) {
      e.seen = true;
      return paintThroughScratch(c, key.area, ix, iy, dm, fill);
    }
    return paintThroughScratch(c, key.area, ix, iy, dm, fill, &e);
  }
  if (inserted) {
    // New, or changed: its picture is kept on trial for a few frames, so a shape drawn the
    // same way again soon is copied instead of filled twice; one that is not is dropped.
    // A tweened shape's key (its scale or rotation) is new every frame: a picture on
    // trial would be made and dropped unused. Should the key come again (the tween ended,
    // or swings back), the picture is made then, for good.
    if (tweened || !buildRaster(e, paths, dm, ix, iy, true))
      return paintThroughScratch(c, key.area, ix, iy, dm, fill);
  } else if (!e.raster) {
    // Came again after its trial: kept for good this time.
    if (!buildRaster(e, paths, dm, ix, iy, false))
      return paintThroughScratch(c, key.area, ix, iy, dm, fill);  // no room now; maybe later
  } else if (e.trial) {
    keepRaster(e);
  }
  double x = ix + e.key.area.x0, y = iy + e.key.area.y0;
  cairo_save(c);
  cairo_identity_matrix(c);
  cairo_set_source_surface(c, e.raster, x, y);
  cairo_rectangle(c, x, y, cairo_image_surface_get_width(e.raster),
                  cairo_image_surface_get_height(e.raster));
  cairo_fill(c);
  cairo_restore(c);
}

void CairoRenderer::drawPieces(cairo_t* c, const ShapeKey& key, const std::vector<rt::GraphicsPath>& paths,
                               const cairo_matrix_t& dm, double ix, double iy,
                               const std::function<void(cairo_t*)>& fill) {
  // Drawn once, it is filled as any picture: one that changes every frame (tweened) is
  // not cut for nothing. Drawn again, its pieces are kept.
  auto [it, inserted] = shapes_.try_emplace(key);
  ShapeEntry& whole = it->second;
  whole.used = frame_;
  if (inserted) {
    whole.key = key;
    whole.pieces = true;
    return paintThroughScratch(c, key.area, ix, iy, dm, fill);
  }
  // While kept pictures leave a quarter of the budget free, it is kept whole: copied at
  // once, it is the cheapest to draw. Beyond that, as pieces, which hold far less.
  if (whole.raster || rasterBytes_ + pictureBytes(key.area.x1 - key.area.x0, key.area.y1 - key.area.y0) <=
                          pictureBudget_ / 4 * 3)
    return drawPicture(c, key, paths, dm, ix, iy, fill);
  std::vector<PixelArea> shown = shownTiles(key.area, ix, iy);
  missingPieces_.clear();
  std::vector<ShapeEntry*> kept;
  kept.reserve(shown.size());
  ShapeKey piece = key;
  for (const PixelArea& tile : shown) {
    piece.area = tile;
    auto found = shapes_.find(piece);
    if (found == shapes_.end() || (!found->second.uniform && !found->second.raster))
      missingPieces_.push_back(tile);
    else
      kept.push_back(&found->second);
  }
  // One that shows is not kept: the picture is filled whole and those not kept are cut
  // from it.
  if (!missingPieces_.empty()) return paintThroughScratch(c, key.area, ix, iy, dm, fill, &whole);
  // Pieces of one opaque colour are filled a colour at a time (the pieces do not overlap),
  // the rest one by one.
  std::vector<std::pair<uint32_t, const PixelArea*>> colours;
  for (ShapeEntry* e : kept) {
    e->used = frame_;
    if (e->uniform && (e->pixel >> 24) == 255) colours.push_back({e->pixel, &e->key.area});
  }
  std::sort(colours.begin(), colours.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  cairo_save(c);
  cairo_identity_matrix(c);
  for (size_t i = 0; i < colours.size();) {
    uint32_t p = colours[i].first;
    for (; i < colours.size() && colours[i].first == p; ++i) {
      const PixelArea& a = *colours[i].second;
      cairo_rectangle(c, ix + a.x0, iy + a.y0, a.x1 - a.x0, a.y1 - a.y0);
    }
    setOpaqueSource(c, p);
    cairo_fill(c);
  }
  // The rest are laid out as the whole picture was in the scratch picture (its rows, where
  // it can show) and copied from there at once, as the whole picture would be.
  const PixelArea& a = key.area;
  int stride = alignedStride(CAIRO_FORMAT_ARGB32, a.x1 - a.x0);
  double ex0, ey0, ex1, ey1;
  cairo_clip_extents(c, &ex0, &ey0, &ex1, &ey1);
  int cx0 = static_cast<int>(std::floor(ex0 - ix)), cy0 = static_cast<int>(std::floor(ey0 - iy));
  int cx1 = static_cast<int>(std::ceil(ex1 - ix)), cy1 = static_cast<int>(std::ceil(ey1 - iy));
  int top = a.y1, bottom = a.y0;
  for (ShapeEntry* e : kept)
    if (!e->uniform) top = std::min(top, std::max(cy0, e->key.area.y0)), bottom = std::max(bottom, std::min(cy1, e->key.area.y1));
  if (top < bottom && static_cast<size_t>(stride) * (bottom - top) <= pictureBytes_) {
    auto* rows = static_cast<unsigned char*>(pictureMemory_);
    for (ShapeEntry* e : kept) {
      if (e->uniform) continue;
      const PixelArea& p = e->key.area;
      int x0 = std::max(p.x0, cx0), y0 = std::max(p.y0, cy0), x1 = std::min(p.x1, cx1), y1 = std::min(p.y1, cy1);
      if (x1 <= x0 || y1 <= y0) continue;
      if (e->trial) keepRaster(*e);
      // The piece's first pixel in the rows.
      unsigned char* at = rows + static_cast<long>(p.y0 - top) * stride + static_cast<long>(p.x0 - a.x0) * 4;
      if (e->paletted) {
        expandPalette(e->raster, e->colours.data(), reinterpret_cast<uint32_t*>(at), stride, x0 - p.x0,
                      y0 - p.y0, x1 - p.x0, y1 - p.y0);
      } else {
        int fromStride = cairo_image_surface_get_stride(e->raster);
        copyRows(at + static_cast<long>(y0 - p.y0) * stride + (x0 - p.x0) * 4, stride,
                 cairo_image_surface_get_data(e->raster) + static_cast<long>(y0 - p.y0) * fromStride +
                     (x0 - p.x0) * 4,
                 fromStride, static_cast<size_t>(x1 - x0) * 4, y1 - y0);
      }
      cairo_rectangle(c, ix + x0, iy + y0, x1 - x0, y1 - y0);
    }
    cairo_surface_t* s = cairo_image_surface_create_for_data(rows, CAIRO_FORMAT_ARGB32, a.x1 - a.x0,
                                                             bottom - top, stride);
    cairo_set_source_surface(c, s, ix + a.x0, iy + top);
    cairo_fill(c);
    cairo_surface_destroy(s);
    cairo_restore(c);
    return;
  }
  cairo_restore(c);
  for (ShapeEntry* e : kept)
    if (!e->uniform) drawKeptTile(c, *e, ix, iy);
}

bool CairoRenderer::drawKeptTile(cairo_t* c, ShapeEntry& e, double ix, double iy) {
  if (e.uniform) {
    fillUniform(c, e, ix, iy);
    return true;
  }
  if (!e.raster) return false;
  if (e.trial) keepRaster(e);
  double x = ix + e.key.area.x0, y = iy + e.key.area.y0;
  cairo_save(c);
  cairo_identity_matrix(c);
  // What of the tile can show: a paletted one's pixels are made only there.
  double w = cairo_image_surface_get_width(e.raster), h = cairo_image_surface_get_height(e.raster);
  double cx0 = x, cy0 = y, cx1 = x + w, cy1 = y + h;
  cairo_surface_t* s = e.raster;
  if (e.paletted) {
    cairo_clip_extents(c, &cx0, &cy0, &cx1, &cy1);
    cx0 = std::max(x, std::floor(cx0)), cy0 = std::max(y, std::floor(cy0));
    cx1 = std::min(x + w, std::ceil(cx1)), cy1 = std::min(y + h, std::ceil(cy1));
    s = cx1 > cx0 && cy1 > cy0
            ? palettedPixels(e.raster, e.colours, pictureMemory_, pictureBytes_, static_cast<int>(cx0 - x),
                             static_cast<int>(cy0 - y), static_cast<int>(cx1 - x), static_cast<int>(cy1 - y))
            : nullptr;
  }
  if (s) {
    cairo_set_source_surface(c, s, x, y);
    cairo_rectangle(c, cx0, cy0, cx1 - cx0, cy1 - cy0);
    cairo_fill(c);
  }
  cairo_restore(c);
  if (s && s != e.raster) cairo_surface_destroy(s);
  return true;
}

void CairoRenderer::settleTile(ShapeEntry& e, cairo_surface_t* s) {
  if (!e.pieces) {
    bool trial = !e.seen;
    e.seen = true;
    return settleOne(e, s, trial);
  }
  // Each piece is a view of the whole picture's pixels.
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  const PixelArea& a = e.key.area;
  ShapeKey key = e.key;
  for (const PixelArea& tile : missingPieces_) {
    key.area = tile;
    auto [it, inserted] = shapes_.try_emplace(key);
    ShapeEntry& p = it->second;
    if (inserted) p.key = key;
    p.used = frame_;
    if (p.uniform || p.raster) continue;
    cairo_surface_t* view = cairo_image_surface_create_for_data(
        data + static_cast<long>(tile.y0 - a.y0) * stride + static_cast<long>(tile.x0 - a.x0) * 4,
        CAIRO_FORMAT_ARGB32, tile.x1 - tile.x0, tile.y1 - tile.y0, stride);
    if (cairo_surface_status(view) == CAIRO_STATUS_SUCCESS) settleOne(p, view, false);
    cairo_surface_destroy(view);
  }
  missingPieces_.clear();
}

void CairoRenderer::settleOne(ShapeEntry& e, cairo_surface_t* s, bool trial) {
  if (findUniform(e, s)) return;
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  auto room = [&](long bytes) {
    return trial ? long{w} * h <= kTrialMaxPixels && trialBytes_ + bytes <= kTrialBytes
                 : rasterBytes_ + bytes <= pictureBudget_;
  };
  if (!room(static_cast<long>(alignedStride(CAIRO_FORMAT_A8, w)) * h)) return;
  if (!e.notPaletted) {
    PalettedTile t = findPalette(s);
    e.notPaletted = !t.indices;
    if (t.indices && room(t.bytes())) {
      e.paletted = true;
      long bytes = t.bytes();
      e.colours = std::move(t.colours);
      return holdRaster(e, t.indices, bytes, trial);
    }
    if (t.indices) cairo_surface_destroy(t.indices);
  }
  long bytes = pictureBytes(w, h);
  if (!room(bytes)) return;
  cairo_surface_t* copy = createImageSurface(CAIRO_FORMAT_ARGB32, w, h);
  if (!copy) return;
  cairo_surface_flush(copy);
  copyRows(cairo_image_surface_get_data(copy), cairo_image_surface_get_stride(copy),
           cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s), static_cast<size_t>(w) * 4, h);
  cairo_surface_mark_dirty(copy);
  holdRaster(e, copy, bytes, trial);
}

bool CairoRenderer::findUniform(ShapeEntry& e, cairo_surface_t* s) {
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  if (!data || w <= 0 || h <= 0) return false;
  uint32_t first;
  std::memcpy(&first, data, 4);
  // Opaque or clear only: a part-covered colour filled as a rectangle could round apart.
  if ((first >> 24) != 0 && (first >> 24) != 255) return false;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<long>(y) * stride);
    for (int x = 0; x < w; ++x)
      if (row[x] != first) return false;
  }
  dropRaster(e);  // (s may be its picture)
  e.uniform = true;
  e.pixel = first;
  return true;
}

void CairoRenderer::fillUniform(cairo_t* c, const ShapeEntry& e, double ix, double iy) const {
  if ((e.pixel >> 24) == 0) return;  // clear: nothing to draw
  const PixelArea& a = e.key.area;
  cairo_save(c);
  cairo_identity_matrix(c);
  // An opaque colour on whole pixels: each pixel becomes exactly the picture's.
  setOpaqueSource(c, e.pixel);
  cairo_rectangle(c, ix + a.x0, iy + a.y0, a.x1 - a.x0, a.y1 - a.y0);
  cairo_fill(c);
  cairo_restore(c);
}

size_t CairoRenderer::uniformTiles() const {
  size_t n = 0;
  for (const auto& [k, e] : shapes_) n += e.uniform;
  return n;
}

size_t CairoRenderer::palettedTiles() const {
  size_t n = 0;
  for (const auto& [k, e] : shapes_) n += e.paletted;
  return n;
}

bool CairoRenderer::fillBoxes(cairo_t* c, const std::vector<rt::GraphicsPath>& paths,
                              const cairo_matrix_t& dm, const rt::ColorTransform& ct) {
  if (dm.xy != 0 || dm.yx != 0) return false;
  struct Box {
    double x0, y0, x1, y1;
    rt::Color color;
  };
  Box boxes[8];
  size_t n = 0;
  for (const auto& p : paths) {
    if (p.cmds.empty() || !p.fill) continue;
    auto r = rectangleOf(p);
    rt::Color col = rt::Color::rgb(p.fill->color, 1).transformed(ct);
    if (!r || n == std::size(boxes) || col.a < 1) return false;
    double xa = dm.xx * r->x + dm.x0, xb = dm.xx * r->right() + dm.x0;
    double ya = dm.yy * r->y + dm.y0, yb = dm.yy * r->bottom() + dm.y0;
    Box b{std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb), col};
    for (double v : {b.x0, b.y0, b.x1, b.y1})
      if (!(std::abs(v) <= kMaxCoord) || v != std::floor(v)) return false;
    boxes[n++] = b;
  }
  cairo_save(c);
  cairo_identity_matrix(c);
  for (size_t i = 0; i < n; ++i) {
    setColor(c, boxes[i].color);
    cairo_rectangle(c, boxes[i].x0, boxes[i].y0, boxes[i].x1 - boxes[i].x0, boxes[i].y1 - boxes[i].y0);
    cairo_fill(c);
  }
  cairo_restore(c);
  return true;
}

bool CairoRenderer::buildRaster(ShapeEntry& e, const std::vector<rt::GraphicsPath>& paths,
                                const cairo_matrix_t& dm, double ix, double iy, bool trial) {
  const PixelArea& a = e.key.area;
  long w = a.x1 - a.x0, h = a.y1 - a.y0;
  if (w <= 0 || h <= 0) return false;
  // A big picture on trial costs more than it may save: its memory is fresh every time
  // (mapped, faulted in), where the shared scratch picture is warm.
  long bytes = pictureBytes(w, h);
  if (bytes > kScratchBytes) return false;  // a big drawing is kept as its tiles
  if (trial ? w * h > kTrialMaxPixels || trialBytes_ + bytes > kTrialBytes
            : rasterBytes_ + bytes > pictureBudget_)
    return false;
  cairo_surface_t* s = createImageSurface(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
  if (!s) return false;
  // Drawn exactly as paintThroughScratch draws it, so a kept picture and a fresh one agree.
  cairo_t* rc = pictureContext(s, ix, iy, a.x0, a.y0, dm);
  strokeAndFill(rc, paths, e.key.ct);
  cairo_destroy(rc);
  cairo_surface_flush(s);
  holdRaster(e, s, bytes, trial);
  return true;
}

void CairoRenderer::holdRaster(ShapeEntry& e, cairo_surface_t* s, long bytes, bool trial) {
  e.raster = s;
  e.bytes = bytes;
  e.trial = trial;
  if (trial) {
    e.made = frame_;
    trialBytes_ += e.bytes;
    trials_.push_back(&e);
  } else {
    rasterBytes_ += e.bytes;
  }
}

void CairoRenderer::keepRaster(ShapeEntry& e) {
  trialBytes_ -= e.bytes;
  e.trial = false;
  if (rasterBytes_ + e.bytes > pictureBudget_) {
    // No room to keep it: copied this once, and made again when there is.
    e.trial = true;
    e.made = 0;
    trialBytes_ += e.bytes;
    return;
  }
  rasterBytes_ += e.bytes;
}

void CairoRenderer::dropRaster(ShapeEntry& e) {
  if (!e.raster) return;
  cairo_surface_destroy(e.raster);
  e.raster = nullptr;
  (e.trial ? trialBytes_ : rasterBytes_) -= e.bytes;
  e.trial = false;
  e.paletted = false;
  e.colours = {};
  e.bytes = 0;
}

void CairoRenderer::setShapeCache(bool on) {
  shapeCache_ = on;
  if (on) return;
  for (auto& [k, e] : shapes_) dropRaster(e);
  shapes_.clear();
  trials_.clear();
}

CairoRenderer::MemoryUse CairoRenderer::memoryUse() const {
  MemoryUse m;
  m.keptPictures = rasterBytes_;
  m.trialPictures = trialBytes_;
  m.scratch = static_cast<long>(pictureBytes_);
  for (auto* s : layerPool_) m.layers += surfaceBytes(s);
  m.layers += filterScratchBytes(scratch_);
  for (const auto& [k, e] : texts_) m.textMasks += surfaceBytes(e.mask);
  for (const auto& [k, e] : bitmaps_) m.bitmaps += static_cast<long>(e.pixels.size() * sizeof(uint32_t));
  return m;
}

size_t CairoRenderer::cachedShapeRasters() const {
  size_t n = 0;
  for (const auto& [k, e] : shapes_) n += e.raster != nullptr;
  return n;
}

void CairoRenderer::strokeAndFill(cairo_t* c, const std::vector<rt::GraphicsPath>& paths,
                                  const rt::ColorTransform& ct) {
  ++filled_;
  for (const auto& p : paths) {
    if (p.cmds.empty() || (!p.fill && !p.line)) continue;
    if (!pathFinite(p)) continue;
    std::optional<rt::Color> fillColor, lineColor;
    if (p.fill) {
      rt::Color col = rt::Color::rgb(p.fill->color, std::clamp(p.fill->alpha, 0.0, 1.0))
                          .transformed(ct);
      if (col.a > 0) fillColor = col;
    }
    double lw = 0;
    if (p.line && finite(p.line->width) && p.line->width < kMaxCoord) {
      rt::Color col = rt::Color::rgb(p.line->color, std::clamp(p.line->alpha, 0.0, 1.0))
                          .transformed(ct);
      if (col.a > 0) lineColor = col, lw = p.line->width;
    }
    if (!fillColor && !lineColor) continue;
    bool clampNeeded = false;
    for (const auto& cmd : p.cmds)
      if (std::abs(cmd.x) > kMaxCoord || std::abs(cmd.y) > kMaxCoord ||
          std::abs(cmd.cx1) > kMaxCoord || std::abs(cmd.cy1) > kMaxCoord ||
          std::abs(cmd.cx2) > kMaxCoord || std::abs(cmd.cy2) > kMaxCoord)
        clampNeeded = true;
    if (clampNeeded) {
      rt::GraphicsPath q = p;
      for (auto& cmd : q.cmds) {
        cmd.x = clampCoord(cmd.x), cmd.y = clampCoord(cmd.y);
        cmd.cx1 = clampCoord(cmd.cx1), cmd.cy1 = clampCoord(cmd.cy1);
        cmd.cx2 = clampCoord(cmd.cx2), cmd.cy2 = clampCoord(cmd.cy2);
      }
      buildPath(c, q);
    } else {
      buildPath(c, p);
    }
    if (fillColor) {
      cairo_set_fill_rule(c, p.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      setColor(c, *fillColor);
      if (lineColor) cairo_fill_preserve(c);
      else cairo_fill(c);
    }
    if (lineColor) {
      setColor(c, *lineColor);
      if (lw <= 0) {
        // Hairline: one target pixel whatever the scale.
        cairo_save(c);
        cairo_identity_matrix(c);
        cairo_set_line_width(c, 1);
        cairo_stroke(c);
        cairo_restore(c);
      } else {
        cairo_set_line_width(c, lw);
        cairo_stroke(c);
      }
    }
    cairo_new_path(c);
  }
}

CairoRenderer::TextEntry* CairoRenderer::textLayout(const rt::TextField& t) {
  auto [it, inserted] = texts_.try_emplace(&t);
  TextEntry& e = it->second;
  e.used = frame_;
  if (!inserted && e.layout && e.text == t.text() && sameFormat(e.format, t.format()) &&
      e.w == t.boxWidth() && e.h == t.boxHeight())
    return &e;
  if (!e.layout) e.layout = pango_layout_new(pango_);
  dropMask(e);
  e.text = t.text();
  e.format = t.format();
  e.w = t.boxWidth();
  e.h = t.boxHeight();
  PangoLayout* l = e.layout;

  PangoFontDescription* fd = pango_font_description_new();
  pango_font_description_set_family(fd, e.format.font.empty() ? "Sans" : e.format.font.c_str());
  double size = finite(e.format.size) ? std::clamp(e.format.size, 1.0, 1000.0) : 24.0;
  pango_font_description_set_absolute_size(fd, size * PANGO_SCALE);
  pango_font_description_set_weight(fd, e.format.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(l, fd);
  pango_font_description_free(fd);

  if (finite(e.w) && e.w > 0 && e.w < kMaxCoord) {
    pango_layout_set_width(l, static_cast<int>(e.w * PANGO_SCALE));
    pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
  } else {
    pango_layout_set_width(l, -1);
  }
  switch (e.format.align) {
    case rt::TextFormat::Center: pango_layout_set_alignment(l, PANGO_ALIGN_CENTER); break;
    case rt::TextFormat::Right: pango_layout_set_alignment(l, PANGO_ALIGN_RIGHT); break;
    default: pango_layout_set_alignment(l, PANGO_ALIGN_LEFT); break;
  }
  // pango wants valid UTF-8; anything else is shown with replacement marks, not dropped.
  std::string_view text = e.text;
  gchar* fixed = nullptr;
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    text = fixed;
  }
  // Laying out one long word costs far more than its length: past the cap, only the start
  // is laid out, cut between characters.
  if (text.size() > rt::kMaxTextBytes) {
    size_t n = rt::kMaxTextBytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    rt::logWarn("renderer: a text of " + std::to_string(text.size()) + " bytes is longer than " +
                std::to_string(rt::kMaxTextBytes) + "; only its first " + std::to_string(n) +
                " are laid out");
    text = text.substr(0, n);
  }
  pango_layout_set_text(l, text.data(), static_cast<int>(text.size()));
  g_free(fixed);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(l, &ink, &logical);
  double boxH = finite(e.h) ? e.h : 0;
  e.yOffset = (boxH - logical.height) / 2;  // centred in the box: buttons read best so
  e.ink = {double(ink.x), double(ink.y), double(ink.width), double(ink.height)};
  return &e;
}

void CairoRenderer::dropMask(TextEntry& e) {
  if (e.mask) cairo_surface_destroy(e.mask);
  e.mask = nullptr;
}

void CairoRenderer::drawText(const rt::TextField& t, const rt::Matrix& m,
                             const rt::ColorTransform& ct) {
  ++drawCalls_;
  if (skipping()) return;
  if (t.text().empty() || !cr()) return;
  rt::Color col = rt::Color::rgb(t.format().color).transformed(ct);
  if (col.a <= 0) return;
  TextEntry* e = textLayout(t);
  if (!e || !setMatrix(m)) return;
  cairo_t* c = cr();
  if (e->ink.width <= 0 || e->ink.height <= 0) return;  // only blanks

  // Glyphs drawn through a clip come out shifted against glyphs drawn without one, so a
  // text partly redrawn would show a seam. They are drawn once, unclipped, into a mask of
  // their own, and the mask is what is painted, whatever the clip.
  cairo_matrix_t dm;
  cairo_get_matrix(c, &dm);
  const Layer* layer = drawLayer();
  double lx = layer ? layer->x : 0, ly = layer ? layer->y : 0;
  double ix = std::floor(dm.x0), iy = std::floor(dm.y0);
  rt::Matrix frac{dm.xx, dm.yx, dm.xy, dm.yy, dm.x0 - ix, dm.y0 - iy};
  rt::Rect dev = frac.applyRect({e->ink.x, e->ink.y + e->yOffset, e->ink.width, e->ink.height});
  auto area = pixelArea(dev, 2, ix + lx, iy + ly);
  if (!area) return;  // nowhere near the target
  TextMaskKey key{frac.a, frac.b, frac.c, frac.d, frac.tx, frac.ty, *area};
  if (!e->mask || !(e->maskKey == key)) {
    dropMask(*e);
    cairo_surface_t* s =
        createImageSurface(CAIRO_FORMAT_A8, area->x1 - area->x0, area->y1 - area->y0);
    if (!s) return;
    cairo_t* mc = cairo_create(s);
    cairo_matrix_t rm = dm;
    rm.x0 = frac.tx - area->x0;
    rm.y0 = frac.ty - area->y0;
    cairo_set_matrix(mc, &rm);
    cairo_move_to(mc, 0, e->yOffset);
    pango_cairo_show_layout(mc, e->layout);
    cairo_destroy(mc);
    cairo_surface_flush(s);
    e->mask = s;
    e->maskKey = key;
    glyphBytes_ += surfaceBytes(s);
  }
  cairo_save(c);
  cairo_identity_matrix(c);
  setColor(c, col);
  cairo_mask_surface(c, e->mask, ix + area->x0, iy + area->y0);
  cairo_restore(c);
}

void CairoRenderer::drawBitmap(const rt::BitmapData& b, bool smoothing, const rt::Matrix& m,
                               const rt::ColorTransform& ct) {
  ++drawCalls_;
  if (skipping()) return;
  if (b.width <= 0 || b.height <= 0 || b.width > 32767 || b.height > 32767) return;
  size_t count = static_cast<size_t>(b.width) * static_cast<size_t>(b.height);
  if (b.pixels.size() < count) return;
  if (!setMatrix(m)) return;
  cairo_t* c = cr();

  // Alpha alone is cheap to apply while painting; other transforms need recoloured pixels.
  bool alphaOnly = ct.redMultiplier == 1 && ct.greenMultiplier == 1 && ct.blueMultiplier == 1 &&
                   ct.redOffset == 0 && ct.greenOffset == 0 && ct.blueOffset == 0 &&
                   ct.alphaOffset == 0 && finite(ct.alphaMultiplier);
  double paintAlpha = 1;
  cairo_surface_t* surface = nullptr;
  bool owned = false;
  std::vector<uint32_t> temp;
  if (alphaOnly) {
    paintAlpha = std::clamp(ct.alphaMultiplier, 0.0, 1.0);
    if (paintAlpha <= 0) return;
    surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(b.pixels.data())),
        CAIRO_FORMAT_ARGB32, b.width, b.height, b.width * 4);
    owned = true;
  } else if (b.id != 0) {
    BitmapEntry& e = bitmaps_[BitmapKey{b.id, ct}];
    if (!e.surface) {
      e.pixels.resize(count);
      colorTransformCopy(b.pixels.data(), e.pixels.data(), count, ct);
      e.surface = cairo_image_surface_create_for_data(
          reinterpret_cast<unsigned char*>(e.pixels.data()), CAIRO_FORMAT_ARGB32, b.width,
          b.height, b.width * 4);
    }
    e.used = frame_;
    surface = e.surface;
  } else {
    temp.resize(count);
    colorTransformCopy(b.pixels.data(), temp.data(), count, ct);
    surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(temp.data()),
                                                  CAIRO_FORMAT_ARGB32, b.width, b.height,
                                                  b.width * 4);
    owned = true;
  }
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_filter(pat, smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    auto paint = [&](cairo_t* pc) {
      cairo_save(pc);
      cairo_set_source(pc, pat);
      cairo_rectangle(pc, 0, 0, b.width, b.height);
      if (paintAlpha < 1) {
        cairo_clip(pc);
        cairo_paint_with_alpha(pc, paintAlpha);
      } else {
        cairo_fill(pc);
      }
      cairo_restore(pc);
    };
    cairo_matrix_t dm;
    cairo_get_matrix(c, &dm);
    double ix = std::floor(dm.x0), iy = std::floor(dm.y0);
    if (dm.xx == 1 && dm.yy == 1 && dm.xy == 0 && dm.yx == 0 && dm.x0 == ix && dm.y0 == iy) {
      paint(c);  // a plain copy: no edge to round, the same through any clip
    } else {
      // Scaled, turned or off the pixel grid: its edges and samples are made in a picture
      // of their own, as shapes are, so a partial redraw matches a full one.
      const Layer* layer = drawLayer();
      rt::Matrix frac{dm.xx, dm.yx, dm.xy, dm.yy, dm.x0 - ix, dm.y0 - iy};
      auto area = pixelArea(frac.applyRect({0, 0, double(b.width), double(b.height)}), 2,
                            ix + (layer ? layer->x : 0), iy + (layer ? layer->y : 0));
      if (area) paintThroughScratch(c, *area, ix, iy, dm, paint);
    }
    cairo_pattern_destroy(pat);
  }
  if (owned) cairo_surface_destroy(surface);
}

cairo_surface_t* CairoRenderer::layerSurface(int depth, int w, int h) {
  if (static_cast<int>(layerPool_.size()) <= depth) layerPool_.resize(depth + 1, nullptr);
  cairo_surface_t*& s = layerPool_[depth];
  if (s && cairo_image_surface_get_width(s) >= w && cairo_image_surface_get_height(s) >= h)
    return s;
  int nw = w, nh = h;
  if (s) {
    nw = std::max(w, cairo_image_surface_get_width(s));
    nh = std::max(h, cairo_image_surface_get_height(s));
    cairo_surface_destroy(s);
  }
  s = createImageSurface(CAIRO_FORMAT_ARGB32, nw, nh);
  return s;
}

namespace {

// How far the filters of `obj` and of everything under it spread its drawing, added up
// along the deepest chain of filtered objects.
Reach subtreeReach(const rt::DisplayObject& obj, double scale, int depth = 0) {
  Reach own = filterReach(obj.filters(), scale);
  Reach inner;
  if (depth < 64)
    if (auto* c = dynamic_cast<const rt::Container*>(&obj))
      for (const auto& k : c->children()) {
        if (!k || !k->visible()) continue;
        Reach r = subtreeReach(*k, scale, depth + 1);
        inner.x = std::max(inner.x, r.x), inner.y = std::max(inner.y, r.y);
      }
  return {own.x + inner.x, own.y + inner.y};
}

// Layers bigger than this are drawn unfiltered instead of held in memory.
constexpr long kMaxLayerPixels = 1l << 23;

}  // namespace

void CairoRenderer::beginLayer(const rt::DisplayObject& obj, const rt::Rect& bounds) {
  Layer layer;
  layer.depth = static_cast<int>(layers_.size());
  {
    Reach own = filterReach(obj.filters(), pixelScale_);
    layer.reachX = own.x + (layers_.empty() ? 0 : layers_.back().reachX);
    layer.reachY = own.y + (layers_.empty() ? 0 : layers_.back().reachY);
  }
  if (!root_ || skipping()) {
    layer.mode = Layer::Skip;
    layers_.push_back(layer);
    return;
  }
  Reach reach = filterReach(obj.filters(), pixelScale_);
  // Filtered children spread beyond the bounds the tree gives for this object.
  Reach spread = subtreeReach(obj, pixelScale_);
  // Where this layer's output can still show: the clip (or the target), or, inside another
  // layer, that layer's area.
  IRect need;
  if (const Layer* p = drawLayer()) {
    need = {p->x, p->y, p->x + p->w, p->y + p->h};
  } else {
    need = {0, 0, targetW_, targetH_};
    if (!clip_.empty()) {
      IRect u{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
      for (const auto& r : clip_) {
        IRect ir = roundOut(r);
        u = {std::min(u.x0, ir.x0), std::min(u.y0, ir.y0), std::max(u.x1, ir.x1),
             std::max(u.y1, ir.y1)};
      }
      need = need.intersected(u);
    }
  }
  IRect area = need.grown(reach.x, reach.y);
  if (finite(bounds.x) && finite(bounds.y) && finite(bounds.width) && finite(bounds.height)) {
    // One pixel of margin for anti-aliased edges, then what the filters spread.
    area = area.intersected(roundOut(bounds).grown(spread.x + 1, spread.y + 1));
  }
  if (area.empty()) {
    layer.mode = Layer::Skip;
    layers_.push_back(layer);
    return;
  }
  cairo_surface_t* s = nullptr;
  long pixels = static_cast<long>(area.x1 - area.x0) * (area.y1 - area.y0);
  if (pixels <= kMaxLayerPixels) s = layerSurface(layer.depth, area.x1 - area.x0, area.y1 - area.y0);
  if (!s) {
    rt::logWarn("renderer: the filters of '" + obj.name() + "' need too big a layer; drawn without");
    layer.mode = Layer::Direct;
    layers_.push_back(layer);
    return;
  }
  layer.x = area.x0, layer.y = area.y0;
  layer.w = area.x1 - area.x0, layer.h = area.y1 - area.y0;
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < layer.h; ++y) std::memset(data + static_cast<long>(y) * stride, 0, 4 * layer.w);
  cairo_surface_mark_dirty(s);
  layer.cr = cairo_create(s);
  cairo_rectangle(layer.cr, 0, 0, layer.w, layer.h);
  cairo_clip(layer.cr);
  cairo_set_line_join(layer.cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(layer.cr, CAIRO_LINE_CAP_ROUND);
  layers_.push_back(layer);
}

void CairoRenderer::endLayer(const rt::DisplayObject& obj, const rt::FilterList& filters,
                             const rt::Matrix& m) {
  if (layers_.empty()) {
    rt::logWarn("renderer: endLayer without beginLayer");
    return;
  }
  Layer layer = layers_.back();
  layers_.pop_back();
  if (layer.mode != Layer::Offscreen || !layer.cr) return;
  cairo_destroy(layer.cr);
  cairo_surface_t* s = layerPool_[layer.depth];
  cairo_surface_flush(s);
  PixelView view{reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s)), layer.w, layer.h,
                 cairo_image_surface_get_stride(s) / 4};
  for (const auto& f : filters) applyFilter(view, f, pixelScale_, scratch_);
  cairo_surface_mark_dirty(s);

  cairo_t* p = cr();
  if (!p || skipping()) return;
  const Layer* below = drawLayer();
  double ox = below ? below->x : 0, oy = below ? below->y : 0;
  cairo_save(p);
  cairo_identity_matrix(p);
  cairo_set_source_surface(p, s, layer.x - ox, layer.y - oy);
  cairo_rectangle(p, layer.x - ox, layer.y - oy, layer.w, layer.h);
  cairo_fill(p);
  cairo_restore(p);
}

void CairoRenderer::evictCaches() {
  uint64_t keep = static_cast<uint64_t>(std::max(cacheFrames_, 0));
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (it->second.used + keep < frame_) {
      dropMask(it->second);
      if (it->second.layout) g_object_unref(it->second.layout);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = bitmaps_.begin(); it != bitmaps_.end();) {
    if (it->second.used + keep < frame_) {
      if (it->second.surface) cairo_surface_destroy(it->second.surface);
      it = bitmaps_.erase(it);
    } else {
      ++it;
    }
  }
  // Pictures on trial that were not used again in time.
  for (size_t i = 0; i < trials_.size();) {
    ShapeEntry* e = trials_[i];
    if (e->trial && e->made + kTrialFrames >= frame_) {
      ++i;
      continue;
    }
    if (e->trial) dropRaster(*e);
    trials_[i] = trials_.back();
    trials_.pop_back();
  }
  // Shape pictures may outlive their time by a few frames: looking at each of them at every
  // frame costs more than they hold.
  if (frame_ % 8 != 0) return;
  for (auto it = extents_.begin(); it != extents_.end();) {
    if (it->second.used + keep < frame_) {
      it = extents_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = shapes_.begin(); it != shapes_.end();) {
    // (Those still on trial are listed in trials_, which settles them first.)
    if (it->second.used + keep < frame_ && !it->second.trial) {
      dropRaster(it->second);
      it = shapes_.erase(it);
    } else {
      ++it;
    }
  }
}

void renderToSurface(const rt::DisplayObject& root, cairo_surface_t* surface,
                     const rt::Matrix& base, std::optional<uint32_t> background) {
  CairoRenderer r(surface);
  r.renderFrame(root, base, background);
  cairo_surface_flush(surface);
}

bool savePng(const rt::DisplayObject& root, const std::string& path, int width, int height,
             const rt::Matrix& base, std::optional<uint32_t> background) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    rt::logWarn("savePng: bad image size " + std::to_string(width) + "x" + std::to_string(height));
    return false;
  }
  cairo_surface_t* s = createImageSurface(CAIRO_FORMAT_ARGB32, width, height);
  if (!s) {
    rt::logWarn("savePng: cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                " image");
    return false;
  }
  renderToSurface(root, s, base, background);
  cairo_status_t st = cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    rt::logWarn("savePng: cannot write " + path + ": " + cairo_status_to_string(st));
    return false;
  }
  return true;
}

bool savePng(const rt::Stage& stage, const std::string& path, int width, int height,
             std::optional<uint32_t> background) {
  double sw = stage.stageWidth() > 0 ? stage.stageWidth() : width;
  double sh = stage.stageHeight() > 0 ? stage.stageHeight() : height;
  rt::Matrix base{width / sw, 0, 0, height / sh, 0, 0};
  return savePng(static_cast<const rt::DisplayObject&>(stage), path, width, height, base,
                 background);
}

}  // namespace render
