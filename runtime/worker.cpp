/*
 * Moves jobs to a background thread and their results back to the loop. Each piece of work takes a
 * rising ticket from begin; its delivery, or the loss of its last copy, goes to finish, which
 * files any result under that ticket until take collects it. outstanding_ counts work still under
 * way, while unfinished_ also counts results waiting to be taken.
 */
#include "runtime/worker.hpp"

#include "runtime/log.hpp"

namespace rt {

// The exchange on done lets just one of deliver and the destructor reach finish. Holding the inbox
// here keeps it alive while work is under way.
struct Inbox::Pending::State {
  std::shared_ptr<Inbox> inbox;
  uint64_t ticket = 0;
  std::atomic<bool> done{false};
  ~State() {
    if (!done.exchange(true)) inbox->finish(ticket, nullptr);
  }
};

void Inbox::Pending::deliver(std::function<void()> fn) const {
  if (!state_ || state_->done.exchange(true)) return;
  state_->inbox->finish(state_->ticket, std::move(fn));
}

Inbox::Pending Inbox::begin() {
  Pending p;
  p.state_ = std::make_shared<Pending::State>();
  p.state_->inbox = shared_from_this();
  std::lock_guard lock(mu_);
  p.state_->ticket = ++next_;
  if (!closed_) {
    ++outstanding_;
    ++unfinished_;
  }
  return p;
}

void Inbox::finish(uint64_t ticket, std::function<void()> fn) {
  std::function<void()> dropped;  // destroyed outside the lock
  {
    std::lock_guard lock(mu_);
    if (closed_) {
      dropped = std::move(fn);
    } else {
      --outstanding_;
      // A result keeps unfinished_ raised until take collects it; work without one has nothing to
      // collect.
      if (fn) {
        ready_.emplace(ticket, std::move(fn));
      } else {
        --unfinished_;
      }
    }
  }
  cv_.notify_all();
}

std::vector<std::function<void()>> Inbox::take(bool waitAll, std::chrono::milliseconds limit) {
  std::vector<std::function<void()>> out;
  if (idle()) return out;
  std::unique_lock lock(mu_);
  // The wait releases mu_, so finish can get in. After a timeout, the results that did arrive are
  // still returned.
  if (waitAll && !cv_.wait_for(lock, limit, [this] { return outstanding_ == 0 || closed_; }))
    logWarn("work off the loop thread is taking too long; going on without it");
  out.reserve(ready_.size());
  for (auto& [ticket, fn] : ready_) out.push_back(std::move(fn));
  unfinished_ -= static_cast<int>(ready_.size());
  ready_.clear();
  return out;
}

void Inbox::close() {
  // Swapped out and destroyed after the lock is released: a dropped closure may hold the last copy
  // of a Pending, whose end calls finish and locks mu_ again.
  std::map<uint64_t, std::function<void()>> dropped;
  {
    std::lock_guard lock(mu_);
    closed_ = true;
    dropped.swap(ready_);
    outstanding_ = 0;
    unfinished_ = 0;
  }
  cv_.notify_all();
}

Worker::~Worker() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
  jobs_.clear();
}

void Worker::run(std::function<void()> job) {
  std::lock_guard lock(mu_);
  if (stop_) return;
  jobs_.push_back(std::move(job));
  if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
  cv_.notify_one();
}

void Worker::loop() {
  for (;;) {
    // Declared inside the loop so that a finished job and its captures are destroyed before the
    // next wait.
    std::function<void()> job;
    {
      std::unique_lock lock(mu_);
      cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace rt
