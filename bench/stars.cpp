// Module 7's star game at its busiest: the package loaded on the virtual clock, the game
// page shown and played (the same seed gives the same game) until the stars on the lake are
// at their most. Then a full redraw of that frame, and one displayed frame (stars fading
// and flying, the monkey following) with its redraw. Prints milliseconds per frame and the
// number of stars drawn.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>

#include "platform/package_source.hpp"
#include "platform/posix_files.hpp"
#include "render/cairo_renderer.hpp"
#include "runtime/clip.hpp"
#include "runtime/loader.hpp"
#include "runtime/runtime.hpp"

namespace {

constexpr int kScanFrames = 30 * 20;  // the first 20 s of a game

struct StarGame {
  std::unique_ptr<rt::Runtime> runtime;
  std::shared_ptr<rt::Loader> loader;
  std::shared_ptr<rt::Container> game;

  StarGame() {
    rt::RuntimeOptions ro;
    ro.packages = std::make_shared<platform::DlopenPackageSource>(TAMORELO_APP_DIR);
    ro.files = platform::posixFiles();
    ro.appDir = TAMORELO_APP_DIR;
    runtime = std::make_unique<rt::Runtime>(std::move(ro));
    loader = std::make_shared<rt::Loader>();
    runtime->stage().addChild(loader);
    loader->load("assets/PW31K7R5T826007.so");
    for (int i = 0; i < 10 && !loader->content(); ++i) runtime->advanceBy(0);
    auto root = loader->contentAs<rt::Clip>();
    if (!root) return;
    root->gotoAndStop(root->totalFrames());
    auto controller = root->findAs<rt::Clip>("Main_mc");
    if (!controller) return;
    controller->gotoAndStop(40);  // the game page
    game = controller->findAs<rt::Container>("mc_game");
    runtime->stage().pointerMove(300, 400);
  }
  int stars() const {
    int n = 0;
    for (const auto& c : game->children()) n += c->name() == "star";
    return n;
  }
};

// The frame of the first 20 s with the most stars on the lake.
int busiestFrame(int& most) {
  StarGame scan;
  int at = 0;
  most = 0;
  if (!scan.game) return 0;
  for (int f = 1; f <= kScanFrames; ++f) {
    scan.runtime->advanceFrames(1);
    if (int n = scan.stars(); n > most) most = n, at = f;
  }
  return at;
}

void run(benchmark::State& state, bool tick) {
  int most = 0;
  const int frame = busiestFrame(most);
  StarGame g;
  if (!g.game) {
    state.SkipWithError("module 7 did not load");
    return;
  }
  g.runtime->advanceFrames(frame);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1024, 768);
  for (auto _ : state) {
    if (tick) g.runtime->advanceFrames(1);
    render::renderToSurface(g.runtime->stage(), surface, {}, 0x000000);
  }
  cairo_surface_destroy(surface);
  state.counters["stars"] = g.stars();
  state.counters["at_s"] = frame / 30.0;
}

void BM_StarGameBusiestFrameRedraw(benchmark::State& state) { run(state, false); }
void BM_StarGameBusiestFrameTickAndRedraw(benchmark::State& state) { run(state, true); }

}  // namespace

BENCHMARK(BM_StarGameBusiestFrameRedraw)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_StarGameBusiestFrameTickAndRedraw)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_MAIN();
