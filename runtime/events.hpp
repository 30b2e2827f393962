#pragma once
// Events with listeners kept in named slots: attaching a slot again replaces its listener,
// so no handler is ever attached twice.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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

  void stopPropagation() { stopped_ = true; }
  void preventDefault() { prevented_ = true; }
  bool propagationStopped() const { return stopped_; }
  bool defaultPrevented() const { return prevented_; }

 private:
  bool stopped_ = false;
  bool prevented_ = false;
};

using Listener = std::function<void(Event&)>;

class EventDispatcher : public std::enable_shared_from_this<EventDispatcher> {
 public:
  EventDispatcher() = default;
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;
  virtual ~EventDispatcher();

  // Attach `fn` under `slot` for `type`; an existing slot of that name is replaced in place.
  void on(Ev type, std::string_view slot, Listener fn);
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

  // Per-frame listeners of all dispatchers in the order they were attached: used by the tick.
  struct FrameListener {
    std::weak_ptr<EventDispatcher> owner;
    std::string slot;
    uint64_t seq;
  };
  static std::vector<FrameListener> enterFrameListeners();
  bool callEnterFrame(std::string_view slot, uint64_t seq);

 private:
  struct Slot {
    Ev type;
    std::string name;
    std::shared_ptr<Listener> fn;
    uint64_t seq;
  };
  std::vector<Slot> slots_;
};

}  // namespace rt
