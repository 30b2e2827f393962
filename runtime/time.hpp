#pragma once
// The millisecond clock, one-shot and repeating timers, and the Timer object.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "runtime/events.hpp"

namespace rt {

// Displayed frames per second: one constant for the whole app.
inline constexpr int kFrameRate = 30;
// Time of displayed frame k (k >= 1) after the start, in whole milliseconds.
inline constexpr double frameTime(uint64_t k) { return static_cast<double>((k * 1000) / kFrameRate); }

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;  // ms since the app started
  // The wall clock in local time, ms since 1970-01-01 00:00 local: what the calendar day
  // of a daily count comes from. It may jump either way (the system clock is set).
  virtual double localWallMs() const { return now(); }
};

inline constexpr double kDayMs = 86400000;
// The calendar day (days since 1970-01-01) of a local wall time.
inline int64_t dayOf(double localWallMs) {
  return static_cast<int64_t>(localWallMs >= 0 ? localWallMs / kDayMs : localWallMs / kDayMs - 1);
}

class VirtualClock : public Clock {
 public:
  double now() const override { return t_; }
  void set(double t) { t_ = t; }
  // The wall clock moves with the virtual time from where it was last set; it starts at
  // Monday 2027-01-04 09:00, so runs that never set it give the same days every time.
  double localWallMs() const override { return wallAtZero_ + t_; }
  void setLocalWall(double ms) { wallAtZero_ = ms - t_; }

 private:
  double t_ = 0;
  double wallAtZero_ = 1799053200000.0;
};

class RealClock : public Clock {
 public:
  RealClock();
  double now() const override;
  double localWallMs() const override;

 private:
  int64_t start_;
};

using TimerId = uint64_t;  // 0 is never a live timer

class Scheduler {
 public:
  explicit Scheduler(const Clock& clock) : clock_(clock) {}
  TimerId setTimeout(std::function<void()> fn, double ms);
  TimerId setInterval(std::function<void()> fn, double ms);
  // Bound to `owner`: held for each call, and dropped unheard once the owner is gone.
  // 0 (nothing started) when the owner is not alive.
  TimerId setTimeout(std::weak_ptr<const void> owner, std::function<void()> fn, double ms);
  TimerId setInterval(std::weak_ptr<const void> owner, std::function<void()> fn, double ms);
  void clear(TimerId& id);  // harmless on a cleared or fired handle; resets it to 0
  void clear(const TimerId& id);
  bool active(TimerId id) const;  // false once a bound timer's owner is gone
  double nextDue() const;  // +inf when none
  // Fires the earliest timer due at or before `t` (ties: the one started first).
  bool fireNext(double t);
  size_t pending() const { return timers_.size(); }
  void clearAll();

 private:
  struct Entry {
    double due;
    uint64_t seq;
    double interval;  // 0: one-shot
    std::shared_ptr<std::function<void()>> fn;
    std::weak_ptr<const void> owner;  // bound timers only
    bool bound = false;
  };
  TimerId add(std::weak_ptr<const void> owner, bool bound, std::function<void()> fn, double ms,
              bool repeat);
  const Clock& clock_;
  std::map<TimerId, Entry> timers_;
  std::multimap<std::pair<double, uint64_t>, TimerId> queue_;
  TimerId nextId_ = 1;
  uint64_t seq_ = 0;
};

// A timer object: delay, repeat count (0 = forever), start, stop, reset; emits Ev::Timer on
// each tick and Ev::TimerComplete after the last.
class Timer : public EventDispatcher {
 public:
  explicit Timer(double delayMs, int repeatCount = 0);
  ~Timer() override;
  void start();
  void stop();
  void reset();  // stops and sets currentCount to 0
  bool running() const { return id_ != 0; }
  int currentCount() const { return count_; }
  double delay() const { return delay_; }
  void setDelay(double ms);
  int repeatCount() const { return repeat_; }
  void setRepeatCount(int n) { repeat_ = n; }

 private:
  void fire();
  double delay_;
  int repeat_;
  int count_ = 0;
  TimerId id_ = 0;
};

// Shorthands on the current runtime.
TimerId setTimeout(std::function<void()> fn, double ms);
TimerId setInterval(std::function<void()> fn, double ms);
TimerId startBoundTimer(std::weak_ptr<const void> owner, std::function<void()> fn, double ms,
                        bool repeat);
// Timers bound to an owner (see events.hpp): `fn` is a member function of the owner or a
// callable taking (T&).
template <class O, class Fn>
TimerId setTimeout(O&& owner, double ms, Fn fn) {
  auto o = ownerOf(owner);
  return startBoundTimer(std::move(o.life),
                         [self = o.self, fn = std::move(fn)]() mutable { std::invoke(fn, *self); },
                         ms, false);
}
template <class O, class Fn>
TimerId setInterval(O&& owner, double ms, Fn fn) {
  auto o = ownerOf(owner);
  return startBoundTimer(std::move(o.life),
                         [self = o.self, fn = std::move(fn)]() mutable { std::invoke(fn, *self); },
                         ms, true);
}
void clearTimeout(TimerId& id);
void clearInterval(TimerId& id);
double getTimer();  // ms since the app started

}  // namespace rt
