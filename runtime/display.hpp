#pragma once
// The display tree: display objects, containers (sprites), shapes, text fields, bitmaps.
// Objects are shared; a parent holds its children, a child knows its parent weakly.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/events.hpp"
#include "runtime/filters.hpp"
#include "runtime/geom.hpp"
#include "runtime/graphics.hpp"
#include "runtime/value.hpp"

namespace rt {

class Container;
class Stage;
class Renderer;

class DisplayObject : public EventDispatcher {
 public:
  DisplayObject();
  ~DisplayObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  double x() const { return x_; }
  double y() const { return y_; }
  double scaleX() const { return scaleX_; }
  double scaleY() const { return scaleY_; }
  double rotation() const { return rotation_; }
  double alpha() const { return alpha_; }
  bool visible() const { return visible_; }
  void setX(double v);
  void setY(double v);
  void setPosition(double x, double y) { setX(x), setY(y); }
  void setScaleX(double v);
  void setScaleY(double v);
  void setScale(double v) { setScaleX(v), setScaleY(v); }
  void setRotation(double deg);
  void setAlpha(double v);
  void setVisible(bool v);

  // Bounds in the parent's space; writing them scales the object.
  double width() const;
  double height() const;
  void setWidth(double w);
  void setHeight(double h);

  const ColorTransform& colorTransform() const { return color_; }
  void setColorTransform(const ColorTransform& c);
  const FilterList& filters() const { return filters_; }
  void setFilters(FilterList f);

  bool mouseEnabled() const { return mouseEnabled_; }
  void setMouseEnabled(bool v) { mouseEnabled_ = v; }
  // The hand cursor over this object (and its children).
  bool buttonMode() const { return buttonMode_; }
  void setButtonMode(bool v) { buttonMode_ = v; }

  Container* parent() const { return parent_; }
  std::shared_ptr<Container> parentPtr() const;
  Stage* stage() const { return stage_; }
  bool onStage() const { return stage_ != nullptr; }
  // Removes this object from its parent; gives the reference the parent held.
  std::shared_ptr<DisplayObject> removeFromParent();

  const Matrix& matrix() const;  // placement in the parent
  const Matrix& inverseMatrix() const;
  Matrix concatenatedMatrix() const;  // placement on the stage (or the topmost ancestor)
  Point localToGlobal(Point p) const;
  Point globalToLocal(Point p) const;
  // Bounds in `space`'s coordinates (nullptr: the stage's); an empty object gives a zero rect
  // at its origin.
  Rect getBounds(const DisplayObject* space) const;
  // Bounds in local space, children included; `has` is false when nothing is drawn.
  virtual Rect localBounds(bool* has = nullptr) const;
  bool hitTestObject(const DisplayObject& other) const;
  // (x, y) in stage coordinates; exact tests drawn shapes, else the bounding box.
  bool hitTestPoint(double x, double y, bool exactShape = false) const;
  // Exact test in local coordinates, children included, visible parts only.
  virtual bool hitLocal(double lx, double ly) const;

  // One drag at a time, stage-wide.
  void startDrag(bool lockCenter = false, std::optional<Rect> bounds = std::nullopt);
  void stopDrag();

  // Dynamic properties that code hangs on objects (the level button's `Temp`).
  Value prop(std::string_view key) const;
  void setProp(std::string_view key, Value v);

  // Fields a class exposes by name, for play scripts and debugging.
  void expose(std::string name, std::function<Value()> getter);
  void expose(std::string name, const int& ref);
  void expose(std::string name, const double& ref);
  void expose(std::string name, const std::string& ref);
  void expose(std::string name, const bool& ref);
  std::optional<Value> field(std::string_view name) const;
  std::vector<std::string> fieldNames() const;

  // Drawing: the renderer is handed the tree by renderTree().
  virtual void renderSelf(Renderer& r, const Matrix& m, const ColorTransform& ct) const {}

  // True once code (not the timeline) has moved, scaled, rotated or faded the object;
  // the timeline then leaves its placement alone.
  bool placedByCode() const { return placedByCode_; }
  void timelinePlace(double x, double y, double sx, double sy, double rot, double alpha);

  // Changes on any visual change, to a value no other object has had; the renderer uses it
  // to redraw only what changed.
  uint64_t revision() const { return revision_; }
  virtual bool isContainer() const { return false; }
  virtual class Clip* asClip() { return nullptr; }
  virtual const char* kind() const { return "DisplayObject"; }

 protected:
  void changed();
  friend class Container;
  friend class Stage;
  virtual void setStageRecursive(Stage* s);

 private:
  std::string name_;
  double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, alpha_ = 1;
  bool visible_ = true, mouseEnabled_ = true, buttonMode_ = false, placedByCode_ = false;
  ColorTransform color_;
  FilterList filters_;
  Container* parent_ = nullptr;
  Stage* stage_ = nullptr;
  uint64_t revision_ = 0;
  mutable Matrix matrix_, inverse_;
  mutable bool matrixDirty_ = true, inverseDirty_ = true;
  std::map<std::string, Value, std::less<>> props_;
  std::map<std::string, std::function<Value()>, std::less<>> fields_;
};

using DisplayPtr = std::shared_ptr<DisplayObject>;

class Container : public DisplayObject {
 public:
  ~Container() override;
  // Adds on top; a child already here moves to the top. A child elsewhere is moved here.
  DisplayObject* addChild(DisplayPtr child);
  DisplayObject* addChildAt(DisplayPtr child, int index);
  DisplayPtr removeChild(const DisplayObject* child);
  DisplayPtr removeChildAt(int index);
  void removeChildren();
  int numChildren() const { return static_cast<int>(children_.size()); }
  DisplayPtr getChildAt(int index) const;
  DisplayPtr getChildByName(std::string_view name) const;  // the first of that name
  template <class T>
  std::shared_ptr<T> child(std::string_view name) const {
    return std::dynamic_pointer_cast<T>(getChildByName(name));
  }
  // Dot-separated instance names, "Panel_mc.Home_mc".
  DisplayPtr find(std::string_view path) const;
  template <class T>
  std::shared_ptr<T> findAs(std::string_view path) const {
    return std::dynamic_pointer_cast<T>(find(path));
  }
  int getChildIndex(const DisplayObject* child) const;  // -1 when not a child
  void setChildIndex(const DisplayObject* child, int index);
  bool contains(const DisplayObject* obj) const;  // itself or a descendant
  const std::vector<DisplayPtr>& children() const { return children_; }

  // Pointer events over children target this container instead.
  bool mouseChildren() const { return mouseChildren_; }
  void setMouseChildren(bool v) { mouseChildren_ = v; }

  // The container's own drawing, below its children.
  Graphics& graphics();
  const Graphics* graphicsIfAny() const { return graphics_.get(); }

  Rect localBounds(bool* has = nullptr) const override;
  bool hitLocal(double lx, double ly) const override;
  void renderSelf(Renderer& r, const Matrix& m, const ColorTransform& ct) const override;
  bool isContainer() const override { return true; }
  const char* kind() const override { return "Sprite"; }

 protected:
  void setStageRecursive(Stage* s) override;
  // Hooks for clips that track their timeline children.
  virtual void childRemoved(DisplayObject* child) {}

 private:
  void attach(DisplayPtr child, int index);
  std::vector<DisplayPtr> children_;
  std::unique_ptr<Graphics> graphics_;
  bool mouseChildren_ = true;
};

using Sprite = Container;

class Shape : public DisplayObject {
 public:
  Shape() : graphics_(std::make_shared<Graphics>()) {}
  // Shares immutable drawing (a timeline shape); the first write makes a private copy.
  explicit Shape(std::shared_ptr<const Graphics> shared)
      : graphics_(std::const_pointer_cast<Graphics>(std::move(shared))), shared_(true) {}
  Graphics& graphics();
  const Graphics& graphics() const { return *graphics_; }
  Rect localBounds(bool* has = nullptr) const override;
  bool hitLocal(double lx, double ly) const override;
  void renderSelf(Renderer& r, const Matrix& m, const ColorTransform& ct) const override;
  const char* kind() const override { return "Shape"; }

 private:
  std::shared_ptr<Graphics> graphics_;
  bool shared_ = false;
};

struct TextFormat {
  std::string font = "Sans";
  double size = 24;
  uint32_t color = 0x000000;
  bool bold = false;
  enum Align : uint8_t { Left, Center, Right } align = Left;
};

// A text field: a box of `boxWidth` x `boxHeight` whose text code can set.
class TextField : public DisplayObject {
 public:
  const std::string& text() const { return text_; }
  void setText(std::string t);
  const TextFormat& format() const { return format_; }
  void setFormat(const TextFormat& f);
  double boxWidth() const { return w_; }
  double boxHeight() const { return h_; }
  void setBox(double w, double h);
  Rect localBounds(bool* has = nullptr) const override;
  bool hitLocal(double lx, double ly) const override;
  void renderSelf(Renderer& r, const Matrix& m, const ColorTransform& ct) const override;
  const char* kind() const override { return "TextField"; }

 private:
  std::string text_;
  TextFormat format_;
  double w_ = 100, h_ = 30;
};

// Decoded picture, premultiplied ARGB32 (the native layout of the renderer).
struct BitmapData {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // width * height, row-major
  uint64_t id = 0;               // unique per decoded picture, for renderer caches
  static std::shared_ptr<BitmapData> create(int w, int h, uint32_t fill = 0);
};

class Bitmap : public DisplayObject {
 public:
  explicit Bitmap(std::shared_ptr<const BitmapData> data = nullptr, bool smoothing = false)
      : data_(std::move(data)), smoothing_(smoothing) {}
  const std::shared_ptr<const BitmapData>& data() const { return data_; }
  void setData(std::shared_ptr<const BitmapData> d);
  bool smoothing() const { return smoothing_; }
  void setSmoothing(bool s);
  Rect localBounds(bool* has = nullptr) const override;
  bool hitLocal(double lx, double ly) const override;
  void renderSelf(Renderer& r, const Matrix& m, const ColorTransform& ct) const override;
  const char* kind() const override { return "Bitmap"; }

 private:
  std::shared_ptr<const BitmapData> data_;
  bool smoothing_;
};

}  // namespace rt
