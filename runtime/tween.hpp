#pragma once
// Value animation of position and opacity. The runtime holds each tween until it ends.
#include <memory>
#include <vector>

#include "runtime/display.hpp"

namespace rt {

enum class Ease { None, RegularIn, RegularOut, RegularInOut, StrongOut, ElasticOut, BackOut };
enum class TweenProp { X, Y, Alpha, ScaleX, ScaleY, Rotation };

double easeValue(Ease e, double t, double from, double change, double duration);

class Tween : public EventDispatcher {
 public:
  Tween(std::weak_ptr<DisplayObject> obj, TweenProp prop, Ease ease, double from, double to,
        double durationMs, double startMs);
  bool running() const { return running_; }
  void stop() { running_ = false; }
  // Sets the value for time `now`; emits Complete at the end.
  void update(double now);
  double to() const { return to_; }
  bool moves(const DisplayObject* obj, TweenProp prop) const;

 private:
  std::weak_ptr<DisplayObject> obj_;
  TweenProp prop_;
  Ease ease_;
  double from_, to_, dur_, start_;
  bool running_ = true;
};

class Tweens {
 public:
  // Starts at once (the object takes `from` now) and runs on the frame clock. A tween of
  // the same object and property still running stops: the newest move wins, whoever
  // started either, so two moves never fight over one value.
  std::shared_ptr<Tween> start(const DisplayPtr& obj, TweenProp prop, Ease ease, double from,
                               double to, double durationMs);
  void update(double now);
  size_t active() const { return tweens_.size(); }
  void clear() { tweens_.clear(); }

 private:
  std::vector<std::shared_ptr<Tween>> tweens_;
};

// Shorthand on the current runtime.
std::shared_ptr<Tween> tween(const DisplayPtr& obj, TweenProp prop, Ease ease, double from,
                             double to, double durationMs);

}  // namespace rt
