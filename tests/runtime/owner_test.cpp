// Callbacks bound to an owner: held for the call, dropped once the owner is gone.
#include <gtest/gtest.h>

#include "tests/runtime/art_helpers.hpp"

using namespace rt;
using rt::test::Harness;

namespace {

// A handler that counts what it hears and keeps a little state to touch after the call
// began, so that a use after free shows under AddressSanitizer.
class Handler : public Sprite {
 public:
  void onTap() { ++taps; }
  void onEvent(Event& e) { last = e.type; }
  void onTimer() { ++fired; }
  // Drops the last reference to itself, then goes on using its members.
  void dropSelf() {
    holder.reset();
    ++taps;
    name_ = std::string(64, 'x');
  }
  int taps = 0, fired = 0;
  Ev last = Ev::Complete;
  std::shared_ptr<Handler> holder;  // the only strong reference, for dropSelf
  std::string name_;
};

// Anything managed by a shared_ptr can own a callback, not only display objects.
struct Plain {
  int calls = 0;
  void hit() { ++calls; }
};

std::shared_ptr<Sprite> button(Harness& h) {
  auto b = std::make_shared<Sprite>();
  b->graphics().beginFill(0);
  b->graphics().drawRect(0, 0, 50, 50);
  h.stage().addChild(b);
  return b;
}

TEST(BoundCallbacks, CallTheOwnerWhileItLivesAndDropItWhenItIsGone) {
  Harness h;
  auto b = button(h);
  auto owner = std::make_shared<Handler>();
  auto plain = std::make_shared<Plain>();
  b->on(Ev::Tap, "tap", *owner, &Handler::onTap);
  b->on(Ev::Tap, "event", *owner, &Handler::onEvent);
  b->on(Ev::Tap, "plain", plain, &Plain::hit);
  int targets = 0;
  b->on(Ev::Tap, "lambda", *owner, [&targets](Handler& self, Event& e) {
    self.taps += 10;
    targets += e.current<Sprite>() == e.currentTarget ? 1 : 0;
  });
  h.tap(*b);
  EXPECT_EQ(owner->taps, 11);
  EXPECT_EQ(owner->last, Ev::Tap);
  EXPECT_EQ(plain->calls, 1);
  EXPECT_EQ(targets, 1);

  std::weak_ptr<Handler> gone = owner;
  owner.reset();
  plain.reset();
  EXPECT_TRUE(gone.expired());
  EXPECT_FALSE(b->has(Ev::Tap, "tap"));
  EXPECT_FALSE(b->has(Ev::Tap, "plain"));
  EXPECT_FALSE(b->hasAny(Ev::Tap));
  h.tap(*b);  // nothing left to call, and nothing dangling

  // The slot is free again: an unbound listener takes it like any other.
  int later = 0;
  b->on(Ev::Tap, "tap", [&later](Event&) { ++later; });
  h.tap(*b);
  EXPECT_EQ(later, 1);
}

TEST(BoundCallbacks, TimersOfADeadOwnerAreDroppedUnheard) {
  Harness h;
  auto owner = std::make_shared<Handler>();
  auto plain = std::make_shared<Plain>();
  TimerId once = setTimeout(*owner, 500, &Handler::onTimer);
  TimerId every = setInterval(*owner, 300, &Handler::onTimer);
  TimerId other = setTimeout(plain, 100, [](Plain& p) { p.calls += 5; });
  h.advance(400);
  EXPECT_EQ(owner->fired, 1);
  EXPECT_EQ(plain->calls, 5);
  EXPECT_TRUE(h.runtime().timers().active(once));
  EXPECT_FALSE(h.runtime().timers().active(other));  // fired: gone like any one-shot

  owner.reset();
  EXPECT_FALSE(h.runtime().timers().active(once));
  EXPECT_FALSE(h.runtime().timers().active(every));
  h.advance(2000);
  EXPECT_EQ(h.runtime().timers().pending(), 0u);  // the interval too, not only the timeout
  clearInterval(every);                           // clearing a dropped handle is harmless
  EXPECT_EQ(every, 0u);
}

TEST(BoundCallbacks, AnOwnerThatDiesDuringItsOwnCallLivesUntilTheCallReturns) {
  Harness h;
  auto b = button(h);
  {
    auto owner = std::make_shared<Handler>();
    owner->holder = owner;
    b->on(Ev::Tap, "drop", *owner, &Handler::dropSelf);
    b->on(Ev::Tap, "after", *owner, &Handler::onTap);  // same owner, later in the same event
  }
  h.tap(*b);  // dropSelf writes to its members after letting go of itself
  EXPECT_FALSE(b->hasAny(Ev::Tap));

  // A timer's owner, and an owner that is the dispatcher itself, removed from the tree.
  std::weak_ptr<Handler> gone;
  {
    auto owner = std::make_shared<Handler>();
    owner->holder = owner;
    gone = owner;
    setTimeout(*owner, 100, &Handler::dropSelf);
  }
  h.advance(200);
  EXPECT_TRUE(gone.expired());

  auto self = std::make_shared<Handler>();
  self->graphics().beginFill(0);
  self->graphics().drawRect(0, 0, 50, 50);
  h.stage().addChild(self);
  self->on(Ev::Tap, "leave", *self, [](Handler& s) {
    s.removeFromParent();
    s.taps = 7;
  });
  gone = self;
  self.reset();
  h.tap(25, 25);
  EXPECT_TRUE(gone.expired());
}

TEST(BoundCallbacks, PerFrameListenersAndPlainCallbacksFollowTheOwner) {
  Harness h;
  auto ticker = button(h);
  auto owner = std::make_shared<Handler>();
  ticker->on(Ev::EnterFrame, "count", *owner, &Handler::onTimer);
  std::function<void()> script = bound(*owner, &Handler::onTap);
  h.frames(3);
  script();
  EXPECT_EQ(owner->fired, 3);
  EXPECT_EQ(owner->taps, 1);
  owner.reset();
  h.frames(3);
  script();  // does nothing: its owner is gone
  EXPECT_FALSE(ticker->hasAny(Ev::EnterFrame));
}

TEST(BoundCallbacks, AnOwnerNoSharedPtrHoldsIsRefusedWithALogLine) {
  Harness h;
  auto b = button(h);
  Handler onStack;  // never shared: there is no life to watch
  b->on(Ev::Tap, "tap", onStack, &Handler::onTap);
  EXPECT_EQ(setTimeout(onStack, 10, &Handler::onTimer), 0u);
  h.tap(*b);
  h.advance(100);
  EXPECT_EQ(onStack.taps, 0);
  EXPECT_EQ(onStack.fired, 0);
  EXPECT_FALSE(b->has(Ev::Tap, "tap"));
  int refused = 0;
  for (const auto& l : h.logLines()) refused += l.find("not alive") != std::string::npos;
  EXPECT_EQ(refused, 2);
}

}  // namespace
