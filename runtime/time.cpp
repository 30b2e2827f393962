/*
 * Reads the real clocks and runs timers from one time-ordered queue. The scheduler keeps each
 * timer's record by id and a queue of ids sorted by due time, then start order; both change
 * together, and a queue key must equal the due time and sequence in its record. Callers ask when
 * the next timer is due and fire them one at a time. The timer object is an interval on the
 * current runtime's scheduler, bound to itself, that counts its ticks.
 */
#include "runtime/time.hpp"

#include <chrono>
#include <ctime>

#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace rt {

RealClock::RealClock()
    : start_(std::chrono::duration_cast<std::chrono::microseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
                 .count()) {}

double RealClock::now() const {
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
  // Dividing as a double keeps fractions: 1500 us gives 1.5 ms.
  return double(us - start_) / 1000.0;
}

double RealClock::localWallMs() const {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  // The offset is in seconds east of UTC, so at UTC+2 this adds 7200 * 1000 ms.
  return static_cast<double>(ms) + static_cast<double>(local.tm_gmtoff) * 1000.0;
}

TimerId Scheduler::add(std::weak_ptr<const void> owner, bool bound, std::function<void()> fn,
                       double ms, bool repeat) {
  // An empty weak pointer also counts as expired, so `bound` is what tells a timer without an
  // owner from one whose owner has died.
  if (bound && owner.expired()) {
    logError("timer bound to an owner that is not alive; not started");
    return 0;
  }
  // Repeating timers wait at least a millisecond, so one can never starve the loop.
  if (repeat) ms = std::max(1.0, ms);
  TimerId id = nextId_++;
  double due = clock_.now() + std::max(0.0, ms);
  uint64_t seq = ++seq_;
  timers_[id] = {due, seq, repeat ? ms : 0,
                 std::make_shared<std::function<void()>>(std::move(fn)), std::move(owner), bound};
  queue_.emplace(std::make_pair(due, seq), id);
  return id;
}

TimerId Scheduler::setTimeout(std::function<void()> fn, double ms) {
  return add({}, false, std::move(fn), ms, false);
}

TimerId Scheduler::setInterval(std::function<void()> fn, double ms) {
  return add({}, false, std::move(fn), ms, true);
}

TimerId Scheduler::setTimeout(std::weak_ptr<const void> owner, std::function<void()> fn, double ms) {
  return add(std::move(owner), true, std::move(fn), ms, false);
}

TimerId Scheduler::setInterval(std::weak_ptr<const void> owner, std::function<void()> fn,
                               double ms) {
  return add(std::move(owner), true, std::move(fn), ms, true);
}

void Scheduler::clear(const TimerId& id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  // The key comes from the record, so the queue entry has to go before the record does.
  auto range = queue_.equal_range({it->second.due, it->second.seq});
  for (auto q = range.first; q != range.second; ++q) {
    if (q->second == id) {
      queue_.erase(q);
      break;
    }
  }
  timers_.erase(it);
}

void Scheduler::clear(TimerId& id) {
  clear(static_cast<const TimerId&>(id));
  id = 0;
}

bool Scheduler::active(TimerId id) const {
  auto it = timers_.find(id);
  return it != timers_.end() && (!it->second.bound || !it->second.owner.expired());
}

double Scheduler::nextDue() const {
  return queue_.empty() ? std::numeric_limits<double>::infinity() : queue_.begin()->first.first;
}

// True means an entry was taken off the queue, even if its owner was gone and nothing ran; false
// means nothing is due by `t`. An interval of 100 first due at 100 and fired at 130 is next due at
// 200, not 230, so late calls catch up without drift.
bool Scheduler::fireNext(double t) {
  if (queue_.empty() || queue_.begin()->first.first > t) return false;
  auto q = queue_.begin();
  TimerId id = q->second;
  queue_.erase(q);
  auto it = timers_.find(id);
  if (it == timers_.end()) return true;
  std::shared_ptr<const void> hold;
  if (it->second.bound && !(hold = it->second.owner.lock())) {
    timers_.erase(it);  // its owner is gone: dropped, repeating or not
    return true;
  }
  // Sharing the callable keeps it alive if the callback clears its own timer. The record is
  // requeued or erased before the call, so such a clear also cancels the next tick.
  auto fn = it->second.fn;
  if (it->second.interval > 0) {
    // Repeating: due again one interval after it was due, queued behind timers started earlier.
    it->second.due += it->second.interval;
    it->second.seq = ++seq_;
    queue_.emplace(std::make_pair(it->second.due, it->second.seq), id);
  } else {
    timers_.erase(it);
  }
  (*fn)();
  return true;
}

// The id counter runs on, so an old handle never matches a later timer.
void Scheduler::clearAll() {
  timers_.clear();
  queue_.clear();
}

Timer::Timer(double delayMs, int repeatCount) : delay_(delayMs), repeat_(repeatCount) {}

Timer::~Timer() {
  if (id_)
    if (auto* r = Runtime::currentOrNull()) r->timers().clear(id_);
}

void Timer::start() {
  if (id_) return;
  auto* r = Runtime::currentOrNull();
  if (!r) return;
  // Binding needs a shared pointer to own this object already; otherwise the scheduler returns 0
  // and the timer stays stopped.
  id_ = r->timers().setInterval(weak_from_this(), [this] { fire(); }, delay_);
}

void Timer::stop() {
  if (!id_) return;
  if (auto* r = Runtime::currentOrNull()) r->timers().clear(id_);
  id_ = 0;
}

void Timer::reset() {
  stop();
  count_ = 0;
}

// A running timer waits the whole new delay from now; its count is kept.
void Timer::setDelay(double ms) {
  delay_ = ms;
  if (running()) {
    stop();
    start();
  }
}

void Timer::fire() {
  ++count_;
  bool last = repeat_ > 0 && count_ >= repeat_;
  // Stopping before the events lets a listener see the timer as not running and start it again.
  if (last) stop();
  auto keep = shared_from_this();
  emit(Ev::Timer);
  if (last) emit(Ev::TimerComplete);
}

TimerId setTimeout(std::function<void()> fn, double ms) {
  return Runtime::current().timers().setTimeout(std::move(fn), ms);
}
TimerId setInterval(std::function<void()> fn, double ms) {
  return Runtime::current().timers().setInterval(std::move(fn), ms);
}
TimerId startBoundTimer(std::weak_ptr<const void> owner, std::function<void()> fn, double ms,
                        bool repeat) {
  auto& t = Runtime::current().timers();
  return repeat ? t.setInterval(std::move(owner), std::move(fn), ms)
                : t.setTimeout(std::move(owner), std::move(fn), ms);
}
void clearTimeout(TimerId& id) {
  if (auto* r = Runtime::currentOrNull()) r->timers().clear(id);
  id = 0;
}
void clearInterval(TimerId& id) { clearTimeout(id); }
double getTimer() { return Runtime::current().now(); }

}  // namespace rt
