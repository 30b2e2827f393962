/*
 * Turns each SDL event into calls on the runtime's stage and app, and returns flags telling the
 * window loop what is left to do. Mouse and touch compete for one pointer: whichever presses first
 * holds it, through mouseDown_ or finger_, until its own release. Positions go through the
 * geometry last set, so setGeometry has to follow a layout before more events are handled.
 * background_ makes deactivate and activate alternate, however many events report the same change.
 */
#include "platform/sdl_events.hpp"

namespace platform {

namespace {
enum { Down, Move, Up };
}

// With 2 pixels per unit, mouse x 100 becomes output pixel 200 before the letterbox maps it to the
// stage.
rt::Point SdlEventRouter::stagePointFromWindow(double wx, double wy) const {
  return geo_.box.toStage(wx * geo_.pixelsPerUnitX, wy * geo_.pixelsPerUnitY);
}

rt::Point SdlEventRouter::stagePointFromFinger(float nx, float ny) const {
  // Finger positions are fractions of the window.
  return geo_.box.toStage(static_cast<double>(nx) * geo_.outputWidth,
                          static_cast<double>(ny) * geo_.outputHeight);
}

void SdlEventRouter::pointer(int kind, rt::Point p, Result& r) {
  auto& stage = rt_.stage();
  pointer_ = p;
  if (kind == Down) stage.pointerDown(p.x, p.y);
  if (kind == Move) stage.pointerMove(p.x, p.y);
  if (kind == Up) stage.pointerUp(p.x, p.y);
  // Read after the stage call, so it includes a redraw that this very press, move or release asked
  // for.
  r.redraw = stage.takeRedrawRequest();
  r.cursor = true;
}

void SdlEventRouter::goBackground() {
  // Going to the background on mobile brings two events; only the first gets past this check.
  if (background_) return;
  background_ = true;
  rt_.app().deactivate();
}

void SdlEventRouter::goForeground() {
  // A window shown for the first time was never in the background, so activate is not called for
  // it.
  if (!background_) return;
  background_ = false;
  rt_.app().activate();
}

SdlEventRouter::Result SdlEventRouter::handle(const SDL_Event& e) {
  Result r;
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      r.quit = true;
      break;

    // Mouse. Events SDL makes up from touches are dropped: the finger events carry them.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || finger_) break;
      mouseDown_ = true;
      pointer(Down, stagePointFromWindow(e.button.x, e.button.y), r);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || finger_) break;
      pointer(Move, stagePointFromWindow(e.motion.x, e.motion.y), r);
      break;
    case SDL_MOUSEBUTTONUP:
      // A release counts only after an accepted press, so one whose press a finger blocked never
      // reaches the stage.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      pointer(Up, stagePointFromWindow(e.button.x, e.button.y), r);
      break;

    // Touch: the first finger down is the primary pointer until it lifts; others are ignored.
    case SDL_FINGERDOWN:
      if (finger_ || mouseDown_) break;
      finger_ = e.tfinger.fingerId;
      pointer(Down, stagePointFromFinger(e.tfinger.x, e.tfinger.y), r);
      break;
    case SDL_FINGERMOTION:
      if (!finger_ || *finger_ != e.tfinger.fingerId) break;
      pointer(Move, stagePointFromFinger(e.tfinger.x, e.tfinger.y), r);
      break;
    case SDL_FINGERUP:
      if (!finger_ || *finger_ != e.tfinger.fingerId) break;
      // A second finger still down does not take over: its id matches nothing until it lifts and
      // presses again.
      finger_.reset();
      pointer(Up, stagePointFromFinger(e.tfinger.x, e.tfinger.y), r);
      break;

    case SDL_KEYDOWN: {
      if (e.key.repeat) break;
      rt::Key k = rt::Key::Unknown;
      SDL_Keycode sym = e.key.keysym.sym;
      // The window's own key, as desktop programs have it; the app never hears it.
      if (sym == SDLK_F11) {
        r.fullscreen = true;
        break;
      }
      if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) k = rt::Key::Back;
      if (sym == SDLK_AC_HOME) k = rt::Key::Home;
      if (k == rt::Key::Unknown) break;
      // True means the app took the key, which cancels the default action below.
      bool suppressed = rt_.app().keyDown(k);
      if (!suppressed) {
        // The device's default actions: Back closes the app, Home sends it away.
        if (k == rt::Key::Back) {
          rt_.app().quit();
        } else {
          r.minimize = true;
        }
      }
      r.redraw = rt_.stage().takeRedrawRequest();
      break;
    }

    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
          goBackground();
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          goForeground();
          r.present = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          r.relayout = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          r.present = true;
          break;
        case SDL_WINDOWEVENT_LEAVE:
          // With no pointer, the cursor update falls back to the arrow.
          pointer_.reset();
          r.cursor = true;
          break;
        default:
          break;  // a mere loss of focus is not a background
      }
      break;

    // Mobile lifecycle.
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      goBackground();
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      goForeground();
      r.present = true;
      break;

    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // The size may be unchanged, but a relayout also makes the window build a new texture and
      // upload the whole picture, which lost render contents need.
      r.relayout = true;
      break;

    default:
      break;
  }
  return r;
}

}  // namespace platform
