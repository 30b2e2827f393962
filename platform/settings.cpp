/*
 * Keeps one process-wide Settings, built with defaults on first use and replaced whole.
 */
#include "platform/settings.hpp"

#include <utility>

namespace platform {

namespace {
Settings& current() {
  static Settings s;
  return s;
}
}  // namespace

const Settings& settings() { return current(); }
void setSettings(Settings s) { current() = std::move(s); }

}  // namespace platform
