#include "platform/window.hpp"

#include <SDL.h>
#include <cairo.h>
#include <fcntl.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/boot.hpp"
#include "platform/sdl_audio.hpp"
#include "platform/sdl_events.hpp"
#include "platform/sdl_services.hpp"
#include "render/cairo_renderer.hpp"
#include "runtime/log.hpp"

namespace platform {

namespace {

constexpr uint32_t kStageBackground = 0xFFFFFF;

// The heap's free pages go back to the system only when it is trimmed: glibc keeps what a
// scene's pictures held otherwise, and they are made and dropped in bursts (a level's first
// scenes: 8 MB at 1080p, given back only at the next trim). A trim walks every free chunk
// (0.5 to 2 ms), so it runs after a frame, at most once a second: when the process grew by
// kTrimGrowth since the last one, and every kTrimFrames anyway.
constexpr uint64_t kTrimCheckFrames = rt::kFrameRate;
constexpr uint64_t kTrimFrames = 10 * rt::kFrameRate;
constexpr size_t kTrimGrowth = 2u << 20;
constexpr uint64_t kCursorRecheckFrames = rt::kFrameRate / 2;

// What decides where input goes, apart from what is drawn: which objects take input and
// show the hand, over the shown tree. Hidden objects take none; showing one is damage.
uint64_t inputState(const rt::DisplayObject& o, uint64_t h) {
  if (!o.visible()) return h;
  uint64_t bits = (o.mouseEnabled() ? 1u : 0u) | (o.buttonMode() ? 2u : 0u);
  const auto* c = o.isContainer() ? static_cast<const rt::Container*>(&o) : nullptr;
  if (c && c->mouseChildren()) bits |= 4u;
  h = (h ^ (reinterpret_cast<uintptr_t>(&o) * 8 + bits)) * 0x100000001b3ull;
  if (c)
    for (const auto& kid : c->children())
      if (kid) h = inputState(*kid, h);
  return h;
}

// Room a window manager's frame takes (title bar, edges), known only once it is shown.
constexpr int kFrameAllowanceW = 16, kFrameAllowanceH = 40;

// The largest size of the asked shape that fits the usable part of the screen the window
// opens on, frame included; the asked size itself when it fits.
void fitScreen(int& w, int& h) {
  SDL_Rect usable;
  if (w <= 0 || h <= 0 || SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  int roomW = usable.w - kFrameAllowanceW, roomH = usable.h - kFrameAllowanceH;
  if (roomW <= 0 || roomH <= 0 || (w <= roomW && h <= roomH)) return;
  double scale = std::min(static_cast<double>(roomW) / w, static_cast<double>(roomH) / h);
  w = std::max(1, static_cast<int>(std::floor(w * scale)));
  h = std::max(1, static_cast<int>(std::floor(h * scale)));
}

// The process's resident bytes, 0 when unknown.
size_t residentBytes() {
  int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128];
  ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return 0;
  text[n] = '\0';
  unsigned long long total = 0, resident = 0;
  if (std::sscanf(text, "%llu %llu", &total, &resident) != 2) return 0;
  return static_cast<size_t>(resident) * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

class HeapTrimmer {
 public:
  void afterFrame(uint64_t frame) {
#if defined(__GLIBC__)
    if (frame % kTrimCheckFrames != 0) return;
    size_t now = residentBytes();
    trimmedAt_ = std::min(trimmedAt_, now);
    if (frame % kTrimFrames != 0 && now < trimmedAt_ + kTrimGrowth) return;
    malloc_trim(0);
    trimmedAt_ = residentBytes();
#else
    (void)frame;
#endif
  }

 private:
  size_t trimmedAt_ = 0;
};

// How the picture reaches the display: the window's own surface (no GL stack, only the
// changed rectangles sent), or SDL's renderer (a texture drawn and presented whole).
enum class PresentPath { Surface, Renderer };

// TAMORELO_PRESENT=renderer picks SDL's renderer; the window surface otherwise.
PresentPath presentPathFromEnvironment() {
  const char* v = std::getenv("TAMORELO_PRESENT");
  if (v && std::string(v) == "renderer") return PresentPath::Renderer;
  if (v && *v && std::string(v) != "surface")
    rt::logWarn(std::string("TAMORELO_PRESENT=") + v + " is neither surface nor renderer; using surface");
  return PresentPath::Surface;
}

// Copies rectangle `r` of the stage picture (cairo's ARGB32, opaque) into `dst` at
// (dx, dy): row by row where the surface has the same 32-bit layout, converted otherwise.
void copyPixels(const unsigned char* src, int stride, const SDL_Rect& r, SDL_Surface* dst, int dx,
                int dy) {
  const unsigned char* from = src + static_cast<ptrdiff_t>(r.y) * stride + r.x * 4;
  auto* to = static_cast<unsigned char*>(dst->pixels) + static_cast<ptrdiff_t>(dy) * dst->pitch +
             dx * dst->format->BytesPerPixel;
  uint32_t f = dst->format->format;
  if (f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888) {
    for (int y = 0; y < r.h; ++y)
      std::memcpy(to + static_cast<ptrdiff_t>(y) * dst->pitch, from + static_cast<ptrdiff_t>(y) * stride,
                  static_cast<size_t>(r.w) * 4);
  } else {
    SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, from, stride, f, to, dst->pitch);
  }
}

// The stage picture drawn straight into the window surface, where that surface has cairo's
// pixel layout and the stage's rows start on 64-byte boundaries in it as in the renderer's
// own surfaces (so it shows the same pixels): no second full-size picture (25 MB at 4K) and
// no copy. nullptr where it cannot be.
cairo_surface_t* stageInWindowSurface(SDL_Surface* ws, const Letterbox& box) {
  if (!ws || SDL_MUSTLOCK(ws) || !ws->pixels) return nullptr;
  uint32_t f = ws->format->format;
  if (f != SDL_PIXELFORMAT_ARGB8888 && f != SDL_PIXELFORMAT_RGB888) return nullptr;
  if (box.x < 0 || box.y < 0 || box.x + box.width > ws->w || box.y + box.height > ws->h) return nullptr;
  auto* first = static_cast<unsigned char*>(ws->pixels) + static_cast<ptrdiff_t>(box.y) * ws->pitch + box.x * 4;
  if (ws->pitch % 64 != 0 || reinterpret_cast<uintptr_t>(first) % 64 != 0) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create_for_data(first, CAIRO_FORMAT_ARGB32, box.width,
                                                          box.height, ws->pitch);
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) return s;
  cairo_surface_destroy(s);
  return nullptr;
}

class Window {
 public:
  Window() = default;
  ~Window() {
    if (surface_) cairo_surface_destroy(surface_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (cursorHand_) SDL_FreeCursor(cursorHand_);
    if (cursorArrow_) SDL_FreeCursor(cursorArrow_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool open(int w, int h, bool fullscreen, PresentPath path, std::string& error) {
    uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    fitScreen(w, h);
    window_ = SDL_CreateWindow("Tamorelo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    // The window's own surface: only the changed rectangles are copied and sent to the
    // display, with no GL stack loaded. SDL's renderer is the way where it cannot be had.
    if (path == PresentPath::Surface && SDL_GetWindowSurface(window_)) {
      path_ = PresentPath::Surface;
    } else {
      if (path == PresentPath::Surface)
        rt::logWarn(std::string("no window surface, drawing through SDL's renderer: ") + SDL_GetError());
      path_ = PresentPath::Renderer;
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
      if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      if (!renderer_) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        return false;
      }
    }
    cursorHand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    cursorArrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    // Shown first, so that whether a window manager frames it is known.
    if (fullscreen) enterFullscreen();
    return true;
  }

  int run(rt::Runtime& rt, SdlServices& services) {
    SdlEventRouter router(rt);
    layout(rt, router);
    draw(rt, true);
    bool done = false;
    while (!done) {
      uint64_t frames = rt.frames();
      rt.pump();
      if (services.quitRequested()) break;
      if (rt.frames() != frames) {
        draw(rt, false);
        updateCursor(rt, router, false);
        trimmer_.afterFrame(rt.frames());
      }

      applyFullscreenRequest(rt, router, services);
      SDL_Event e;
      if (!SDL_WaitEventTimeout(&e, waitMs(rt))) continue;
      do {
        typedText(rt, e);
        auto r = router.handle(e);
        if (r.relayout) {
          layout(rt, router);
          draw(rt, true);
        } else if (r.redraw || r.present) {
          draw(rt, r.present);
        }
        if (r.cursor) updateCursor(rt, router, true);
        if (r.minimize) SDL_MinimizeWindow(window_);
        if (r.fullscreen) toggleFullscreen(rt, router);
        applyFullscreenRequest(rt, router, services);
        // Quitting ends the loop after the event that asked for it.
        done = r.quit || services.quitRequested();
      } while (!done && SDL_PollEvent(&e));
    }
    return 0;
  }

 private:
  // Until the next displayed frame or timer is due, at most one frame.
  int waitMs(rt::Runtime& rt) const {
    constexpr double period = 1000.0 / rt::kFrameRate;
    double now = rt.now();
    double due = rt.nextFrameDue();
    // After a stall the runtime skips frames; then pace by the frame grid.
    if (due <= now) due = (std::floor(now / period) + 1) * period;
    due = std::min(due, rt.timers().nextDue());
    double wait = std::ceil(due - now);
    return static_cast<int>(std::clamp(wait, 0.0, std::ceil(period)));
  }

  bool isFullscreen() const {
    return ownFullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  }

  // The app asked for full screen or the window (the parents' corner); F11 is told back.
  void applyFullscreenRequest(rt::Runtime& rt, SdlEventRouter& router, SdlServices& services) {
    bool full = isFullscreen();
    if (auto want = services.takeFullscreenRequest(); want && *want != full) {
      toggleFullscreen(rt, router);
      full = !full;
    }
    services.fullscreenIs(full);
  }

  // Typed text reaches the app as its Change event ("\b": the last character erased).
  static void typedText(rt::Runtime& rt, const SDL_Event& e) {
    rt::Event typed;
    typed.type = rt::Ev::Change;
    if (e.type == SDL_TEXTINPUT) {
      typed.text = e.text.text;
    } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE) {
      typed.text = "\b";
    } else {
      return;
    }
    rt.app().emit(typed);
  }

  // Full screen at the desktop's own size (no mode change), or back to the window; the
  // stage is letterboxed into whichever it is, and the pointer mapped with it.
  void toggleFullscreen(rt::Runtime& rt, SdlEventRouter& router) {
    if (isFullscreen())
      leaveFullscreen();
    else
      enterFullscreen();
    layout(rt, router);
    draw(rt, true);
  }

  // Full screen is the window manager's to grant. Without one (a bare X server, a kiosk)
  // asking for it changes nothing but SDL's idea of the size, and the picture is drawn cut
  // off in the unchanged window: there the window itself takes the whole screen, unframed.
  static bool framedByWindowManager(SDL_Window* w) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "x11") return true;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0) return true;
    return top > 0 || left > 0 || bottom > 0 || right > 0;
  }

  void enterFullscreen() {
    if (framedByWindowManager(window_)) {
      if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        rt::logWarn(std::string("cannot switch full screen: ") + SDL_GetError());
      return;
    }
    SDL_Rect screen;
    int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetDisplayBounds(display, &screen) != 0) {
      rt::logWarn(std::string("cannot switch full screen: ") + SDL_GetError());
      return;
    }
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
    SDL_RaiseWindow(window_);
    ownFullscreen_ = true;
  }

  void leaveFullscreen() {
    if (!ownFullscreen_) {
      if (SDL_SetWindowFullscreen(window_, 0) != 0)
        rt::logWarn(std::string("cannot leave full screen: ") + SDL_GetError());
      return;
    }
    ownFullscreen_ = false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }

  void layout(rt::Runtime& rt, SdlEventRouter& router) {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (path_ == PresentPath::Surface) {
      // A new size gives a new surface (of the window's size in pixels).
      if (SDL_Surface* ws = SDL_GetWindowSurface(window_)) pw = ws->w, ph = ws->h;
    } else if (SDL_GetRendererOutputSize(renderer_, &pw, &ph) != 0) {
      pw = ph = 0;
    }
    if (pw <= 0 || ph <= 0) pw = ww, ph = wh;
    SdlEventRouter::Geometry g;
    g.box = Letterbox::fit(rt.stage().stageWidth(), rt.stage().stageHeight(), pw, ph);
    g.outputWidth = pw;
    g.outputHeight = ph;
    g.pixelsPerUnitX = ww > 0 ? static_cast<double>(pw) / ww : 1;
    g.pixelsPerUnitY = wh > 0 ? static_cast<double>(ph) / wh : 1;
    router.setGeometry(g);
    box_ = g.box;
    if (surface_ && direct_) {
      cairo_surface_destroy(surface_);
      surface_ = nullptr;
    }
    direct_ = nullptr;
    if (path_ == PresentPath::Surface) {
      SDL_Surface* ws = SDL_GetWindowSurface(window_);
      if (cairo_surface_t* s = ws && ws->w == pw && ws->h == ph ? stageInWindowSurface(ws, box_) : nullptr) {
        if (surface_) cairo_surface_destroy(surface_);
        surface_ = s;
        direct_ = ws, directPixels_ = ws->pixels;
        if (!renderer2d_) renderer2d_ = std::make_unique<render::CairoRenderer>();
        renderer2d_->setTarget(surface_);  // drawn whole next, its pictures kept
        renderer2d_->setIncremental(true);
      }
    }
    // The stage picture is kept at its size on the screen, so it stays sharp.
    if (!direct_ && (!surface_ || cairo_image_surface_get_width(surface_) != box_.width ||
        cairo_image_surface_get_height(surface_) != box_.height)) {
      if (surface_) cairo_surface_destroy(surface_);
      // Made as the renderer makes its own surfaces, so it shows what a full redraw would.
      surface_ = render::createImageSurface(CAIRO_FORMAT_ARGB32, box_.width, box_.height);
      renderer2d_ = std::make_unique<render::CairoRenderer>(surface_);
      renderer2d_->setIncremental(true);
    }
    outW_ = pw, outH_ = ph;
    if (path_ == PresentPath::Renderer) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   box_.width, box_.height);
      if (!texture_) rt::logWarn(std::string("cannot make the stage texture: ") + SDL_GetError());
    }
    fullUpload_ = true;
    cursorStale_ = true;
  }

  // Draws what changed since the last frame and sends only that to the display; `present`
  // shows the whole picture even when nothing changed. A frame where nothing changed costs
  // the damage walk alone.
  void draw(rt::Runtime& rt, bool present) {
    if (!renderer2d_ || !surface_) return;
    if (path_ == PresentPath::Renderer && !texture_) return;
    if (direct_) {
      // A window surface made anew (after a resize) frees the one drawn into: nothing is
      // drawn until the layout that follows wraps the new one.
      SDL_Surface* ws = SDL_GetWindowSurface(window_);
      if (ws != direct_ || ws->pixels != directPixels_ || ws->w != outW_ || ws->h != outH_) {
        fullUpload_ = true;
        return;
      }
    }
    rt::Matrix base{box_.scale, 0, 0, box_.scale, 0, 0};
    renderer2d_->renderFrame(rt.stage(), base, kStageBackground);
    const auto& rects = renderer2d_->lastRedrawn();
    cursorDamage_.insert(cursorDamage_.end(), rects.begin(), rects.end());
    if (rects.empty() && !present && !fullUpload_) return;
    cairo_surface_flush(surface_);
    changed_.clear();
    if (fullUpload_) {
      changed_.push_back({0, 0, box_.width, box_.height});
    } else {
      for (const rt::Rect& r : rects) {
        int x0 = std::clamp(static_cast<int>(std::floor(r.x)), 0, box_.width);
        int y0 = std::clamp(static_cast<int>(std::floor(r.y)), 0, box_.height);
        int x1 = std::clamp(static_cast<int>(std::ceil(r.right())), 0, box_.width);
        int y1 = std::clamp(static_cast<int>(std::ceil(r.bottom())), 0, box_.height);
        if (x1 > x0 && y1 > y0) changed_.push_back({x0, y0, x1 - x0, y1 - y0});
      }
    }
    if (path_ == PresentPath::Surface)
      presentSurface(present);
    else
      presentRenderer();
  }

  void presentSurface(bool whole) {
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (!ws) {
      if (!warned_) rt::logWarn(std::string("no window surface to draw into: ") + SDL_GetError());
      warned_ = true;
      return;
    }
    // A surface of another size than laid out waits for the resize event that follows; what
    // changed meanwhile goes with the whole picture then.
    if (ws->w != outW_ || ws->h != outH_ || (SDL_MUSTLOCK(ws) && SDL_LockSurface(ws) != 0)) {
      fullUpload_ = true;
      return;
    }
    if (fullUpload_) {
      // The bars; drawn into the window surface, the stage is there already.
      Uint32 black = SDL_MapRGB(ws->format, 0, 0, 0);
      if (direct_) {
        SDL_Rect bars[4] = {{0, 0, ws->w, box_.y},
                            {0, box_.y + box_.height, ws->w, ws->h - box_.y - box_.height},
                            {0, box_.y, box_.x, box_.height},
                            {box_.x + box_.width, box_.y, ws->w - box_.x - box_.width, box_.height}};
        SDL_FillRects(ws, bars, 4, black);
      } else {
        SDL_FillRect(ws, nullptr, black);
      }
      whole = true;
    }
    const auto* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    for (SDL_Rect& r : changed_) {
      if (!direct_) copyPixels(data, stride, r, ws, box_.x + r.x, box_.y + r.y);
      r.x += box_.x, r.y += box_.y;
    }
    if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
    int failed = whole ? SDL_UpdateWindowSurface(window_)
                       : SDL_UpdateWindowSurfaceRects(window_, changed_.data(),
                                                      static_cast<int>(changed_.size()));
    if (failed != 0 && !warned_) rt::logWarn(std::string("cannot show the picture: ") + SDL_GetError());
    warned_ = warned_ || failed != 0;
    fullUpload_ = failed != 0;  // what did not reach the display goes again whole
  }

  void presentRenderer() {
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    for (const SDL_Rect& r : changed_)
      SDL_UpdateTexture(texture_, &r, data + static_cast<ptrdiff_t>(r.y) * stride + r.x * 4, stride);
    fullUpload_ = false;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect dst{box_.x, box_.y, box_.width, box_.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
  }

  // The exact hit test is the dear part, so it runs only when its answer may differ: the
  // pointer moved, the picture changed under it (every change of what is drawn, where, or
  // whether it shows is damage), or what takes input changed anywhere (which shows nowhere).
  // A change none of these see is still caught within kCursorRecheckFrames.
  void updateCursor(rt::Runtime& rt, const SdlEventRouter& router, bool moved) {
    auto p = router.pointer();
    bool due = moved || cursorStale_ || ++framesSinceHitTest_ >= kCursorRecheckFrames;
    if (p) {
      uint64_t input = inputState(rt.stage(), 0);
      due = due || input != inputState_;
      inputState_ = input;
      double px = p->x * box_.scale, py = p->y * box_.scale;
      for (const rt::Rect& r : cursorDamage_)
        due = due || (px >= r.x - 1 && px <= r.right() + 1 && py >= r.y - 1 && py <= r.bottom() + 1);
    }
    cursorDamage_.clear();
    if (!due) return;
    cursorStale_ = false;
    framesSinceHitTest_ = 0;
    bool hand = p && rt.stage().handCursorAt(p->x, p->y);
    if (hand == hand_) return;
    hand_ = hand;
    SDL_Cursor* c = hand ? cursorHand_ : cursorArrow_;
    if (c) SDL_SetCursor(c);
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Cursor* cursorHand_ = nullptr;
  SDL_Cursor* cursorArrow_ = nullptr;
  cairo_surface_t* surface_ = nullptr;
  SDL_Surface* direct_ = nullptr;  // the window surface surface_ draws into, if it does
  void* directPixels_ = nullptr;
  std::unique_ptr<render::CairoRenderer> renderer2d_;
  PresentPath path_ = PresentPath::Surface;
  bool ownFullscreen_ = false;  // filling the screen without a window manager
  SDL_Rect windowed_{};         // where the window was before that
  Letterbox box_;
  int outW_ = 0, outH_ = 0;
  std::vector<SDL_Rect> changed_;  // in the stage picture
  bool fullUpload_ = true;
  bool warned_ = false;
  bool hand_ = false;
  std::vector<rt::Rect> cursorDamage_;  // drawn since the cursor was last looked at
  bool cursorStale_ = true;
  uint64_t inputState_ = 0;
  uint64_t framesSinceHitTest_ = 0;
  HeapTrimmer trimmer_;
};

struct SdlSession {
  bool ok = false;
  SdlSession() {
    // The finger events are the touch input; SDL's mouse copies of them would double it.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The screen stays awake only while the app asks for it.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // The window surface as the display's own memory, not a texture: otherwise SDL loads a
    // GL stack just to ask who made it, which costs threads and tens of megabytes.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  }
  ~SdlSession() { SDL_Quit(); }
};

}  // namespace

int runWindow(const Settings& s) {
  SdlSession sdl;
  if (!sdl.ok) {
    std::cerr << "tamorelo: cannot start the display: " << SDL_GetError() << "\n";
    return 1;
  }
  // With no display SDL falls back to drawing nowhere; only run that way when asked to.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
    std::cerr << "tamorelo: no display to open a window on; to run without one: "
                 "tamorelo --headless --play FILE\n";
    return 1;
  }
  auto window = std::make_unique<Window>();
  std::string error;
  if (!window->open(s.windowWidth, s.windowHeight, s.fullscreen, presentPathFromEnvironment(), error)) {
    std::cerr << "tamorelo: " << error << "\n";
    return 1;
  }

  auto clock = std::make_shared<rt::RealClock>();
  std::shared_ptr<rt::Mixer> mixer = SdlMixer::create();
  if (!mixer) mixer = std::make_shared<rt::VirtualMixer>(*clock);
  auto services = std::make_shared<SdlServices>();
  int code = 0;
  {
    rt::Runtime runtime(runtimeOptions(s, clock, mixer, services, s.dataDir, windowSeed(s)));
    auto root = loadRootPackage(runtime, s.root, error);
    if (!root) {
      std::cerr << "tamorelo: cannot start the app: " << error << "\n";
      return 1;
    }
    code = window->run(runtime, *services);
    rt::stopAllSounds();
  }
  window.reset();
  return code;
}

}  // namespace platform
