#pragma once
// The root of the display tree: pointer dispatch, dragging, redraw requests.
#include <memory>
#include <optional>

#include "runtime/display.hpp"

namespace rt {

class Stage : public Container {
 public:
  Stage(double width = 1024, double height = 768);
  ~Stage() override;
  double stageWidth() const { return w_; }
  double stageHeight() const { return h_; }
  double mouseX() const { return mx_; }
  double mouseY() const { return my_; }

  // Input of the primary pointer, in stage coordinates.
  void pointerDown(double x, double y);
  void pointerMove(double x, double y);
  void pointerUp(double x, double y);
  // The object pointer events at (x, y) go to: topmost visible object under the point on
  // its drawn shape, lifted to the nearest container that takes pointer input; nullptr
  // when only the stage is there, and outside the stage's rectangle.
  DisplayObject* hitTarget(double x, double y) const;
  bool handCursorAt(double x, double y) const;

  // Drawing at once after a pointer event, without waiting for the next frame.
  void requestRedraw() { redrawNow_ = true; }
  bool takeRedrawRequest() {
    bool r = redrawNow_;
    redrawNow_ = false;
    return r;
  }

  // Dragging (one object at a time); called by DisplayObject::startDrag/stopDrag.
  void beginDrag(DisplayObject* obj, bool lockCenter, std::optional<Rect> bounds);
  void endDrag(DisplayObject* obj);
  DisplayObject* dragged() const;

  const char* kind() const override { return "Stage"; }

 private:
  void dispatchPointer(Ev type, DisplayObject* target, double x, double y);
  void moveDragged();
  double w_, h_;
  double mx_ = 0, my_ = 0;
  bool redrawNow_ = false;
  std::weak_ptr<DisplayObject> pressed_;
  struct Drag {
    std::weak_ptr<DisplayObject> obj;
    bool lockCenter = false;
    std::optional<Rect> bounds;
    Point offset;
  };
  std::optional<Drag> drag_;
};

}  // namespace rt
