// Runtime rules that lessons lean on, each checked head-on: frame scripts once per entry,
// timeline children removed by code, listeners detached mid-dispatch, taps on objects that
// left the stage, pointer-transparent leaves, timer order and drift, clips born this tick,
// tween ends, and damage from drawing-only changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render/damage.hpp"
#include "tests/runtime/art_helpers.hpp"
#include "tests/support/case_names.hpp"

using namespace rt;
using rt::test::Harness;

namespace {

using testsupport::PrintTo;

using Log = std::vector<std::string>;

// Spans the cases below count on: "always" covers all six frames of Host, "span" covers 2 to 4, so
// frame 5 is the first one past it. Mover's x runs from 0 on frame 1 to 100 on frame 11, which
// puts it at 50 on frame 6. Changing a span or a key here changes what those tests expect.
const char* kArt = R"({
  "symbols": {
    "Ten": { "frames": 10 },
    "Dot": { "frames": 4, "layers": [[ { "shape": [ { "circle": [0, 0, 5], "fill": "#FF0000" } ] } ]] },
    "Host": {
      "frames": 6,
      "layers": [
        [ { "frames": [1, 6], "symbol": "Dot", "name": "always" } ],
        [ { "frames": [2, 4], "symbol": "Dot", "name": "span" } ]
      ]
    },
    "Mover": {
      "frames": 11,
      "layers": [[ { "frames": [1, 11], "symbol": "Dot", "name": "d", "x": 0,
                     "keys": [ { "frame": 11, "x": 100 } ] } ]]
    },
    "Drawn": { "layers": [[ { "shape": [ { "rect": [0, 0, 20, 20], "fill": "#00FF00" } ], "name": "s" } ]] }
  }
})";

// Writes its tag and the frame number to a shared log whenever one of its scripts runs: tag "c" on
// frame 5 gives "c5". The log is held by raw pointer, so it must outlive every script run.
struct Tagged : Clip {
  Tagged(Log* log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  void script(int frame, std::function<void()> extra = {}) {
    addFrameScript(frame, [this, frame, extra] {
      // Logged before the extra work, so whatever that work sets off, such as a jump that runs
      // another clip's script, appears after this entry.
      log_->push_back(tag_ + std::to_string(frame));
      if (extra) extra();
    });
  }
  Log* log_;
  std::string tag_;
};

// Builds the clip directly instead of through the library, since no symbol is bound to this class;
// initFromDef then gives it the symbol's frames. The clip comes back without a parent, and the
// caller adds its scripts and places it.
std::shared_ptr<Tagged> tagged(Harness& h, Log& log, std::string tag, const char* symbol = "Ten") {
  auto c = std::make_shared<Tagged>(&log, std::move(tag));
  c->initFromDef(h.library().clipDef(symbol));
  return c;
}

// The rectangle is drawn from the local origin and the sprite is then moved, so it covers (x, y)
// to (x + w, y + h) in its parent.
std::shared_ptr<Sprite> box(double x, double y, double w, double h, std::string name = {}) {
  auto s = std::make_shared<Sprite>();
  s->setName(std::move(name));
  s->graphics().beginFill(0x808080);
  s->graphics().drawRect(0, 0, w, h);
  s->setPosition(x, y);
  return s;
}

// googletest builds a new fixture for each test and each parameter, so no clip, listener or clock
// time carries over from one case to the next.
struct Rules : ::testing::Test {
  Harness h;
  void SetUp() override { rt::test::registerArt(h, kArt); }
};

// ------------------------------------------------------------ frame scripts

struct ParentJump {
  const char* name;
  int target;  // where the parent's frame-2 script sends its child
  Log expected;
};

class FrameScriptOncePerEntry : public Rules, public ::testing::WithParamInterface<ParentJump> {};

// Both clips advance in the same tick; the parent's script then moves the child. The child's
// own entry of that tick is stale and must not run the new frame's script again.
TEST_P(FrameScriptOncePerEntry, AChildJumpedByItsParentsScriptRunsItsScriptOnce) {
  const auto& c = GetParam();
  Log log;
  auto parent = tagged(h, log, "p");
  auto child = tagged(h, log, "c");
  // Every frame gets a script, so a run on any frame the child should not have entered shows up in
  // the log.
  for (int f = 1; f <= 10; ++f) child->script(f);
  parent->script(2, [&] { child->gotoAndStop(c.target); });
  // The parent comes first in script order, so its frame-2 script moves the child before the
  // child's own turn in that tick.
  parent->addChild(child);
  h.stage().addChild(parent);
  // With target 5, both clips advance to frame 2, "p2" runs and sends the child to 5, and "c5"
  // runs. "c2" must not appear, because the child has left frame 2 by the time its turn comes.
  h.frames(1);
  EXPECT_EQ(log, c.expected);
  EXPECT_EQ(child->currentFrame(), c.target);
  // gotoAndStop halted the child, and the parent plays on into frame 3, where it has no script, so
  // the log must stay as it was.
  h.frames(1);  // stopped there: nothing more
  EXPECT_EQ(log, c.expected);
}

// The last case jumps to the frame the child has just advanced to but whose script is still
// waiting: that script must run once, neither skipped as already shown nor run twice.
INSTANTIATE_TEST_SUITE_P(
    Jumps, FrameScriptOncePerEntry,
    ::testing::Values(ParentJump{"ahead", 5, {"p2", "c5"}},
                      ParentJump{"back_to_1", 1, {"p2", "c1"}},
                      ParentJump{"to_the_frame_just_entered", 2, {"p2", "c2"}}),
    [](const auto& i) { return std::string(i.param.name); });

// ------------------------------------------------------------ timeline children

struct Removal {
  const char* name;
  // Gets the child as a shared pointer, so it stays alive after its container lets go of it.
  std::function<void(Harness&, Clip&, const DisplayPtr&)> remove;
};

class RemovedByCode : public Rules, public ::testing::WithParamInterface<Removal> {};

TEST_P(RemovedByCode, StaysRemovedOverItsSpanAndANewOneComesOnReentry) {
  auto host = rt::test::onStage(h, "Host");
  // Frame 2 is the first frame of the span, so this jump is what creates the child.
  host->gotoAndStop(2);
  auto span = host->getChildByName("span");
  ASSERT_TRUE(span);
  GetParam().remove(h, *host, span);
  // Makes sure the chosen way really took the child out of the host; otherwise the checks below
  // would prove nothing.
  ASSERT_NE(span->parent(), host.get());
  // Null after the two plain removals, the stage after the move. It is compared again later to
  // show that the timeline does not touch a child it has lost.
  Container* whereItWent = span->parent();
  // Jumps forwards and backwards that all stay within 2 to 4, so none of them counts as entering
  // the span again. The one child left is "always".
  for (int f : {3, 4, 3}) {
    host->gotoAndStop(f);
    EXPECT_FALSE(host->getChildByName("span")) << "frame " << f;
    EXPECT_EQ(host->numChildren(), 1) << "frame " << f;
  }
  EXPECT_EQ(span->parent(), whereItWent);  // the timeline leaves it where code put it
  host->gotoAndStop(5);  // out of the span...
  EXPECT_EQ(span->parent(), whereItWent);
  host->gotoAndStop(2);  // ...and back in: a fresh one
  auto again = host->getChildByName("span");
  ASSERT_TRUE(again);
  // The local pointer still holds the old child, so its address cannot have been reused and the
  // comparison is a true test of identity.
  EXPECT_NE(again, span);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RemovedByCode,
    ::testing::Values(
        Removal{"removeChild", [](Harness&, Clip& c, const DisplayPtr& o) { c.removeChild(o.get()); }},
        Removal{"removeFromParent", [](Harness&, Clip&, const DisplayPtr& o) { o->removeFromParent(); }},
        Removal{"moved_to_the_stage", [](Harness& h, Clip&, const DisplayPtr& o) { h.stage().addChild(o); }}),
    [](const auto& i) { return std::string(i.param.name); });

// Eight ticks from frame 1 show frames 2, 3, 4, 5, 6, 1, 2 and 3. The child's span covers them
// all, so the wrap from 6 to 1 does not leave the span and must not bring the child back.
TEST_F(Rules, AChildThatSpansEveryFrameStaysRemovedWhilePlayingAndWrapping) {
  auto host = rt::test::onStage(h, "Host");
  auto always = host->getChildByName("always");
  ASSERT_TRUE(always);
  host->removeChild(always.get());
  for (int i = 0; i < 8; ++i) {  // through the last frame and on at frame 1
    h.frames(1);
    EXPECT_FALSE(host->getChildByName("always")) << "frame " << host->currentFrame();
  }
}

// The local pointer keeps the child alive between the removal and the return. Frame 6 would put a
// tweened child at x = 50; staying at 0 shows that adding it back made it the code's own.
TEST_F(Rules, ATimelineChildPutBackByCodeIsNoLongerMovedByTheTimeline) {
  auto mover = rt::test::onStage(h, "Mover");
  mover->stop();
  auto d = mover->getChildByName("d");
  mover->removeChild(d.get());
  mover->addChild(d);
  mover->gotoAndStop(6);
  EXPECT_EQ(mover->getChildByName("d"), d);
  EXPECT_DOUBLE_EQ(d->x(), 0);
}

// ------------------------------------------------------------ listeners

struct Detach {
  const char* name;
  std::function<void(EventDispatcher&)> detach;  // run by the first listener on the second's owner
};

class DetachedDuringDispatch : public ::testing::TestWithParam<Detach> {};

// The first listener detaches the second; a third (attached after) still hears the event.
TEST_P(DetachedDuringDispatch, IsNotCalledInThatDispatch) {
  const auto& c = GetParam();
  // One entry for each route to a listener: a pointer tap, a direct emit and the per-frame tick.
  // Detaching has to hold on all three.
  struct Firing {
    Ev type;
    std::function<void(Harness&, DisplayObject&)> fire;
  };
  std::vector<Firing> firings{
      {Ev::Tap, [](Harness& h, DisplayObject& o) { h.tap(o); }},
      {Ev::Complete, [](Harness&, DisplayObject& o) { o.emit(Ev::Complete); }},
      {Ev::EnterFrame, [](Harness& h, DisplayObject&) { h.frames(1); }},
  };
  // Each kind of event gets its own harness and object, because the detaching may have emptied the
  // listeners of the one before.
  for (const auto& f : firings) {
    SCOPED_TRACE(evName(f.type));
    Harness h;
    auto a = box(0, 0, 100, 100, "a");
    h.stage().addChild(a);
    Log log;
    // Attached first and so called first. With the two wider ways of detaching, this listener also
    // removes itself while it is still running.
    a->on(f.type, "first", [&](Event&) {
      log.push_back("first");
      c.detach(*a);
    });
    a->on(f.type, "second", [&](Event&) { log.push_back("second"); });
    a->on(f.type, "third", [&](Event&) { log.push_back("third"); });
    f.fire(h, *a);
    Log expected{"first"};
    // Only the slot-wise detach leaves the third listener in place; the other two ways take it
    // away along with the second.
    if (std::string(c.name) == "its_slot") expected.push_back("third");
    EXPECT_EQ(log, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DetachedDuringDispatch,
    ::testing::Values(Detach{"its_slot", [](EventDispatcher& d) {
                               // Turns the slot off for all three types, though only the type
                               // being fired has listeners on this object; the other calls find
                               // nothing to remove.
                               for (Ev t : {Ev::Tap, Ev::Complete, Ev::EnterFrame}) d.off(t, "second");
                             }},
                      Detach{"all_of_the_type", [](EventDispatcher& d) {
                               for (Ev t : {Ev::Tap, Ev::Complete, Ev::EnterFrame}) d.offAll(t);
                             }},
                      Detach{"everything", [](EventDispatcher& d) { d.offAll(); }}),
    [](const auto& i) { return std::string(i.param.name); });

// Per-frame callbacks run in the order they were attached, so a's comes before b's in the very
// first tick. A count of 0, not 1, shows that a callback detached within the tick is skipped in
// that same tick.
TEST(DetachedDuringDispatch, APerFrameCallbackOfAnotherObjectDetachedEarlierInTheTickDoesNotRun) {
  Harness h;
  auto a = box(0, 0, 10, 10);
  auto b = box(20, 0, 10, 10);
  h.stage().addChild(a);
  h.stage().addChild(b);
  int bCalls = 0;
  a->on(Ev::EnterFrame, "stopOther", [&](Event&) { b->off(Ev::EnterFrame, "count"); });
  b->on(Ev::EnterFrame, "count", [&](Event&) { ++bCalls; });
  h.frames(3);
  EXPECT_EQ(bCalls, 0);
}

// ------------------------------------------------------------ pointer

struct Leaving {
  const char* name;
  std::function<void(Harness&, Sprite& holder, Sprite& button)> onRelease;
  // Whether the tap is heard at all: either the button, its holder and the stage all hear it, or
  // none of them does.
  bool tapped;
};

class TapAfterRelease : public ::testing::TestWithParam<Leaving> {};

// The release listener runs before the tap is sent. If it takes the button off the stage, directly
// or along with its holder, the tap is dropped altogether and does not fall to the holder or the
// stage.
TEST_P(TapAfterRelease, GoesOnlyToAnObjectStillOnTheStage) {
  const auto& c = GetParam();
  Harness h;
  auto holder = std::make_shared<Sprite>();
  auto button = box(0, 0, 100, 100, "button");
  holder->addChild(button);
  h.stage().addChild(holder);
  Log log;
  button->on(Ev::PointerUp, "leave", [&](Event&) { c.onRelease(h, *holder, *button); });
  button->on(Ev::Tap, "t", [&](Event&) { log.push_back("button"); });
  holder->on(Ev::Tap, "t", [&](Event&) { log.push_back("holder"); });
  h.stage().on(Ev::Tap, "t", [&](Event&) { log.push_back("stage"); });
  h.tap(50, 50);
  // The order when it is heard shows the tap bubbling from the button up to the stage.
  EXPECT_EQ(log, (c.tapped ? Log{"button", "holder", "stage"} : Log{}));
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, TapAfterRelease,
    ::testing::Values(
        Leaving{"removes_itself", [](Harness&, Sprite&, Sprite& b) { b.removeFromParent(); }, false},
        Leaving{"removes_its_parent", [](Harness&, Sprite& p, Sprite&) { p.removeFromParent(); }, false},
        Leaving{"stays", [](Harness&, Sprite&, Sprite&) {}, true}),
    [](const auto& i) { return std::string(i.param.name); });

struct Leaf {
  const char* name;
  // Called twice per test, since a display object has one parent and the test needs one leaf in a
  // holder and another directly on the stage.
  std::function<DisplayPtr()> make;  // covers (0, 0)-(50, 50)
};

class MouseDisabledLeaf : public ::testing::TestWithParam<Leaf> {};

// A leaf alone takes no input: a hit on it goes to the nearest container above it, the
// stage included. With mouseEnabled off it is not hit at all, so what lies below it is.
TEST_P(MouseDisabledLeaf, LetsThePointerThroughToWhatLiesBelow) {
  // Two setups side by side: on the left a leaf inside a holder lies over a box, on the right a
  // leaf directly on the stage lies over another. The points (25, 25) and (225, 25) each fall
  // inside both the leaf and the box beneath it.
  Harness h;
  auto below = box(0, 0, 100, 100, "below");
  h.stage().addChild(below);
  auto holder = std::make_shared<Sprite>();
  holder->setName("holder");
  auto inHolder = GetParam().make();
  holder->addChild(inHolder);
  h.stage().addChild(holder);
  auto onStage = GetParam().make();
  onStage->setX(200);
  auto belowRight = box(200, 0, 100, 100, "belowRight");
  h.stage().addChild(belowRight);
  h.stage().addChild(onStage);

  EXPECT_EQ(h.stage().hitTarget(25, 25), holder.get());
  EXPECT_EQ(h.stage().hitTarget(225, 25), nullptr);  // the stage itself
  inHolder->setMouseEnabled(false);
  onStage->setMouseEnabled(false);
  // The holder draws nothing itself, so once its leaf is out of play the hit passes through it to
  // the box below.
  EXPECT_EQ(h.stage().hitTarget(25, 25), below.get());
  EXPECT_EQ(h.stage().hitTarget(225, 25), belowRight.get());
  int taps = 0;
  below->on(Ev::Tap, "t", [&](Event&) { ++taps; });
  // A real tap must take the same path as hitTarget.
  h.tap(25, 25);
  EXPECT_EQ(taps, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MouseDisabledLeaf,
    ::testing::Values(Leaf{"shape",
                           [] {
                             auto s = std::make_shared<Shape>();
                             s->graphics().beginFill(0x00ff00);
                             s->graphics().drawRect(0, 0, 50, 50);
                             return DisplayPtr(s);
                           }},
                      Leaf{"text",
                           [] {
                             auto t = std::make_shared<TextField>();
                             t->setBox(50, 50);
                             t->setText("Hi");
                             return DisplayPtr(t);
                           }},
                      Leaf{"bitmap",
                           [] {
                             return DisplayPtr(std::make_shared<Bitmap>(BitmapData::create(50, 50, 0xff00ff00)));
                           }}),
    [](const auto& i) { return std::string(i.param.name); });

// ------------------------------------------------------------ timers

// A clock the test moves by hand that is not the virtual one, so the runtime runs as it does
// on the real clock: it catches up with whatever time the loop wakes at.
class HandClock : public Clock {
 public:
  // Time stands still between calls to set, so a pump sees exactly the time the test chose.
  double now() const override { return t_; }
  void set(double t) { t_ = t; }

 private:
  double t_ = 0;
};

struct Lateness {
  const char* name;
  double late;  // how long after every other due time the loop gets to run
};

class IntervalOnALateLoop : public ::testing::TestWithParam<Lateness> {};

// The interval starts at 7, so its due times are 507, 1007, 1507 and so on. With a lateness of 499
// the first firing comes at 1006, yet the next must still be due at 1007, not at 1506.
TEST_P(IntervalOnALateLoop, FiresAtWholeMultiplesOfItsIntervalFromItsStart) {
  auto clock = std::make_shared<HandClock>();
  RuntimeOptions o;
  o.clock = clock;
  Runtime r(o);
  // A start other than zero tells multiples counted from the interval's start (507) apart from
  // multiples of the clock itself (500).
  clock->set(7);
  std::vector<double> firedAt;
  TimerId id = setInterval([&] { firedAt.push_back(clock->now()); }, 500);
  for (int n = 1; n <= 20; ++n) {
    // Odd firings are late and even ones are on time, so lateness that carried over would show up
    // in the very next due time.
    clock->set(7 + 500.0 * n + (n % 2 ? GetParam().late : 0));
    r.pump();
    ASSERT_EQ(firedAt.size(), size_t(n)) << "by " << clock->now();
    ASSERT_DOUBLE_EQ(r.timers().nextDue(), 7 + 500.0 * (n + 1)) << "after firing " << n;
  }
  clearInterval(id);
}

INSTANTIATE_TEST_SUITE_P(Loops, IntervalOnALateLoop,
                         ::testing::Values(Lateness{"on_time", 0}, Lateness{"a_frame_late", 33},
                                           Lateness{"almost_an_interval_late", 499}),
                         [](const auto& i) { return std::string(i.param.name); });

// The firings due at 500, 1000 and 1500 have all passed by 1700. How many of them run is left
// open, but the next due time must be 2000, the next whole multiple, and not 1700 + 500 = 2200.
TEST(IntervalOnALateLoop, AStallCatchesUpWithoutShiftingLaterFirings) {
  auto clock = std::make_shared<HandClock>();
  RuntimeOptions o;
  o.clock = clock;
  Runtime r(o);
  int fired = 0;
  setInterval([&] { ++fired; }, 500);
  clock->set(1700);  // three intervals slept through
  r.pump();
  EXPECT_GE(fired, 1);
  EXPECT_DOUBLE_EQ(r.timers().nextDue(), 2000);
  clock->set(2000);
  r.pump();
  EXPECT_DOUBLE_EQ(r.timers().nextDue(), 2500);
}

struct SameMillisecond {
  const char* name;
  std::function<void(Harness&, Log&)> start;  // starts timers that log their names
  Log expected;                               // by 200 ms
};

class TimersDueTogether : public ::testing::TestWithParam<SameMillisecond> {};

TEST_P(TimersDueTogether, FireInTheOrderTheyWereStarted) {
  Harness h;
  Log log;
  GetParam().start(h, log);
  // Some cases move the clock while starting their timers, so only the rest of the 200 ms is
  // added.
  h.advance(200 - h.now());
  EXPECT_EQ(log, GetParam().expected);
}

// The name is copied into the callback, while the log is held by reference and must outlive the
// timer.
auto logger(Log& log, std::string name) {
  return [&log, name] { log.push_back(name); };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimersDueTogether,
    ::testing::Values(
        SameMillisecond{"timeouts_of_different_delays",
                        [](Harness& h, Log& log) {
                          // Due at 0 + 200, and the short one at 100 + 100, so both fall at 200
                          // ms. Start order decides, not the length of the delay.
                          setTimeout(logger(log, "long"), 200);
                          h.advance(100);
                          setTimeout(logger(log, "short"), 100);
                        },
                        {"long", "short"}},
        // Re-armed at 100 ms: it counts as started then, after the timeout started at 50 ms.
        SameMillisecond{"rearmed_interval_behind_an_earlier_timeout",
                        [](Harness& h, Log& log) {
                          setInterval(logger(log, "every"), 100);
                          h.advance(50);
                          setTimeout(logger(log, "once"), 150);
                        },
                        {"every", "once", "every"}},
        SameMillisecond{"rearmed_interval_ahead_of_a_later_timeout",
                        [](Harness& h, Log& log) {
                          // Re-armed at 100 ms for 200 ms, before the timeout starts at 150 ms, so
                          // the interval goes first when both fall due.
                          setInterval(logger(log, "every"), 100);
                          h.advance(150);
                          setTimeout(logger(log, "once"), 50);
                        },
                        {"every", "every", "once"}},
        SameMillisecond{"timeout_started_by_the_interval_it_is_due_with",
                        [](Harness&, Log& log) {
                          // Shared with the callback because it must outlive this function. It
                          // lets only the first firing start a timeout.
                          auto started = std::make_shared<bool>(false);
                          setInterval(
                              [&log, started] {
                                log.push_back("every");
                                // Started at 100 ms inside the interval's own firing and due at
                                // 200 ms together with its next one. The expected order has the
                                // interval first, so its re-arming ranks before anything its
                                // callback starts.
                                if (!*started) setTimeout(logger(log, "once"), 100);
                                *started = true;
                              },
                              100);
                        },
                        {"every", "every", "once"}},
        SameMillisecond{"two_intervals_keep_their_order",
                        [](Harness&, Log& log) {
                          // Four rounds, at 50, 100, 150 and 200 ms. Both are re-armed in the
                          // order they fired, so a stays ahead of b in each round.
                          setInterval(logger(log, "a"), 50);
                          setInterval(logger(log, "b"), 50);
                        },
                        {"a", "b", "a", "b", "a", "b", "a", "b"}}),
    [](const auto& i) { return std::string(i.param.name); });

// ------------------------------------------------------------ clips born this tick

struct Birth {
  const char* name;
  // Makes a clip at some point of the first tick (or between ticks); gives where it will be.
  std::function<void(Harness&, ClipPtr& made)> arrange;
  // 1 for a clip made during the tick, which must not also advance in it, and 2 for a clip that
  // was there before the tick began.
  int frameAfterFirstTick;
};

class BornThisTick : public Rules, public ::testing::WithParamInterface<Birth> {};

TEST_P(BornThisTick, IsStillOnFrame1AfterThatTick) {
  const auto& c = GetParam();
  ClipPtr made;
  c.arrange(h, made);
  h.frames(1);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->currentFrame(), c.frameAfterFirstTick);
  h.frames(1);
  EXPECT_EQ(made->currentFrame(), c.frameAfterFirstTick + 1);  // then it plays on
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BornThisTick,
    ::testing::Values(
        // Its parent's playhead enters the child's span during the tick's advance.
        Birth{"by_the_timeline",
              [](Harness& h, ClipPtr& made) {
                // The host is on frame 1 here, so the first tick plays it into frame 2, where
                // "span" begins.
                auto host = rt::test::onStage(h, "Host");
                host->on(Ev::Added, "grab", [&made](Event& e) {
                  if (e.target && e.target->name() == "span")
                    made = std::static_pointer_cast<Clip>(e.target->shared_from_this());
                });
              },
              1},
        Birth{"by_a_per_frame_callback",
              [](Harness& h, ClipPtr& made) {
                // Per-frame callbacks run after the clips have advanced and their scripts have
                // run. The callback is called again in the second tick, so it stops at once when
                // the clip exists.
                h.stage().on(Ev::EnterFrame, "make", [&h, &made](Event&) {
                  if (made) return;
                  made = h.library().make("Ten");
                  h.stage().addChildAt(made, 0);
                });
              },
              1},
        Birth{"before_the_tick",  // made between ticks: the next tick moves it
              [](Harness& h, ClipPtr& made) { made = rt::test::onStage(h, "Ten"); },
              2}),
    [](const auto& i) { return std::string(i.param.name); });

// ------------------------------------------------------------ tweens

struct TweenCase {
  const char* name;
  TweenProp prop;
  Ease ease;
  double from, to, ms;  // ms lands on a displayed frame
};

// There is no default case, so the compiler can warn when TweenProp gains a value that is not read
// here.
double valueOf(const DisplayObject& o, TweenProp p) {
  switch (p) {
    case TweenProp::X: return o.x();
    case TweenProp::Y: return o.y();
    case TweenProp::Alpha: return o.alpha();
    case TweenProp::ScaleX: return o.scaleX();
    case TweenProp::ScaleY: return o.scaleY();
    case TweenProp::Rotation: return o.rotation();
  }
  return 0;
}

class TweenEnds : public ::testing::TestWithParam<TweenCase> {};

TEST_P(TweenEnds, ShowsFromAtOnceAndCompletesExactlyAtItsDuration) {
  const auto& c = GetParam();
  Harness h;
  // The durations of the cases count on this offset: 20 + 980 ends at 1000 ms, and 20 + 80 at 100
  // ms.
  h.advance(20);  // start between two frames
  auto s = box(0, 0, 10, 10);
  // Neither end of the rotation case, which runs from 90 to 0, so the check for the starting value
  // cannot pass by chance.
  s->setRotation(5);
  h.stage().addChild(s);
  double start = h.now();
  int completes = 0;
  // No elapsed time can be negative, so a Complete that never came cannot look like one at time 0.
  double atComplete = -1;
  auto tw = tween(s, c.prop, c.ease, c.from, c.to, c.ms);
  tw->on(Ev::Complete, "c", [&](Event&) {
    ++completes;
    atComplete = h.now() - start;
  });
  EXPECT_DOUBLE_EQ(valueOf(*s, c.prop), c.from);  // before any frame
  // Ends on the first frame at or after start + duration.
  h.advance(c.ms - 1);
  // One millisecond short of the duration, the tween must still be running.
  EXPECT_EQ(completes, 0);
  h.advance(80);
  EXPECT_EQ(completes, 1);
  // Finds the first frame time at or after the end of the tween, which is when Complete is
  // expected.
  uint64_t k = 1;
  while (frameTime(k) < start + c.ms) ++k;
  EXPECT_DOUBLE_EQ(atComplete, frameTime(k) - start);
  // Must be the exact end value, even for the elastic and back curves, which swing past it on the
  // way.
  EXPECT_DOUBLE_EQ(valueOf(*s, c.prop), c.to);
  h.advance(1000);
  EXPECT_EQ(completes, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Props, TweenEnds,
    ::testing::Values(TweenCase{"x_regular", TweenProp::X, Ease::RegularOut, 40, 200, 980},
                      TweenCase{"y_elastic", TweenProp::Y, Ease::ElasticOut, -30, 90, 480},
                      TweenCase{"alpha_none", TweenProp::Alpha, Ease::None, 0, 1, 80},
                      TweenCase{"scale_back", TweenProp::ScaleX, Ease::BackOut, 0.2, 1, 313},
                      TweenCase{"rotation_strong", TweenProp::Rotation, Ease::StrongOut, 90, 0, 1980}),
    [](const auto& i) { return std::string(i.param.name); });

// ------------------------------------------------------------ damage

struct Redraw {
  const char* name;
  std::function<void(Harness&, Sprite& root)> build;   // one drawn object at (10, 10), 20 x 20
  std::function<void(Sprite& root)> recolour;          // same geometry, another colour
};

class DrawingOnlyChange : public Rules, public ::testing::WithParamInterface<Redraw> {};

TEST_P(DrawingOnlyChange, IsDamagedWhereItIsDrawn) {
  const auto& c = GetParam();
  auto root = std::make_shared<Sprite>();
  h.stage().addChild(root);
  c.build(h, *root);
  render::DamageTracker tracker;
  // The first update takes in the new scene and the second must find nothing changed, so the
  // damage seen after the recolouring comes from that alone.
  tracker.update(h.stage());
  ASSERT_TRUE(tracker.update(h.stage()).empty());
  c.recolour(*root);
  // The object covers (10, 10) with a size of 20 x 20, and the damage reaches one pixel further on
  // each side: 10 - 1 = 9 and 20 + 2 = 22.
  EXPECT_EQ(tracker.update(h.stage()), (std::vector<Rect>{{9, 9, 22, 22}}));
  // An update uses up the damage it reports, so asking again without a change gives nothing.
  EXPECT_TRUE(tracker.update(h.stage()).empty());
}

void fill(Graphics& g, uint32_t colour) {
  // Without the clear, the new rectangle would be added to the old drawing instead of replacing
  // it.
  g.clear();
  g.beginFill(colour);
  g.drawRect(0, 0, 20, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Objects, DrawingOnlyChange,
    ::testing::Values(
        Redraw{"shape",
               [](Harness&, Sprite& root) {
                 auto s = std::make_shared<Shape>();
                 fill(s->graphics(), 0xff0000);
                 s->setPosition(10, 10);
                 root.addChild(s);
               },
               [](Sprite& root) { fill(std::static_pointer_cast<Shape>(root.getChildAt(0))->graphics(), 0x0000ff); }},
        Redraw{"sprite_own_drawing",
               [](Harness&, Sprite& root) {
                 auto s = std::make_shared<Sprite>();
                 fill(s->graphics(), 0xff0000);
                 s->setPosition(10, 10);
                 root.addChild(s);
               },
               [](Sprite& root) { fill(std::static_pointer_cast<Sprite>(root.getChildAt(0))->graphics(), 0x0000ff); }},
        Redraw{"timeline_shape",  // shares its drawing with every instance until written
               [](Harness& h, Sprite& root) {
                 auto c = h.library().make("Drawn");
                 c->setPosition(10, 10);
                 root.addChild(c);
               },
               [](Sprite& root) {
                 auto c = std::static_pointer_cast<Clip>(root.getChildAt(0));
                 // The shape sits at the origin of its clip, and the clip at (10, 10), so the
                 // damage comes out right only if the clip's position is counted in.
                 fill(c->child<Shape>("s")->graphics(), 0x0000ff);
               }}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
