// Pointer dispatch, hit tests, named listener slots, object events and dragging.
#include <gtest/gtest.h>

#include "tests/runtime/art_helpers.hpp"

using namespace rt;
using rt::test::Harness;

namespace {

// Checks how pointer input and object events reach display objects: presses, moves and taps go
// through a Harness onto its stage, and listeners append to a log or raise a counter that the test
// then compares. The helper here builds a named sprite with a filled rectangle drawn from its own
// origin, so its position alone decides where it can be hit. Later additions lie above earlier
// ones, which the overlapping cases rely on. Further tests cover dragging, boxes against exact
// shapes, and child order and coordinates in containers.
std::shared_ptr<Sprite> box(double x, double y, double w, double h, std::string name) {
  auto s = std::make_shared<Sprite>();
  s->setName(std::move(name));
  s->graphics().beginFill(0xff0000);
  s->graphics().drawRect(0, 0, w, h);
  s->setPosition(x, y);
  return s;
}

TEST(Pointer, TargetIsTopmostOnItsDrawnShapeAndEventsBubble) {
  Harness h;
  auto parent = std::make_shared<Sprite>();
  parent->setName("parent");
  auto ring = std::make_shared<Shape>();  // an even-odd ring: its hole is not the shape
  ring->graphics().setEvenOdd(true);
  ring->graphics().beginFill(0x00ff00);
  ring->graphics().drawCircle(100, 100, 50);
  // With even-odd filling, a point inside both circles counts as outside. (100, 60) is 40 from the
  // centre, between the radii 20 and 50, so it is filled; (100, 100) lies in both circles and
  // falls through to what is below.
  ring->graphics().drawCircle(100, 100, 20);
  parent->addChild(ring);
  auto under = box(0, 0, 300, 300, "under");
  h.stage().addChild(under);
  h.stage().addChild(parent);
  std::vector<std::string> log;
  for (auto* o : std::initializer_list<DisplayObject*>{under.get(), parent.get(), &h.stage()}) {
    // Each entry reads listener<target. The pointer o is captured by value because the loop
    // variable changes on the next pass, while the log outlives the presses and can be held by
    // reference. An empty name is written as "stage".
    o->on(Ev::PointerDown, "log", [&log, o](Event& e) {
      log.push_back((o->name().empty() ? std::string("stage") : o->name()) + "<" +
                    (e.target->name().empty() ? "stage" : e.target->name()));
    });
  }
  h.press(100, 60);  // on the ring: the shape belongs to its container
  EXPECT_EQ(log, (std::vector<std::string>{"parent<parent", "stage<parent"}));
  log.clear();
  h.press(100, 100);  // in the hole: what lies below
  EXPECT_EQ(log, (std::vector<std::string>{"under<under", "stage<under"}));
  log.clear();
  h.press(900, 700);  // nothing: the stage alone
  EXPECT_EQ(log, (std::vector<std::string>{"stage<stage"}));
  log.clear();
  // Reusing the slot name "log" replaces the parent's first listener, so "parent<parent" is no
  // longer written. Stopping propagation then keeps the event from the stage, which leaves the
  // single entry.
  parent->on(Ev::PointerDown, "log", [&log](Event& e) {
    log.push_back("stop");
    e.stopPropagation();
  });
  h.press(100, 60);
  EXPECT_EQ(log, (std::vector<std::string>{"stop"}));
}

TEST(Pointer, InvisibleIgnoredAlphaDoesNotMatterAndInputFlags) {
  Harness h;
  auto a = box(0, 0, 100, 100, "a");
  auto b = box(0, 0, 100, 100, "b");
  auto inner = box(10, 10, 20, 20, "inner");
  b->addChild(inner);
  h.stage().addChild(a);
  h.stage().addChild(b);
  EXPECT_EQ(h.stage().hitTarget(15, 15), inner.get());
  // The pointer is still over inner, but with its children switched off b answers for them.
  b->setMouseChildren(false);
  EXPECT_EQ(h.stage().hitTarget(15, 15), b.get());
  b->setAlpha(0);
  EXPECT_EQ(h.stage().hitTarget(15, 15), b.get());
  b->setMouseEnabled(false);  // with its children off too, it lets the pointer through
  EXPECT_EQ(h.stage().hitTarget(15, 15), a.get());
  // Input is switched back on first, so the miss that follows is due to visibility alone.
  b->setMouseEnabled(true);
  b->setVisible(false);
  EXPECT_EQ(h.stage().hitTarget(15, 15), a.get());
  EXPECT_FALSE(h.stage().handCursorAt(15, 15));
  a->setButtonMode(true);
  EXPECT_TRUE(h.stage().handCursorAt(15, 15));
}

TEST(Pointer, TapNeedsPressAndReleaseOverTheSameObject) {
  Harness h;
  auto a = box(0, 0, 100, 100, "a");
  auto b = box(200, 0, 100, 100, "b");
  h.stage().addChild(a);
  h.stage().addChild(b);
  int taps = 0;
  a->on(Ev::Tap, "t", [&](Event&) { ++taps; });
  h.tap(*a);
  EXPECT_EQ(taps, 1);
  // The press lands on a and the release on b, which covers x from 200 to 300, so the count stays
  // at 1.
  h.press(50, 50);
  h.release(250, 50);
  EXPECT_EQ(taps, 1);
}

TEST(Slots, AttachingASlotAgainNeverAddsASecondCopy) {
  Harness h;
  auto a = box(0, 0, 100, 100, "a");
  h.stage().addChild(a);
  int first = 0, second = 0, other = 0;
  a->on(Ev::Tap, "check", [&](Event&) { ++first; });
  a->on(Ev::Tap, "check", [&](Event&) { ++second; });
  a->on(Ev::Tap, "other", [&](Event& e) {
    ++other;
    e.currentTarget->off(Ev::Tap, "check");  // detaching during delivery is safe
  });
  // The first tap runs the replacement "check" and then "other", which detaches it; the second tap
  // finds only "other". That gives 1 and 2, while the replaced listener stays at 0.
  h.tap(*a);
  h.tap(*a);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(other, 2);
}

TEST(ObjectEvents, AddedBubblesAndStageMembershipIsAnnounced) {
  Harness h;
  auto outer = std::make_shared<Sprite>();
  h.stage().addChild(outer);
  auto mid = std::make_shared<Sprite>();
  outer->addChild(mid);
  std::vector<std::string> log;
  // Attached after mid was added, so the only addition it can hear is the leaf's, bubbling up
  // through mid.
  outer->on(Ev::Added, "a", [&](Event& e) { log.push_back("added " + e.target->name()); });
  auto leaf = std::make_shared<Sprite>();
  leaf->setName("leaf");
  leaf->on(Ev::AddedToStage, "s", [&](Event&) { log.push_back("on stage"); });
  leaf->on(Ev::RemovedFromStage, "s", [&](Event&) { log.push_back("off stage"); });
  mid->addChild(leaf);
  // The leaf keeps its parent here; it hears that it left the stage because its whole branch did.
  outer->removeFromParent();
  EXPECT_EQ(log, (std::vector<std::string>{"added leaf", "on stage", "off stage"}));
}

TEST(Drag, FollowsThePointerWithinBoundsAndLocksTheCentre) {
  Harness h;
  auto track = std::make_shared<Sprite>();
  track->setPosition(100, 100);
  h.stage().addChild(track);
  auto knob = box(0, 0, 20, 20, "knob");
  track->addChild(knob);
  // The bounds are in the parent's coordinates. With the track at (100, 100), a pointer at (400,
  // 300) is (300, 200) there, and the zero height holds y at 0; a pointer at x 2000 gives 1900,
  // which is held at 599.
  knob->on(Ev::PointerDown, "drag", [&](Event&) { knob->startDrag(true, Rect{0, 0, 599, 0}); });
  h.press(105, 105);
  EXPECT_DOUBLE_EQ(knob->x(), 5);  // its origin jumps onto the pointer
  h.move(400, 300);
  EXPECT_DOUBLE_EQ(knob->x(), 300);
  EXPECT_DOUBLE_EQ(knob->y(), 0);
  h.move(2000, 0);
  EXPECT_DOUBLE_EQ(knob->x(), 599);
  knob->stopDrag();
  h.move(200, 100);
  EXPECT_DOUBLE_EQ(knob->x(), 599);
  // Without lock-centre it keeps its offset to the pointer, unbounded.
  knob->off(Ev::PointerDown, "drag");
  knob->setX(0);
  // The pointer position must be known before the drag starts, since the offset is taken from it.
  // Moving from (110, 110) to (160, 130) then shifts the knob from (0, 0) by (50, 20).
  h.stage().pointerDown(110, 110);
  knob->startDrag();
  h.move(160, 130);
  EXPECT_DOUBLE_EQ(knob->x(), 50);
  EXPECT_DOUBLE_EQ(knob->y(), 20);
}

TEST(HitTests, BoundingBoxAgainstExactShape) {
  Harness h;
  auto s = std::make_shared<Shape>();
  s->graphics().beginFill(0);
  s->graphics().drawCircle(50, 50, 50);
  s->setPosition(100, 0);
  h.stage().addChild(s);
  // The circle's centre is at (150, 50) on the stage. This point is 45 away on both axes, about 64
  // in a straight line, so it is inside the box but beyond the radius of 50.
  EXPECT_TRUE(s->hitTestPoint(105, 5, false));   // inside the box
  EXPECT_FALSE(s->hitTestPoint(105, 5, true));   // outside the circle
  EXPECT_TRUE(s->hitTestPoint(150, 50, true));
  // The circle's box ends at x 200, so a box starting at 195 overlaps it by 5.
  auto other = box(195, 40, 50, 50, "o");
  h.stage().addChild(other);
  EXPECT_TRUE(s->hitTestObject(*other));
  other->setX(200);  // touching edges only
  EXPECT_FALSE(s->hitTestObject(*other));
  EXPECT_DOUBLE_EQ(s->width(), 100);
  // Width is set by way of the scale: 50 asked for over 100 drawn gives 0.5.
  s->setWidth(50);
  EXPECT_DOUBLE_EQ(s->scaleX(), 0.5);
}

}  // namespace

namespace {

TEST(Containers, StackingNamesAndCoordinates) {
  Harness h;
  auto root = std::make_shared<Sprite>();
  root->setPosition(100, 50);
  root->setScale(2);
  h.stage().addChild(root);
  auto a = box(0, 0, 10, 10, "twin");
  auto b = box(20, 0, 10, 10, "twin");
  auto c = box(40, 0, 10, 10, "c");
  root->addChild(a);
  root->addChild(b);
  root->addChild(c);
  EXPECT_EQ(root->getChildByName("twin"), a);  // the first of that name
  root->addChild(a);  // already there: moves to the top
  EXPECT_EQ(root->getChildIndex(a.get()), 2);
  EXPECT_EQ(root->numChildren(), 3);
  // The order is now b, c, a, so the same name finds the other twin.
  EXPECT_EQ(root->getChildByName("twin"), b);
  Point g = c->localToGlobal({5, 5});
  EXPECT_DOUBLE_EQ(g.x, 100 + (40 + 5) * 2);
  EXPECT_DOUBLE_EQ(g.y, 50 + 5 * 2);
  Point l = c->globalToLocal(g);
  EXPECT_NEAR(l.x, 5, 1e-9);
  // With no target the bounds are in stage coordinates: 100 + 40 * 2 is 180, and 10 * 2 is 20
  // wide. Measured in the root, its own position and scale drop out and x is 40.
  Rect r = c->getBounds(nullptr);
  EXPECT_DOUBLE_EQ(r.x, 180);
  EXPECT_DOUBLE_EQ(r.width, 20);
  Rect inRoot = c->getBounds(root.get());
  EXPECT_DOUBLE_EQ(inRoot.x, 40);
  EXPECT_FALSE(root->addChild(root));  // never its own child
  EXPECT_TRUE(root->find("c"));
  // The dot steps down into a child: c is found, but it holds nothing by the second name.
  EXPECT_FALSE(root->find("c.nothing"));
}

}  // namespace
