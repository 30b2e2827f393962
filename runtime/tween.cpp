/*
 * Moves one property of a display object from a start to an end value over time. Tweens::start
 * records the start time and sets the first value; each later update turns elapsed time into a
 * value through easeValue. Both times must come from the same clock.
 */
#include "runtime/tween.hpp"

#include <cmath>

#include "runtime/runtime.hpp"

namespace rt {

double easeValue(Ease e, double t, double b, double c, double d) {
  // Landing exactly on b + c matters for ElasticOut, whose formula at t = d is still off by c *
  // 0.5 / 1024. It also keeps a zero duration out of the divisions.
  if (d <= 0 || t >= d) return b + c;
  if (t <= 0) return b;
  switch (e) {
    case Ease::None:
      return c * t / d + b;
    case Ease::RegularIn:
      t /= d;
      return c * t * t + b;
    case Ease::RegularOut:
      t /= d;
      return -c * t * (t - 2) + b;
    case Ease::RegularInOut:
      // Two half curves meet at the middle: with b = 0, c = 100 and d = 1000, t = 250 gives 12.5
      // and t = 750 gives 87.5.
      t /= d / 2;
      if (t < 1) return c / 2 * t * t + b;
      --t;
      return -c / 2 * (t * (t - 2) - 1) + b;
    case Ease::StrongOut:
      t = t / d - 1;
      return c * (t * t * t * t * t + 1) + b;
    case Ease::ElasticOut: {
      double p = d * 0.3, s = p / 4;
      t /= d;
      return c * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * M_PI) / p) + c + b;
    }
    case Ease::BackOut: {
      constexpr double s = 1.70158;
      t = t / d - 1;
      return c * (t * t * ((s + 1) * t + s) + 1) + b;
    }
  }
  return b + c;
}

namespace {
void setProp(DisplayObject& o, TweenProp p, double v) {
  switch (p) {
    case TweenProp::X: o.setX(v); break;
    case TweenProp::Y: o.setY(v); break;
    case TweenProp::Alpha: o.setAlpha(v); break;
    case TweenProp::ScaleX: o.setScaleX(v); break;
    case TweenProp::ScaleY: o.setScaleY(v); break;
    case TweenProp::Rotation: o.setRotation(v); break;
  }
}
}  // namespace

Tween::Tween(std::weak_ptr<DisplayObject> obj, TweenProp prop, Ease ease, double from, double to,
             double durationMs, double startMs)
    : obj_(std::move(obj)), prop_(prop), ease_(ease), from_(from), to_(to), dur_(durationMs),
      start_(startMs) {}

void Tween::update(double now) {
  if (!running_) return;
  auto o = obj_.lock();
  // A vanished object ends the tween without Complete, as stop() does.
  if (!o) {
    running_ = false;
    return;
  }
  double t = now - start_;
  setProp(*o, prop_, easeValue(ease_, t, from_, to_ - from_, dur_));
  if (t >= dur_) {
    running_ = false;
    auto keep = shared_from_this();
    emit(Ev::Complete);
  }
}

bool Tween::moves(const DisplayObject* obj, TweenProp prop) const {
  if (!running_ || prop != prop_) return false;
  auto o = obj_.lock();
  return o && o.get() == obj;
}

std::shared_ptr<Tween> Tweens::start(const DisplayPtr& obj, TweenProp prop, Ease ease, double from,
                                     double to, double durationMs) {
  double now = Runtime::current().now();
  // Stopped tweens stay in the list until the next update removes them.
  for (auto& old : tweens_)
    if (old->moves(obj.get(), prop)) old->stop();
  auto t = std::make_shared<Tween>(obj, prop, ease, from, to, durationMs, now);
  if (obj) setProp(*obj, prop, from);
  tweens_.push_back(t);
  return t;
}

void Tweens::update(double now) {
  // Iterating a copy keeps the loop valid when a listener changes tweens_; a tween started there
  // gets its first update in the next pass.
  auto list = tweens_;  // a Complete listener may start another tween
  for (auto& t : list) t->update(now);
  std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return !t->running(); });
}

std::shared_ptr<Tween> tween(const DisplayPtr& obj, TweenProp prop, Ease ease, double from,
                             double to, double durationMs) {
  return Runtime::current().tweens().start(obj, prop, ease, from, to, durationMs);
}

}  // namespace rt
