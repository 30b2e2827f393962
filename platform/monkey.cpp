#include "platform/monkey.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "platform/boot.hpp"
#include "platform/posix_files.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"
#include "runtime/store.hpp"

namespace platform {

namespace {

constexpr const char* kProgressStore = "tamoreloT826SC";
constexpr int kLevels = 7;
constexpr uint64_t kCheckEvery = 500;
constexpr int kCheckTaps = 5;

// The module running in the host's slot: its level (1..7), or 0 on the map.
int runningLevel(const rt::Clip& root) {
  auto ldr = std::dynamic_pointer_cast<rt::Loader>(root.getChildByName("ldr"));
  if (!ldr || !ldr->content()) return 0;
  const std::string& name = ldr->packageName();
  if (name.size() < 1) return 0;
  int k = name.back() - '0';
  return k >= 1 && k <= kLevels ? k : 0;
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

}  // namespace

int runMonkey(const Settings& s, uint64_t events, uint64_t seed, std::ostream& out,
              std::ostream& err, MonkeyReport* reportOut) {
  TempDir temp;
  std::string dataDir = s.dataDir.empty() ? temp.path : s.dataDir;
  {
    // All levels open, so that the taps reach every module.
    auto progress = rt::Store::open(posixFiles(), dataDir, kProgressStore);
    progress->setInt("TextPass", kLevels + 1);
    if (!progress->flush()) {
      err << "tamorelo: monkey: cannot write the progress store in " << dataDir << "\n";
      return 1;
    }
  }
  std::mt19937_64 gen(seed);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); };
  auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<uint64_t>(n)); };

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
    const double W = stage.stageWidth(), H = stage.stageHeight();
    auto quit = [&] { return services->quitRequested || runtime.app().quitting(); };
    bool down = false;
    double px = W / 2, py = H / 2;

    while (r.events < events && !quit()) {
      ++r.events;
      int level = runningLevel(*root);
      if (level != lastLevel && level) ++r.modulesOpened;
      lastLevel = level;
      if (level)
        ++r.eventsInModule[level];
      else
        ++r.eventsOnMap;

      // Taps on the level buttons are many on the map, so that the modules get their turns;
      // leaving the app (Back, Home, the background) is rare, since each ends a life.
      int kind = pick(1000) / 10;
      if (!level && pick(4) == 0) kind = 40;
      if (kind == 77 || kind == 78 || kind == 79) kind = pick(20) == 0 ? kind : 99;
      if (kind < 40) {  // a tap anywhere
        px = uniform(0, W), py = uniform(0, H);
        stage.pointerDown(px, py);
        stage.pointerUp(px, py);
        down = false;
      } else if (kind < 48) {  // a tap on a level button, so that every module gets its turn
        auto b = root->find("level" + std::to_string(1 + pick(kLevels)) + "_mc");
        if (b && b->onStage()) {
          auto c = b->getBounds(nullptr).center();
          stage.pointerDown(c.x, c.y);
          stage.pointerUp(c.x, c.y);
        }
      } else if (kind < 56) {  // a drag
        double x0 = uniform(0, W), y0 = uniform(0, H), x1 = uniform(0, W), y1 = uniform(0, H);
        stage.pointerDown(x0, y0);
        for (int i = 1; i <= 8; ++i) {
          runtime.advanceFrames(1);
          stage.pointerMove(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8);
        }
        stage.pointerUp(x1, y1);
        down = false;
      } else if (kind < 62) {
        px = uniform(0, W), py = uniform(0, H);
        stage.pointerDown(px, py);
        down = true;
      } else if (kind < 72) {
        px = std::clamp(px + uniform(-80, 80), -20.0, W + 20), py = std::clamp(py + uniform(-80, 80), -20.0, H + 20);
        stage.pointerMove(px, py);
      } else if (kind < 76) {
        stage.pointerUp(px, py);
        down = false;
      } else if (kind < 78) {  // Back: the quit dialog, or the device closes the app
        if (!runtime.app().keyDown(rt::Key::Back)) runtime.app().quit();
      } else if (kind < 79) {  // Home
        if (!runtime.app().keyDown(rt::Key::Home)) runtime.app().deactivate();
      } else if (kind < 80) {  // to the background and back
        runtime.app().deactivate();
        if (!quit()) runtime.app().activate();
      } else {  // time passes: a few frames, or up to two seconds
        if (pick(2))
          runtime.advanceFrames(1 + pick(30));
        else
          runtime.advanceBy(uniform(0, 2000));
      }
      runtime.advanceFrames(1);

      if (r.events % kCheckEvery == 0 && !quit()) {
        ++r.checks;
        if (down) stage.pointerUp(px, py), down = false;
        // A press can itself change what lies under the finger (a game locks its board when
        // pressed), so one lost tap proves nothing: the app is stuck when none of a few is heard.
        uint64_t framesBefore = runtime.frames(), tapsBefore = stageTaps;
        for (int k = 0; k < kCheckTaps && stageTaps == tapsBefore && !quit(); ++k) {
          double x = uniform(0, W), y = uniform(0, H);
          stage.pointerDown(x, y);
          stage.pointerUp(x, y);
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
    if (r.stuck) break;
    if (quit()) ++r.restarts;
  }

  out << "monkey: seed " << seed << ": " << r.events << " events, " << r.checks
      << " liveness checks, " << r.restarts << " restarts, " << r.modulesOpened
      << " modules opened\n  map " << r.eventsOnMap;
  for (int k = 1; k <= kLevels; ++k) out << ", module " << k << " " << r.eventsInModule[k];
  out << "\n";
  rt::setLogSink(std::move(previousSink));
  if (reportOut) *reportOut = r;
  return r.stuck ? 1 : 0;
}

}  // namespace platform
