// Runtime figures: one tick of 2,000 playing clips, hit testing 500 exact shapes, and
// parsing + registering an artwork file of 200 symbols.
#include <benchmark/benchmark.h>

#include <sstream>

#include "runtime/runtime.hpp"

namespace {

// Each symbol holds a shape, a text and a clip of the next symbol. The last one refers back to
// Sym0, so the references form a ring; BM_LoadArtwork200Symbols only parses and registers these
// symbols and never makes a clip from them.
std::string artwork(int symbols) {
  std::ostringstream o;
  o << R"({"symbols":{)";
  for (int i = 0; i < symbols; ++i) {
    if (i) o << ',';
    o << "\"Sym" << i << R"(":{"frames":60,"labels":{"a":1,"b":30},"layers":[[)"
      << R"({"frames":[1,60],"shape":[{"roundRect":[0,0,80,40,8],"fill":"#33AA55","stroke":"#114422","strokeWidth":3}]},)"
      << R"({"frames":[1,30],"text":"Hi","width":80,"height":40,"size":20,"align":"center"}],[)"
      << R"({"frames":[1,60],"symbol":"Sym)" << (i + 1) % symbols
      << R"(","name":"c","x":5,"keys":[{"frame":60,"x":50}]}]]})";
  }
  o << "}}";
  return o.str();
}

void BM_Tick2000Clips(benchmark::State& state) {
  rt::Runtime r;
  std::string err;
  auto defs = rt::parseArtwork(R"({"symbols":{"Leaf":{"frames":24,"layers":[[
      {"frames":[1,12],"shape":[{"circle":[0,0,10],"fill":"#FF0000"}]},
      {"frames":[13,24],"shape":[{"circle":[0,0,12],"fill":"#00FF00"}]}]]},
      "Group":{"frames":24,"layers":[[{"symbol":"Leaf","name":"a","keys":[{"frame":24,"x":40}]}],
                                     [{"symbol":"Leaf","name":"b","y":30}]]}}})",
                               "bench.json", "bench", nullptr, err);
  r.library().addPackage(*defs, {});
  // 667 groups of a group clip and two leaf clips each: 2,001 playing clips.
  for (int i = 0; i < 667; ++i) {
    auto g = r.library().make("Group");
    // Groups are laid out 40 to a row: group 85 is in column 5 of row 2, at 125, 80.
    g->setPosition(i % 40 * 25.0, i / 40 * 40.0);
    r.stage().addChild(g);
  }
  for (auto _ : state) r.tick();
  state.counters["clips"] = 667 * 3;
}
BENCHMARK(BM_Tick2000Clips)->Unit(benchmark::kMicrosecond);

void BM_HitTest500Shapes(benchmark::State& state) {
  rt::Runtime r;
  for (int i = 0; i < 500; ++i) {
    auto s = std::make_shared<rt::Sprite>();
    auto shape = std::make_shared<rt::Shape>();
    shape->graphics().beginFill(0x3366ff);
    // Ellipses and round rectangles alternate, so both kinds of outline are in the test.
    if (i % 2) {
      shape->graphics().drawEllipse(0, 0, 40, 30);
    } else {
      shape->graphics().drawRoundRect(0, 0, 40, 30, 6);
    }
    s->addChild(shape);
    // Twenty rows of 25, with cells of 40x36: shape 30 sits at 200, 36.
    s->setPosition(i % 25 * 40.0, i / 25 * 36.0);
    r.stage().addChild(s);
  }
  double x = 0;
  for (auto _ : state) {
    // A point under the bottom-most shapes, so every shape above is tested exactly.
    benchmark::DoNotOptimize(r.stage().hitTarget(5 + x, 5));
    // The point slides from x 5 to x 36 in steps of one and starts over, so successive tests do
    // not repeat one coordinate.
    x = x > 30 ? 0 : x + 1;
  }
}
BENCHMARK(BM_HitTest500Shapes)->Unit(benchmark::kMicrosecond);

void BM_LoadArtwork200Symbols(benchmark::State& state) {
  std::string json = artwork(200);
  for (auto _ : state) {
    // A new runtime for each iteration means registration starts from an empty library. Its
    // construction and destruction are therefore part of the measured time.
    rt::Runtime r;
    std::string err;
    auto defs = rt::parseArtwork(json, "bench.json", "bench", nullptr, err);
    r.library().addPackage(*defs, {});
    benchmark::DoNotOptimize(r.library().size());
  }
  // The size of the one input text, not a rate.
  state.counters["bytes"] = double(json.size());
}
BENCHMARK(BM_LoadArtwork200Symbols)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
