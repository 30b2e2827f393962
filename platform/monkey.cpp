#include "platform/monkey.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "host/levels.hpp"
#include "platform/boot.hpp"
#include "platform/posix_files.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"
#include "runtime/store.hpp"

namespace platform {

namespace {

using host::kLevelCount;
using host::kProgressStore;
constexpr uint64_t kCheckEvery = 500;
constexpr int kCheckTaps = 5;

// The module running in the host's slot: its level (1 to kLevelCount), or 0 on the map.
int runningLevel(const rt::Clip& root) {
  auto ldr = std::dynamic_pointer_cast<rt::Loader>(root.getChildByName("ldr"));
  if (!ldr || !ldr->content()) return 0;
  const std::string& name = ldr->packageName();
  if (name.size() < 1) return 0;
  int k = name.back() - '0';
  return k >= 1 && k <= kLevelCount ? k : 0;
}

struct TempDir {
  std::string path;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tamorelo-monkey-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// What one random event can be, for one life of the app.
struct Life {
  rt::Runtime& runtime;
  rt::Stage& stage;
  rt::Clip& root;
  const rt::HeadlessServices& services;
  std::mt19937_64& gen;
  double width, height;
  double px, py;  // where the finger is (or was last)
  bool down = false;

  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); }
  int pick(int n) { return static_cast<int>(gen() % static_cast<uint64_t>(n)); }
  bool quit() const { return services.quitRequested || runtime.app().quitting(); }

  void tap(double x, double y) {
    stage.pointerDown(x, y);
    stage.pointerUp(x, y);
  }
};

void tapAnywhere(Life& l) {
  l.px = l.uniform(0, l.width), l.py = l.uniform(0, l.height);
  l.tap(l.px, l.py);
  l.down = false;
}

void tapLevelButton(Life& l) {
  auto b = l.root.find("level" + std::to_string(1 + l.pick(kLevelCount)) + "_mc");
  if (b && b->onStage()) {
    auto c = b->getBounds(nullptr).center();
    l.tap(c.x, c.y);
  }
}

void drag(Life& l) {
  double x0 = l.uniform(0, l.width), y0 = l.uniform(0, l.height);
  double x1 = l.uniform(0, l.width), y1 = l.uniform(0, l.height);
  l.stage.pointerDown(x0, y0);
  for (int i = 1; i <= 8; ++i) {
    l.runtime.advanceFrames(1);
    l.stage.pointerMove(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8);
  }
  l.stage.pointerUp(x1, y1);
  l.down = false;
}

void press(Life& l) {
  l.px = l.uniform(0, l.width), l.py = l.uniform(0, l.height);
  l.stage.pointerDown(l.px, l.py);
  l.down = true;
}

// A finger sliding a little, now and then off the stage's edge.
void move(Life& l) {
  l.px = std::clamp(l.px + l.uniform(-80, 80), -20.0, l.width + 20);
  l.py = std::clamp(l.py + l.uniform(-80, 80), -20.0, l.height + 20);
  l.stage.pointerMove(l.px, l.py);
}

void release(Life& l) {
  l.stage.pointerUp(l.px, l.py);
  l.down = false;
}

// Back: the quit dialog, or the device closes the app.
void back(Life& l) {
  if (!l.runtime.app().keyDown(rt::Key::Back)) l.runtime.app().quit();
}

void home(Life& l) {
  if (!l.runtime.app().keyDown(rt::Key::Home)) l.runtime.app().deactivate();
}

void toBackgroundAndBack(Life& l) {
  l.runtime.app().deactivate();
  if (!l.quit()) l.runtime.app().activate();
}

// Time passes: a few frames, or up to two seconds.
void wait(Life& l) {
  if (l.pick(2))
    l.runtime.advanceFrames(1 + l.pick(30));
  else
    l.runtime.advanceBy(l.uniform(0, 2000));
}

// A hand holding the device: a thumb resting in a corner of the screen for two to three
// seconds. The parents' corner's button lies in one of them, so its gate gets its tries.
void restThumbInCorner(Life& l) {
  constexpr double kReach = 70;
  double x = l.pick(2) ? l.uniform(0, kReach) : l.width - l.uniform(0, kReach);
  double y = l.pick(2) ? l.uniform(0, kReach) : l.height - l.uniform(0, kReach);
  l.stage.pointerDown(x, y);
  l.runtime.advanceBy(l.uniform(2000, 3000));
  l.stage.pointerUp(x, y);
  l.down = false;
}

struct Action {
  int weight;      // out of kMixTotal
  bool rare;       // ends a life: kept only one time in kRareKeep, else a wait
  void (*run)(Life&);
};

// The mix of a random run, in parts of a hundred.
constexpr Action kMix[] = {
    {40, false, tapAnywhere}, {8, false, tapLevelButton}, {8, false, drag},
    {6, false, press},        {10, false, move},          {4, false, release},
    {2, true, back},          {1, true, home},            {1, true, toBackgroundAndBack},
    {20, false, wait},
};
constexpr int kLevelTapRow = 1, kWaitRow = 9;
constexpr int kRareKeep = 20;
constexpr int kMixTotal = [] {
  int total = 0;
  for (const Action& a : kMix) total += a.weight;
  return total;
}();
static_assert(kMix[kLevelTapRow].run == tapLevelButton && kMix[kWaitRow].run == wait);

// One map event in kThumbRestOdds is a thumb resting in a corner.
constexpr Action kThumbRest = {0, false, restThumbInCorner};
constexpr int kThumbRestOdds = 50;

const Action& pickAction(int roll) {
  for (const Action& a : kMix) {
    if (roll < a.weight) return a;
    roll -= a.weight;
  }
  return kMix[kWaitRow];
}

}  // namespace

int runMonkey(const Settings& s, uint64_t events, uint64_t seed, std::ostream& out,
              std::ostream& err, MonkeyReport* reportOut) {
  TempDir temp;
  std::string dataDir = s.dataDir.empty() ? temp.path : s.dataDir;
  {
    // All levels open, so that the taps reach every module.
    auto progress = rt::Store::open(posixFiles(), dataDir, kProgressStore);
    progress->setInt("TextPass", kLevelCount + 1);
    if (!progress->flush()) {
      err << "tamorelo: monkey: cannot write the progress store in " << dataDir << "\n";
      return 1;
    }
  }
  std::mt19937_64 gen(seed);

  // Only errors are worth a line here; the warnings of random play are many and expected.
  auto previousSink = rt::setLogSink([&err](rt::LogLevel l, std::string_view m) {
    if (l >= rt::LogLevel::Error) err << m << "\n";
  });
  MonkeyReport r;
  int lastLevel = 0;
  while (r.events < events) {
    // One life of the app, until it quits.
    auto clock = std::make_shared<rt::VirtualClock>();
    auto mixer = std::make_shared<rt::VirtualMixer>(*clock);
    auto services = std::make_shared<rt::HeadlessServices>();
    rt::Runtime runtime(runtimeOptions(s, clock, mixer, services, dataDir, seed + r.restarts));
    std::string error;
    auto root = loadRootPackage(runtime, s.root, error);
    if (!root) {
      err << "tamorelo: monkey: cannot start the app: " << error << "\n";
      return 1;
    }
    auto& stage = runtime.stage();
    uint64_t stageTaps = 0;
    stage.on(rt::Ev::Tap, "monkey", [&stageTaps](rt::Event&) { ++stageTaps; });
    Life life{runtime, stage, *root, *services, gen, stage.stageWidth(), stage.stageHeight(),
              stage.stageWidth() / 2, stage.stageHeight() / 2};
    auto quit = [&] { return life.quit(); };

    while (r.events < events && !quit()) {
      ++r.events;
      int level = runningLevel(*root);
      if (level != lastLevel && level) ++r.modulesOpened;
      lastLevel = level;
      if (level)
        ++r.eventsInModule[level];
      else
        ++r.eventsOnMap;

      // Taps on the level buttons are many on the map, so that the modules get their turns.
      const Action* action = &pickAction(life.pick(kMixTotal));
      if (!level && life.pick(4) == 0) action = &kMix[kLevelTapRow];
      if (!level && life.pick(kThumbRestOdds) == 0) action = &kThumbRest;
      if (action->rare && life.pick(kRareKeep) != 0) action = &kMix[kWaitRow];
      action->run(life);
      runtime.advanceFrames(1);

      if (r.events % kCheckEvery == 0 && !quit()) {
        ++r.checks;
        if (life.down) release(life);
        // A press can itself change what lies under the finger (a game locks its board when
        // pressed), so one lost tap proves nothing: the app is stuck when none of a few is heard.
        uint64_t framesBefore = runtime.frames(), tapsBefore = stageTaps;
        for (int k = 0; k < kCheckTaps && stageTaps == tapsBefore && !quit(); ++k) {
          life.tap(life.uniform(0, life.width), life.uniform(0, life.height));
          if (!quit()) runtime.advanceFrames(2);
        }
        if (!quit() && (stageTaps == tapsBefore || runtime.frames() < framesBefore + 2 ||
                        !root->onStage())) {
          err << "tamorelo: monkey: after " << r.events << " events the app no longer answers"
              << (level ? " in module " + std::to_string(level) : std::string(" on the map"))
              << " (taps heard " << stageTaps - tapsBefore << ", frames "
              << runtime.frames() - framesBefore << ")\n";
          r.stuck = true;
          break;
        }
      }
    }
    // The host counts its gate for this life.
    auto count = [&](const char* field) {
      auto v = root->field(field);
      return v ? static_cast<uint64_t>(std::max(0.0, rt::toNumber(*v))) : uint64_t{0};
    };
    r.gateOpenings += count("gateOpenings");
    r.gatePasses += count("gatePasses");
    if (r.stuck) break;
    if (quit()) ++r.restarts;
  }

  out << "monkey: seed " << seed << ": " << r.events << " events, " << r.checks
      << " liveness checks, " << r.restarts << " restarts, " << r.modulesOpened
      << " modules opened\n  map " << r.eventsOnMap;
  for (int k = 1; k <= kLevelCount; ++k) out << ", module " << k << " " << r.eventsInModule[k];
  out << "\n  parents' corner: gate opened " << r.gateOpenings << ", passed " << r.gatePasses << "\n";
  rt::setLogSink(std::move(previousSink));
  if (reportOut) *reportOut = r;
  return r.stuck ? 1 : 0;
}

}  // namespace platform
