// The timeline rules: playhead, timeline children over their span, frame scripts and their
// order, the tick.
#include <gtest/gtest.h>

#include "tests/runtime/art_helpers.hpp"

using namespace rt;
using rt::test::Harness;

namespace {

const char* kArt = R"({
  "symbols": {
    "Ten": { "frames": 10, "labels": { "a": 3, "b": 7 } },
    "Dot": { "frames": 4, "layers": [[ { "shape": [ { "circle": [0, 0, 5], "fill": "#FF0000" } ] } ]] },
    "Host": {
      "frames": 6,
      "layers": [
        [ { "frames": [1, 6], "symbol": "Dot", "name": "always" } ],
        [ { "frames": [2, 3], "symbol": "Dot", "name": "span", "x": 10 },
          { "frames": [5, 5], "symbol": "Dot", "name": "late" } ]
      ]
    },
    "Mover": {
      "frames": 11,
      "layers": [[ { "frames": [1, 11], "symbol": "Dot", "name": "d", "x": 0, "y": 0,
                     "keys": [ { "frame": 11, "x": 100, "alpha": 0 } ] } ]]
    }
  }
})";

struct ClipTest : ::testing::Test {
  Harness h;
  void SetUp() override { rt::test::registerArt(h, kArt); }
};

TEST_F(ClipTest, PlayheadOperations) {
  auto c = rt::test::onStage(h, "Ten");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->totalFrames(), 10);
  EXPECT_TRUE(c->isPlaying());  // a new clip plays from frame 1
  c->gotoAndStop(0);
  EXPECT_EQ(c->currentFrame(), 1);  // below 1 shows frame 1
  c->gotoAndStop(99);
  EXPECT_EQ(c->currentFrame(), 10);  // above the last shows the last
  c->nextFrame();
  EXPECT_EQ(c->currentFrame(), 10);  // no wrap
  c->gotoAndStop(1);
  c->prevFrame();
  EXPECT_EQ(c->currentFrame(), 1);
  c->gotoAndStop("b");
  EXPECT_EQ(c->currentFrame(), 7);
  EXPECT_EQ(c->currentLabel(), "b");
  c->prevFrame();
  EXPECT_EQ(c->currentFrame(), 6);
  EXPECT_EQ(c->currentLabel(), "a");  // nearest label at or before
  c->gotoAndStop("nope");
  EXPECT_EQ(c->currentFrame(), 6);
  c->gotoAndPlay(9);
  h.frames(1);
  EXPECT_EQ(c->currentFrame(), 10);
  h.frames(1);
  EXPECT_EQ(c->currentFrame(), 1);  // a playing clip passing its last frame goes on at 1
  EXPECT_TRUE(c->isPlaying());
}

TEST_F(ClipTest, OnlyClipsOnTheStageAdvance) {
  auto off = h.library().make("Ten");
  auto on = rt::test::onStage(h, "Ten");
  h.frames(3);
  EXPECT_EQ(off->currentFrame(), 1);
  EXPECT_EQ(on->currentFrame(), 4);
}

TEST_F(ClipTest, TimelineChildrenLiveOverTheirSpan) {
  auto c = rt::test::onStage(h, "Host");
  c->stop();
  auto always = c->getChildByName("always");
  ASSERT_TRUE(always);
  EXPECT_FALSE(c->getChildByName("span"));
  c->gotoAndStop(2);
  auto span = c->getChildByName("span");
  ASSERT_TRUE(span);
  span->setProp("mark", 1.0);  // state survives within the span
  c->gotoAndStop(3);
  EXPECT_EQ(c->getChildByName("span"), span);
  EXPECT_EQ(toNumber(span->prop("mark")), 1.0);
  c->gotoAndStop(4);
  EXPECT_FALSE(c->getChildByName("span"));  // removed on leaving
  EXPECT_EQ(span->parent(), nullptr);
  c->gotoAndStop(2);
  auto again = c->getChildByName("span");
  ASSERT_TRUE(again);
  EXPECT_NE(again, span);  // a new one on re-entry
  EXPECT_TRUE(isNone(again->prop("mark")));
  EXPECT_EQ(c->getChildByName("always"), always);  // spans all frames: kept, with its handlers
  // Stacking follows the layers: the later layer lies above.
  EXPECT_LT(c->getChildIndex(always.get()), c->getChildIndex(again.get()));
}

TEST_F(ClipTest, CodeAddedChildrenStayOnTopOfTimelineChildren) {
  auto c = rt::test::onStage(h, "Host");
  c->stop();
  auto mine = std::make_shared<Sprite>();
  c->addChild(mine);
  c->gotoAndStop(5);
  EXPECT_EQ(c->getChildAt(c->numChildren() - 1), mine);
  EXPECT_TRUE(c->getChildByName("late"));
}

TEST_F(ClipTest, MotionTweenInterpolatesUntilCodeTakesOver) {
  auto c = rt::test::onStage(h, "Mover");
  c->stop();
  auto d = c->getChildByName("d");
  c->gotoAndStop(6);
  EXPECT_DOUBLE_EQ(d->x(), 50);
  EXPECT_DOUBLE_EQ(d->alpha(), 0.5);
  d->setY(33);  // code moves it: the timeline leaves it alone
  c->gotoAndStop(11);
  EXPECT_DOUBLE_EQ(d->x(), 50);
  EXPECT_DOUBLE_EQ(d->y(), 33);
}

// Frame scripts record into a shared log.
struct ScriptClip : Clip {
  explicit ScriptClip(std::vector<std::string>* log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  void script(int frame, std::function<void()> extra = {}) {
    addFrameScript(frame, [this, frame, extra] {
      log_->push_back(tag_ + std::to_string(frame));
      if (extra) extra();
    });
  }
  std::vector<std::string>* log_;
  std::string tag_;
};

TEST_F(ClipTest, ScriptsRunOnArrivalByPlayOrJumpAndNotOnTheSameFrame) {
  std::vector<std::string> log;
  auto c = std::make_shared<ScriptClip>(&log, "c");
  c->initFromDef(h.library().clipDef("Ten"));
  c->script(1);
  c->script(3);
  c->script(4);
  h.stage().addChild(c);
  c->runInitialScripts();
  EXPECT_EQ(log, (std::vector<std::string>{"c1"}));
  c->gotoAndStop(3);
  c->gotoAndStop(3);  // already shown: no script
  c->gotoAndPlay(3);  // still none, but the playhead starts
  EXPECT_TRUE(c->isPlaying());
  h.frames(1);  // plays into frame 4
  EXPECT_EQ(log, (std::vector<std::string>{"c1", "c3", "c4"}));
}

TEST(ClipOrder, ParentScriptFirstThenNewChildrenInStackingOrder) {
  Harness h;
  std::vector<std::string> log;
  // Classes bound to symbols: each records its frame-1 script.
  ClassRegistry reg;
  for (auto* n : {"P", "A", "B", "Inner"}) {
    std::string name = n;
    reg.bindFactory(name, [&log, name] {
      auto c = std::make_shared<ScriptClip>(&log, name);
      c->script(1);
      c->script(2);
      return c;
    });
  }
  std::string err;
  auto defs = parseArtwork(R"({"symbols":{
      "Inner": {},
      "A": { "layers": [[ {"symbol": "Inner", "name": "in"} ]] },
      "B": {},
      "P": { "frames": 2, "layers": [[ {"frames": 2, "symbol": "A", "name": "a"} ],
                                      [ {"frames": 2, "symbol": "B", "name": "b"} ]] } }})",
                           "t.json", "t", nullptr, err);
  ASSERT_TRUE(defs) << err;
  h.library().addPackage(*defs, reg);
  auto p = h.library().make("P");
  h.stage().addChild(p);
  log.clear();
  h.frames(1);  // P plays into frame 2, which creates a (with its child) and b
  EXPECT_EQ(log, (std::vector<std::string>{"P2", "A1", "Inner1", "B1"}));
}

TEST(ClipOrder, JumpsInsideScripts) {
  Harness h;
  rt::test::registerArt(h, kArt);
  std::vector<std::string> log;
  auto self = std::make_shared<ScriptClip>(&log, "s");
  auto other = std::make_shared<ScriptClip>(&log, "o");
  self->initFromDef(h.library().clipDef("Ten"));
  other->initFromDef(h.library().clipDef("Ten"));
  h.stage().addChild(self);
  h.stage().addChild(other);
  self->script(2, [&] {
    other->gotoAndStop(5);  // another clip: at once
    log.push_back("after-other");
    self->gotoAndStop(8);  // itself: right after this script returns
    log.push_back("after-self " + std::to_string(self->currentFrame()));
  });
  other->script(5);
  self->script(8);
  self->gotoAndStop(2);
  EXPECT_EQ(log, (std::vector<std::string>{"s2", "o5", "after-other", "after-self 8", "s8"}));
}

TEST(ClipOrder, ClipRemovedByItsOwnScriptStaysAliveUntilItReturns) {
  Harness h;
  rt::test::registerArt(h, kArt);
  std::vector<std::string> log;
  auto c = std::make_shared<ScriptClip>(&log, "c");
  c->initFromDef(h.library().clipDef("Ten"));
  h.stage().addChild(c);
  ScriptClip* raw = c.get();
  raw->script(2, [raw] {
    raw->removeFromParent();
    raw->stop();  // touches itself after the last outside reference is gone
  });
  c.reset();
  raw->play();
  h.frames(1);
  EXPECT_EQ(h.stage().numChildren(), 0);
}

TEST(Tick, AdvanceThenScriptsThenFrameCallbacksInAttachOrder) {
  Harness h;
  rt::test::registerArt(h, kArt);
  std::vector<std::string> log;
  auto parent = std::make_shared<ScriptClip>(&log, "p");
  parent->initFromDef(h.library().clipDef("Ten"));
  parent->script(2, [&] { log.push_back("p2 sees c" + std::to_string(
                                            std::static_pointer_cast<Clip>(parent->getChildAt(0))->currentFrame())); });
  auto child = std::make_shared<ScriptClip>(&log, "c");
  child->initFromDef(h.library().clipDef("Ten"));
  child->script(2);
  parent->addChild(child);
  h.stage().addChild(parent);
  auto offStage = std::make_shared<Sprite>();
  child->on(Ev::EnterFrame, "x", [&](Event&) { log.push_back("ef child"); });
  offStage->on(Ev::EnterFrame, "x", [&](Event&) { log.push_back("ef off"); });
  parent->on(Ev::EnterFrame, "x", [&](Event&) { log.push_back("ef parent"); });
  child->on(Ev::EnterFrame, "x", [&](Event&) { log.push_back("ef child again"); });  // same slot: replaced
  h.frames(1);
  // Both advanced before any script ran; callbacks in the order first attached.
  EXPECT_EQ(log, (std::vector<std::string>{"p2", "p2 sees c2", "c2", "ef child again", "ef parent"}));
}

TEST(Tick, TimerBeforeFrameAtTheSameMillisecondAndTimersInStartOrder) {
  Harness h;
  rt::test::registerArt(h, kArt);
  std::vector<std::string> log;
  auto c = std::make_shared<ScriptClip>(&log, "c");
  c->initFromDef(h.library().clipDef("Ten"));
  c->script(2);
  h.stage().addChild(c);
  // Frame 1 is due at 33 ms.
  setTimeout([&] { log.push_back("t1"); }, 33);
  setTimeout([&] { log.push_back("t2"); }, 33);
  h.advance(40);
  EXPECT_EQ(log, (std::vector<std::string>{"t1", "t2", "c2"}));
}

}  // namespace
