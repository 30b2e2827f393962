/*
 * Builds a Runtime on a virtual clock, with a mixer and services that tests can inspect, and
 * drives it through its stage. The constructor diverts the log sink into a buffer before the
 * runtime exists, and the destructor undoes this in reverse. Loading and pointer calls act on the
 * stage and then advance by zero milliseconds, so their effects are processed without test time
 * passing.
 */
#include "tests/support/harness.hpp"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <filesystem>

#include "platform/package_source.hpp"
#include "platform/posix_files.hpp"
#include "runtime/log.hpp"

namespace rt::test {

struct Harness::LogCapture {
  std::mutex mu;  // workers (HTTP, decoding, audio) log from their own threads
  std::vector<std::string> lines;
  LogSink previous;
};

Harness::Harness() : Harness(Options{}) {}

Harness::Harness(Options o) : log_(std::make_unique<LogCapture>()) {
  if (o.dataDir.empty()) {
    static std::atomic<int> n{0};
    // The process id separates concurrent test programs and the counter separates harnesses within
    // one, giving endings such as -1 and then -2. A folder left under the same name is emptied
    // first.
    auto dir = std::filesystem::temp_directory_path() /
               ("tamorelo-test-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    dataDir_ = dir.string();
    ownsDataDir_ = true;
  } else {
    dataDir_ = o.dataDir;
  }
  // The sink keeps this raw pointer, so the sink must be replaced before log_ is freed.
  auto* cap = log_.get();
  cap->previous = setLogSink([cap](LogLevel lvl, std::string_view msg) {
    {
      std::lock_guard lock(cap->mu);
      cap->lines.emplace_back(msg);
    }
    // Lines of every level are captured; only warnings and above are echoed, and only when the
    // variable is set, even to an empty value.
    if (lvl >= LogLevel::Warn && std::getenv("TAMORELO_TEST_LOG")) {
      fprintf(stderr, "%.*s\n", int(msg.size()), msg.data());
    }
  });
  RuntimeOptions ro;
  auto clock = std::make_shared<VirtualClock>();
  ro.clock = clock;
  mixer_ = std::make_shared<VirtualMixer>(*clock);
  ro.mixer = mixer_;
  services_ = std::make_shared<HeadlessServices>();
  ro.services = services_;
  ro.packages = std::make_shared<platform::DlopenPackageSource>(o.appDir);
  ro.files = o.files ? o.files : platform::posixFiles();
  ro.appDir = o.appDir;
  ro.dataDir = dataDir_;
  ro.seed = o.seed;
  ro.appId = o.appId;
  ro.http = o.http;
  ro.pictures = o.pictures;
  ro.adServer = o.adServer;
  ro.adProbe = o.adProbe;
  rt_ = std::make_unique<Runtime>(std::move(ro));
}

Harness::~Harness() {
  // The runtime goes first, while the sink and data folder it was given still exist. Harnesses
  // that overlap must end in reverse order, or a stale sink is restored.
  rt_.reset();
  setLogSink(log_->previous);
  if (ownsDataDir_) {
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }
}

std::shared_ptr<Loader> Harness::load(const std::string& request, Container* parent) {
  auto l = std::make_shared<Loader>();
  (parent ? parent : &stage())->addChild(l);
  bool done = false;
  l->on(Ev::Complete, "harness", [&done](Event&) { done = true; });
  l->on(Ev::Error, "harness", [&done](Event&) { done = true; });
  l->load(request);
  // Gives up after ten rounds, so the returned loader may have neither completed nor failed.
  for (int i = 0; i < 10 && !done; ++i) rt_->advanceBy(0);
  // The handlers refer to the local flag and the loader outlives this call, so they must come off
  // here.
  l->off(Ev::Complete, "harness");
  l->off(Ev::Error, "harness");
  return l;
}

std::shared_ptr<Clip> Harness::loadRoot(const std::string& request) {
  std::string err;
  auto* source = dynamic_cast<platform::DlopenPackageSource*>(rt_->packages());
  auto pkg = source ? source->openRoot(requestPath(request), err)
                    : rt_->packages()->open(requestPath(request), err);
  if (!pkg) {
    logWarn("harness: " + err);
    return nullptr;
  }
  rt_->registerPackage(*pkg);
  auto root = library().instantiate(pkg->defs->root);
  if (!root) return nullptr;
  stage().addChild(root);
  root->runInitialScripts();
  return root;
}

Point Harness::centerOf(const DisplayObject& obj) { return obj.getBounds(nullptr).center(); }

void Harness::tap(const DisplayObject& obj) {
  // Taken once, so the release lands where the press did even if the press moves the object.
  Point p = centerOf(obj);
  tap(p.x, p.y);
}
void Harness::tap(double x, double y) {
  press(x, y);
  release(x, y);
}
void Harness::press(const DisplayObject& obj) {
  Point p = centerOf(obj);
  press(p.x, p.y);
}
void Harness::press(double x, double y) {
  stage().pointerDown(x, y);
  rt_->advanceBy(0);
}
void Harness::move(const DisplayObject& obj) {
  Point p = centerOf(obj);
  move(p.x, p.y);
}
void Harness::move(double x, double y) {
  stage().pointerMove(x, y);
  rt_->advanceBy(0);
}
void Harness::release(const DisplayObject& obj) {
  Point p = centerOf(obj);
  release(p.x, p.y);
}
void Harness::release(double x, double y) {
  stage().pointerUp(x, y);
  rt_->advanceBy(0);
}

void Harness::drag(double x0, double y0, double x1, double y1) {
  press(x0, y0);
  // Dragging from x 0 to 80 moves to 10, 20 and so on up to 80, so the last move is already at the
  // release point.
  for (int i = 1; i <= 8; ++i) {
    double t = i / 8.0;
    frames(1);
    move(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
  }
  release(x1, y1);
}

DisplayPtr Harness::find(std::string_view path, const Container* root) const {
  return (root ? root : &rt_->stage())->find(path);
}

std::vector<std::string> Harness::logLines() const {
  std::lock_guard lock(log_->mu);
  return log_->lines;
}
void Harness::clearLog() {
  std::lock_guard lock(log_->mu);
  log_->lines.clear();
}

}  // namespace rt::test
