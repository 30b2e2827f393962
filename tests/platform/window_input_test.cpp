// The window's input path without a window: letterbox geometry, SDL events (hand-made) into
// the stage and the app, with the platform test package as the host.
#include <gtest/gtest.h>

#include "platform/boot.hpp"
#include "platform/sdl_events.hpp"
#include "platform/sdl_services.hpp"
#include "platform/posix_files.hpp"
#include "runtime/store.hpp"
#include "tests/support/harness.hpp"

namespace {

using platform::Letterbox;
using platform::SdlEventRouter;

TEST(Letterbox, FitsTheStageUniformlyAndCentred) {
  struct Case {
    int w, h;
    double scale;
    int x, y, width, height;
  };
  const Case cases[] = {
      {1024, 768, 1, 0, 0, 1024, 768},
      {900, 600, 0.78125, 50, 0, 800, 600},    // wider: bars left and right
      {2048, 768, 1, 512, 0, 1024, 768},
      {1024, 1024, 1, 0, 128, 1024, 768},      // taller: bars above and below
      {2048, 1536, 2, 0, 0, 2048, 1536},       // HiDPI output of a 1024x768 window
      {512, 384, 0.5, 0, 0, 512, 384},
      {1366, 768, 1, 171, 0, 1024, 768},
  };
  for (const Case& c : cases) {
    auto lb = Letterbox::fit(1024, 768, c.w, c.h);
    EXPECT_DOUBLE_EQ(lb.scale, c.scale) << c.w << "x" << c.h;
    EXPECT_EQ(lb.x, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(lb.y, c.y) << c.w << "x" << c.h;
    EXPECT_EQ(lb.width, c.width) << c.w << "x" << c.h;
    EXPECT_EQ(lb.height, c.height) << c.w << "x" << c.h;
    rt::Point p = lb.toStage(lb.toOutput(300, 200).x, lb.toOutput(300, 200).y);
    EXPECT_NEAR(p.x, 300, 1e-9);
    EXPECT_NEAR(p.y, 200, 1e-9);
  }
  // A window of nothing maps nothing and divides by nothing.
  auto none = Letterbox::fit(1024, 768, 0, 0);
  EXPECT_EQ(none.width, 0);
  EXPECT_DOUBLE_EQ(none.scale, 1);
}

TEST(WebLinks, OnlyHttpAndHttpsAddressesOpen) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"http://example.org/", true},
      {"https://example.org/a?b=c#d", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"https://", false},
      {"ftp://example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"example.org", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--x", false},
      {"http:///etc/passwd", false},
      {"https://example.org/caf\xc3\xa9", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::isWebLink(c.url), c.ok) << c.url;
}

class WindowInput : public ::testing::Test {
 protected:
  void SetUp() override { boot(false); }

  void boot(bool guardBack) {
    router_.reset();
    root_.reset();
    h_.reset();
    h_ = std::make_unique<rt::test::Harness>();
    if (guardBack) {
      auto s = rt::Store::open(platform::posixFiles(), h_->dataDir(), "PlatformTest");
      s->setInt("guard", 1);
      ASSERT_TRUE(s->flush());
    }
    std::string err;
    root_ = platform::loadRootPackage(h_->runtime(), "assets/PlatformTestPkg.so", err);
    ASSERT_TRUE(root_) << err;
    router_ = std::make_unique<SdlEventRouter>(h_->runtime());
    // A 450x300 window on a HiDPI screen: 900x600 output pixels, the stage 800x600 in the
    // middle of it.
    SdlEventRouter::Geometry g;
    g.box = Letterbox::fit(1024, 768, 900, 600);
    g.outputWidth = 900;
    g.outputHeight = 600;
    g.pixelsPerUnitX = g.pixelsPerUnitY = 2;
    router_->setGeometry(g);
  }

  int field(const char* name) { return static_cast<int>(rt::toNumber(root_->field(name).value_or(rt::Value{}))); }

  SdlEventRouter::Result mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.which = which;
      e.button.button = button;
      e.button.x = x;
      e.button.y = y;
    }
    return router_->handle(e);
  }
  SdlEventRouter::Result finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return router_->handle(e);
  }
  SdlEventRouter::Result key(SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return router_->handle(e);
  }
  SdlEventRouter::Result window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return router_->handle(e);
  }
  SdlEventRouter::Result app(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return router_->handle(e);
  }

  std::unique_ptr<rt::test::Harness> h_;
  std::shared_ptr<rt::Clip> root_;
  std::unique_ptr<SdlEventRouter> router_;
};

TEST_F(WindowInput, MouseClicksLandInStageCoordinatesThroughTheLetterbox) {
  // Button_mc covers stage 412..612 x 334..434; its centre (512, 384) is output
  // (50 + 400, 300), window units (225, 150).
  mouse(SDL_MOUSEBUTTONDOWN, 225, 150);
  mouse(SDL_MOUSEBUTTONUP, 225, 150);
  EXPECT_EQ(field("taps"), 1);
  ASSERT_TRUE(router_->pointer());
  EXPECT_DOUBLE_EQ(router_->pointer()->x, 512);
  EXPECT_DOUBLE_EQ(router_->pointer()->y, 384);
  // Stage x 400 is left of the button: window x = (50 + 400 * 0.78125) / 2 = 181.25.
  mouse(SDL_MOUSEBUTTONDOWN, 181, 150);
  mouse(SDL_MOUSEBUTTONUP, 181, 150);
  EXPECT_EQ(field("taps"), 1);
  // In the bar: left of the stage, nothing there.
  mouse(SDL_MOUSEBUTTONDOWN, 10, 150);
  mouse(SDL_MOUSEBUTTONUP, 10, 150);
  EXPECT_LT(router_->pointer()->x, 0);
  EXPECT_EQ(field("taps"), 1);
  // Only the left button is the pointer.
  mouse(SDL_MOUSEBUTTONDOWN, 225, 150, 0, SDL_BUTTON_RIGHT);
  mouse(SDL_MOUSEBUTTONUP, 225, 150, 0, SDL_BUTTON_RIGHT);
  EXPECT_EQ(field("taps"), 1);
}

// Whatever the artwork draws past the stage's edge lies under the bars: a finger resting
// there reaches nothing, however the object under it would take the tap.
TEST_F(WindowInput, ATapInTheBarsReachesNothingDrawnPastTheStage) {
  auto beyond = std::make_shared<rt::Clip>();
  beyond->graphics().beginFill(0xff0000);
  beyond->graphics().drawRect(-2000, -2000, 4000, 4000);  // under the stage and the bars
  int taps = 0;
  beyond->on(rt::Ev::Tap, "count", [&](rt::Event&) { ++taps; });
  beyond->setButtonMode(true);
  root_->addChild(beyond);
  // Window units: the stage spans 25..425 of the 450-wide window, 0..300 high.
  struct Case {
    int x, y;
    bool reaches;
  };
  const Case cases[] = {{440, 150, false}, {5, 20, false}, {424, 299, true}, {26, 1, true}};
  for (const Case& c : cases) {
    int before = taps;
    mouse(SDL_MOUSEBUTTONDOWN, c.x, c.y);
    mouse(SDL_MOUSEBUTTONUP, c.x, c.y);
    EXPECT_EQ(taps - before, c.reaches ? 1 : 0) << c.x << "," << c.y;
    auto p = router_->pointer();
    ASSERT_TRUE(p);
    EXPECT_EQ(h_->stage().handCursorAt(p->x, p->y), c.reaches) << c.x << "," << c.y;
  }
}

TEST_F(WindowInput, MovesReachTheStageAndAskForTheCursor) {
  auto r = mouse(SDL_MOUSEMOTION, 100, 100);
  EXPECT_TRUE(r.cursor);
  EXPECT_EQ(field("moves"), 1);
  EXPECT_TRUE(h_->stage().handCursorAt(512, 384));  // buttons show the hand
  window(SDL_WINDOWEVENT_LEAVE);
  EXPECT_FALSE(router_->pointer());
}

TEST_F(WindowInput, TouchIsTheSamePrimaryPointerAndNeverDoubles) {
  // The finger at the button's centre, as a fraction of the window.
  float fx = 450.0f / 900, fy = 300.0f / 600;
  finger(SDL_FINGERDOWN, 7, fx, fy);
  // SDL's mouse copies of the touch are dropped.
  mouse(SDL_MOUSEBUTTONDOWN, 225, 150, SDL_TOUCH_MOUSEID);
  mouse(SDL_MOUSEMOTION, 225, 150, SDL_TOUCH_MOUSEID);
  mouse(SDL_MOUSEBUTTONUP, 225, 150, SDL_TOUCH_MOUSEID);
  // A second finger is not a pointer: it neither presses nor releases.
  finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f);
  finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f);
  finger(SDL_FINGERUP, 8, 0.2f, 0.2f);
  EXPECT_EQ(field("taps"), 0);
  EXPECT_EQ(field("moves"), 0);
  finger(SDL_FINGERMOTION, 7, fx, fy);
  finger(SDL_FINGERUP, 7, fx, fy);
  EXPECT_EQ(field("taps"), 1);
  EXPECT_EQ(field("moves"), 1);
  // The real mouse is ignored while a finger is down, and the other way round.
  finger(SDL_FINGERDOWN, 9, fx, fy);
  mouse(SDL_MOUSEBUTTONDOWN, 225, 150);
  mouse(SDL_MOUSEBUTTONUP, 225, 150);
  EXPECT_EQ(field("taps"), 1);
  finger(SDL_FINGERUP, 9, fx, fy);
  EXPECT_EQ(field("taps"), 2);
  mouse(SDL_MOUSEBUTTONDOWN, 225, 150);
  finger(SDL_FINGERDOWN, 10, fx, fy);
  finger(SDL_FINGERUP, 10, fx, fy);
  mouse(SDL_MOUSEBUTTONUP, 225, 150);
  EXPECT_EQ(field("taps"), 3);
}

TEST_F(WindowInput, APointerEventThatAsksForARedrawGetsOne) {
  root_->getChildByName("Button_mc")->on(rt::Ev::Tap, "redraw", [](rt::Event&) { rt::stage().requestRedraw(); });
  EXPECT_FALSE(mouse(SDL_MOUSEBUTTONDOWN, 225, 150).redraw);
  EXPECT_TRUE(mouse(SDL_MOUSEBUTTONUP, 225, 150).redraw);
  EXPECT_FALSE(mouse(SDL_MOUSEMOTION, 10, 10).redraw);  // taken once
}

TEST_F(WindowInput, BackQuitsAndHomeMinimisesUnlessSuppressed) {
  auto& services = h_->services();
  EXPECT_FALSE(key(SDLK_a).quit);
  EXPECT_EQ(field("backs"), 0);  // other keys are not delivered
  auto home = key(SDLK_AC_HOME);
  EXPECT_TRUE(home.minimize);
  EXPECT_FALSE(services.quitRequested);
  EXPECT_EQ(field("backs"), 1);
  key(SDLK_ESCAPE, true);  // a held key repeats: not another press
  EXPECT_FALSE(services.quitRequested);
  key(SDLK_ESCAPE);
  EXPECT_TRUE(services.quitRequested);
  EXPECT_EQ(field("backs"), 2);

  boot(true);  // the package now suppresses the keys' default actions
  EXPECT_FALSE(key(SDLK_AC_BACK).minimize);
  EXPECT_FALSE(key(SDLK_AC_HOME).minimize);
  EXPECT_FALSE(h_->services().quitRequested);
  EXPECT_EQ(field("backs"), 2);
}

// F11 is the window's: it asks for full screen (or back) and never reaches the app.
TEST_F(WindowInput, F11SwitchesFullScreenWithoutReachingTheApp) {
  auto r = key(SDLK_F11);
  EXPECT_TRUE(r.fullscreen);
  EXPECT_FALSE(r.quit);
  EXPECT_FALSE(r.minimize);
  EXPECT_EQ(field("backs"), 0);
  EXPECT_FALSE(key(SDLK_F11, true).fullscreen);  // held: one switch
  EXPECT_FALSE(key(SDLK_ESCAPE).fullscreen);
}

TEST_F(WindowInput, BackgroundAndForegroundAreDeliveredOnce) {
  window(SDL_WINDOWEVENT_FOCUS_LOST);  // a mere loss of focus is not a background
  EXPECT_EQ(field("deactivations"), 0);
  window(SDL_WINDOWEVENT_MINIMIZED);
  app(SDL_APP_WILLENTERBACKGROUND);
  app(SDL_APP_DIDENTERBACKGROUND);
  EXPECT_EQ(field("deactivations"), 1);
  EXPECT_TRUE(router_->inBackground());
  window(SDL_WINDOWEVENT_RESTORED);
  window(SDL_WINDOWEVENT_SHOWN);
  EXPECT_EQ(field("activations"), 1);
  app(SDL_APP_DIDENTERBACKGROUND);
  app(SDL_APP_DIDENTERFOREGROUND);
  EXPECT_EQ(field("deactivations"), 2);
  EXPECT_EQ(field("activations"), 2);
  window(SDL_WINDOWEVENT_RESTORED);  // restoring a window that was never away is nothing
  EXPECT_EQ(field("activations"), 2);
}

TEST_F(WindowInput, WindowChangesAskTheWindowToActAndQuitEndsTheLoop) {
  EXPECT_TRUE(window(SDL_WINDOWEVENT_SIZE_CHANGED).relayout);
  EXPECT_TRUE(window(SDL_WINDOWEVENT_EXPOSED).present);
  EXPECT_TRUE(app(SDL_RENDER_TARGETS_RESET).relayout);
  EXPECT_TRUE(app(SDL_QUIT).quit);
}

}  // namespace
