#pragma once
// SDL events into the runtime: the mouse and the first finger as the one primary pointer
// in stage coordinates, Back and Home keys with their default actions, and the app going
// to the background and coming back. Kept apart from the window so it can be tested with
// hand-made events.
#include <SDL.h>

#include <optional>

#include "platform/letterbox.hpp"
#include "runtime/runtime.hpp"

namespace platform {

class SdlEventRouter {
 public:
  // Where the stage lies in the output, and how window coordinates (SDL's mouse units) map
  // to output pixels (more than 1 on HiDPI screens).
  struct Geometry {
    Letterbox box;
    int outputWidth = 1024, outputHeight = 768;
    double pixelsPerUnitX = 1, pixelsPerUnitY = 1;
  };
  // What the window has to do after an event.
  struct Result {
    bool redraw = false;    // draw at once (a pointer event asked for it)
    bool relayout = false;  // the output size changed
    bool present = false;   // show the last picture again (exposed)
    bool minimize = false;  // Home's default action
    bool quit = false;      // end the loop after this event
    bool cursor = false;    // the pointer moved: update the cursor shape
    bool fullscreen = false;  // F11: switch between full screen and the window
  };

  explicit SdlEventRouter(rt::Runtime& rt) : rt_(rt) {}
  void setGeometry(const Geometry& g) { geo_ = g; }
  const Geometry& geometry() const { return geo_; }

  Result handle(const SDL_Event& e);

  bool inBackground() const { return background_; }
  // The pointer's last position in stage coordinates, while it is over the window.
  std::optional<rt::Point> pointer() const { return pointer_; }

 private:
  rt::Point stagePointFromWindow(double wx, double wy) const;
  rt::Point stagePointFromFinger(float nx, float ny) const;
  void pointer(int kind, rt::Point p, Result& r);
  void goBackground();
  void goForeground();

  rt::Runtime& rt_;
  Geometry geo_;
  bool background_ = false;
  bool mouseDown_ = false;
  std::optional<SDL_FingerID> finger_;  // the finger that is the primary pointer
  std::optional<rt::Point> pointer_;
};

}  // namespace platform
