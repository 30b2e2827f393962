#pragma once
// Events with listeners kept in named slots: attaching a slot again replaces its listener,
// so no handler is ever attached twice.
//
// Callbacks that may fire after the object that handles them is gone are bound to it, its
// owner: `button->on(Ev::Tap, "check", *this, &Scene::check)`, `setTimeout(*this, 500,
// &Scene::next)`. The dispatcher holds the owner weakly, keeps it alive for the length of
// the call, and drops the listener (or timer) once the owner is gone.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rt {

class DisplayObject;

enum class Ev : uint8_t {
  PointerDown,
  PointerUp,
  Tap,  // press and release over the same object
  PointerMove,
  EnterFrame,  // once per displayed frame, for objects on the stage
  Added,       // bubbles: a display object was added to a container
  AddedToStage,
  Removed,
  RemovedFromStage,
  Complete,
  Open,
  Close,
  Change,
  Error,  // I/O error of a loader or request
  Timer,
  TimerComplete,
  SoundComplete,
  Activate,
  Deactivate,
  KeyDown,
  Status,  // HTTP status, network status
  Progress,
};

const char* evName(Ev e);

// Key codes delivered with Ev::KeyDown.
enum class Key : int { Unknown = 0, Back = 1, Home = 2, Menu = 3, Other = 99 };

struct Event {
  Ev type = Ev::Complete;
  bool bubbles = false;
  DisplayObject* target = nullptr;         // pointer and display events
  class EventDispatcher* currentTarget = nullptr;
  double stageX = 0, stageY = 0;           // pointer events
  Key key = Key::Unknown;                  // key events
  int status = 0;                          // status events
  bool available = false;                  // network status
  std::string text;                        // error text, message

  // The object whose listener runs, as a T (nullptr when it is not one).
  template <class T>
  T* current() const {
    return dynamic_cast<T*>(currentTarget);
  }

  void stopPropagation() { stopped_ = true; }
  void preventDefault() { prevented_ = true; }
  bool propagationStopped() const { return stopped_; }
  bool defaultPrevented() const { return prevented_; }

 private:
  bool stopped_ = false;
  bool prevented_ = false;
};

using Listener = std::function<void(Event&)>;

class EventDispatcher;

// An owner as a bound callback holds it: weakly for its life, typed for the call.
template <class T>
struct Owner {
  std::weak_ptr<const void> life;
  T* self = nullptr;
};

// A dispatcher (every display object) is its own handle; anything else is passed as the
// shared_ptr that manages it.
template <class T>
  requires std::derived_from<T, EventDispatcher>
Owner<T> ownerOf(T& o) {
  return {o.weak_from_this(), &o};
}
template <class T>
Owner<T> ownerOf(const std::shared_ptr<T>& o) {
  return {o, o.get()};
}

// `fn` on `self`: a member function or a callable taking (T&) or (T&, Event&).
template <class T, class Fn>
void callOwned(T& self, Fn& fn, Event& e) {
  if constexpr (std::is_invocable_v<Fn&, T&, Event&>)
    std::invoke(fn, self, e);
  else
    std::invoke(fn, self);
}

// A plain callback bound to `owner`, for the places that keep a std::function (frame
// scripts on another clip, a component's feedback): runs `fn` on the owner, held for the
// call, and does nothing once the owner is gone.
template <class O, class Fn>
std::function<void()> bound(O&& owner, Fn fn) {
  auto o = ownerOf(owner);
  return [life = std::move(o.life), self = o.self, fn = std::move(fn)]() mutable {
    if (auto hold = life.lock()) std::invoke(fn, *self);
  };
}

class EventDispatcher : public std::enable_shared_from_this<EventDispatcher> {
 public:
  EventDispatcher() = default;
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;
  virtual ~EventDispatcher();

  // Attach `fn` under `slot` for `type`; an existing slot of that name is replaced in place.
  void on(Ev type, std::string_view slot, Listener fn);
  // Attach `fn` under `slot`, bound to `owner` (see the top of this file): `fn` is a member
  // function of the owner, with or without the event, or a callable taking (T&[, Event&]).
  template <class O, class Fn>
  void on(Ev type, std::string_view slot, O&& owner, Fn fn) {
    auto o = ownerOf(owner);
    attach(type, slot, std::move(o.life), true,
           [self = o.self, fn = std::move(fn)](Event& e) mutable { callOwned(*self, fn, e); });
  }
  void off(Ev type, std::string_view slot);
  void offAll(Ev type);
  void offAll();
  bool has(Ev type, std::string_view slot) const;
  bool hasAny(Ev type) const;

  // Delivers to this object's listeners only (no bubbling); safe against listeners that
  // detach or attach others, or destroy this object.
  void emit(Event& e);
  void emit(Ev type);

  template <class T>
  std::shared_ptr<T> selfAs() {
    return std::dynamic_pointer_cast<T>(shared_from_this());
  }

  // For the tick, which finds per-frame listeners on its own stage: appends this object's,
  // dropping those whose owner died (nothing else would).
  struct FrameSlot {
    std::weak_ptr<EventDispatcher> owner;
    std::string slot;
    uint64_t seq;
  };
  void collectEnterFrame(std::vector<FrameSlot>& out);
  // Runs the per-frame listener `slot` numbered `seq`; false when it is gone.
  bool callEnterFrame(std::string_view slot, uint64_t seq);

 private:
  struct Slot {
    Ev type;
    std::string name;
    std::shared_ptr<Listener> fn;
    uint64_t seq;
    std::weak_ptr<const void> owner;  // bound slots only
    bool bound = false;
    bool live() const { return !bound || !owner.expired(); }
  };
  void attach(Ev type, std::string_view slot, std::weak_ptr<const void> owner, bool bound,
              Listener fn);
  // Runs the slot numbered `seq` with its owner held; false when it is gone (a bound slot
  // whose owner died is dropped here).
  bool call(uint64_t seq, Event& e);
  std::vector<Slot> slots_;
};

}  // namespace rt
