// Frame costs of the app's real scenes, reached through the play-script runner on the
// virtual clock, and of synthetic scenes of 100 to 10,000 objects.
//
// Every measured frame is drawn five ways side by side, so the machine's noise hits them
// alike: the update (the runtime's tick, with the scene's pointer input), a full redraw with
// the shape cache (a renderer kept from frame to frame), the same without the cache, the
// damage-only redraw the window makes, and raw cairo drawing the very primitives the tree
// hands over (recorded that frame), with no tree and no caches. The table at the end gives
// milliseconds per frame (averages over the frames), the damaged share of the target and
// the ratios. Each real scene is also drawn at 1080p and 4K (the stage scaled into 1440x1080
// and 2880x2160, as full-screen windows of 1920x1080 and 3840x2160 letterbox it), there the full and the damage-only redraw
// alone; `damage_max_ms` is the dearest damage-only frame, `held_MB` what the damage-only
// renderer holds at the end (pictures, scratch, layers, text masks).
//
//   build-bench/bench/bench_scenes [--benchmark_repetitions=5] [--benchmark_filter=Map]
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include "platform/boot.hpp"
#include "platform/play_script.hpp"
#include "platform/settings.hpp"
#include "render/cairo_renderer.hpp"
#include "render/pixel_filters.hpp"
#include "render/recording_renderer.hpp"
#include "runtime/stage.hpp"
#include "runtime/runtime.hpp"
#include "runtime/sound.hpp"

namespace {

// The stage's own size, 4:3. The targets below keep that shape, so one factor taken from the
// height serves both axes.
constexpr int kW = 1024, kH = 768;
// The stage as a 3840x2160 screen shows it: scaled by 2160 / 768 into 2880x2160.
struct Size {
  const char* name;
  int width, height;
  bool allWays;  // also cache off and raw cairo (dear at 4K, and the same ratios)
  // For 1080p this gives 1080 / 768 = 1.40625, and 1024 * 1.40625 is the 1440 given as its width.
  // Without the cast the integer division would give 1.
  double scale() const { return double(height) / kH; }
};
constexpr Size kSmall{"1024x768", kW, kH, true};
constexpr Size k1080{"1080p", 1440, 1080, false};
constexpr Size k4K{"4K", 2880, 2160, false};
constexpr uint32_t kBackground = 0xFFFFFF;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// ------------------------------------------------------------------ raw cairo replay

// Draws recorded calls with plain cairo: paths built and filled each time, layouts made once
// per text field, bitmaps wrapped once, filtered objects through a group.
class RawReplay {
 public:
  // Pen shape and font options are set once here and hold for every later replay. With metric
  // hinting off, glyph advances are not rounded to whole pixels.
  RawReplay(cairo_surface_t* target) : cr_(cairo_create(target)) {
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    pango_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_, fo);
    cairo_font_options_destroy(fo);
  }
  // The cached layouts and wrapped surfaces are owned here, one reference each. Destroying a
  // wrapped surface does not free its pixels, which belong to the BitmapData.
  ~RawReplay() {
    for (auto& [k, t] : texts_) g_object_unref(t.layout);
    for (auto& [k, s] : bitmaps_) cairo_surface_destroy(s);
    g_object_unref(pango_);
    cairo_destroy(cr_);
  }

  // Replays the calls in order, which is also the painting order. Each primitive sets its own
  // complete matrix, so none depends on the one before it. BeginLayer and EndLayer must come in
  // pairs: the first saves the state and pushes a group, and the second undoes both.
  void draw(const std::vector<render::RecordingRenderer::Call>& calls) {
    using Call = render::RecordingRenderer::Call;
    cairo_identity_matrix(cr_);
    // Opaque white, the same colour as kBackground, wipes the previous replay from the target.
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
    for (const auto& c : calls) {
      switch (c.kind) {
        case Call::Graphics: paths(*static_cast<const rt::Graphics*>(c.what), c.matrix, c.color); break;
        case Call::Text: text(*static_cast<const rt::TextField*>(c.what), c.matrix, c.color); break;
        case Call::Bitmap: bitmap(*static_cast<const rt::BitmapData*>(c.what), c.matrix, c.color); break;
        case Call::BeginLayer: {
          auto* obj = static_cast<const rt::DisplayObject*>(c.what);
          render::Reach reach = render::filterReach(obj->filters());
          // The clip set below keeps the group's surface to the filtered object's surroundings
          // instead of the whole target. With bounds.x 10.4, width 20.3 and a reach of 5, the
          // rectangle starts at 10 - 5 - 2 = 3 and is 21 + 10 + 4 = 35 wide. It ends at 38, past
          // the 35.7 where the filter's effect can end.
          cairo_save(cr_);
          cairo_identity_matrix(cr_);
          cairo_rectangle(cr_, std::floor(c.bounds.x) - reach.x - 2, std::floor(c.bounds.y) - reach.y - 2,
                          std::ceil(c.bounds.width) + 2 * reach.x + 4,
                          std::ceil(c.bounds.height) + 2 * reach.y + 4);
          cairo_clip(cr_);
          cairo_push_group(cr_);
          break;
        }
        case Call::EndLayer: {
          cairo_surface_t* g = cairo_get_group_target(cr_);
          // Pixels are changed behind cairo's back here, so pending drawing has to be flushed
          // before they are read, and the surface marked dirty afterwards. The filters work in
          // place and in list order, each on the result of the one before.
          cairo_surface_flush(g);
          if (cairo_surface_get_type(g) == CAIRO_SURFACE_TYPE_IMAGE) {
            render::PixelView v{reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(g)),
                                cairo_image_surface_get_width(g), cairo_image_surface_get_height(g),
                                cairo_image_surface_get_stride(g) / 4};
            // The view's stride is in pixels: four bytes each in ARGB32, hence the division by 4
            // above.
            for (const auto& f : c.filters) render::applyFilter(v, f, 1, scratch_);
            cairo_surface_mark_dirty(g);
          }
          // The filtered group becomes the source and is painted onto what lay below it. The clip
          // from BeginLayer still holds for this paint; the restore then removes it.
          cairo_pop_group_to_source(cr_);
          cairo_identity_matrix(cr_);
          cairo_paint(cr_);
          cairo_restore(cr_);
          break;
        }
      }
    }
  }

 private:
  static void color(cairo_t* c, uint32_t rgb, double alpha, const rt::ColorTransform& ct) {
    rt::Color col = rt::Color::rgb(rgb, alpha).transformed(ct);
    cairo_set_source_rgba(c, col.r, col.g, col.b, col.a);
  }
  // Replaces the context's matrix and does not multiply into it. A matrix that cannot be inverted
  // would put the cairo context into a lasting error state, and nothing would be drawn after it.
  // So an object scaled to 0 on one axis (determinant 0) gives false and the callers skip it.
  bool matrix(const rt::Matrix& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    if (std::abs(m.a * m.d - m.b * m.c) < 1e-12) return false;
    cairo_set_matrix(cr_, &cm);
    return true;
  }
  void paths(const rt::Graphics& g, const rt::Matrix& m, const rt::ColorTransform& ct) {
    if (!matrix(m)) return;
    for (const auto& p : g.paths()) {
      if (p.cmds.empty() || (!p.fill && !p.line)) continue;
      cairo_new_path(cr_);
      // The end point of the last drawing command, kept because a quadratic curve needs its start
      // point for the conversion below.
      double cx = 0, cy = 0;
      for (const auto& k : p.cmds) {
        switch (k.kind) {
          case rt::PathCmd::Move: cairo_move_to(cr_, k.x, k.y); break;
          case rt::PathCmd::Line: cairo_line_to(cr_, k.x, k.y); break;
          case rt::PathCmd::Quad:
            // Cairo has only cubic curves. A quadratic becomes the same curve as a cubic when each
            // control point lies two thirds of the way from an end point to the quadratic's
            // control point. On one axis, from 0 by way of 3 to 6, the new control points are 2
            // and 4.
            cairo_curve_to(cr_, cx + 2.0 / 3 * (k.cx1 - cx), cy + 2.0 / 3 * (k.cy1 - cy),
                           k.x + 2.0 / 3 * (k.cx1 - k.x), k.y + 2.0 / 3 * (k.cy1 - k.y), k.x, k.y);
            break;
          case rt::PathCmd::Cubic: cairo_curve_to(cr_, k.cx1, k.cy1, k.cx2, k.cy2, k.x, k.y); break;
          case rt::PathCmd::Close: cairo_close_path(cr_); break;
        }
        if (k.kind != rt::PathCmd::Close) cx = k.x, cy = k.y;
      }
      if (p.fill) {
        cairo_set_fill_rule(cr_, p.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        color(cr_, p.fill->color, p.fill->alpha, ct);
        // The fill goes first so that the line lies over its edge. Filling normally clears the
        // path, so it is preserved when a stroke still needs it.
        if (p.line) cairo_fill_preserve(cr_);
        else cairo_fill(cr_);
      }
      if (p.line) {
        color(cr_, p.line->color, p.line->alpha, ct);
        // Cairo draws nothing for a line of width 0, so such a line gets width 1. The width is in
        // the object's own units and scales with its matrix.
        cairo_set_line_width(cr_, p.line->width > 0 ? p.line->width : 1);
        cairo_stroke(cr_);
      }
    }
  }
  void text(const rt::TextField& t, const rt::Matrix& m, const rt::ColorTransform& ct) {
    if (t.text().empty() || !matrix(m)) return;
    // Layouts are kept by the field's address. A new entry has no layout yet, so only an entry
    // found again, with other text, has an old one to release.
    auto [it, inserted] = texts_.try_emplace(&t);
    if (inserted || it->second.text != t.text()) {
      if (!inserted) g_object_unref(it->second.layout);
      PangoLayout* l = pango_layout_new(pango_);
      PangoFontDescription* fd = pango_font_description_new();
      pango_font_description_set_family(fd, t.format().font.empty() ? "Sans" : t.format().font.c_str());
      // An absolute size is in device units rather than points, so the screen's resolution plays
      // no part. Pango counts 1024 units to one: size 24 becomes 24576.
      pango_font_description_set_absolute_size(fd, std::clamp(t.format().size, 1.0, 1000.0) * PANGO_SCALE);
      pango_font_description_set_weight(fd, t.format().bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
      pango_layout_set_font_description(l, fd);
      pango_font_description_free(fd);
      if (t.boxWidth() > 0) {
        // Only a field with a box width wraps. Lines break between words, and inside a word only
        // when it does not fit on a line by itself.
        pango_layout_set_width(l, static_cast<int>(t.boxWidth() * PANGO_SCALE));
        pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
      }
      if (t.format().align == rt::TextFormat::Center) pango_layout_set_alignment(l, PANGO_ALIGN_CENTER);
      pango_layout_set_text(l, t.text().c_str(), -1);
      PangoRectangle lr;
      pango_layout_get_pixel_extents(l, nullptr, &lr);
      // The text is centred vertically in its box by its logical height, not its ink. A 40 high
      // layout in a 60 high box starts at 10; one taller than the box gets a negative offset and
      // sticks out equally above and below.
      it->second = {t.text(), l, (t.boxHeight() - lr.height) / 2};
    }
    color(cr_, t.format().color, 1, ct);
    cairo_move_to(cr_, 0, it->second.yOffset);
    pango_cairo_show_layout(cr_, it->second.layout);
  }
  void bitmap(const rt::BitmapData& b, const rt::Matrix& m, const rt::ColorTransform& ct) {
    if (b.width <= 0 || b.height <= 0 || !matrix(m)) return;
    auto [it, inserted] = bitmaps_.try_emplace(&b);
    // The surface borrows the bitmap's pixels without copying them, so they must stay in place for
    // as long as this entry is used.
    if (inserted)
      it->second = cairo_image_surface_create_for_data(
          reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(b.pixels.data())),
          CAIRO_FORMAT_ARGB32, b.width, b.height, b.width * 4);
    cairo_set_source_surface(cr_, it->second, 0, 0);
    // Of the colour transform only the alpha multiplier is applied to a bitmap, held to the range
    // 0 to 1.
    cairo_paint_with_alpha(cr_, std::clamp(ct.alphaMultiplier, 0.0, 1.0));
  }

  struct Text {
    std::string text;
    PangoLayout* layout = nullptr;
    double yOffset = 0;
  };
  cairo_t* cr_;
  PangoContext* pango_;
  render::FilterScratch scratch_;
  std::unordered_map<const rt::TextField*, Text> texts_;
  std::unordered_map<const rt::BitmapData*, cairo_surface_t*> bitmaps_;
};

// ------------------------------------------------------------------ the five ways of drawing

struct Figures {
  // Sums over the measured frames, divided by `frames` when they are reported. `area` adds up
  // shares of the target, from 0 to 1 for a frame whose rectangles do not overlap.
  double update = 0, full = 0, nocache = 0, damage = 0, raw = 0, area = 0, rects = 0;
  double fullFilled = 0, damageFilled = 0;  // shapes filled afresh, not copied
  // Not sums: the largest single frame, and the value after the latest frame.
  double damageMax = 0, heldBytes = 0;
  int frames = 0;
};
std::map<std::string, Figures> gFigures;  // the last run of each benchmark, for the table

// Draws one tree through several renderers, each with a surface of its own. The damage-only
// renderer needs that most: it repaints parts of its target and relies on the rest still showing
// its previous frame.
class FrameDrawer {
 public:
  explicit FrameDrawer(const Size& size = kSmall)
      : size_(size), base_{size.scale(), 0, 0, size.scale(), 0, 0} {
    // The targets have the scaled stage's size, without letterbox bars, so the base matrix scales
    // and has no offset.
    for (auto*& s : surfaces_) s = render::createImageSurface(CAIRO_FORMAT_ARGB32, size.width, size.height);
    full_.setTarget(surfaces_[0]);
    nocache_.setTarget(surfaces_[1]);
    nocache_.setShapeCache(false);
    nocache_.setSkipHidden(false);  // every primitive, as raw cairo draws them
    damage_.setTarget(surfaces_[2]);
    damage_.setIncremental(true);
    raw_ = std::make_unique<RawReplay>(surfaces_[3]);
  }
  ~FrameDrawer() {
    raw_.reset();
    for (auto* s : surfaces_) cairo_surface_destroy(s);
  }
  // Draws the frame every way; gives the damage-only time. `update` is the tick's time.
  double draw(const rt::DisplayObject& root, double update, Figures& f) {
    // Each way is flushed before its time is read, so drawing that cairo has put off is charged to
    // the way that caused it.
    auto t = Clock::now();
    full_.renderFrame(root, base_, kBackground);
    cairo_surface_flush(surfaces_[0]);
    f.full += msSince(t);
    if (size_.allWays) {
      t = Clock::now();
      nocache_.renderFrame(root, base_, kBackground);
      cairo_surface_flush(surfaces_[1]);
      f.nocache += msSince(t);
    }
    t = Clock::now();
    damage_.renderFrame(root, base_, kBackground);
    cairo_surface_flush(surfaces_[2]);
    double d = msSince(t);
    f.damage += d;
    f.damageMax = std::max(f.damageMax, d);
    if (size_.allWays) {
      // Recording walks the tree, so it happens before the clock is started: the raw figure covers
      // the drawing calls alone.
      recorder_.record(root);
      t = Clock::now();
      raw_->draw(recorder_.calls);
      cairo_surface_flush(surfaces_[3]);
      f.raw += msSince(t);
    }
    f.heldBytes = static_cast<double>(damage_.memoryUse().total());
    // One redrawn rectangle of 256x192 on the 1024x768 target adds 49152 / 786432 = 0.0625,
    // reported as 6.25 percent. Rectangles are simply added up, without taking off any overlap.
    double px = 0;
    for (const auto& r : damage_.lastRedrawn()) px += r.width * r.height;
    f.area += px / (double(size_.width) * size_.height);
    f.rects += damage_.lastRedrawn().size();
    f.fullFilled += full_.lastFilled();
    f.damageFilled += damage_.lastFilled();
    f.update += update;
    ++f.frames;
    return d;
  }
  // Brings every renderer to the current frame (caches warm, damage baseline) untimed.
  void prime(const rt::DisplayObject& root) {
    // Without this the first measured frame would carry the cost of filling the caches and of a
    // first complete damage-only draw. The raw replay is not run here, so its first layouts are
    // made in the first measured frame.
    full_.renderFrame(root, base_, kBackground);
    if (size_.allWays) nocache_.renderFrame(root, base_, kBackground);
    damage_.renderFrame(root, base_, kBackground);
  }

 private:
  Size size_;
  rt::Matrix base_;
  cairo_surface_t* surfaces_[4] = {};
  render::CairoRenderer full_, nocache_, damage_;
  render::RecordingRenderer recorder_;
  std::unique_ptr<RawReplay> raw_;
};

// Turns the sums into averages and keeps the figures for the table. A run with no frames is left
// out, so neither this division nor the table's can be by zero. Where `allWays` is off, the
// cache-off and raw counters are 0.
void report(benchmark::State& state, const std::string& name, const Figures& f) {
  if (f.frames == 0) return;
  double n = f.frames;
  auto avg = [&](double v) { return benchmark::Counter(v / n); };
  state.counters["update_ms"] = avg(f.update);
  state.counters["full_ms"] = avg(f.full);
  state.counters["nocache_ms"] = avg(f.nocache);
  state.counters["damage_ms"] = avg(f.damage);
  state.counters["raw_ms"] = avg(f.raw);
  state.counters["area_pct"] = avg(100 * f.area);
  state.counters["rects"] = avg(f.rects);
  state.counters["full_filled"] = avg(f.fullFilled);
  state.counters["damage_filled"] = avg(f.damageFilled);
  state.counters["damage_max_ms"] = benchmark::Counter(f.damageMax);
  state.counters["held_MB"] = benchmark::Counter(f.heldBytes / (1 << 20));
  gFigures[name] = f;
}

// ------------------------------------------------------------------ the real scenes

struct Scene {
  const char* name;
  const char* setup;  // a play script up to the measured moment
  // Pointer positions fed one a frame while measuring (a drag), as `move X Y`; none: still.
  std::vector<std::pair<double, double>> path;
};

// `n` evenly spaced points, starting to the right of the centre. For circle(600, 420, 120, 90) the
// step is 4 degrees: the first point is (720, 420), the next about (719.7, 428.4). The drags use
// 90 points, so one measurement of kSceneFrames goes round once.
std::vector<std::pair<double, double>> circle(double cx, double cy, double r, int n) {
  std::vector<std::pair<double, double>> p;
  for (int i = 0; i < n; ++i)
    p.emplace_back(cx + r * std::cos(i * 2 * M_PI / n), cy + r * std::sin(i * 2 * M_PI / n));
  return p;
}


// The registered benchmarks keep pointers to these elements, so the list is built once, lives
// until the program ends and must not change. The dragging scenes end in a `press` without a
// `release`: the button is still down when the measured frames start feeding the path.
const std::vector<Scene>& scenes() {
  static const std::vector<Scene> s = {
      {"map_mascot_walking",
       "store tamoreloT826SC TextPass 7\n"
       "wait until host.Cover_mc.visible == false within 8000\nwait 1500\n"
       // The mascot stands at level 7: it walks the path down to level 1.
       "tap host.level1_mc\nframes 3\n",
       {}},
      {"story_playing",
       "wait until host.Cover_mc.visible == false within 8000\nwait 1500\n"
       "tap host.level1_mc\nwait until module.currentFrame == 5 within 3000\n"
       "wait until module.Main_mc.currentLabel == \"story\" within 40000\nframes 2\n"
       "tap module.Main_mc.Movie_mc.barplay2\nwait 3000\n",
       {}},
      {"module3_dragging",
       "store tamoreloT826SC TextPass 3\n"
       "wait until host.Cover_mc.visible == false within 8000\nwait 1500\n"
       "tap host.level3_mc\nwait until module.currentFrame == 5 within 6000\nwait 1000\n"
       "press module.Main_mc.GameGroup_mc.Game_mc.r2\nmove 640 420\n",
       circle(600, 420, 120, 90)},
      {"module4_quiz",
       "store tamoreloT826SC TextPass 4\n"
       "wait until host.Cover_mc.visible == false within 8000\nwait 1500\n"
       "tap host.level4_mc\nwait until module.currentFrame == 5 within 8000\nwait 600\n"
       "tap module.Main_mc.QuizGroup_mc.Quiz_mc.Audio.sond_bt\nwait 500\n",
       {}},
      {"module5_dragging",
       "store tamoreloT826SC TextPass 5\n"
       "wait until host.Cover_mc.visible == false within 8000\nwait 1500\n"
       "tap host.level5_mc\nwait until module.currentFrame == 5 within 6000\n"
       "wait until module.Main_mc.currentLabel == \"s2\" within 8000\nwait 500\n"
       "tap module.Main_mc.Game_mc.startBtn\nwait 500\n"
       "press module.Main_mc.Game_mc.itm*_mc[currentFrame=module.Main_mc.Game_mc.ans]\n"
       "move 660 300\n",
       circle(560, 330, 100, 90)},
      {"module6_catch_drop",
       "seed 6\nstore tamoreloT826SC TextPass 6\n"
       "wait until host.Cover_mc.visible == false within 8000\nwait 1500\n"
       "tap host.level6_mc\nwait until module.currentFrame == 5 within 8000\n"
       "tap module.Main_mc.skipBtn\ntap module.Main_mc.startBtn\n"
       "wait until module.Main_mc.mc_game.mc_boy_.x == 440 within 2000\n"
       "press 182 600\nwait until module.Main_mc.mc_game.mc_boy_.x == -330 within 3000\n"
       "release 182 600\n"
       "wait until module.Main_mc.mc_game.mc_item_0.mc_item.currentLabel == \"ready\" within 20000\n",
       {}},
      {"module7_star_game",
       "store tamoreloT826SC TextPass 7\n"
       "wait until host.Cover_mc.visible == false within 8000\nwait 1500\n"
       "tap host.level7_mc\nwait until module.currentFrame == 5 within 8000\n"
       "tap module.Main_mc.skipBtn\ntap module.Main_mc.startBtnR826007\n"
       "move 700 300\nwait 12000\n",
       {}},
  };
  return s;
}

constexpr int kSceneFrames = 90;  // three seconds of play

// Plays the scene's script in a fresh runtime up to the wanted moment, then measures from there,
// one tick and one drawing per iteration.
void BM_Scene(benchmark::State& state, const Scene* scene, const Size* size) {
  namespace fs = std::filesystem;
  // The process id keeps benchmarks running at the same time apart. The folder is emptied first,
  // so a repetition does not start with what the previous run stored.
  std::string dataDir = (fs::temp_directory_path() / ("tamorelo-bench-" + std::to_string(::getpid()))).string();
  fs::remove_all(dataDir);
  fs::create_directories(dataDir);
  std::vector<platform::play::Diagnostic> errors;
  auto script = platform::play::parseScript(scene->setup, scene->name, errors);
  std::string err;
  // The presets go into the folder before the runtime that is given this folder is created.
  if (!errors.empty() || !platform::play::applyStorePresets(script, dataDir, err)) {
    state.SkipWithError("the scene's script does not parse");
    return;
  }
  platform::Settings s;
  s.assetsDir = TAMORELO_APP_DIR;
  s.headless = true;
  auto clock = std::make_shared<rt::VirtualClock>();
  // The mixer is built on a reference to the clock, so the clock has to come first and outlive it.
  auto mixer = std::make_shared<rt::VirtualMixer>(*clock);
  auto services = std::make_shared<rt::HeadlessServices>();
  // Lives outside the block below because it is reported after the drawer, the runner and the
  // runtime are gone.
  Figures f;
  {
    // A script without a `seed` line gets seed 1, so repetitions start from the same random seed.
    rt::Runtime runtime(platform::runtimeOptions(s, clock, mixer, services, dataDir,
                                                 script.seed.value_or(1)));
    std::ostringstream quiet;
    platform::play::Runner runner(runtime, *mixer, *services, {"", dataDir, &quiet});
    auto root = platform::loadRootPackage(runtime, s.root, err);
    if (!root) {
      state.SkipWithError(("cannot start the app: " + err).c_str());
      return;
    }
    runner.setHost(root);
    if (!runner.run(script)) {
      std::string why = runner.failures().empty() ? "" : runner.failures()[0].message;
      state.SkipWithError(("the scene's script failed: " + why).c_str());
      return;
    }
    // Declared after the runtime and so destroyed before it: the drawer's caches refer to objects
    // of the runtime's tree.
    FrameDrawer drawer(*size);
    drawer.prime(runtime.stage());
    size_t step = 0;
    for (auto _ : state) {
      auto t = Clock::now();
      // The pointer moves before the tick, so the frame drawn next already answers to the new
      // position. The path starts over when there are more frames than points.
      if (!scene->path.empty()) {
        auto [x, y] = scene->path[step++ % scene->path.size()];
        runtime.stage().pointerMove(x, y);
      }
      runtime.advanceFrames(1);
      double update = msSince(t);
      double d = drawer.draw(runtime.stage(), update, f);
      // The benchmark's own time is the update plus the damage-only redraw, in seconds. The other
      // ways run within the iteration but count only in their own counters.
      state.SetIterationTime((update + d) / 1000);
    }
  }
  report(state, std::string(scene->name) + (size->allWays ? "" : std::string(" ") + size->name), f);
  fs::remove_all(dataDir);
}

// ------------------------------------------------------------------ the scaling case

// `count` small shapes over the stage; every frame all of them, or only one, move by a
// fraction of a pixel.
void BM_Scaling(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool allMove = state.range(1) != 0;
  auto stage = std::make_shared<rt::Stage>(kW, kH);
  // A fixed seed gives the same shapes in every run.
  std::mt19937 rng(11);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  std::vector<std::shared_ptr<rt::Shape>> shapes;
  for (int i = 0; i < count; ++i) {
    auto sh = std::make_shared<rt::Shape>();
    double r = uni(4, 10);
    // The mask holds each colour channel to 127 at most, so outlines are dark, while fills may
    // have any colour.
    sh->graphics().lineStyle(1.5, static_cast<uint32_t>(rng()) & 0x7F7F7F);
    sh->graphics().beginFill(static_cast<uint32_t>(rng()) & 0xFFFFFF);
    if (i % 2) sh->graphics().drawCircle(0, 0, r);
    else sh->graphics().drawRect(-r, -r, 2 * r, 2 * r);
    sh->graphics().endFill();
    // Radii stay within 10 and centres at least 10 from the edges, so every fill starts wholly
    // inside the stage.
    sh->setPosition(uni(10, kW - 10), uni(10, kH - 10));
    stage->addChild(sh);
    shapes.push_back(sh);
  }
  FrameDrawer drawer;
  drawer.prime(*stage);
  Figures f;
  int frame = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    ++frame;
    // The steps go through a cycle that sums to zero, 7 frames for x and 5 for y, so shapes sway
    // instead of drifting off the stage. For i = 0, frames 1 to 7 give x steps of -2, -1, 0, 1, 2,
    // 3 and -3 times 0.35.
    auto move = [&](rt::Shape& s, int i) {
      s.setX(s.x() + ((i + frame) % 7 - 3) * 0.35);
      s.setY(s.y() + ((i * 3 + frame) % 5 - 2) * 0.3);
    };
    if (allMove) {
      for (int i = 0; i < count; ++i) move(*shapes[i], i);
    } else {
      // The shape in the middle of the drawing order, so that others lie both below and above it.
      move(*shapes[count / 2], 0);
    }
    double update = msSince(t);
    double d = drawer.draw(*stage, update, f);
    state.SetIterationTime((update + d) / 1000);
  }
  std::string name = std::to_string(count) + (allMove ? " all moving" : " one moving");
  report(state, name, f);
  // Milliseconds to microseconds: 2 ms a frame with 1000 objects is 2 us each. With one shape
  // moving, the damage figure is still divided by all of them.
  state.counters["full_us_per_obj"] = benchmark::Counter(1000 * f.full / f.frames / count);
  state.counters["damage_us_per_obj"] = benchmark::Counter(1000 * f.damage / f.frames / count);
}

// Iteration counts are fixed so that every run measures the same stretch of play. The sizes and
// scenes are passed as pointers, which works because both live as long as the program.
void registerAll() {
  for (const Size* size : {&kSmall, &k1080, &k4K})
    for (const auto& s : scenes())
      benchmark::RegisterBenchmark(
          ("BM_Scene/" + std::string(s.name) + (size->allWays ? "" : std::string("/") + size->name)).c_str(),
          BM_Scene, &s, size)
          ->Iterations(kSceneFrames)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
  // The largest scene gets 20 frames instead of 60 to keep the run short.
  for (int n : {100, 1000, 10000})
    for (int all : {1, 0})
      benchmark::RegisterBenchmark("BM_Scaling", BM_Scaling)
          ->Args({n, all})
          ->Iterations(n >= 10000 ? 20 : 60)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
}

void printTable() {
  if (gFigures.empty()) return;
  std::printf("\nper frame, 1024x768, 1080p and 4K (averages over the measured frames; ratios side by side):\n");
  std::printf("| scene | update | full redraw | damage-only | dearest damage-only | cache off | raw cairo | "
              "damaged area | damage/full | cache off/raw | held |\n|---|---|---|---|---|---|---|---|---|---|---|\n");
  // Rows come out in the order of their names. A ratio of two sums over the same frames equals the
  // ratio of the averages, so it needs no division by `n`. Sizes drawn without raw cairo show 0 as
  // their cache-off ratio.
  for (const auto& [name, f] : gFigures) {
    double n = f.frames;
    std::printf("| %s | %.3f ms | %.2f ms | %.2f ms | %.2f ms | %.2f ms | %.2f ms | %.1f %% | %.2f | %.2f | %.1f MB |\n",
                name.c_str(), f.update / n, f.full / n, f.damage / n, f.damageMax, f.nocache / n,
                f.raw / n, 100 * f.area / n, f.damage / f.full, f.raw > 0 ? f.nocache / f.raw : 0.0,
                f.heldBytes / (1 << 20));
  }
}

}  // namespace

// Initialize takes the benchmark flags out of the arguments first. The scenes must be registered
// before the run, and the table can be printed only after it, from the figures the runs left
// behind.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  registerAll();
  benchmark::RunSpecifiedBenchmarks();
  printTable();
  benchmark::Shutdown();
  return 0;
}
