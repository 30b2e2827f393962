#pragma once
// What one child played, kept in the child's own record store beside their progress: per level
// the times it was opened, the time spent in it and when it was first finished; play time
// per calendar day for the last kRecordDays days. A key that is missing or not a number
// reads as nothing played, never as a failure.
//
// Days never go back: play time goes to the newest day seen, so a system clock set
// backwards neither opens a fresh day nor gives time back.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/store.hpp"

namespace host {

inline constexpr int kRecordDays = 14;

struct LevelRecord {
  bool finished = false;
  std::optional<double> firstFinishedAt;  // local wall time, ms
  int64_t plays = 0;
  int64_t playedMs = 0;
};

class PlayRecord {
 public:
  // `progress` (TextPass) is only read: levels finished before the record began count.
  PlayRecord(std::shared_ptr<rt::Store> store, std::shared_ptr<const rt::Store> progress)
      : store_(std::move(store)), progress_(std::move(progress)) {}

  LevelRecord level(int k) const;
  // The day play time counts on now: the calendar day of `localWallMs`, or the newest day
  // already seen when the clock reads earlier.
  int64_t dayFor(double localWallMs) const;
  // ms played on each of the kRecordDays days ending with `today`, oldest first.
  std::vector<int64_t> lastDays(int64_t today) const;
  int64_t playedOn(int64_t day) const;

  void levelOpened(int k);
  // `result` is the module's (0: left unfinished); `ms` the time the level was open.
  void levelLeft(int k, int64_t ms, int result, double localWallMs);
  // The wall clock reached `day`: it becomes the newest day seen, and the days beyond the
  // record's reach are dropped.
  void sawDay(int64_t day);
  // Adds play time on `day` (from dayFor).
  void addPlayTime(int64_t ms, int64_t day);
  // A parent lifted today's limit.
  void liftLimit(int64_t day);
  bool limitLifted(int64_t day) const;
  // Writes what changed; the store logs a failure and tries again at the next write.
  void save();

 private:
  int64_t number(const std::string& key) const;
  std::shared_ptr<rt::Store> store_;
  std::shared_ptr<const rt::Store> progress_;
};

}  // namespace host
