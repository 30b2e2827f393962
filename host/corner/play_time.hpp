#pragma once
// The play time of the child playing now, counted on the app's own clock (which never jumps)
// and booked to the calendar day of the wall clock, and the child's daily limit.
#include <functional>
#include <memory>

#include "host/corner/play_record.hpp"
#include "runtime/clip.hpp"
#include "runtime/store.hpp"
#include "runtime/time.hpp"

namespace host {

class PlayTime {
 public:
  explicit PlayTime(rt::Clip& host) : host_(host) {}

  // Counting for the child of `record` (and `progress`) from now on; `tick` runs every
  // second after. The record is written every minute of play and when the app goes.
  void start(std::shared_ptr<rt::Store> record, std::shared_ptr<const rt::Store> progress, int limitMinutes,
             std::function<void()> tick);
  void setLimit(int minutes) { limitMinutes_ = minutes; }
  int limitMinutes() const { return limitMinutes_; }
  // While a parent is in the corner the child is not playing.
  void setCounting(bool on);

  int64_t today() const;
  int64_t playedTodayMs() const;
  // The limit is reached today and no parent lifted it.
  bool timeUp() const;
  // A parent passed the gate: no limit for the rest of today.
  void liftForToday();

  void levelOpened(int level);
  void levelLeft(int level, int result);
  PlayRecord* record() { return record_ ? record_.get() : nullptr; }
  void save();

 private:
  void tick();
  void book();

  rt::Clip& host_;
  std::unique_ptr<PlayRecord> record_;
  std::function<void()> onTick_;
  rt::TimerId timer_ = 0;
  int limitMinutes_ = 0;
  bool counting_ = false;
  double bookedUpTo_ = 0;  // app clock, ms
  double savedAt_ = 0;
  double levelOpenedAt_ = 0;
  int64_t lastDay_ = 0;
};

}  // namespace host
