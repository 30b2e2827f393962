// A small stand-in for the host, for the platform tests: a button that counts taps,
// changes the background and chimes; a row of cells for path look-ups; a draggable ball;
// quit and link buttons; Back suppressed when the store says so; a module slot.
#include "runtime/loader.hpp"
#include "runtime/package_abi.hpp"
#include "runtime/random.hpp"
#include "runtime/runtime.hpp"
#include "runtime/sound.hpp"
#include "runtime/store.hpp"

namespace platformtest {

// The constructor only exposes values and registers the script for frame 1. Children, store and
// listeners are reached from setUp, when that script runs.
class PlatformHost : public rt::Clip {
 public:
  PlatformHost() {
    expose("taps", taps_);
    expose("backs", backs_);
    expose("activations", activations_);
    expose("deactivations", deactivations_);
    expose("moves", moves_);
    expose("adServer", adServer_);
    expose("guard", guard_);
    expose("dice", dice_);
    addFrameScript(1, [this] { setUp(); });
  }

 private:
  template <class Fn>
  auto weakly(Fn fn) {
    // Listeners on the stage and the app can outlast this clip. Holding it weakly means they
    // neither keep it alive nor touch it once it is gone; the event is then ignored.
    std::weak_ptr<PlatformHost> self = selfAs<PlatformHost>();
    return [self, fn](rt::Event& e) {
      if (auto h = self.lock()) fn(*h, e);
    };
  }

  void setUp() {
    stop();
    adServer_ = rt::Runtime::current().options().adServer;
    dice_ = rt::random();
    store_ = rt::Store::open("PlatformTest");
    // True only if the store opened and holds exactly 1 under "guard"; a missing store or key
    // counts as 0. It is read once here, so a later change in the store has no effect on this
    // clip.
    guard_ = store_ && store_->getInt("guard").value_or(0) == 1;
    if (auto b = getChildByName("Button_mc")) {
      b->on(rt::Ev::Tap, "count", weakly([](PlatformHost& h, rt::Event&) { h.onButton(); }));
    }
    if (auto b = getChildByName("Quit_btn")) {
      b->on(rt::Ev::Tap, "quit", [](rt::Event&) { rt::app().quit(); });
    }
    if (auto b = getChildByName("Link_btn")) {
      b->on(rt::Ev::Tap, "link", [](rt::Event&) { rt::app().openLink("https://example.org/page"); });
    }
    if (auto d = getChildByName("Drag_mc")) {
      // The handler is kept by the very object it drags, so a shared pointer here would form a
      // cycle and the object would never be freed.
      std::weak_ptr<rt::DisplayObject> wd = d;
      d->on(rt::Ev::PointerDown, "drag", [wd](rt::Event&) {
        if (auto o = wd.lock()) o->startDrag(true);
      });
      d->on(rt::Ev::PointerUp, "drop", [wd](rt::Event&) {
        if (auto o = wd.lock()) o->stopDrag();
      });
    }
    if (auto ref = child<rt::Clip>("Ref_mc")) ref->gotoAndStop(3);
    if (auto row = child<rt::Container>("Row_mc")) {
      for (int i = 1; i <= 3; ++i) {
        // Each cell rests on the frame of its own number, b2 on frame 2, so the cells can be told
        // apart.
        if (auto c = row->child<rt::Clip>("b" + std::to_string(i))) c->gotoAndStop(i);
      }
    }
    rt::stage().on(rt::Ev::PointerMove, "platformtest",
                   weakly([](PlatformHost& h, rt::Event&) { ++h.moves_; }));
    auto& app = rt::app();
    app.on(rt::Ev::KeyDown, "platformtest", weakly([](PlatformHost& h, rt::Event& e) {
             // Counted before the guard is looked at, so a suppressed press still shows in the
             // count.
             ++h.backs_;
             if (h.guard_) e.preventDefault();
           }));
    app.on(rt::Ev::Activate, "platformtest",
           weakly([](PlatformHost& h, rt::Event&) { ++h.activations_; }));
    app.on(rt::Ev::Deactivate, "platformtest",
           weakly([](PlatformHost& h, rt::Event&) { ++h.deactivations_; }));
    auto ldr = std::make_shared<rt::Loader>();
    ldr->setName("ldr");
    // The display list now shares ownership, so the loader lives on after the local pointer goes
    // at the end of setUp.
    addChild(ldr);
    ldr->load("assets/PlatformTestModule.so?nf=1");
  }

  void onButton() {
    ++taps_;
    gotoAndStop("tapped");
    if (auto s = rt::Sound::fromLibrary("PlatformChime")) s->play();
    if (store_) {
      // The count starts at 0 with each new clip and is not read back, so the first tap stores 1
      // whatever was there before. The flush follows every tap. Without a store the tap still
      // counts and chimes.
      store_->setInt("taps", taps_);
      store_->flush();
    }
  }

  int taps_ = 0, backs_ = 0, activations_ = 0, deactivations_ = 0, moves_ = 0;
  bool guard_ = false;
  double dice_ = 0;
  std::string adServer_;
  std::shared_ptr<rt::Store> store_;
};

}  // namespace platformtest

TAMORELO_PACKAGE_CLASSES(reg) { reg.bind<platformtest::PlatformHost>("PlatformHost"); }
