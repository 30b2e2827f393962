/*
 * Keeps a tree of display objects and turns it into bounds, hit tests and draw calls. Placement
 * setters store a value, mark the cached matrices stale and take a new revision; the matrices are
 * rebuilt when next read. Edits to a container's list change the list and the parent pointer first
 * and emit events afterwards, so listeners see the new tree and may change it again. Stage
 * membership then spreads down from parent to child. Drawing is a separate walk that changes
 * nothing in the tree and combines matrices and colours on the way down.
 */
#include "runtime/display.hpp"

#include <algorithm>
#include <atomic>

#include "runtime/log.hpp"
#include "runtime/renderer.hpp"
#include "runtime/stage.hpp"

namespace rt {

// ---------------------------------------------------------------- DisplayObject

namespace {
// Revisions come from one counter, so no two objects ever share one. A renderer that
// remembers objects by address then never mistakes a new object for the freed one it
// replaced (a scene's new background where the old one was, same place, same size).
std::atomic<uint64_t> revisions{0};
// fetch_add gives the old value, so the first revision is 1. Relaxed order is enough because only
// the uniqueness of the number matters.
uint64_t nextRevision() { return revisions.fetch_add(1, std::memory_order_relaxed) + 1; }
}  // namespace

DisplayObject::DisplayObject() : revision_(nextRevision()) {}
DisplayObject::~DisplayObject() = default;

void DisplayObject::changed() { revision_ = nextRevision(); }

// The code flag is set before the equality test: setX(5) on an object already at 5 keeps its
// matrix and revision, yet still takes it away from the timeline.
#define RT_SETTER(fn, member)  \
  void DisplayObject::fn(double v) { \
    placedByCode_ = true;          \
    if (member == v) return;       \
    member = v;                    \
    matrixDirty_ = inverseDirty_ = true; \
    changed();                     \
  }
RT_SETTER(setX, x_)
RT_SETTER(setY, y_)
RT_SETTER(setScaleX, scaleX_)
RT_SETTER(setScaleY, scaleY_)
RT_SETTER(setRotation, rotation_)
RT_SETTER(setAlpha, alpha_)
#undef RT_SETTER

void DisplayObject::setVisible(bool v) {
  // Unlike the placement setters this leaves placedByCode_ alone, so hiding an object does not
  // count as placing it.
  if (visible_ == v) return;
  visible_ = v;
  changed();
}

// Writes the placement without setting placedByCode_, which is what tells a timeline move from one
// made by code. The flag is not tested here, so the caller has to check it first. If all six
// values match, the revision stays and a still object needs no redraw.
void DisplayObject::timelinePlace(double x, double y, double sx, double sy, double rot,
                                  double alpha) {
  if (x_ == x && y_ == y && scaleX_ == sx && scaleY_ == sy && rotation_ == rot && alpha_ == alpha)
    return;
  x_ = x, y_ = y, scaleX_ = sx, scaleY_ = sy, rotation_ = rot, alpha_ = alpha;
  matrixDirty_ = inverseDirty_ = true;
  changed();
}

void DisplayObject::setColorTransform(const ColorTransform& c) {
  color_ = c;
  // No comparison is made, so setting an equal value still takes a new revision.
  changed();
}

void DisplayObject::setFilters(FilterList f) {
  filters_ = std::move(f);
  changed();
}

std::shared_ptr<Container> DisplayObject::parentPtr() const {
  if (!parent_) return nullptr;
  return std::static_pointer_cast<Container>(parent_->shared_from_this());
}

// The result may be the last owner of the object; a caller that drops it then destroys the object.
std::shared_ptr<DisplayObject> DisplayObject::removeFromParent() {
  if (!parent_) return nullptr;
  return parent_->removeChild(this);
}

const Matrix& DisplayObject::matrix() const {
  if (matrixDirty_) {
    // Without rotation the matrix is written down directly: scales 2 and 3 at (10, 20) give {2, 0,
    // 0, 3, 10, 20}.
    matrix_ = rotation_ == 0 ? Matrix{scaleX_, 0, 0, scaleY_, x_, y_}
                             : Matrix::compose(x_, y_, scaleX_, scaleY_, rotation_);
    matrixDirty_ = false;
  }
  return matrix_;
}

const Matrix& DisplayObject::inverseMatrix() const {
  // The inverse has its own flag because matrix() clears only matrixDirty_; with one shared flag,
  // reading the forward matrix would hide that the inverse is stale.
  if (inverseDirty_) {
    inverse_ = matrix().inverted();
    inverseDirty_ = false;
  }
  return inverse_;
}

// Each parent's matrix goes on the left, so a point passes through the object's own matrix first
// and the topmost ancestor's last. With parent B inside A the result is A * B * own. It is
// computed afresh on each call.
Matrix DisplayObject::concatenatedMatrix() const {
  Matrix m = matrix();
  for (const DisplayObject* p = parent_; p; p = p->parent_) m = p->matrix() * m;
  return m;
}

Point DisplayObject::localToGlobal(Point p) const { return concatenatedMatrix().apply(p); }
Point DisplayObject::globalToLocal(Point p) const {
  return concatenatedMatrix().inverted().apply(p);
}

Rect DisplayObject::localBounds(bool* has) const {
  if (has) *has = false;
  return {};
}

Rect DisplayObject::getBounds(const DisplayObject* space) const {
  bool has = false;
  Rect local = localBounds(&has);
  Matrix toStage = concatenatedMatrix();
  // Goes up to the stage and back down through the inverse of the other object's stage matrix, so
  // neither object has to be an ancestor of the other.
  Matrix m = space ? space->concatenatedMatrix().inverted() * toStage : toStage;
  if (!has) {
    Point o = m.apply({0, 0});
    return {o.x, o.y, 0, 0};
  }
  return m.applyRect(local);
}

double DisplayObject::width() const {
  bool has = false;
  Rect r = localBounds(&has);
  // Only the object's own matrix is applied, so its scale and rotation count but those of its
  // parents do not.
  return has ? matrix().applyRect(r).width : 0;
}

double DisplayObject::height() const {
  bool has = false;
  Rect r = localBounds(&has);
  return has ? matrix().applyRect(r).height : 0;
}

void DisplayObject::setWidth(double w) {
  bool has = false;
  Rect r = localBounds(&has);
  // Nothing drawn or a zero width leaves the scale alone and avoids dividing by zero. The divisor
  // is the unscaled local width, so calls do not compound: local width 50 and w 100 give scaleX 2
  // whatever the scale was before.
  if (!has || r.width <= 0) return;
  setScaleX(w / r.width);
}

void DisplayObject::setHeight(double h) {
  bool has = false;
  Rect r = localBounds(&has);
  if (!has || r.height <= 0) return;
  setScaleY(h / r.height);
}

bool DisplayObject::hitTestObject(const DisplayObject& other) const {
  return getBounds(nullptr).intersects(other.getBounds(nullptr));
}

bool DisplayObject::hitTestPoint(double x, double y, bool exactShape) const {
  if (!exactShape) return getBounds(nullptr).contains(x, y);
  Point l = globalToLocal({x, y});
  // Hidden children are skipped further down, but this object's own visible flag is not looked at.
  return hitLocal(l.x, l.y);
}

bool DisplayObject::hitLocal(double, double) const { return false; }

void DisplayObject::startDrag(bool lockCenter, std::optional<Rect> bounds) {
  // Off the stage there is nothing to run the drag, so the call does nothing.
  if (stage_) stage_->beginDrag(this, lockCenter, bounds);
}

void DisplayObject::stopDrag() {
  if (stage_) stage_->endDrag(this);
}

Value DisplayObject::prop(std::string_view key) const {
  auto it = props_.find(key);
  return it == props_.end() ? Value{} : it->second;
}

void DisplayObject::setProp(std::string_view key, Value v) { props_[std::string(key)] = std::move(v); }

void DisplayObject::expose(std::string name, std::function<Value()> getter) {
  fields_[std::move(name)] = std::move(getter);
}
// The reference overloads capture the variable itself, so field() reads its value at that moment.
// The variable has to live as long as the entry, as a member of the exposing object does.
void DisplayObject::expose(std::string name, const int& ref) {
  expose(std::move(name), [&ref] { return Value{double(ref)}; });
}
void DisplayObject::expose(std::string name, const double& ref) {
  expose(std::move(name), [&ref] { return Value{ref}; });
}
void DisplayObject::expose(std::string name, const std::string& ref) {
  expose(std::move(name), [&ref] { return Value{ref}; });
}
void DisplayObject::expose(std::string name, const bool& ref) {
  expose(std::move(name), [&ref] { return Value{ref}; });
}

std::optional<Value> DisplayObject::field(std::string_view name) const {
  // An exposed field hides a dynamic property of the same name.
  if (auto it = fields_.find(name); it != fields_.end()) return it->second();
  if (auto it = props_.find(name); it != props_.end()) return it->second;
  return std::nullopt;
}

// Exposed fields come first, then properties, each group in sorted order; a name present in both
// is listed twice.
std::vector<std::string> DisplayObject::fieldNames() const {
  std::vector<std::string> out;
  for (auto& [k, v] : fields_) out.push_back(k);
  for (auto& [k, v] : props_) out.push_back(k);
  return out;
}

void DisplayObject::setStageRecursive(Stage* s) {
  if (stage_ == s) return;
  bool leaving = stage_ && !s;
  if (leaving) {
    // The drag ends while stage_ still points to the stage. The pointer is cleared before the
    // event, so RemovedFromStage listeners already see the object off the stage.
    if (stage_->dragged() == this) stage_->endDrag(this);
    stage_ = nullptr;
    emit(Ev::RemovedFromStage);
  } else {
    stage_ = s;
    if (s) emit(Ev::AddedToStage);
  }
}

// ---------------------------------------------------------------- Container

Container::~Container() {
  // Children held elsewhere outlive the container, and their raw parent pointer would dangle. No
  // removal events are sent here.
  for (auto& c : children_) c->parent_ = nullptr;
}

DisplayObject* Container::addChild(DisplayPtr child) {
  return addChildAt(std::move(child), numChildren());
}

DisplayObject* Container::addChildAt(DisplayPtr child, int index) {
  if (!child) return nullptr;
  // A cycle would make the walks up the parents and the recursion down the children endless.
  if (child.get() == this || (child->isContainer() &&
                              static_cast<Container*>(child.get())->contains(this))) {
    logWarn("addChild: an object can't contain itself or an ancestor");
    return nullptr;
  }
  // The list does not grow in this case, so the last valid index is one lower: with 3 children
  // addChild passes 3, which becomes 2. No events are sent.
  if (child->parent_ == this) {
    // Already here: only the stacking changes (addChild moves it to the top).
    setChildIndex(child.get(), std::min(index, numChildren() - 1));
    return child.get();
  }
  if (child->parent_) child->parent_->removeChild(child.get());
  DisplayObject* raw = child.get();
  // The index is clamped after the removal above, because its listeners may have changed this
  // container's children too.
  attach(std::move(child), std::clamp(index, 0, numChildren()));
  return raw;
}

void Container::attach(DisplayPtr child, int index) {
  DisplayObject* c = child.get();
  // The list gets a copy of the pointer. The parameter keeps the child alive while listeners run,
  // even if one removes it, so c stays valid to the end.
  children_.insert(children_.begin() + index, child);
  c->parent_ = this;
  changed();
  // Added bubbles from the child through its new ancestors.
  Event e;
  e.type = Ev::Added;
  e.bubbles = true;
  e.target = c;
  // The path is fixed and held by shared pointers before the first listener runs, so a listener
  // that rearranges the tree neither changes the route nor frees an object on it.
  std::vector<std::shared_ptr<EventDispatcher>> chain;
  for (DisplayObject* o = c; o; o = o->parent_)
    if (o->hasAny(Ev::Added)) chain.push_back(o->shared_from_this());
  for (auto& o : chain) {
    o->emit(e);
    if (e.propagationStopped()) break;
  }
  // A listener may have taken the child away again, hence the parent test. AddedToStage thus comes
  // after Added.
  if (stage() && c->parent_ == this) c->setStageRecursive(stage());
}

DisplayPtr Container::removeChild(const DisplayObject* child) {
  int i = getChildIndex(child);
  return i < 0 ? nullptr : removeChildAt(i);
}

DisplayPtr Container::removeChildAt(int index) {
  if (index < 0 || index >= numChildren()) return nullptr;
  // This copy keeps the child alive after the erase, through the hook and the events, and is
  // handed to the caller.
  DisplayPtr c = children_[static_cast<size_t>(index)];
  children_.erase(children_.begin() + index);
  c->parent_ = nullptr;
  changed();
  childRemoved(c.get());
  // Sent to the child alone, without bubbling. Its listeners find parent() null but stage() still
  // set; RemovedFromStage follows.
  c->emit(Ev::Removed);
  if (c->stage_) c->setStageRecursive(nullptr);
  return c;
}

// Taking the last child each time means no others shift, and testing the list afresh also removes
// children that listeners add meanwhile.
void Container::removeChildren() {
  while (!children_.empty()) removeChildAt(numChildren() - 1);
}

DisplayPtr Container::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

DisplayPtr Container::getChildByName(std::string_view name) const {
  for (auto& c : children_)
    if (c->name() == name) return c;
  return nullptr;
}

// Handles one segment per pass. For "Panel_mc.Home_mc" the first pass finds Panel_mc among the
// direct children and cuts the path after the dot; the second finds Home_mc inside it and stops.
// An empty path, a missing name or a step into something that is not a container gives null.
DisplayPtr Container::find(std::string_view path) const {
  const Container* cur = this;
  DisplayPtr found;
  while (!path.empty()) {
    auto dot = path.find('.');
    std::string_view seg = path.substr(0, dot);
    if (!cur) return nullptr;
    found = cur->getChildByName(seg);
    if (!found) return nullptr;
    if (dot == std::string_view::npos) break;
    path.remove_prefix(dot + 1);
    cur = found->isContainer() ? static_cast<const Container*>(found.get()) : nullptr;
  }
  return found;
}

int Container::getChildIndex(const DisplayObject* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return static_cast<int>(i);
  return -1;
}

// The index is the position after the move. In [A, B, C], moving A to 2 first leaves [B, C], then
// inserts at 2 for [B, C, A].
void Container::setChildIndex(const DisplayObject* child, int index) {
  int i = getChildIndex(child);
  if (i < 0) return;
  index = std::clamp(index, 0, numChildren() - 1);
  if (i == index) return;
  DisplayPtr c = children_[static_cast<size_t>(i)];
  children_.erase(children_.begin() + i);
  children_.insert(children_.begin() + index, std::move(c));
  changed();
}

bool Container::contains(const DisplayObject* obj) const {
  for (const DisplayObject* o = obj; o; o = o->parent()) {
    if (o == this) return true;
  }
  return false;
}

Graphics& Container::graphics() {
  if (!graphics_) graphics_ = std::make_unique<Graphics>();
  // The caller draws after this returns, so the call itself counts as the change. Drawing later
  // through a kept reference does not renew the container's revision; ask again instead.
  changed();
  return *graphics_;
}

Rect Container::localBounds(bool* has) const {
  bool any = false;
  Rect r;
  if (graphics_ && !graphics_->isEmpty()) {
    r = graphics_->bounds();
    any = true;
  }
  for (auto& c : children_) {
    if (!c->visible()) continue;
    bool h = false;
    Rect cb = c->localBounds(&h);
    if (!h) continue;
    Rect t = c->matrix().applyRect(cb);
    // The first box is taken as it is, because uniting it with the empty default could stretch the
    // result to the origin.
    r = any ? r.united(t) : t;
    any = true;
  }
  if (has) *has = any;
  return any ? r : Rect{};
}

bool Container::hitLocal(double lx, double ly) const {
  // Goes from the topmost child down and leaves the container's own drawing, which lies beneath
  // them, for last.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    auto& c = *it;
    if (!c->visible()) continue;
    Point p = c->inverseMatrix().apply({lx, ly});
    if (c->hitLocal(p.x, p.y)) return true;
  }
  return graphics_ && graphics_->hitTest(lx, ly);
}

void Container::setStageRecursive(Stage* s) {
  DisplayObject::setStageRecursive(s);
  if (stage() != s) return;  // a listener moved us meanwhile
  // Listeners may add or remove children during the walk, so it runs over a copy. Children removed
  // meanwhile fail the parent test, and added ones get their stage from attach.
  auto kids = children_;
  for (auto& c : kids)
    if (c->parent() == this) c->setStageRecursive(s);
}

void Container::renderSelf(Renderer& r, const Matrix& m, const ColorTransform& ct) const {
  if (graphics_ && !graphics_->isEmpty()) r.drawGraphics(*graphics_, m, ct);
}

// ---------------------------------------------------------------- Shape, text, bitmap

Graphics& Shape::graphics() {
  // The constructor cast away const, so writing without this copy would alter the drawing for its
  // other holders. On a non-const Shape even a read through graphics() makes the copy.
  if (shared_) {
    graphics_ = std::make_shared<Graphics>(*graphics_);
    shared_ = false;
  }
  changed();
  return *graphics_;
}
Rect Shape::localBounds(bool* has) const {
  bool any = !graphics_->isEmpty();
  if (has) *has = any;
  return any ? graphics_->bounds() : Rect{};
}
bool Shape::hitLocal(double lx, double ly) const {
  if (!graphics_->bounds().contains(lx, ly)) return false;
  return graphics_->hitTest(lx, ly);
}
void Shape::renderSelf(Renderer& r, const Matrix& m, const ColorTransform& ct) const {
  if (!graphics_->isEmpty()) r.drawGraphics(*graphics_, m, ct);
}

void TextField::setText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  changed();
}
void TextField::setFormat(const TextFormat& f) {
  format_ = f;
  changed();
}
void TextField::setBox(double w, double h) {
  w_ = w, h_ = h;
  changed();
}
// The box counts even when the text is empty, so an empty field still has bounds and can be hit.
Rect TextField::localBounds(bool* has) const {
  if (has) *has = true;
  return {0, 0, w_, h_};
}
bool TextField::hitLocal(double lx, double ly) const { return Rect{0, 0, w_, h_}.contains(lx, ly); }
void TextField::renderSelf(Renderer& r, const Matrix& m, const ColorTransform& ct) const {
  if (!text_.empty()) r.drawText(*this, m, ct);
}

std::shared_ptr<BitmapData> BitmapData::create(int w, int h, uint32_t fill) {
  static std::atomic<uint64_t> ids{0};
  auto b = std::make_shared<BitmapData>();
  // Negative sizes become 0 before the casts below, which would otherwise turn them into huge
  // counts. Casting before multiplying keeps large pictures from overflowing int.
  b->width = std::max(0, w);
  b->height = std::max(0, h);
  b->pixels.assign(static_cast<size_t>(b->width) * static_cast<size_t>(b->height), fill);
  b->id = ++ids;
  return b;
}

void Bitmap::setData(std::shared_ptr<const BitmapData> d) {
  data_ = std::move(d);
  changed();
}
void Bitmap::setSmoothing(bool s) {
  smoothing_ = s;
  changed();
}
Rect Bitmap::localBounds(bool* has) const {
  bool any = data_ && data_->width > 0 && data_->height > 0;
  if (has) *has = any;
  return any ? Rect{0, 0, double(data_->width), double(data_->height)} : Rect{};
}
// The whole rectangle counts as hit, transparent pixels included.
bool Bitmap::hitLocal(double lx, double ly) const {
  return data_ && Rect{0, 0, double(data_->width), double(data_->height)}.contains(lx, ly);
}
void Bitmap::renderSelf(Renderer& r, const Matrix& m, const ColorTransform& ct) const {
  if (data_ && data_->width > 0) r.drawBitmap(*data_, smoothing_, m, ct);
}

// ---------------------------------------------------------------- drawing the tree

namespace {
void renderNode(const DisplayObject& o, Renderer& r, const Matrix& parentM,
                const ColorTransform& parentCT) {
  if (!o.visible()) return;
  Matrix m = parentM * o.matrix();
  ColorTransform own = o.colorTransform();
  own.alphaMultiplier *= o.alpha();
  // Both alpha parts are scaled, so a half-faded object with an offset of 40 adds only 20.
  own.alphaOffset *= o.alpha();
  ColorTransform ct = parentCT.concat(own);
  bool layer = !o.filters().empty();
  if (layer) {
    bool has = false;
    Rect b = o.localBounds(&has);
    // Returning before beginLayer keeps begin and end calls paired.
    if (!has) return;
    r.beginLayer(o, m.applyRect(b));
  }
  o.renderSelf(r, m, ct);
  if (o.isContainer()) {
    // Children are drawn in list order, so later ones cover earlier ones. The layer is closed
    // after them so that filters act on the whole subtree.
    for (auto& c : static_cast<const Container&>(o).children()) renderNode(*c, r, m, ct);
  }
  if (layer) r.endLayer(o, o.filters(), m);
}
}  // namespace

// The root's own matrix is applied on top of base, but its ancestors are not consulted; their
// placement has to come in through base.
void renderTree(const DisplayObject& root, Renderer& r, const Matrix& base) {
  renderNode(root, r, base, ColorTransform{});
}

}  // namespace rt
