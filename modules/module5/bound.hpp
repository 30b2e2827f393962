#pragma once
// Module 5's one way to bind handlers and find things: a listener bound to its owner does
// nothing once the owner is gone. Kept in this one place so the package can move to the
// shared lesson kit by changing only this file.
#include <memory>
#include <string>
#include <string_view>

#include "runtime/clip.hpp"
#include "runtime/log.hpp"
#include "runtime/sound.hpp"

namespace module5 {

// `fn` of `owner` on `type` events of `obj`, in slot `slot`, for as long as `owner` lives.
template <class T>
void bindTo(rt::EventDispatcher& obj, rt::Ev type, std::string_view slot, T& owner, void (T::*fn)()) {
  std::weak_ptr<T> w = owner.template selfAs<T>();
  obj.on(type, slot, [w, fn](rt::Event&) {
    if (auto o = w.lock()) ((*o).*fn)();
  });
}

template <class T>
void bindTo(rt::EventDispatcher& obj, rt::Ev type, std::string_view slot, T& owner,
            void (T::*fn)(rt::Event&)) {
  std::weak_ptr<T> w = owner.template selfAs<T>();
  obj.on(type, slot, [w, fn](rt::Event& e) {
    if (auto o = w.lock()) ((*o).*fn)(e);
  });
}

// The nearest ancestor of type T, or nullptr.
template <class T>
T* ancestorOf(const rt::DisplayObject& o) {
  for (rt::Container* p = o.parent(); p; p = p->parent())
    if (auto* t = dynamic_cast<T*>(p)) return t;
  return nullptr;
}

// A library sound; nullptr, with the missing-symbol log line, when there is none.
inline std::shared_ptr<rt::Sound> librarySound(std::string_view name) {
  auto s = rt::Sound::fromLibrary(name);
  if (!s) rt::logMissingSymbol("sound \"" + std::string(name) + "\" (module 5)");
  return s;
}

}  // namespace module5
