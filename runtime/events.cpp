#include "runtime/events.hpp"

#include <algorithm>
#include <unordered_set>

namespace rt {

namespace {
uint64_t nextSeq() {
  static uint64_t seq = 0;
  return ++seq;
}
// Dispatchers that hold per-frame listeners; raw pointers, removed in the destructor.
std::unordered_set<EventDispatcher*>& frameOwners() {
  static std::unordered_set<EventDispatcher*> owners;
  return owners;
}
}  // namespace

const char* evName(Ev e) {
  static const char* names[] = {"pointerDown", "pointerUp", "tap", "pointerMove", "enterFrame",
                                "added", "addedToStage", "removed", "removedFromStage",
                                "complete", "open", "close", "change", "error", "timer",
                                "timerComplete", "soundComplete", "activate", "deactivate",
                                "keyDown", "status", "progress"};
  auto i = static_cast<size_t>(e);
  return i < sizeof(names) / sizeof(names[0]) ? names[i] : "?";
}

EventDispatcher::~EventDispatcher() { frameOwners().erase(this); }

void EventDispatcher::on(Ev type, std::string_view slot, Listener fn) {
  auto f = std::make_shared<Listener>(std::move(fn));
  for (auto& s : slots_) {
    if (s.type == type && s.name == slot) {
      s.fn = std::move(f);  // same slot: replaced in place, keeps its order
      return;
    }
  }
  slots_.push_back({type, std::string(slot), std::move(f), nextSeq()});
  if (type == Ev::EnterFrame) frameOwners().insert(this);
}

void EventDispatcher::off(Ev type, std::string_view slot) {
  std::erase_if(slots_, [&](const Slot& s) { return s.type == type && s.name == slot; });
}

void EventDispatcher::offAll(Ev type) {
  std::erase_if(slots_, [&](const Slot& s) { return s.type == type; });
}

void EventDispatcher::offAll() { slots_.clear(); }

bool EventDispatcher::has(Ev type, std::string_view slot) const {
  return std::any_of(slots_.begin(), slots_.end(),
                     [&](const Slot& s) { return s.type == type && s.name == slot; });
}

bool EventDispatcher::hasAny(Ev type) const {
  return std::any_of(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.type == type; });
}

void EventDispatcher::emit(Event& e) {
  if (slots_.empty()) return;
  // Snapshot: listeners may attach, detach or destroy while we deliver.
  std::vector<std::pair<uint64_t, std::shared_ptr<Listener>>> todo;
  for (auto& s : slots_)
    if (s.type == e.type) todo.emplace_back(s.seq, s.fn);
  if (todo.empty()) return;
  std::shared_ptr<EventDispatcher> keep;
  if (auto w = weak_from_this(); !w.expired()) keep = w.lock();
  for (auto& [seq, fn] : todo) {
    (void)fn;
    // Skip listeners detached by an earlier one.
    std::shared_ptr<Listener> cur;
    for (auto& x : slots_)
      if (x.seq == seq) cur = x.fn;
    if (!cur) continue;
    e.currentTarget = this;
    (*cur)(e);
  }
}

void EventDispatcher::emit(Ev type) {
  Event e;
  e.type = type;
  emit(e);
}

std::vector<EventDispatcher::FrameListener> EventDispatcher::enterFrameListeners() {
  std::vector<FrameListener> out;
  auto& owners = frameOwners();
  for (auto it = owners.begin(); it != owners.end();) {
    EventDispatcher* d = *it;
    bool any = false;
    auto w = d->weak_from_this();
    for (auto& s : d->slots_) {
      if (s.type != Ev::EnterFrame) continue;
      any = true;
      if (!w.expired()) out.push_back({w, s.name, s.seq});
    }
    it = any ? std::next(it) : owners.erase(it);
  }
  std::sort(out.begin(), out.end(),
            [](const FrameListener& a, const FrameListener& b) { return a.seq < b.seq; });
  return out;
}

bool EventDispatcher::callEnterFrame(std::string_view slot, uint64_t seq) {
  for (auto& s : slots_) {
    if (s.type == Ev::EnterFrame && s.seq == seq && s.name == slot) {
      auto fn = s.fn;
      Event e;
      e.type = Ev::EnterFrame;
      e.currentTarget = this;
      (*fn)(e);
      return true;
    }
  }
  return false;
}

}  // namespace rt
