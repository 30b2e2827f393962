// Start-up: from exec to the first frame the X server shows. Each iteration starts the app
// in a window filling the screen of $DISPLAY, with a fresh data folder, and watches a block of
// pixels at the screen's centre (inside the stage at any size) until they change: the first
// presented frame. With --cold the app's own files (binary, libraries, packages, artwork)
// are dropped from the page cache before each start; the system's libraries stay as they are
// on the shared machine.
//
//   Xvfb -displayfd 3 -screen 0 3840x2160x24 -nolisten tcp 3>display &
//   DISPLAY=:$(cat display) build-bench/bench/bench_first_frame --app build/app/tamorelo --cold
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
std::string gApp = "build/app/tamorelo";
bool gCold = false;

void dropFromPageCache(const fs::path& dir) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    int fd = ::open(it->path().c_str(), O_RDONLY);
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

// The 16x16 block at the screen's centre, as the server has it now.
std::vector<unsigned long> centreBlock(Display* d) {
  Window root = DefaultRootWindow(d);
  int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
  std::vector<unsigned long> px;
  XImage* img = XGetImage(d, root, w / 2 - 8, h / 2 - 8, 16, 16, AllPlanes, ZPixmap);
  if (!img) return px;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) px.push_back(XGetPixel(img, x, y));
  XDestroyImage(img);
  return px;
}

void BM_FirstFrame(benchmark::State& state) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    state.SkipWithError("no X display (set DISPLAY)");
    return;
  }
  fs::path appDir = fs::absolute(gApp).parent_path();
  for (auto _ : state) {
    state.PauseTiming();
    char data[] = "/tmp/tamorelo-first-frame-XXXXXX";
    if (!::mkdtemp(data)) {
      state.SkipWithError("cannot make a data folder");
      break;
    }
    if (gCold) dropFromPageCache(appDir);
    auto before = centreBlock(d);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("SDL_AUDIODRIVER", "dummy", 0);
      // Full screen: a window asked for at the screen's size is shrunk to leave room for a
      // title bar, and would not be the screen-filling window measured here.
      ::execl(gApp.c_str(), gApp.c_str(), "--fullscreen", "--data-dir", data, "--seed", "1",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    double ms = -1;
    while (pid > 0) {
      if (centreBlock(d) != before) {
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        break;
      }
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) break;  // ended before showing anything
      if (std::chrono::steady_clock::now() - t0 > std::chrono::seconds(20)) break;
      ::usleep(200);
    }
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    fs::remove_all(data);
    if (ms < 0) {
      state.SkipWithError("the app showed no frame");
      break;
    }
    state.SetIterationTime(ms / 1000);
    // The next start begins from the same screen.
    while (centreBlock(d) != before) ::usleep(1000);
  }
  state.counters["screen_px"] = benchmark::Counter(DisplayWidth(d, DefaultScreen(d)) * 1.0 *
                                                   DisplayHeight(d, DefaultScreen(d)));
  XCloseDisplay(d);
}
BENCHMARK(BM_FirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--app" && i + 1 < argc) gApp = argv[++i];
    else if (a == "--cold") gCold = true;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
