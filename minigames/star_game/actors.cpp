// The star game's actors: the monkey with its shadow, the power meter and the stars.
#include <cmath>

#include "minigames/shell/controller.hpp"
#include "minigames/star_game/star_game.hpp"
#include "runtime/random.hpp"
#include "runtime/stage.hpp"

namespace stars {

namespace {
// Halves go up for negative values too: -2.5 gives -2, where std::round gives -3.
double roundHalfUp(double v) { return std::floor(v + 0.5); }
}  // namespace

// --------------------------------------------------------------------------- monkey

R826007Monkey::R826007Monkey() : Actor(true) {
  setName("monkey");
  expose("fly", fly);
  expose("speed", speed);
  expose("power", power);
  // Read from the attached handler, so there is no separate flag to keep in step.
  expose("jumping", [this] { return rt::Value(has(rt::Ev::EnterFrame, "jump")); });
  expose("following", [this] { return rt::Value(has(rt::Ev::EnterFrame, "follow")); });
}

void R826007Monkey::skinTo(const char* label) {
  if (_mc_skin) _mc_skin->gotoAndStop(label);
  if (mc_shadow) mc_shadow->gotoAndStop(label);
}

// Call it while monkey and shadow are at rest: the positions and scale read here are what later
// jumps land on and what mirroring starts from.
void R826007Monkey::cInit(rt::ClipPtr shadow) {
  mc_shadow = std::move(shadow);
  if (mc_shadow) mc_shadow->gotoAndStop("stand");
  setMouseChildren(false);
  setButtonMode(true);
  if (_mc_skin) _mc_skin->gotoAndStop("stand");
  scale = _mc_skin ? _mc_skin->scaleX() : 1;
  if (mc_shadow) mc_shadow->setScaleX(scale);
  // x holds the monkey's resting y, y the shadow's; jumpFun ends its two halves on them.
  init_y = {y(), mc_shadow ? mc_shadow->y() : 0};
  if (auto* p = parent(); p && mc_shadow && mc_shadow->parent() == p)
    p->setChildIndex(this, p->getChildIndex(mc_shadow.get()));
}

void R826007Monkey::startFollow() { on(rt::Ev::EnterFrame, "follow", *this, &R826007Monkey::followFun); }

void R826007Monkey::stopFollow() {
  skinTo("stand");
  off(rt::Ev::EnterFrame, "follow");
}

// Moves at most one step per frame and snaps to the target when it is no further than a step,
// which prevents trembling around the finger. With a step of 10, going from 100 to 130 takes 110,
// 120, then 130.
void R826007Monkey::followFun() {
  auto* p = parent();
  if (!p || !stage()) return;
  const double target = stage()->mouseX() - p->x();
  const double d = target - x();
  const double step = k().MONKEY_SPEED;
  if (std::fabs(d) > step) {
    setX(x() + (d > 0 ? step : -step));
    skinTo("run");
  } else {
    setX(target);
    skinTo("stand");
  }
  if (mc_shadow) mc_shadow->setX(x());
  // The artwork faces left: mirrored while the finger is to the right.
  const double sx = d > 0 ? -scale : scale;
  if (_mc_skin) _mc_skin->setScaleX(sx);
  if (mc_shadow) mc_shadow->setScaleX(sx);
}

// Negative speed is upwards. The strength is also kept in power, because speed has changed by the
// landing and the shadow's half needs the original value.
void R826007Monkey::jump(double p) {
  power = p;
  speed = -p;
  g = k().JUMP_G.x;
  fly = false;
  if (ctl_) ctl_->playSound("s_get");
  if (_mc_skin) _mc_skin->gotoAndStop("jump");
  on(rt::Ev::EnterFrame, "jump", *this, &R826007Monkey::jumpFun);
}

// Runs in two halves told apart by fly: false while the monkey itself is in the air, true once it
// has landed and the shadow moves. With power 10 and a pull of 2 the monkey rises 10, 18, 24, 28,
// 30, stays at 30 for a frame, falls the same way and lands on the eleventh frame.
void R826007Monkey::jumpFun() {
  if (!fly) {
    if (y() + speed < init_y.x) {
      setY(y() + speed);
      speed += g;
      return;
    }
    // Landed: the shadow dives as deep as the jump was strong.
    setY(init_y.x);
    fly = true;
    // The second half mirrors the first: a positive speed takes the shadow down and a negative
    // pull brings it back up to its resting y.
    speed = power;
    g = -k().JUMP_G.y;
    if (_mc_skin) _mc_skin->gotoAndStop("stand");
    if (ctl_) ctl_->playSound("s_bad");
    if (mc_shadow) mc_shadow->gotoAndStop("jump");
    return;
  }
  if (mc_shadow && mc_shadow->y() + speed > init_y.y) {
    mc_shadow->setY(mc_shadow->y() + speed);
    speed += g;
    // Sent on each frame of the dive, unlike Complete, which is sent once at the end.
    emit(rt::Ev::Open);
    return;
  }
  if (mc_shadow) {
    mc_shadow->setY(init_y.y);
    mc_shadow->gotoAndStop("stand");
  }
  // Detached before Complete is sent, so a listener that starts the next jump there does not lose
  // its handler.
  off(rt::Ev::EnterFrame, "jump");
  emit(rt::Ev::Complete);
}

// Keeps fly, speed and the positions as they are, and leaves following attached under its own key.
void R826007Monkey::pause() { off(rt::Ev::EnterFrame, "jump"); }

// ---------------------------------------------------------------------- power meter

R826007Power::R826007Power() : Actor(true) {
  setName("power");
  expose("power", [this] { return rt::Value(power()); });
  expose("up", up);
}

void R826007Power::init() {
  if (_mc_skin) _mc_skin->gotoAndStop(1);
  power_timer = std::make_shared<rt::Timer>(kStepMs);
  power_timer->on(rt::Ev::Timer, "powertimerFun", *this, &R826007Power::powertimerFun);
  setVisible(false);
}

void R826007Power::show() {
  up = true;
  if (_mc_skin) _mc_skin->gotoAndStop(1);
  if (power_timer) power_timer->start();
  // Takes the first step at once instead of waiting for the timer, so a meter of 10 frames appears
  // on frame 2, a power of 0.2.
  powertimerFun();
  setVisible(true);
}

// The skin stays on its frame, so power() can still be read after hiding.
void R826007Power::hide() {
  if (power_timer) power_timer->reset();
  setVisible(false);
}

// Frames count from 1, so with a skin the result runs from 1/N to 1 and is not 0.
double R826007Power::power() const {
  if (!_mc_skin || _mc_skin->totalFrames() < 1) return 0;
  return static_cast<double>(_mc_skin->currentFrame()) / _mc_skin->totalFrames();
}

void R826007Power::powertimerFun() {
  if (!_mc_skin) return;
  const int n = _mc_skin->totalFrames();
  int next = _mc_skin->currentFrame() + (up ? 1 : -1);
  // One extra tick at each end: N, N, N-1 ... 1, 1, 2.
  if (next > n) {
    next = n;
    up = false;
  }
  if (next <= 0) {
    next = 1;
    up = true;
  }
  _mc_skin->gotoAndStop(next);
}

// ----------------------------------------------------------------------------- star

R826007Star::R826007Star() : Actor(true) {
  setName("star");
  expose("type", [this] { return rt::Value(static_cast<double>(type())); });
  expose("lifeMs", [this] { return rt::Value(star_timer ? star_timer->delay() : 0.0); });
  // fun outlives its handler so that resume can use it again; the handler test is what shows that
  // the fade is still running.
  expose("fading", [this] { return rt::Value(fun == Fun::Fade && has(rt::Ev::EnterFrame, "fun")); });
  expose("flying", [this] { return rt::Value(fun == Fun::Flight && has(rt::Ev::EnterFrame, "fun")); });
}


// The 1000 ms are only a start value; setInit draws the real delay.
void R826007Star::init() {
  star_timer = std::make_shared<rt::Timer>(1000);
  star_timer->on(rt::Ev::Timer, "startimerFun", *this, &R826007Star::startimerFun);
}

unsigned R826007Star::type() const {
  return _mc_skin ? static_cast<unsigned>(_mc_skin->currentFrame()) : 0;
}

// The type is stored nowhere but in the skin's frame, so the frame must be set before setInit,
// which branches on type(). Each call draws a new look, place and life.
void R826007Star::setType(unsigned t) {
  if (_mc_skin) _mc_skin->gotoAndStop(static_cast<int>(t));  // 0 shows frame 1
  setInit();
}

void R826007Star::setInit() {
  const auto& c = k();
  // Tint: a dimmed star pushed towards a night blue-green.
  const double m = std::floor(rt::random() * c.COLOR_RANG.y) / 100 + c.COLOR_RANG.x;
  const double rest = 1 - m;
  color.redMultiplier = color.greenMultiplier = color.blueMultiplier = m;
  color.alphaMultiplier = 1;
  color.alphaOffset = 0;
  color.redOffset = roundHalfUp(c.COLOR_PASS[0] * rest);
  color.blueOffset = roundHalfUp(c.COLOR_PASS[1] * rest);
  color.greenOffset = roundHalfUp(c.COLOR_PASS[2] * rest);
  setColorTransform(color);

  const double size = std::floor(rt::random() * c.SCALE.y) / 100 + c.SCALE.x;
  setScaleX(size);
  setScaleY(size);

  const auto& area = c.STAR_RECT;  // x, y, width, height hold left, top, right, bottom
  // Type 1 stays at a random place inside the area; the others cross from one MAX_X side to the
  // other.
  if (type() == 1) {
    setX(area.x + rt::random() * (area.width - area.x));
    setY(area.y + rt::random() * (area.height - area.y));
  } else {
    speed = rt::random() * c.SPEED.y + c.SPEED.x;
    if (rt::random() > 0.5) {
      setX(c.MAX_X.x);
      target.x = c.MAX_X.y;
      setScaleX(-scaleX());  // flies to the right: mirrored
    } else {
      setX(c.MAX_X.y);
      target.x = c.MAX_X.x;
    }
    // Start and target lie in opposite halves of the area, so the path slopes. With top 100 and
    // bottom 300, a star starting between 200 and 300 ends between 100 and 200.
    const double half = (area.height - area.y) / 2;
    if (rt::random() > 0.5) {
      setY(area.height - rt::random() * half);
      target.y = area.y + rt::random() * half;
    } else {
      setY(area.y + rt::random() * half);
      target.y = area.height - rt::random() * half;
    }
  }
  // Only sets the delay; the life begins with startTime.
  if (star_timer) star_timer->setDelay(roundHalfUp(rt::random() * c.WATI_TIME.y) + c.WATI_TIME.x);
  setAlpha(1);
}

void R826007Star::show() {
  if (type() == 1) {
    setAlpha(0);
    target_alpha = 1;
    alpha_speed = k().ALPHA_SPEED;
    attach(Fun::Fade);
  } else {
    attach(Fun::Flight);
  }
}

void R826007Star::hide() {
  target_alpha = 0;
  alpha_speed = -k().ALPHA_SPEED;
  attach(Fun::Fade);
}

void R826007Star::startTime() {
  if (star_timer) star_timer->start();
}

// Leaves fun set, so resume can attach the same motion again. The life timer is reset and resume
// does not restart it; that takes another startTime.
void R826007Star::pause() {
  if (star_timer && star_timer->running()) star_timer->reset();
  off(rt::Ev::EnterFrame, "fun");
}

void R826007Star::resume() {
  if (fun != Fun::None) attach(fun);
}

void R826007Star::attach(Fun f) {
  fun = f;
  if (f == Fun::Fade)
    on(rt::Ev::EnterFrame, "fun", *this, &R826007Star::fadeFun);
  else if (f == Fun::Flight)
    on(rt::Ev::EnterFrame, "fun", *this, &R826007Star::flightFun);
}

void R826007Star::fadeFun() {
  // The last step is a snap, so alpha ends exactly on its target. With a step of 0.25 a fade-in
  // goes 0.25, 0.5, 0.75, 1.
  if (std::fabs(target_alpha - alpha()) > k().ALPHA_SPEED) {
    setAlpha(alpha() + alpha_speed);
    return;
  }
  setAlpha(target_alpha);
  // Also resets a running life timer, so startTime belongs after Open; a life started during the
  // fade-in would be cut off here. Open is sent after this call, so its listener can start the
  // timer.
  pause();
  emit(target_alpha == 1 ? rt::Ev::Open : rt::Ev::Complete);
}

// The speed is the distance along the path, whatever its slope: with 30 and 40 still to go and a
// speed of 5, the star moves by 3 and 4. A rest no longer than one step is covered by setting the
// target, so it cannot overshoot.
void R826007Star::flightFun() {
  const double dx = target.x - x(), dy = target.y - y();
  if (std::sqrt(dx * dx + dy * dy) > speed) {
    const double a = std::atan2(dy, dx);
    setPosition(x() + speed * std::cos(a), y() + speed * std::sin(a));
    return;
  }
  setPosition(target.x, target.y);
  pause();
  emit(rt::Ev::Complete);
}

// The reset makes the timer fire once per startTime. Close marks the end of the star's life, and
// Complete follows when the fade-out is done.
void R826007Star::startimerFun() {
  if (star_timer) star_timer->reset();
  emit(rt::Ev::Close);
  hide();
}

}  // namespace stars
