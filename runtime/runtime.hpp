#pragma once
// The runtime context: clock, timers, tweens, sounds, library, packages, stage and the
// app's lifecycle. One is current at a time; lesson code reaches it through the shorthands.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "runtime/clip.hpp"
#include "runtime/display.hpp"
#include "runtime/events.hpp"
#include "runtime/files.hpp"
#include "runtime/library.hpp"
#include "runtime/loader.hpp"
#include "runtime/net.hpp"
#include "runtime/picture.hpp"
#include "runtime/random.hpp"
#include "runtime/sound.hpp"
#include "runtime/stage.hpp"
#include "runtime/time.hpp"
#include "runtime/tween.hpp"
#include "runtime/worker.hpp"

namespace rt {

// What the app asks of the device. The platform's talks to the system; the headless one
// records.
class AppServices {
 public:
  virtual ~AppServices() = default;
  virtual void quit() = 0;
  virtual void keepAwake(bool on) = 0;
  virtual void openLink(const std::string& url) = 0;  // only http and https get here
  // Full screen or a window; a platform without a window keeps the request.
  virtual void setFullscreen(bool on) { fullscreen_ = on; }
  virtual bool fullscreen() const { return fullscreen_; }

 private:
  bool fullscreen_ = false;
};

class HeadlessServices : public AppServices {
 public:
  void quit() override { quitRequested = true; }
  void keepAwake(bool on) override { awake = on; }
  void openLink(const std::string& url) override { links.push_back(url); }
  bool quitRequested = false;
  bool awake = false;
  std::vector<std::string> links;
};

// The app's own events: Activate, Deactivate and KeyDown (with Event::key; a listener
// calls preventDefault() to suppress the key's default action).
class App : public EventDispatcher {
 public:
  explicit App(std::shared_ptr<AppServices> s) : services_(std::move(s)) {}
  void quit();
  void keepAwake(bool on) { services_->keepAwake(on); }
  // Opens http(s) links only; anything else is refused with a log line.
  bool openLink(const std::string& url);
  void setAmbientAudio();
  bool quitting() const { return quit_; }
  // From the platform. keyDown gives true when a listener suppressed the default action.
  bool keyDown(Key k);
  void activate();
  void deactivate();
  AppServices& services() { return *services_; }

 private:
  std::shared_ptr<AppServices> services_;
  bool quit_ = false;
};

struct RuntimeOptions {
  std::shared_ptr<Clock> clock;             // default: a virtual clock
  std::shared_ptr<Mixer> mixer;             // default: a virtual mixer
  std::shared_ptr<PackageSource> packages;  // default: none (every load fails)
  std::shared_ptr<AppServices> services;    // default: headless
  std::shared_ptr<Files> files;             // default: none (nothing is read or written)
  std::shared_ptr<HttpClient> http;         // default: none (every request fails)
  std::shared_ptr<PictureDecoder> pictures; // default: the image decoder on a worker thread
  std::string appDir = ".";                 // where assets/ and common/ lie
  std::string dataDir = ".";                // where the stores lie
  uint64_t seed = 1;
  // What the app reads from its surroundings, given by whoever starts the runtime (the
  // platform: the app descriptor and the settings), so app code never reaches for them.
  std::string appId;     // the application identifier ("" when unknown)
  std::string adServer;  // promotional-picture server ("" when none)
  std::string adProbe;   // address the network monitor probes ("" = the server's root)
  std::string child;     // the child who plays, by name ("" = as the app asks)
  double stageWidth = 1024, stageHeight = 768;
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions opts = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& current();
  static Runtime* currentOrNull();

  Stage& stage() { return *stage_; }
  const std::shared_ptr<Stage>& stagePtr() { return stage_; }
  Library& library() { return library_; }
  Scheduler& timers() { return timers_; }
  Tweens& tweens() { return tweens_; }
  SoundSystem& sounds() { return sounds_; }
  Random& random() { return random_; }
  App& app() { return *app_; }
  PackageSource* packages() { return opts_.packages.get(); }
  Files& files() { return *opts_.files; }
  const Clock& clock() const { return *opts_.clock; }
  VirtualClock* virtualClock() { return virtual_; }
  const RuntimeOptions& options() const { return opts_; }
  double now() const { return opts_.clock->now(); }

  // Runs `fn` on a later turn of the loop, at the current time.
  void post(std::function<void()> fn);
  // Where work off the loop thread hands back its results (as posted tasks).
  const std::shared_ptr<Inbox>& inbox() { return inbox_; }

  // Runs posted tasks, timers, sound completions and displayed frames due up to `t`, in
  // time order (a timer before a frame due at the same millisecond). Virtual clock only.
  void advanceTo(double t);
  void advanceBy(double ms) { advanceTo(now() + ms); }
  // Steps to the end of the n-th next displayed frame.
  void advanceFrames(int n);
  // Real clock: catch up with now (at most a few frames late, then skips).
  void pump();
  // One displayed frame: playing clips advance, then frame scripts, then per-frame
  // callbacks of the objects on this runtime's stage (in the order attached), then tweens.
  void tick();
  uint64_t frames() const { return tick_; }
  double nextFrameDue() const { return frameTime(tick_ + tickBase_ + 1); }
  void runPosted();

  // Registers a package's symbols and classes (first definition wins).
  void registerPackage(const Package& p);

 private:
  RuntimeOptions opts_;
  VirtualClock* virtual_ = nullptr;
  Scheduler timers_;
  Tweens tweens_;
  SoundSystem sounds_;
  Random random_;
  Library library_;
  std::shared_ptr<Stage> stage_;
  std::shared_ptr<App> app_;
  std::deque<std::function<void()>> posted_;
  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
  uint64_t tick_ = 0;
  uint64_t tickBase_ = 0;  // real clock: frames skipped while late
};

// Shorthands.
inline Stage& stage() { return Runtime::current().stage(); }
inline Library& library() { return Runtime::current().library(); }
inline App& app() { return Runtime::current().app(); }

}  // namespace rt
