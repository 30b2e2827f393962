/*
 * Delivers events to named listener slots, kept in the order they were attached. emit notes the
 * sequence numbers of the matching slots and passes each to call, which looks the slot up afresh,
 * drops it if its owner is gone, and runs it. Enter-frame listeners can also be collected first
 * and then called one by one. Sequence numbers carry a slot's identity between these steps because
 * a listener may change the list.
 */
#include "runtime/events.hpp"

#include <algorithm>

#include "runtime/log.hpp"

namespace rt {

namespace {
// Orders listeners by when they were attached; nothing else depends on it.
uint64_t nextSeq() {
  // The counter is shared by all dispatchers and has no lock, so attaching must not happen on two
  // threads at once.
  static uint64_t seq = 0;
  return ++seq;
}
}  // namespace

const char* evName(Ev e) {
  // Indexed by the enumerator's value, so the order has to follow Ev.
  static const char* names[] = {"pointerDown", "pointerUp", "tap", "pointerMove", "enterFrame",
                                "added", "addedToStage", "removed", "removedFromStage",
                                "complete", "open", "close", "change", "error", "timer",
                                "timerComplete", "soundComplete", "activate", "deactivate",
                                "keyDown", "status", "progress"};
  auto i = static_cast<size_t>(e);
  return i < sizeof(names) / sizeof(names[0]) ? names[i] : "?";
}

EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::on(Ev type, std::string_view slot, Listener fn) {
  // With no owner bound, the slot stays until it is detached or the dispatcher goes.
  attach(type, slot, {}, false, std::move(fn));
}

void EventDispatcher::attach(Ev type, std::string_view slot, std::weak_ptr<const void> owner,
                             bool bound, Listener fn) {
  if (bound && owner.expired()) {
    // An owner not (or no longer) held by a shared_ptr could never be checked: refuse.
    logError(std::string("listener \"") + std::string(slot) + "\" (" + evName(type) +
             ") bound to an owner that is not alive; not attached");
    return;
  }
  auto f = std::make_shared<Listener>(std::move(fn));
  // A replaced slot keeps its seq, so a delivery under way that has not reached it yet will call
  // the new function.
  for (auto& s : slots_) {
    if (s.type == type && s.name == slot) {
      s.fn = std::move(f);  // same slot: replaced in place, keeps its order
      s.owner = std::move(owner);
      s.bound = bound;
      return;
    }
  }
  slots_.push_back({type, std::string(slot), std::move(f), nextSeq(), std::move(owner), bound});
}

bool EventDispatcher::call(uint64_t seq, Event& e) {
  auto it = std::find_if(slots_.begin(), slots_.end(), [seq](const Slot& s) { return s.seq == seq; });
  if (it == slots_.end()) return false;
  std::shared_ptr<const void> hold;
  // Locking also holds the owner during the call, in case the listener drops the last other
  // reference to it.
  if (it->bound && !(hold = it->owner.lock())) {
    slots_.erase(it);
    return false;
  }
  // Held too: the listener may replace or detach its own slot.
  auto fn = it->fn;
  e.currentTarget = this;
  (*fn)(e);
  return true;
}

void EventDispatcher::off(Ev type, std::string_view slot) {
  std::erase_if(slots_, [&](const Slot& s) { return s.type == type && s.name == slot; });
}

void EventDispatcher::offAll(Ev type) {
  std::erase_if(slots_, [&](const Slot& s) { return s.type == type; });
}

void EventDispatcher::offAll() { slots_.clear(); }

bool EventDispatcher::has(Ev type, std::string_view slot) const {
  return std::any_of(slots_.begin(), slots_.end(), [&](const Slot& s) {
    return s.type == type && s.name == slot && s.live();
  });
}

bool EventDispatcher::hasAny(Ev type) const {
  return std::any_of(slots_.begin(), slots_.end(),
                     [&](const Slot& s) { return s.type == type && s.live(); });
}

void EventDispatcher::emit(Event& e) {
  if (slots_.empty()) return;
  // Snapshot: listeners may attach, detach or destroy while we deliver.
  std::vector<uint64_t> todo;
  for (auto& s : slots_)
    if (s.type == e.type) todo.push_back(s.seq);
  if (todo.empty()) return;
  std::shared_ptr<EventDispatcher> keep;
  // A listener may release the last reference to this dispatcher. One not owned by a shared_ptr
  // gets no such hold, so its caller must keep it alive.
  if (auto w = weak_from_this(); !w.expired()) keep = w.lock();
  // Listeners detached by an earlier one are skipped.
  for (uint64_t seq : todo) call(seq, e);
}

void EventDispatcher::emit(Ev type) {
  Event e;
  e.type = type;
  emit(e);
}

void EventDispatcher::collectEnterFrame(std::vector<FrameSlot>& out) {
  std::erase_if(slots_, [](const Slot& s) { return s.type == Ev::EnterFrame && !s.live(); });
  auto w = weak_from_this();
  // Entries refer back by weak pointer, so a dispatcher without a shared owner contributes none.
  if (w.expired()) return;
  for (auto& s : slots_)
    if (s.type == Ev::EnterFrame) out.push_back({w, s.name, s.seq});
}

bool EventDispatcher::callEnterFrame(std::string_view slot, uint64_t seq) {
  for (auto& s : slots_) {
    if (s.type == Ev::EnterFrame && s.seq == seq && s.name == slot) {
      Event e;
      e.type = Ev::EnterFrame;
      // Returns at once, because the listener may have changed slots_ and left the loop's
      // iterators invalid. A slot detached since collection gives false.
      return call(seq, e);
    }
  }
  return false;
}

}  // namespace rt
