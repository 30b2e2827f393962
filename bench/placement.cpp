// Building one clip of many timeline children: a symbol of N rectangles made from the
// library, and the same clip leaving their span and entering it again.
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/runtime.hpp"

namespace {

// One symbol, "Big", of `n` one-rectangle items on one layer over frame 1, and an empty frame 2.
std::string rectangles(int n) {
  std::string o = R"({"symbols":{"Big":{"frames":2,"layers":[[)";
  for (int i = 0; i < n; ++i) {
    if (i) o += ',';
    o += R"({"frames":1,"shape":[{"rect":[)" + std::to_string(i % 1000) + "," +
         std::to_string(i / 1000) + R"(,4,4],"fill":"#3355FF"}]})";
  }
  return o + "]]}}}";
}

void registerRectangles(rt::Runtime& r, int n) {
  std::string err;
  auto defs = rt::parseArtwork(rectangles(n), "bench.json", "bench", nullptr, err);
  if (!defs) throw std::runtime_error(err);
  r.library().addPackage(*defs, {});
}

void BM_BuildClip(benchmark::State& state) {
  rt::Runtime r;
  registerRectangles(r, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(r.library().make("Big"));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildClip)->Arg(40000)->Arg(199999)->Unit(benchmark::kMillisecond);

void BM_LeaveAndEnterTheSpan(benchmark::State& state) {
  rt::Runtime r;
  registerRectangles(r, static_cast<int>(state.range(0)));
  auto clip = r.library().make("Big");
  for (auto _ : state) {
    clip->gotoAndStop(2);
    clip->gotoAndStop(1);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LeaveAndEnterTheSpan)->Arg(40000)->Arg(199999)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
