// The mixer of tests and headless play: nothing is heard, time is the virtual clock's, and
// every start is recorded. Positions and ends are exact, so completions can be delivered
// at the very millisecond a real device would finish.
#include <algorithm>
#include <cmath>

#include "runtime/sound.hpp"
#include "runtime/time.hpp"

namespace rt {
namespace {

// Length of one pass from startMs to the end.
double passLength(const SoundData& d, double startMs) {
  // A start at or past the end gives an empty pass of 0, not a negative length.
  return std::max(0.0, d.durationMs - startMs);
}

}  // namespace

// Returns -1 and records nothing for missing or invalid data; otherwise one record and one voice
// are added together.
VoiceId VirtualMixer::start(const std::shared_ptr<const SoundData>& d, double startMs, int loops,
                            double volume) {
  if (!d || !d->valid) return -1;
  double now = clock_.now();
  // NaN has to go before the clamp, which would let it through. A start of 1500 in a 1000 ms sound
  // becomes 1000, so that voice ends at once.
  startMs = std::clamp(std::isfinite(startMs) ? startMs : 0.0, 0.0, d->durationMs);
  loops = std::max(loops, 0);
  // The record's index is the size before the push below, so the voice must be built first.
  Voice v{d, startMs, loops, now, volume, records_.size(), 0};
  // Each repeat begins at startMs again, not at 0: a 1000 ms sound from 200 with loops 2 lasts 800
  // * 3 = 2400 ms. The cast comes before the + 1 so that a huge loop count can't overflow an int.
  v.endsAt = now + passLength(*d, startMs) * (static_cast<double>(loops) + 1);
  records_.push_back(Record{d->name, d->package, startMs, loops, volume, now});
  VoiceId id = next_++;
  voices_.emplace(id, std::move(v));
  return id;
}

// The record stays, with its stop time but without being marked completed. An id that has already
// finished is ignored.
void VirtualMixer::stop(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  records_[it->second.record].stoppedAt = clock_.now();
  voices_.erase(it);
}

void VirtualMixer::setVolume(VoiceId id, double volume) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  it->second.volume = volume;
  records_[it->second.record].volume = volume;
}

double VirtualMixer::position(VoiceId id) const {
  auto it = voices_.find(id);
  if (it == voices_.end()) return 0;
  const Voice& v = it->second;
  double pass = passLength(*v.data, v.startMs);
  double elapsed = clock_.now() - v.startedAt;
  // A voice past its end stays in voices_ until takeFinished removes it, and reports the full
  // length until then. The test for an empty pass also keeps fmod from dividing by zero.
  if (clock_.now() >= v.endsAt || pass <= 0) return v.data->durationMs;
  if (elapsed <= 0) return v.startMs;
  // For a 1000 ms sound started at 200, 1900 ms elapsed gives 1900 mod 800 = 300, so position 500.
  return v.startMs + std::fmod(elapsed, pass);
}

// Due voices are gathered first and erased afterwards, because erasing inside the first loop would
// break its iteration. Each record gets the voice's own end time, which may be earlier than now.
std::vector<VoiceId> VirtualMixer::takeFinished(double now) {
  std::vector<std::pair<double, VoiceId>> due;
  for (const auto& [id, v] : voices_)
    if (v.endsAt <= now) due.emplace_back(v.endsAt, id);
  std::sort(due.begin(), due.end());  // in the order they ended; ties by start
  std::vector<VoiceId> out;
  out.reserve(due.size());
  for (const auto& [at, id] : due) {
    auto it = voices_.find(id);
    Record& r = records_[it->second.record];
    r.stoppedAt = at;
    r.completed = true;
    voices_.erase(it);
    out.push_back(id);
  }
  return out;
}

// Infinity when no voice is left.
double VirtualMixer::nextFinish() const {
  double t = std::numeric_limits<double>::infinity();
  for (const auto& [id, v] : voices_) t = std::min(t, v.endsAt);
  return t;
}

std::vector<const VirtualMixer::Record*> VirtualMixer::playing() const {
  std::vector<const Record*> out;
  for (const auto& [id, v] : voices_) out.push_back(&records_[v.record]);
  return out;
}

bool VirtualMixer::isPlaying(std::string_view name) const {
  for (const auto& [id, v] : voices_)
    if (records_[v.record].name == name) return true;
  return false;
}

int VirtualMixer::playCount(std::string_view name) const {
  int n = 0;
  for (const auto& r : records_) n += r.name == name;
  return n;
}

// Searches from the newest record back, so stopped and finished sounds are found too.
const VirtualMixer::Record* VirtualMixer::last(std::string_view name) const {
  for (auto it = records_.rbegin(); it != records_.rend(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}

}  // namespace rt
