#pragma once
// Listeners and timers bound to the object that owns them: they call a member function
// while the owner lives, keep it alive for the call, and do nothing once it is gone.
// (The one adapter the shell uses; it becomes the runtime's own binding once that exists.)
#include <functional>
#include <memory>

#include "runtime/events.hpp"
#include "runtime/time.hpp"

namespace shell {

template <class T>
rt::Listener bound(T* owner, void (T::*fn)()) {
  std::weak_ptr<rt::EventDispatcher> w = owner->weak_from_this();
  return [w, owner, fn](rt::Event&) {
    if (auto keep = w.lock()) (owner->*fn)();
  };
}

template <class T>
rt::Listener bound(T* owner, void (T::*fn)(rt::Event&)) {
  std::weak_ptr<rt::EventDispatcher> w = owner->weak_from_this();
  return [w, owner, fn](rt::Event& e) {
    if (auto keep = w.lock()) (owner->*fn)(e);
  };
}

template <class T>
std::function<void()> boundCall(T* owner, void (T::*fn)()) {
  std::weak_ptr<rt::EventDispatcher> w = owner->weak_from_this();
  return [w, owner, fn] {
    if (auto keep = w.lock()) (owner->*fn)();
  };
}

template <class T>
rt::TimerId setTimeout(T* owner, double ms, void (T::*fn)()) {
  return rt::setTimeout(boundCall(owner, fn), ms);
}

template <class T>
rt::TimerId setInterval(T* owner, double ms, void (T::*fn)()) {
  return rt::setInterval(boundCall(owner, fn), ms);
}

}  // namespace shell
