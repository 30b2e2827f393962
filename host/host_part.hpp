#pragma once
// What the parts of the host share. Each part is owned by the host's main timeline and binds
// its listeners and timers to it, so none of them outlives the host.
#include <functional>
#include <string>
#include <string_view>

#include "runtime/clip.hpp"
#include "runtime/log.hpp"

namespace host {

// Brings a child of the host to the top: under the quit dialog while that is up.
using Raise = std::function<void(const rt::DisplayPtr&)>;

// A clip the host's artwork places, by path; a missing one is logged and left out.
inline rt::ClipPtr namedClip(const rt::Clip& host, std::string_view path) {
  auto c = host.findAs<rt::Clip>(path);
  if (!c) rt::logWarn("host: no clip " + std::string(path));
  return c;
}

// A flag as play scripts read it.
inline rt::Value onOff(bool on) { return rt::Value(std::string(on ? "ON" : "OFF")); }
inline rt::Value yesNo(bool yes) { return rt::Value(std::string(yes ? "YES" : "NO")); }

}  // namespace host
