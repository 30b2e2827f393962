#include "runtime/runtime.hpp"

#include <algorithm>
#include <cctype>

#include "runtime/log.hpp"

namespace rt {

namespace {
Runtime* g_current = nullptr;
// The runtimes alive, oldest first: when the current one goes, the newest left takes over.
std::vector<Runtime*> g_live;

// While a runtime runs its loop it is the current one, whichever was made last: the
// callbacks it runs reach it through the shorthands.
class CurrentWhile {
 public:
  explicit CurrentWhile(Runtime* r) : previous_(g_current) { g_current = r; }
  ~CurrentWhile() { g_current = previous_; }
  CurrentWhile(const CurrentWhile&) = delete;
  CurrentWhile& operator=(const CurrentWhile&) = delete;

 private:
  Runtime* previous_;
};

RuntimeOptions withDefaults(RuntimeOptions o) {
  if (!o.clock) o.clock = std::make_shared<VirtualClock>();
  if (!o.mixer) o.mixer = std::make_shared<VirtualMixer>(*o.clock);
  if (!o.services) o.services = std::make_shared<HeadlessServices>();
  if (!o.files) o.files = noFiles();
  if (!o.pictures) o.pictures = std::make_shared<ThreadedPictureDecoder>();
  return o;
}

void collectFrameListeners(DisplayObject& o, std::vector<EventDispatcher::FrameSlot>& out) {
  o.collectEnterFrame(out);
  if (o.isContainer())
    for (auto& k : static_cast<Container&>(o).children()) collectFrameListeners(*k, out);
}

void advanceTree(Container& c, uint64_t tick, std::vector<Clip::Entry>& out) {
  if (auto* clip = c.asClip()) clip->advance(tick, out);
  // The children as they are after the parent advanced; held, since listeners of the
  // timeline's add/remove events may change the tree.
  std::vector<std::shared_ptr<Container>> kids;
  for (auto& k : c.children())
    if (k->isContainer()) kids.push_back(std::static_pointer_cast<Container>(k));
  for (auto& k : kids)
    if (k->parent() == &c) advanceTree(*k, tick, out);
}
}  // namespace

// ---------------------------------------------------------------- App

void App::quit() {
  quit_ = true;
  services_->quit();
}

bool App::openLink(const std::string& url) {
  if (!isWebLink(url)) {
    logWarn("refused to open a link that is not an http(s) address");
    return false;
  }
  services_->openLink(url);
  return true;
}

void App::setAmbientAudio() {
  if (auto* r = Runtime::currentOrNull()) r->sounds().mixer().setAmbient(true);
}

bool App::keyDown(Key k) {
  Event e;
  e.type = Ev::KeyDown;
  e.key = k;
  emit(e);
  return e.defaultPrevented();
}

void App::activate() { emit(Ev::Activate); }
void App::deactivate() { emit(Ev::Deactivate); }

// ---------------------------------------------------------------- Runtime

Runtime::Runtime(RuntimeOptions opts)
    : opts_(withDefaults(std::move(opts))),
      virtual_(dynamic_cast<VirtualClock*>(opts_.clock.get())),
      timers_(*opts_.clock),
      sounds_(opts_.mixer),
      random_(opts_.seed) {
  g_live.push_back(this);
  g_current = this;
  stage_ = std::make_shared<Stage>(opts_.stageWidth, opts_.stageHeight);
  app_ = std::make_shared<App>(opts_.services);
}

Runtime::~Runtime() {
  Runtime* was = g_current;
  g_current = this;
  // Tear the tree down while this runtime is still current: destructors may reach it.
  stage_->removeChildren();
  tweens_.clear();
  inbox_->close();
  posted_.clear();
  sounds_.stopAll();
  timers_.clearAll();
  stage_.reset();
  app_.reset();
  std::erase(g_live, this);
  g_current = was != this ? was : g_live.empty() ? nullptr : g_live.back();
}

Runtime& Runtime::current() {
  if (!g_current) {
    logError("no runtime");
    std::abort();
  }
  return *g_current;
}

Runtime* Runtime::currentOrNull() { return g_current; }

void Runtime::post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

void Runtime::runPosted() {
  CurrentWhile current(this);
  // On the virtual clock, work off the loop thread takes no time: its results come in
  // before anything else happens, in the order the work began.
  for (auto& fn : inbox_->take(virtual_ != nullptr)) posted_.push_back(std::move(fn));
  // Tasks posted while running wait for the next turn.
  size_t n = posted_.size();
  for (size_t i = 0; i < n && !posted_.empty(); ++i) {
    auto fn = std::move(posted_.front());
    posted_.pop_front();
    fn();
  }
}

void Runtime::advanceTo(double t) {
  CurrentWhile current(this);
  if (!virtual_) {
    pump();
    return;
  }
  runPosted();
  for (;;) {
    double tDue = timers_.nextDue(), fDue = nextFrameDue(), sDue = sounds_.nextFinish();
    double next = std::min({tDue, fDue, sDue});
    if (next > t) break;
    virtual_->set(std::max(now(), next));
    runPosted();
    // At the same millisecond: timers, then sound completions, then the frame.
    if (tDue <= sDue && tDue <= fDue) {
      timers_.fireNext(next);
    } else if (sDue <= fDue) {
      sounds_.update(next);
    } else {
      tick();
    }
    runPosted();
  }
  virtual_->set(std::max(now(), t));
  runPosted();
  sounds_.update(now());
}

void Runtime::advanceFrames(int n) {
  if (n <= 0) return;
  advanceTo(frameTime(tick_ + static_cast<uint64_t>(n)));
}

void Runtime::pump() {
  CurrentWhile current(this);
  double t = now();
  runPosted();
  sounds_.update(t);
  for (int guard = 0; guard < 10000 && timers_.fireNext(t); ++guard) runPosted();
  double due = frameTime(tick_ + tickBase_ + 1);
  if (t >= due) {
    // Far behind (a stall): skip the missed frames rather than racing through them.
    uint64_t behind = static_cast<uint64_t>((t - due) * kFrameRate / 1000.0);
    if (behind > 3) tickBase_ += behind;
    tick();
  }
  runPosted();
}

void Runtime::tick() {
  CurrentWhile current(this);
  ++tick_;
  std::vector<Clip::Entry> entries;
  advanceTree(*stage_, tick_, entries);
  for (auto& e : entries) {
    auto c = e.clip.lock();
    if (c && c->onStage()) c->runEntry(e);
  }
  // Per-frame listeners are found on this stage, not kept anywhere else: only objects on
  // it get them, and another runtime's objects are never this one's business.
  std::vector<EventDispatcher::FrameSlot> listeners;
  collectFrameListeners(*stage_, listeners);
  std::sort(listeners.begin(), listeners.end(),
            [](const auto& a, const auto& b) { return a.seq < b.seq; });
  for (auto& fl : listeners) {
    auto o = fl.owner.lock();
    auto* d = dynamic_cast<DisplayObject*>(o.get());
    if (!d || d->stage() != stage_.get()) continue;
    o->callEnterFrame(fl.slot, fl.seq);
  }
  tweens_.update(now());
}

void Runtime::registerPackage(const Package& p) {
  if (p.defs) library_.addPackage(*p.defs, p.classes);
}

}  // namespace rt
