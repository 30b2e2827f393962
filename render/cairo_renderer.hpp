#pragma once
// Draws the display tree into a cairo image surface (ARGB32): vector shapes with cairo,
// text with pango, bitmaps as surfaces, filtered objects through offscreen layers.
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/damage.hpp"
#include "render/pixel_filters.hpp"
#include "runtime/renderer.hpp"

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace rt {
class Stage;
}

namespace render {

class CairoRenderer : public rt::Renderer {
 public:
  explicit CairoRenderer(cairo_surface_t* target = nullptr);
  ~CairoRenderer() override;
  CairoRenderer(const CairoRenderer&) = delete;
  CairoRenderer& operator=(const CairoRenderer&) = delete;

  // The surface drawn into (an ARGB32 image surface; other kinds are refused with a log
  // line and nothing is drawn). The renderer keeps its own reference.
  void setTarget(cairo_surface_t* target);
  cairo_surface_t* target() const { return target_; }

  // Filter sizes (blur, distance) are in stage pixels; this converts them to target pixels
  // when the stage is drawn scaled. renderFrame sets it from its base matrix.
  void setPixelScale(double s) { pixelScale_ = s > 0 && std::isfinite(s) ? s : 1; }

  // Clips every following draw to these target-pixel rectangles; empty: no clip.
  void setClip(const std::vector<rt::Rect>& rects);

  // One frame: clears (to `background` 0xRRGGBB, or transparent) and draws `root`. With
  // incremental redraw on, only the areas that changed since the previous frame are
  // cleared and drawn; the target must then keep its pixels between frames.
  void renderFrame(const rt::DisplayObject& root, const rt::Matrix& base = {},
                   std::optional<uint32_t> background = std::nullopt);
  void setIncremental(bool on);
  bool incremental() const { return incremental_; }
  // The rectangles the last renderFrame redrew (the whole target after a full redraw).
  const std::vector<rt::Rect>& lastRedrawn() const { return redrawn_; }

  // rt::Renderer
  void drawGraphics(const rt::Graphics& g, const rt::Matrix& m,
                    const rt::ColorTransform& ct) override;
  void drawText(const rt::TextField& t, const rt::Matrix& m, const rt::ColorTransform& ct) override;
  void drawBitmap(const rt::BitmapData& b, bool smoothing, const rt::Matrix& m,
                  const rt::ColorTransform& ct) override;
  void beginLayer(const rt::DisplayObject& obj, const rt::Rect& bounds) override;
  void endLayer(const rt::DisplayObject& obj, const rt::FilterList& filters,
                const rt::Matrix& m) override;

  // Paths of a Graphics, with the colour transform applied, into the current context.
  void drawPaths(const std::vector<rt::GraphicsPath>& paths, const rt::Matrix& m,
                 const rt::ColorTransform& ct);

  // Drops cached text layouts, bitmap copies and shape rasters not used for this many
  // frames.
  void setCacheFrames(int n) { cacheFrames_ = n; }
  size_t cachedTextLayouts() const { return texts_.size(); }
  size_t cachedBitmaps() const { return bitmaps_.size(); }
  // Shapes drawn the same way (same paths, colour transform, scale, rotation and sub-pixel
  // offset) two draws running are kept as pictures and copied from then on, which is
  // several times faster than filling and stroking again. On by default.
  void setShapeCache(bool on);
  size_t cachedShapeRasters() const;

 private:
  struct Layer {
    enum Mode : uint8_t {
      Offscreen,  // drawn into its own surface, filtered when it ends
      Skip,       // nothing of it can show: draws go nowhere
      Direct,     // too big to hold: drawn straight into the layer below, unfiltered
    } mode = Offscreen;
    cairo_t* cr = nullptr;
    int x = 0, y = 0, w = 0, h = 0;  // area in target pixels
    int depth = 0;                   // index into the surface pool
  };
  struct TextEntry {
    std::string text;
    rt::TextFormat format;
    double w = 0, h = 0;
    PangoLayout* layout = nullptr;
    double yOffset = 0;
    uint64_t used = 0;
  };
  struct BitmapEntry {
    cairo_surface_t* surface = nullptr;
    std::vector<uint32_t> pixels;
    uint64_t used = 0;
  };
  struct BitmapKey {
    uint64_t id;
    rt::ColorTransform ct;
    bool operator==(const BitmapKey&) const = default;
  };
  struct BitmapKeyHash {
    size_t operator()(const BitmapKey& k) const;
  };
  struct ShapeKey {
    uint64_t content = 0;
    double a = 0, b = 0, c = 0, d = 0, fx = 0, fy = 0;  // linear part, sub-pixel offset
    rt::ColorTransform ct;
    bool operator==(const ShapeKey&) const = default;
  };
  struct ShapeEntry {
    ShapeKey key;
    cairo_surface_t* raster = nullptr;
    int rx = 0, ry = 0;  // raster origin from the integer part of the offset
    long pixels = 0;
    uint64_t used = 0;
  };

  // The layer draws go to (nullptr: the target itself), and whether they go anywhere.
  const Layer* drawLayer() const;
  bool skipping() const;
  cairo_t* cr() const;
  // Sets `m` on the current context, in target pixels; false when it cannot draw (a
  // degenerate or non-finite matrix).
  bool setMatrix(const rt::Matrix& m);
  cairo_surface_t* layerSurface(int depth, int w, int h);
  TextEntry* textLayout(const rt::TextField& t);
  void evictCaches();
  void dropRaster(ShapeEntry& e);
  // Direct drawing of paths into the current context under `m` (already in its pixels).
  void strokeAndFill(cairo_t* c, const std::vector<rt::GraphicsPath>& paths,
                     const rt::ColorTransform& ct);
  bool buildRaster(ShapeEntry& e, const std::vector<rt::GraphicsPath>& paths,
                   const cairo_matrix_t& dm, int ix, int iy);
  void releaseRoot();
  void applyClip(cairo_t* c) const;

  cairo_surface_t* target_ = nullptr;
  cairo_t* root_ = nullptr;
  int targetW_ = 0, targetH_ = 0;
  double pixelScale_ = 1;
  std::vector<rt::Rect> clip_;
  std::vector<Layer> layers_;
  std::vector<cairo_surface_t*> layerPool_;  // one per nesting depth, grown as needed
  FilterScratch scratch_;
  PangoContext* pango_ = nullptr;
  std::unordered_map<const rt::TextField*, TextEntry> texts_;
  std::unordered_map<BitmapKey, BitmapEntry, BitmapKeyHash> bitmaps_;
  std::unordered_map<const void*, ShapeEntry> shapes_;
  bool shapeCache_ = true;
  long rasterPixels_ = 0;
  uint64_t frame_ = 0;
  int cacheFrames_ = 120;
  bool incremental_ = false;
  bool fullNext_ = true;
  std::optional<uint32_t> lastBackground_;
  rt::Matrix lastBase_;
  DamageTracker damage_;
  std::vector<rt::Rect> redrawn_;
};

// Clears `surface` (to `background`, or transparent) and draws `root` into it.
void renderToSurface(const rt::DisplayObject& root, cairo_surface_t* surface,
                     const rt::Matrix& base = {}, std::optional<uint32_t> background = std::nullopt);

// Draws the whole stage, scaled to width x height, over `background`, and writes a PNG.
// Gives false (with a log line) when the file cannot be written.
bool savePng(const rt::Stage& stage, const std::string& path, int width = 1024, int height = 768,
             std::optional<uint32_t> background = 0xFFFFFF);
// The same for any subtree placed by `base`.
bool savePng(const rt::DisplayObject& root, const std::string& path, int width, int height,
             const rt::Matrix& base, std::optional<uint32_t> background = 0xFFFFFF);

}  // namespace render
