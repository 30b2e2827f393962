#pragma once
// Draws the display tree into a cairo image surface (ARGB32): vector shapes with cairo,
// text with pango, bitmaps as surfaces, filtered objects through offscreen layers.
#include <cairo.h>

#include <cstdint>
#include <functional>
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
  // Tiles of big drawings kept as one colour each, with no picture.
  size_t uniformTiles() const;
  // Tiles kept as the few colours they hold and each pixel's colour.
  size_t palettedTiles() const;
  // How many shapes, texts and bitmaps the last renderFrame was handed to draw.
  size_t lastDrawCalls() const { return drawCalls_; }
  // How many of its shapes it filled afresh rather than copied from kept pictures.
  size_t lastFilled() const { return filled_; }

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
  // `version` is the Graphics' version when the paths are one's (0: unknown).
  void drawPaths(const std::vector<rt::GraphicsPath>& paths, const rt::Matrix& m,
                 const rt::ColorTransform& ct, uint64_t version = 0);

  // Drops cached text layouts, bitmap copies and shape rasters not used for this many
  // frames.
  void setCacheFrames(int n) { cacheFrames_ = n; }
  size_t cachedTextLayouts() const { return texts_.size(); }
  size_t cachedBitmaps() const { return bitmaps_.size(); }
  // Shapes drawn the same way (same drawing, colour transform, scale, rotation and offset
  // within a pixel, wherever they are placed) a second time are kept as pictures and
  // copied from then on, which is several times faster than filling and stroking again:
  // a shape that only moves is copied. On by default.
  void setShapeCache(bool on);
  // Shapes are placed at 1/kPlacementSteps of a pixel, so that a moving shape meets
  // placements it has pictures for; off, at their exact offsets (for comparisons).
  static constexpr int kPlacementSteps = 4;
  // A damage-only frame whose rectangles cover more than this share of the target is drawn
  // whole: most of such a frame's cost does not shrink with the area (paths built, shapes
  // drawn afresh), and the clip's many boxes made it dearer than a full redraw.
  static constexpr double kFullRedrawShare = 0.3;
  // A shape's picture is cut on a grid of this many pixels outside the target.
  static constexpr double kCutStep = 128;
  void setExactPlacement(bool on) { exactPlacement_ = on; }
  // Skips drawing what an opaque rectangle drawn later covers (a module's background over
  // the map below it); on by default. Off, every object is drawn, as plain cairo would.
  void setSkipHidden(bool on) { skipHidden_ = on; }
  size_t cachedShapeRasters() const;

  // Memory in bytes, whatever the target's size: a 4K screen holds no more than a small
  // one. Kept shape pictures hold at most the picture budget, pictures on trial
  // kTrialBytes, the scratch picture kScratchBytes. A drawing whose picture would be bigger
  // than kScratchBytes is pictures of its tiles (kTileColumns x kTileRows), each kept or not
  // as any picture: a full-stage background at 1024x768 (3 MB) is one picture, kept as
  // pieces (drawPieces); at 4K (25 MB) the tiles the damage meets are kept, and the rest is
  // filled when it shows.
  static constexpr long kPictureBudget = 16l << 20;
  static constexpr long kTrialBytes = 3l << 20;
  static constexpr long kScratchBytes = 4l << 20;
  static constexpr long kTileRows = 64;
  static constexpr long kTileColumns = 128;  // 512 bytes of a row: tiles start on 64-byte steps
  // Layers (and filter planes) bigger than this are let go after the frame that used them.
  static constexpr long kLayerKeepBytes = 4l << 20;
  void setPictureBudget(long bytes) { pictureBudget_ = std::max(0l, bytes); }
  // cairo keeps the glyph images of scaled fonts it no longer uses (and pixman a copy of
  // each) until newer ones push them out; text drawn at a new scale or angle each frame
  // makes new ones each frame. Once text masks of this many bytes have been made, the
  // unused ones are let go.
  static constexpr long kGlyphBytes = 4l << 20;
  struct MemoryUse {
    long keptPictures = 0, trialPictures = 0, scratch = 0, layers = 0, textMasks = 0, bitmaps = 0;
    long total() const { return keptPictures + trialPictures + scratch + layers + textMasks + bitmaps; }
  };
  MemoryUse memoryUse() const;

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
    int reachX = 0, reachY = 0;      // how far its filters and those around it spread
  };
  // Target pixels a picture of one drawing covers, relative to the whole-pixel part of the
  // drawing's offset.
  struct PixelArea {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const PixelArea&) const = default;
  };
  // Where a text's coverage mask lies: the transform's linear part, its sub-pixel offset,
  // and the mask's area.
  struct TextMaskKey {
    double a = 0, b = 0, c = 0, d = 0, fx = 0, fy = 0;
    PixelArea area;
    bool operator==(const TextMaskKey&) const = default;
  };
  struct TextEntry {
    std::string text;
    rt::TextFormat format;
    double w = 0, h = 0;
    PangoLayout* layout = nullptr;
    double yOffset = 0;
    rt::Rect ink;  // in layout pixels, the layout drawn at (0, yOffset)
    cairo_surface_t* mask = nullptr;  // A8 coverage of the text as last drawn
    TextMaskKey maskKey;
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
    const void* paths = nullptr;
    bool versioned = false;  // content: the Graphics' version, else a hash of the paths
    uint64_t content = 0;
    double a = 0, b = 0, c = 0, d = 0, fx = 0, fy = 0;  // linear part, sub-pixel offset
    rt::ColorTransform ct;
    PixelArea area;  // the raster's place
    bool operator==(const ShapeKey&) const = default;
  };
  struct ShapeKeyHash {
    size_t operator()(const ShapeKey& k) const;
  };
  struct ShapeEntry {
    ShapeKey key;
    cairo_surface_t* raster = nullptr;
    long bytes = 0;
    uint64_t used = 0;
    bool trial = false;  // made at its first drawing, kept only if it comes again soon
    uint64_t made = 0;
    // A tile of one colour throughout (a premultiplied pixel): kept as that colour, no
    // picture, and filled as a rectangle, which gives the same pixels.
    bool uniform = false;
    uint32_t pixel = 0;
    // A tile of few colours: `raster` (A8) names each pixel's colour in `colours`.
    bool paletted = false;
    bool notPaletted = false;  // looked for once: the same tile is always the same picture
    std::vector<uint32_t> colours;
    bool seen = false;    // a tile's picture was made before (the next one is kept for good)
    bool pieces = false;  // a picture kept as the pieces it is cut into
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
  static void dropMask(TextEntry& e);
  void evictCaches();
  void releaseBigLayers();
  void dropRaster(ShapeEntry& e);
  // Direct drawing of paths into the current context under `m` (already in its pixels).
  void strokeAndFill(cairo_t* c, const std::vector<rt::GraphicsPath>& paths,
                     const rt::ColorTransform& ct);
  bool buildRaster(ShapeEntry& e, const std::vector<rt::GraphicsPath>& paths,
                   const cairo_matrix_t& dm, double ix, double iy, bool trial);
  // Holds `s` (of `bytes`) as `e`'s picture, on trial or kept.
  void holdRaster(ShapeEntry& e, cairo_surface_t* s, long bytes, bool trial);
  // A picture on trial that came again: kept for good when the budget has room.
  void keepRaster(ShapeEntry& e);
  // The area of device rectangle `dev` (relative to (ox, oy) in target pixels) with
  // `margin`, cut just outside the target; nullopt when none of it is near the target.
  std::optional<PixelArea> pixelArea(rt::Rect dev, double margin, double ox, double oy) const;
  // What paths cover in their own space, strokes included.
  struct Extent {
    bool any = false, hairline = false;
    bool boxes = false;  // nothing but opaque filled rectangles, no strokes
    double halfWidth = 0;
    rt::Rect local;
    uint64_t used = 0;
    // The linear part it was last drawn with, and when: a drawing whose scale or rotation
    // changed since the frame before is being tweened (or is shared by shapes drawn at
    // several), and a picture of it on trial would be made for a key that does not come
    // again.
    double a = 0, b = 0, c = 0, d = 0;
    uint64_t drawn = 0;
  };
  static Extent extentOf(const std::vector<rt::GraphicsPath>& paths);
  // Fills opaque rectangles that lie on whole pixels under `dm` straight into `c`: no edge
  // to smooth, so the same pixels as through a picture, through any clip. False, drawing
  // nothing, when they do not.
  bool fillBoxes(cairo_t* c, const std::vector<rt::GraphicsPath>& paths, const cairo_matrix_t& dm,
                 const rt::ColorTransform& ct);
  std::optional<PixelArea> shapeArea(const Extent& x, const cairo_matrix_t& dm, double ix,
                                     double iy) const;
  // Runs `draw` (under `dm`, moved into the picture) into a cleared picture of area `a`
  // and paints the picture into `c` at (ix, iy).
  // With `tile`, the picture is kept for that tile (settleTile).
  void paintThroughScratch(cairo_t* c, const PixelArea& a, double ix, double iy,
                           const cairo_matrix_t& dm, const std::function<void(cairo_t*)>& draw,
                           ShapeEntry* tile = nullptr);
  // Keeps picture `s` of tile `e` in the cheapest form that gives its pixels and has room:
  // its colour, its colours and each pixel's, or a copy of it; on trial the first
  // time it is made, for good after. For a picture kept as pieces, each of missingPieces_.
  void settleTile(ShapeEntry& e, cairo_surface_t* s);
  void settleOne(ShapeEntry& e, cairo_surface_t* s, bool trial);
  // Settles `e`, a tile, as uniform when picture `s` is one colour throughout.
  bool findUniform(ShapeEntry& e, cairo_surface_t* s);
  // A tile kept in any form, drawn at (ix, iy) plus its area; false when none is kept.
  bool drawKeptTile(cairo_t* c, ShapeEntry& e, double ix, double iy);
  // A picture of more than kPieceAbove pixels, of a drawing drawn before, is kept whole
  // while kept pictures leave a quarter of the budget free, else as pieces on the tile
  // grid, each in the cheapest form: filled whole when one that shows is not kept, then the
  // pieces are cut from it, so they always give its pixels.
  static constexpr long kPieceAbove = 1l << 16;
  void drawPieces(cairo_t* c, const ShapeKey& key, const std::vector<rt::GraphicsPath>& paths,
                  const cairo_matrix_t& dm, double ix, double iy, const std::function<void(cairo_t*)>& fill);
  std::vector<PixelArea> missingPieces_;
  void fillUniform(cairo_t* c, const ShapeEntry& e, double ix, double iy) const;
  // The tiles of big picture `a` that meet what can show now.
  std::vector<PixelArea> shownTiles(const PixelArea& a, double ix, double iy) const;
  // `f` for each of those tiles; filled a frame counts them as the one shape they are.
  template <class F>
  void eachShownTile(const PixelArea& a, double ix, double iy, F&& f) {
    size_t filledBefore = filled_;
    for (const PixelArea& tile : shownTiles(a, ix, iy)) f(tile);
    if (filled_ > filledBefore) filled_ = filledBefore + 1;
  }
  // The picture of `key` copied into `c` (at (ix, iy) plus its area): kept, on trial, or
  // filled through the scratch picture.
  // With `tweened`, a new key is filled through the scratch picture, not put on trial.
  void drawPicture(cairo_t* c, const ShapeKey& key, const std::vector<rt::GraphicsPath>& paths,
                   const cairo_matrix_t& dm, double ix, double iy,
                   const std::function<void(cairo_t*)>& fill, bool tile = false,
                   bool tweened = false);
  void releaseRoot();
  void applyClip(cairo_t* c) const;
  bool missesClip(const rt::Rect& r) const;
  void drawDamaged(const rt::DisplayObject& o, const rt::Matrix& parentM,
                   const rt::ColorTransform& parentCT, size_t& node);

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
  std::unordered_map<ShapeKey, ShapeEntry, ShapeKeyHash> shapes_;
  std::unordered_map<uint64_t, Extent> extents_;  // by Graphics version
  bool shapeCache_ = true;
  bool exactPlacement_ = false;
  bool skipHidden_ = true;
  bool cullToClip_ = false;   // this frame: skip subtrees outside the clip
  size_t hiddenBefore_ = 0;   // this frame: nodes before this one are covered
  long rasterBytes_ = 0;
  long pictureBudget_ = kPictureBudget;
  // Pictures made at a shape's first drawing, dropped unless it comes again within
  // kTrialFrames; they hold at most kTrialBytes between them.
  std::vector<ShapeEntry*> trials_;
  long trialBytes_ = 0;
  static constexpr uint64_t kTrialFrames = 6;
  static constexpr long kTrialMaxPixels = 1l << 16;  // one picture on trial
  void* pictureMemory_ = nullptr;  // pixels of paintThroughScratch's band
  size_t pictureBytes_ = 0;
  uint64_t frame_ = 0;
  int cacheFrames_ = 120;
  bool incremental_ = false;
  bool fullNext_ = true;
  std::optional<uint32_t> lastBackground_;
  rt::Matrix lastBase_;
  DamageTracker damage_;
  std::vector<rt::Rect> redrawn_;
  size_t drawCalls_ = 0;
  size_t filled_ = 0;
  long glyphBytes_ = 0;  // of text masks made since the unused glyphs were let go
};

// Lets go of the glyph images of the scaled fonts cairo keeps though nothing uses them.
void releaseUnusedGlyphs();

// A cleared image surface whose rows all start on 64-byte boundaries. pixman blends the
// first and last few pixels of a row with scalar code and the rest with vector code, which
// round some blends a step apart, so where rows start in memory shows in the pixels: the
// renderer makes every surface it draws into this way, so that the same drawing always
// gives the same pixels. nullptr when it cannot be made.
cairo_surface_t* createImageSurface(cairo_format_t format, int width, int height);
// The bytes of such a surface's row: on 64-byte boundaries; 0 when none fits.
int alignedStride(cairo_format_t format, int width);
// `rows` rows of `rowBytes` each, from rows `fromStride` apart to rows `toStride` apart.
void copyRows(unsigned char* to, int toStride, const unsigned char* from, int fromStride, size_t rowBytes,
              int rows);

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
