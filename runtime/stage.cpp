/*
 * Turns pointer positions into events on the display tree and moves the one dragged object. Each
 * pointer call stores the position first, since dragging reads it, then searches the tree for a
 * target and sends the event from there up through the parents to the stage. A press is remembered
 * weakly until the release, which adds a tap when both met the same object.
 */
#include "runtime/stage.hpp"

#include "runtime/clip.hpp"

namespace rt {

namespace {

// Pointer events go to interactive objects: containers (and so clips). A hit on a shape,
// a text field or a bitmap belongs to the nearest container above it that takes input.
struct Pick {
  bool hit = false;
  // Null with `hit` set means something solid was met but no container has claimed it yet; an
  // enclosing one still may.
  DisplayObject* target = nullptr;
};

Pick pick(const DisplayObject& o, Point inParent) {
  if (!o.visible()) return {};
  Point lp = o.inverseMatrix().apply(inParent);
  if (!o.isContainer()) {
    if (!o.mouseEnabled()) return {};
    return {o.hitLocal(lp.x, lp.y), nullptr};
  }
  auto& c = static_cast<const Container&>(o);
  auto* self = const_cast<Container*>(&c);
  if (!c.mouseChildren()) {
    if (!c.hitLocal(lp.x, lp.y)) return {};
    if (c.mouseEnabled()) return {true, self};
    return {};  // neither it nor its parts take input: transparent
  }
  const auto& kids = c.children();
  // Last child first, as it lies on top. The first hit ends the search even without a target, so
  // covered siblings get nothing.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    Pick p = pick(**it, lp);
    if (!p.hit) continue;
    if (!p.target && c.mouseEnabled()) p.target = self;
    return p;
  }
  if (auto* g = c.graphicsIfAny(); g && g->hitTest(lp.x, lp.y))
    return {true, c.mouseEnabled() ? self : nullptr};
  return {};
}

}  // namespace

Stage::Stage(double width, double height) : w_(width), h_(height) { setStageRecursive(this); }

Stage::~Stage() = default;

// NaN fails the bounds test too, and the far edges are outside: a width of 1024 takes x = 0 but
// not 1024.
DisplayObject* Stage::hitTarget(double x, double y) const {
  // Whatever is drawn beyond the stage's edge is not shown (the window's bars cover it), so
  // it must not take a finger resting there either.
  if (!(x >= 0 && y >= 0 && x < w_ && y < h_)) return nullptr;
  const auto& kids = children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    Pick p = pick(**it, {x, y});
    if (p.hit) return p.target;
  }
  return nullptr;
}

bool Stage::handCursorAt(double x, double y) const {
  for (DisplayObject* o = hitTarget(x, y); o && o != this; o = o->parent())
    if (o->buttonMode()) return true;
  return false;
}

void Stage::dispatchPointer(Ev type, DisplayObject* target, double x, double y) {
  Event e;
  e.type = type;
  e.bubbles = true;
  e.target = target ? target : this;
  e.stageX = x;
  e.stageY = y;
  // The whole path is held before any listener runs, so one that removes or releases objects
  // cannot cut it short.
  std::vector<std::shared_ptr<EventDispatcher>> chain;
  for (DisplayObject* o = e.target; o; o = o->parent()) chain.push_back(o->shared_from_this());
  if (chain.empty() || chain.back().get() != this) chain.push_back(shared_from_this());
  for (auto& o : chain) {
    o->emit(e);
    if (e.propagationStopped()) break;
  }
}

void Stage::pointerDown(double x, double y) {
  mx_ = x, my_ = y;
  DisplayObject* t = hitTarget(x, y);
  pressed_ = t ? std::weak_ptr<DisplayObject>(std::static_pointer_cast<DisplayObject>(t->shared_from_this()))
               : std::weak_ptr<DisplayObject>(std::static_pointer_cast<DisplayObject>(shared_from_this()));
  dispatchPointer(Ev::PointerDown, t, x, y);
}

void Stage::pointerMove(double x, double y) {
  mx_ = x, my_ = y;
  // Moved before the hit test, so the target is found with the object in its new place.
  moveDragged();
  dispatchPointer(Ev::PointerMove, hitTarget(x, y), x, y);
}

void Stage::pointerUp(double x, double y) {
  mx_ = x, my_ = y;
  DisplayObject* t = hitTarget(x, y);
  // Keeps the raw `t` alive while release listeners run; it is compared and used again below.
  auto keep = t ? t->shared_from_this() : shared_from_this();
  dispatchPointer(Ev::PointerUp, t, x, y);
  auto pressed = pressed_.lock();
  pressed_.reset();
  DisplayObject* tt = t ? t : this;
  // A tap: press and release over the same object, still on the stage.
  if (pressed && pressed.get() == tt && tt->onStage()) dispatchPointer(Ev::Tap, t, x, y);
}

void Stage::beginDrag(DisplayObject* obj, bool lockCenter, std::optional<Rect> bounds) {
  if (!obj) return;
  Drag d;
  d.obj = std::static_pointer_cast<DisplayObject>(obj->shared_from_this());
  d.lockCenter = lockCenter;
  d.bounds = bounds;
  if (auto* p = obj->parent()) {
    Point lp = p->globalToLocal({mx_, my_});
    // Object at 100, pointer at 130: offset -30, so a pointer at 150 later puts the object at 120.
    d.offset = {obj->x() - lp.x, obj->y() - lp.y};
  }
  drag_ = d;
  if (lockCenter) moveDragged();
}

void Stage::endDrag(DisplayObject* obj) {
  if (drag_ && (!obj || drag_->obj.lock().get() == obj)) drag_.reset();
}

DisplayObject* Stage::dragged() const { return drag_ ? drag_->obj.lock().get() : nullptr; }

void Stage::moveDragged() {
  if (!drag_) return;
  auto obj = drag_->obj.lock();
  // An object destroyed or taken off its parent ends the drag.
  if (!obj || !obj->parent()) {
    drag_.reset();
    return;
  }
  Point lp = obj->parent()->globalToLocal({mx_, my_});
  double nx = drag_->lockCenter ? lp.x : lp.x + drag_->offset.x;
  double ny = drag_->lockCenter ? lp.y : lp.y + drag_->offset.y;
  if (drag_->bounds) {
    const Rect& b = *drag_->bounds;
    // Limits the object's own x in parent coordinates, not its outline: x 10 and width 200 turn
    // 250 into 210. The width must not be negative.
    nx = std::clamp(nx, b.x, b.x + b.width);
    ny = std::clamp(ny, b.y, b.y + b.height);
  }
  obj->setX(nx);
  obj->setY(ny);
}

}  // namespace rt
