/*
 * Counts the playing child's time against a daily limit. A one-second tick books the time since
 * bookedUpTo_ into the record, saves now and then, and calls the owner back. start() comes first:
 * without a record, time is not kept and timeUp() is false.
 */
#include "host/corner/play_time.hpp"

#include "runtime/runtime.hpp"

namespace host {

namespace {
constexpr double kTickMs = 1000;
constexpr double kSaveEveryMs = 60000;  // a kill loses at most this much play time
double wallNow() { return rt::Runtime::current().clock().localWallMs(); }
}  // namespace

void PlayTime::start(std::shared_ptr<rt::Store> record, std::shared_ptr<const rt::Store> progress,
                     int limitMinutes, std::function<void()> tick) {
  record_ = std::make_unique<PlayRecord>(std::move(record), std::move(progress));
  limitMinutes_ = limitMinutes;
  onTick_ = std::move(tick);
  counting_ = true;
  // Starts from now, so time before this child's start is not charged to them.
  bookedUpTo_ = savedAt_ = rt::getTimer();
  lastDay_ = today();
  rt::clearInterval(timer_);
  timer_ = rt::setInterval(host_, kTickMs, [this](rt::Clip&) { this->tick(); });
}

void PlayTime::setCounting(bool on) {
  // Booked under the old setting before the switch, so the stretch up to now is judged by what
  // held during it.
  book();
  counting_ = on;
}

void PlayTime::book() {
  double now = rt::getTimer();
  if (record_ && counting_ && now > bookedUpTo_)
    record_->addPlayTime(static_cast<int64_t>(now - bookedUpTo_), today());
  // Moves on even while not counting; otherwise a pause would be charged in one go on resuming.
  bookedUpTo_ = now;
}

void PlayTime::tick() {
  book();
  // A new day is kept at once: the newest day seen is what a clock set back is held to.
  int64_t day = today();
  if (record_) record_->sawDay(day);
  if (rt::getTimer() - savedAt_ >= kSaveEveryMs || day != lastDay_) save();
  lastDay_ = day;
  if (onTick_) onTick_();
}

void PlayTime::save() {
  book();
  savedAt_ = rt::getTimer();
  if (record_) record_->save();
}

int64_t PlayTime::today() const { return record_ ? record_->dayFor(wallNow()) : rt::dayOf(wallNow()); }

int64_t PlayTime::playedTodayMs() const { return record_ ? record_->playedOn(today()) : 0; }

bool PlayTime::timeUp() const {
  if (!record_ || limitMinutes_ <= 0) return false;
  int64_t day = today();
  // A limit of 30 is reached at 1800000 ms, unless it was lifted for this same day.
  return !record_->limitLifted(day) && record_->playedOn(day) >= int64_t(limitMinutes_) * 60000;
}

void PlayTime::liftForToday() {
  book();
  if (record_) record_->liftLimit(today());
}

void PlayTime::levelOpened(int level) {
  levelOpenedAt_ = rt::getTimer();
  if (record_) record_->levelOpened(level);
}

void PlayTime::levelLeft(int level, int result) {
  book();
  // The level's time runs from levelOpened(), pauses included, unlike the daily total.
  if (record_)
    record_->levelLeft(level, static_cast<int64_t>(rt::getTimer() - levelOpenedAt_), result, wallNow());
}

}  // namespace host
