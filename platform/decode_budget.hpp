#pragma once
// Which decoded sounds to let go so that the samples kept stay within a byte budget. Long
// sounds (narration, music) go first, least recently played first; short ones (effects)
// only when the long ones are not enough, so a tap's sound is rarely decoded again. A sound
// that is playing is never chosen: its samples are being read.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace platform {

class DecodeBudget {
 public:
  DecodeBudget(size_t budgetBytes, size_t shortBytes)
      : budget_(budgetBytes), short_(shortBytes) {}

  void setLimits(size_t budgetBytes, size_t shortBytes) {
    budget_ = budgetBytes, short_ = shortBytes;
  }

  // Records that the sound was played now (added when new).
  void touch(uint64_t id, size_t bytes) {
    auto it = entries_.find(id);
    if (it == entries_.end()) {
      entries_.emplace(id, Entry{bytes, ++clock_});
      total_ += bytes;
    } else {
      it->second.lastUse = ++clock_;
    }
  }
  void forget(uint64_t id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    total_ -= it->second.bytes;
    entries_.erase(it);
  }

  // The sounds to drop, in order, until the rest fits (or only playing ones are left). They
  // are not forgotten here: the caller frees each and forgets it.
  std::vector<uint64_t> over(const std::function<bool(uint64_t)>& playing) const {
    std::vector<uint64_t> out;
    if (total_ <= budget_) return out;
    std::vector<std::pair<uint64_t, const Entry*>> idle;
    for (const auto& [id, e] : entries_)
      if (e.bytes > 0 && !playing(id)) idle.emplace_back(id, &e);
    std::sort(idle.begin(), idle.end(), [this](const auto& a, const auto& b) {
      bool la = a.second->bytes > short_, lb = b.second->bytes > short_;
      if (la != lb) return la;
      return a.second->lastUse < b.second->lastUse;
    });
    size_t total = total_;
    for (const auto& [id, e] : idle) {
      if (total <= budget_) break;
      out.push_back(id);
      total -= e->bytes;
    }
    return out;
  }

  size_t bytes() const { return total_; }
  size_t budget() const { return budget_; }

 private:
  struct Entry {
    size_t bytes;
    uint64_t lastUse;
  };
  size_t budget_, short_;
  size_t total_ = 0;
  uint64_t clock_ = 0;
  std::map<uint64_t, Entry> entries_;
};

}  // namespace platform
