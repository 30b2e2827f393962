#pragma once
// What the child sees of the corner's settings: the picker of who plays (big pictures, a
// voice, nothing to read), and the goodbye when the day's play time is over.
#include <functional>
#include <memory>

#include "host/corner/children.hpp"
#include "host/corner/ui_kit.hpp"
#include "host/host_part.hpp"
#include "runtime/sound.hpp"

namespace host {

class Picker {
 public:
  Picker(rt::Clip& host, Raise raise) : host_(host), raise_(std::move(raise)) {}
  void show(const Children& children, std::function<void(int child)> picked);
  bool up() const { return screen_ != nullptr; }

 private:
  rt::Clip& host_;
  Raise raise_;
  ui::Ptr screen_;
  std::shared_ptr<rt::SoundChannel> voice_;
};

// The mascot's goodbye over the map while the level buttons rest.
class RestSign {
 public:
  RestSign(rt::Clip& host, Raise raise) : host_(host), raise_(std::move(raise)) {}
  // `at`: where the mascot stands.
  void show(rt::Point at);
  void hide();
  bool up() const { return sign_ != nullptr; }

 private:
  rt::Clip& host_;
  Raise raise_;
  ui::Ptr sign_;
  std::shared_ptr<rt::SoundChannel> voice_;
};

}  // namespace host
