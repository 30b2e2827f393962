#pragma once
// Work done off the loop thread (HTTP requests, picture decoding) and the way its results
// come back: a worker thread runs jobs in order, and the runtime's inbox hands each result
// to the loop as a posted task.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rt {

class Inbox : public std::enable_shared_from_this<Inbox> {
 public:
  // One piece of work under way. Copies share it; `deliver` hands its result to the loop
  // (once). When the last copy goes without delivering, the work counts as done with no
  // result, so the loop never waits for it.
  class Pending {
   public:
    Pending() = default;
    // Any thread. `fn` runs on a later turn of the loop; after the inbox is closed it is
    // dropped (and destroyed on the calling thread: capture nothing that must die on the
    // loop thread).
    void deliver(std::function<void()> fn) const;

   private:
    friend class Inbox;
    struct State;
    std::shared_ptr<State> state_;
  };

  // Loop thread: work starts.
  Pending begin();
  // Loop thread: the results that have arrived, in the order their work began. With
  // `waitAll` (the virtual clock), first waits until no work is under way, so results come
  // at the same moment of virtual time on every run; `limit` bounds a hung worker.
  std::vector<std::function<void()>> take(bool waitAll,
                                          std::chrono::milliseconds limit = std::chrono::seconds(120));
  // Work under way or results not yet taken (0 means `take` has nothing to do).
  bool idle() const { return unfinished_.load() == 0; }
  // Drops every result, now and to come.
  void close();

 private:
  void finish(uint64_t ticket, std::function<void()> fn);
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::map<uint64_t, std::function<void()>> ready_;
  uint64_t next_ = 0;
  int outstanding_ = 0;
  std::atomic<int> unfinished_{0};
  bool closed_ = false;
};

// One background thread running jobs in the order given, started on the first job. The
// destructor lets the job under way end (it can watch `stopping()`), drops the rest and
// joins.
class Worker {
 public:
  Worker() = default;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker();
  void run(std::function<void()> job);
  bool stopping() const { return stop_.load(); }

 private:
  void loop();
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace rt
