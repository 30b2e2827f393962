/*
 * Keeps one child's play history as numbered keys in a store and turns them back into levels and
 * days. Reads go through number(), writes change the store in memory terms until save() flushes
 * it, except that liftLimit() saves at once. Without a store, reads give nothing played and writes
 * do nothing.
 */
#include "host/corner/play_record.hpp"

#include <algorithm>
#include <string>

#include "host/levels.hpp"
#include "runtime/time.hpp"

namespace host {

namespace {
std::string levelKey(int k, const char* what) { return "level" + std::to_string(k) + "." + what; }
std::string dayKey(int64_t day) { return "day." + std::to_string(day); }
constexpr const char* kNewestDay = "newestDay";
constexpr const char* kLiftedDay = "limitLiftedDay";
}  // namespace

// Missing and negative values both read as 0, so the sums built on them cannot start below
// nothing.
int64_t PlayRecord::number(const std::string& key) const {
  if (!store_) return 0;
  return std::max<int64_t>(0, store_->getInt(key).value_or(0));
}

LevelRecord PlayRecord::level(int k) const {
  LevelRecord r;
  if (!store_ || k < 1 || k > kLevelCount) return r;
  r.plays = number(levelKey(k, "plays"));
  r.playedMs = number(levelKey(k, "ms"));
  if (auto first = store_->getInt(levelKey(k, "firstFinished")); first && *first > 0)
    r.firstFinishedAt = static_cast<double>(*first);
  // Finishing level k opens level k + 1: progress from before the record began counts too.
  r.finished = r.firstFinishedAt.has_value() || (progress_ && progress_->getInt("TextPass").value_or(0) > k);
  return r;
}

// With newest day 100 kept, a clock reading day 98 still yields 100.
int64_t PlayRecord::dayFor(double localWallMs) const {
  int64_t day = rt::dayOf(localWallMs);
  if (store_)
    if (auto newest = store_->getInt(kNewestDay)) day = std::max(day, *newest);
  return day;
}

int64_t PlayRecord::playedOn(int64_t day) const { return number(dayKey(day)); }

std::vector<int64_t> PlayRecord::lastDays(int64_t today) const {
  std::vector<int64_t> out;
  for (int64_t d = today - kRecordDays + 1; d <= today; ++d) out.push_back(playedOn(d));
  return out;
}

void PlayRecord::levelOpened(int k) {
  if (!store_ || k < 1 || k > kLevelCount) return;
  store_->setInt(levelKey(k, "plays"), number(levelKey(k, "plays")) + 1);
}

void PlayRecord::levelLeft(int k, int64_t ms, int result, double localWallMs) {
  if (!store_ || k < 1 || k > kLevelCount) return;
  store_->setInt(levelKey(k, "ms"), number(levelKey(k, "ms")) + std::max<int64_t>(0, ms));
  // A result above the level's own number counts as finishing it: level 3 with result 4. The date
  // is written once, so replays keep the first one.
  if (result > k && !store_->getInt(levelKey(k, "firstFinished")))
    store_->setInt(levelKey(k, "firstFinished"), static_cast<int64_t>(localWallMs));
}

void PlayRecord::sawDay(int64_t day) {
  if (!store_) return;
  auto newest = store_->getInt(kNewestDay);
  if (newest && day <= *newest) return;
  if (newest) {
    // The days that fell out of reach go.
    for (int64_t d = *newest - kRecordDays; d <= std::min(*newest, day - kRecordDays); ++d)
      if (store_->has(dayKey(d))) store_->remove(dayKey(d));
  }
  store_->setInt(kNewestDay, day);
}

void PlayRecord::addPlayTime(int64_t ms, int64_t day) {
  if (!store_ || ms <= 0) return;
  // Runs first so that the newest day is kept along with the time booked on it.
  sawDay(day);
  store_->setInt(dayKey(day), playedOn(day) + ms);
}

void PlayRecord::liftLimit(int64_t day) {
  if (!store_) return;
  store_->setInt(kLiftedDay, day);
  save();
}

bool PlayRecord::limitLifted(int64_t day) const {
  // The lift holds for one day by comparison, with nothing to clear at midnight; -1 stands for no
  // lift kept.
  return store_ && store_->getInt(kLiftedDay).value_or(-1) == day;
}

void PlayRecord::save() {
  if (store_ && store_->dirty()) store_->flush();
}

}  // namespace host
