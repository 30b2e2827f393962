#include "runtime/time.hpp"

#include <chrono>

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
  return double(us - start_) / 1000.0;
}

TimerId Scheduler::setTimeout(std::function<void()> fn, double ms) {
  TimerId id = nextId_++;
  double due = clock_.now() + std::max(0.0, ms);
  uint64_t seq = ++seq_;
  timers_[id] = {due, seq, 0, std::make_shared<std::function<void()>>(std::move(fn))};
  queue_.emplace(std::make_pair(due, seq), id);
  return id;
}

TimerId Scheduler::setInterval(std::function<void()> fn, double ms) {
  ms = std::max(1.0, ms);
  TimerId id = setTimeout(std::move(fn), ms);
  timers_[id].interval = ms;
  return id;
}

void Scheduler::clear(const TimerId& id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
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

bool Scheduler::active(TimerId id) const { return timers_.count(id) != 0; }

double Scheduler::nextDue() const {
  return queue_.empty() ? std::numeric_limits<double>::infinity() : queue_.begin()->first.first;
}

bool Scheduler::fireNext(double t) {
  if (queue_.empty() || queue_.begin()->first.first > t) return false;
  auto q = queue_.begin();
  TimerId id = q->second;
  queue_.erase(q);
  auto it = timers_.find(id);
  if (it == timers_.end()) return true;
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
  std::weak_ptr<EventDispatcher> w = weak_from_this();
  id_ = r->timers().setInterval(
      [w] {
        if (auto self = w.lock()) static_cast<Timer*>(self.get())->fire();
      },
      delay_);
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
void clearTimeout(TimerId& id) {
  if (auto* r = Runtime::currentOrNull()) r->timers().clear(id);
  id = 0;
}
void clearInterval(TimerId& id) { clearTimeout(id); }
double getTimer() { return Runtime::current().now(); }

}  // namespace rt
