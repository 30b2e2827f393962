// A full 1024x768 frame of 200 shapes, 20 text fields and 10 filtered objects, drawn
// through the display tree and the cairo renderer, against the same primitives drawn with
// raw cairo calls. Prints milliseconds per frame for both and their ratio.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "render/cairo_renderer.hpp"
#include "render/pixel_filters.hpp"
#include "runtime/stage.hpp"

namespace {

constexpr int kW = 1024, kH = 768;

// One plain description feeds both the display tree and the raw cairo code, so any new property
// has to be handled in buildGraphics or makeStage and again in BM_RawCairo, or the two stop
// drawing the same frame.
struct ShapeSpec {
  int kind;  // 0 rect, 1 circle, 2 round rect
  double x, y, w, h;
  uint32_t fill;
  bool stroke;
  uint32_t strokeColor;
  double strokeWidth;
  rt::FilterList filters;
};

struct TextSpec {
  double x, y;
  std::string text;
  uint32_t color;
  double size;
};

struct SceneSpec {
  std::vector<ShapeSpec> shapes;  // the last 10 carry filters
  std::vector<TextSpec> texts;
};

// The generator is seeded with a constant and lives inside the function, so each benchmark that
// calls this gets an identical scene. Adding, removing or reordering a draw shifts all the values
// after it and makes new figures incomparable with earlier ones.
SceneSpec makeSpec() {
  std::mt19937 rng(7);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  SceneSpec s;
  for (int i = 0; i < 210; ++i) {
    ShapeSpec sh;
    sh.kind = i % 3;
    sh.w = uni(20, 80), sh.h = uni(20, 80);
    // The size is drawn first because the position range depends on it: a shape 80 wide gets x
    // between 0 and 944, which keeps its box inside the frame.
    sh.x = uni(0, kW - sh.w), sh.y = uni(0, kH - sh.h);
    sh.fill = static_cast<uint32_t>(rng()) & 0xFFFFFF;
    sh.stroke = i % 2 == 0;
    sh.strokeColor = static_cast<uint32_t>(rng()) & 0xFFFFFF;
    sh.strokeWidth = 3;
    // Because the filter is chosen by the same i % 3 as the kind, glow lands on rectangles, blur
    // on ellipses and drop shadow on round rectangles. Indices 200 to 209 give three glows, three
    // blurs and four shadows.
    if (i >= 200) {
      switch (i % 3) {
        case 0: sh.filters = {rt::GlowFilter{0xFFFF00, 1, 12, 12, 2, 1, false, false}}; break;
        case 1: sh.filters = {rt::BlurFilter{6, 6, 1}}; break;
        default: sh.filters = {rt::DropShadowFilter{}}; break;
      }
    }
    s.shapes.push_back(sh);
  }
  const char* words[] = {"Start", "Score: 120", "Level 3", "Again?", "01:24", "Next",
                         "Well done!", "Home"};
  // The mask 0x7F7F7F holds each colour channel to at most 127, so the text stays dark on the
  // white background. Sizes cycle through 20, 24 and 28, and the position ranges leave room for a
  // 160x40 box.
  for (int i = 0; i < 20; ++i)
    s.texts.push_back({uni(0, kW - 160), uni(0, kH - 40), words[i % 8],
                       static_cast<uint32_t>(rng()) & 0x7F7F7F, 20.0 + i % 3 * 4});
  return s;
}

// Draws in local coordinates from 0,0; makeStage places the object afterwards with setPosition.
// The corner radius of 10 is repeated as r in BM_RawCairo and must be changed in both places.
void buildGraphics(rt::Graphics& g, const ShapeSpec& s) {
  if (s.stroke) g.lineStyle(s.strokeWidth, s.strokeColor);
  g.beginFill(s.fill);
  switch (s.kind) {
    case 0: g.drawRect(0, 0, s.w, s.h); break;
    case 1: g.drawEllipse(0, 0, s.w, s.h); break;
    default: g.drawRoundRect(0, 0, s.w, s.h, 10); break;
  }
  g.endFill();
}

// Adds the shapes in spec order and then the texts, the same order in which BM_RawCairo paints.
// BM_TreeOneObjectMoves picks its moving shape by child index and so relies on this order too.
std::shared_ptr<rt::Stage> makeStage(const SceneSpec& spec) {
  auto stage = std::make_shared<rt::Stage>(kW, kH);
  for (const auto& s : spec.shapes) {
    auto shape = std::make_shared<rt::Shape>();
    buildGraphics(shape->graphics(), s);
    shape->setPosition(s.x, s.y);
    if (!s.filters.empty()) shape->setFilters(s.filters);
    stage->addChild(shape);
  }
  for (const auto& t : spec.texts) {
    auto tf = std::make_shared<rt::TextField>();
    rt::TextFormat f;
    f.size = t.size, f.color = t.color, f.bold = true, f.align = rt::TextFormat::Center;
    tf->setFormat(f);
    // The 160x40 box is repeated in BM_RawCairo as the layout width and as the 40 used for
    // vertical centring.
    tf->setBox(160, 40);
    tf->setText(t.text);
    tf->setPosition(t.x, t.y);
    stage->addChild(tf);
  }
  return stage;
}

// range(0): 1 with shape rasters kept between frames (the default), 0 drawing every
// shape afresh as raw cairo does.
void BM_TreeFullRedraw(benchmark::State& state) {
  SceneSpec spec = makeSpec();
  auto stage = makeStage(spec);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  render::CairoRenderer r(surface);
  r.setShapeCache(state.range(0) != 0);
  for (auto _ : state) {
    r.renderFrame(*stage, {}, 0xFFFFFF);
    // The flush makes cairo finish any pending drawing to the surface, so that work is counted
    // inside the iteration.
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_surface_destroy(surface);
}

// What a hand-written cairo program would do for the same frame: paths straight from the
// spec, pango layouts made once, filtered shapes through a group whose pixels get the same
// filter code.
void BM_RawCairo(benchmark::State& state) {
  SceneSpec spec = makeSpec();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(surface);
  // Set once, outside any save and restore pair, so the round joins and caps hold for all strokes
  // in all frames.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  PangoContext* pc = pango_font_map_create_context(pango_cairo_font_map_get_default());
  cairo_font_options_t* fo = cairo_font_options_create();
  // Without metrics hinting, glyph advances are not rounded to whole pixels.
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(pc, fo);
  cairo_font_options_destroy(fo);
  // Each entry owns one reference to its layout, released after the loop, and carries the vertical
  // offset that centres the text in its box. Entry i belongs to spec.texts[i].
  std::vector<std::pair<PangoLayout*, double>> layouts;
  for (const auto& t : spec.texts) {
    PangoLayout* l = pango_layout_new(pc);
    PangoFontDescription* fd = pango_font_description_new();
    pango_font_description_set_family(fd, "Sans");
    pango_font_description_set_absolute_size(fd, t.size * PANGO_SCALE);
    pango_font_description_set_weight(fd, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(l, fd);
    pango_font_description_free(fd);
    pango_layout_set_width(l, 160 * PANGO_SCALE);
    pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(l, PANGO_ALIGN_CENTER);
    pango_layout_set_text(l, t.text.c_str(), -1);
    PangoRectangle lr;
    pango_layout_get_pixel_extents(l, nullptr, &lr);
    // A layout 30 pixels high gets an offset of 5 in the 40 pixel box; one higher than 40 gets a
    // negative offset and sticks out equally above and below.
    layouts.emplace_back(l, (40 - lr.height) / 2.0);
  }
  render::FilterScratch scratch;
  auto rgb = [&](uint32_t c) {
    cairo_set_source_rgb(cr, ((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0,
                         (c & 0xff) / 255.0);
  };
  // Builds the path and also paints it. It draws through cr, so between push_group and pop_group
  // the same call lands in the group instead of the frame.
  auto shapePath = [&](const ShapeSpec& s) {
    cairo_new_path(cr);
    switch (s.kind) {
      case 0: cairo_rectangle(cr, s.x, s.y, s.w, s.h); break;
      case 1:
        // An ellipse is a unit circle under a scale, for example 30 by 10 for a 60x20 shape. The
        // scale is undone before stroking, or the pen would be stretched as well; the path
        // survives cairo_restore because it is not part of the saved state.
        cairo_save(cr);
        cairo_translate(cr, s.x + s.w / 2, s.y + s.h / 2);
        cairo_scale(cr, s.w / 2, s.h / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        break;
      default: {
        // cairo_arc first draws a line from the current point to the start of the arc, so four
        // corner arcs also give the straight sides. Sides are at least 20 long, so two corners of
        // radius 10 always fit.
        double r = 10, x = s.x, y = s.y, w = s.w, h = s.h;
        cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
        cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
        cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
      }
    }
    rgb(s.fill);
    // A plain cairo_fill would clear the path, so the stroked case preserves it. The stroke goes
    // on top and covers the fill's edge by half its width.
    if (s.stroke) {
      cairo_fill_preserve(cr);
      rgb(s.strokeColor);
      cairo_set_line_width(cr, s.strokeWidth);
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  };
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const auto& s : spec.shapes) {
      if (s.filters.empty()) {
        shapePath(s);
        continue;
      }
      render::Reach reach = render::filterReach(s.filters);
      cairo_save(cr);
      // The box is grown by the filter's reach plus 3 pixels for the stroke and for rounding. With
      // x 100.7, width 50.2 and reach 12 it runs from 85 to 166, while stroke and filter end at
      // 164.4.
      cairo_rectangle(cr, std::floor(s.x) - reach.x - 3, std::floor(s.y) - reach.y - 3,
                      std::ceil(s.w) + 2 * reach.x + 6, std::ceil(s.h) + 2 * reach.y + 6);
      cairo_clip(cr);
      // The group is only as large as the clip, so the filters work on this small area and not on
      // the whole frame.
      cairo_push_group(cr);
      shapePath(s);
      cairo_surface_t* g = cairo_get_group_target(cr);
      // The pixels are changed behind cairo's back: the flush must come before the first access
      // and mark_dirty after the last. The stride is divided by 4 because the view counts 32-bit
      // pixels, not bytes.
      cairo_surface_flush(g);
      render::PixelView v{reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(g)),
                          cairo_image_surface_get_width(g), cairo_image_surface_get_height(g),
                          cairo_image_surface_get_stride(g) / 4};
      for (const auto& f : s.filters) render::applyFilter(v, f, 1, scratch);
      cairo_surface_mark_dirty(g);
      // The popped group becomes a source already placed where it was drawn, so a plain paint puts
      // it back in position. The restore that follows drops the clip, which would otherwise cut
      // off the next shapes.
      cairo_pop_group_to_source(cr);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    for (size_t i = 0; i < layouts.size(); ++i) {
      const auto& t = spec.texts[i];
      cairo_set_source_rgb(cr, ((t.color >> 16) & 0xff) / 255.0, ((t.color >> 8) & 0xff) / 255.0,
                           (t.color & 0xff) / 255.0);
      cairo_move_to(cr, t.x, t.y + layouts[i].second);
      pango_cairo_show_layout(cr, layouts[i].first);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  for (auto& [l, y] : layouts) g_object_unref(l);
  g_object_unref(pc);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// The same tree with one shape moving each frame and only the damage redrawn.
void BM_TreeOneObjectMoves(benchmark::State& state) {
  SceneSpec spec = makeSpec();
  auto stage = makeStage(spec);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  render::CairoRenderer r(surface);
  r.setIncremental(true);
  // Drawn outside the timed loop so that the renderer has a complete earlier frame to compare
  // with; the loop then pays only for the moving shape.
  r.renderFrame(*stage, {}, 0xFFFFFF);
  // Child 50 is one of the 200 shapes without filters, a stroked round rectangle.
  auto mover = stage->getChildAt(50);
  int step = 0;
  for (auto _ : state) {
    // x runs from 100 to 299 one pixel at a time and then jumps back to 100, so one frame in 200
    // has old and new positions far apart.
    mover->setX(100 + (step++ % 200));
    r.renderFrame(*stage, {}, 0xFFFFFF);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_surface_destroy(surface);
}

// The two arguments become the name endings /1 and /0, under which main looks the results up.
BENCHMARK(BM_TreeFullRedraw)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RawCairo)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TreeOneObjectMoves)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps each benchmark's time per iteration (the median when repeated) for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  // The base class still prints the usual console lines. A median replaces whatever is stored
  // under its key and blocks later single runs, so the result does not depend on the order in
  // which they arrive. Without repetitions the iteration run itself is kept.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      // A failed run leaves no entry, so main omits the lines that need it.
      if (r.error_occurred) continue;
      std::string key = r.run_name.function_name;
      if (!r.run_name.args.empty()) key += "/" + r.run_name.args;
      double t = r.GetAdjustedRealTime();  // in the run's unit: ms
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        ms[key] = t;
        medians.insert(key);
      } else if (r.run_type == Run::RT_Iteration && !medians.count(key)) {
        ms[key] = t;
      }
    }
  }
  std::map<std::string, double> ms;
  std::set<std::string> medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SummaryReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  // Gives -1 for a benchmark that was filtered out or failed; the tests for > 0 below then skip
  // its line and any ratio built on it.
  auto get = [&](const char* n) {
    auto it = rep.ms.find(n);
    return it == rep.ms.end() ? -1.0 : it->second;
  };
  double tree = get("BM_TreeFullRedraw/1"), uncached = get("BM_TreeFullRedraw/0"),
         raw = get("BM_RawCairo"), moves = get("BM_TreeOneObjectMoves");
  std::printf("\nfull redraw, 200 shapes + 20 texts + 10 filtered, 1024x768:\n");
  if (tree > 0) std::printf("  tree + CairoRenderer:             %7.3f ms/frame (target <= 4)\n", tree);
  if (uncached > 0) std::printf("  same, shapes drawn afresh:        %7.3f ms/frame\n", uncached);
  if (raw > 0) std::printf("  raw cairo, same primitives:       %7.3f ms/frame\n", raw);
  if (tree > 0 && raw > 0) std::printf("  ratio tree/raw:                   %7.3f (target <= 1.25)\n", tree / raw);
  if (uncached > 0 && raw > 0)
    std::printf("  ratio tree/raw, shapes afresh:    %7.3f (the tree's own overhead)\n", uncached / raw);
  if (moves > 0) std::printf("  one object moving, damage only:   %7.3f ms/frame\n", moves);
  benchmark::Shutdown();
  return 0;
}
