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

// A screen over the host with a line it says; gone with the host.
class SpokenScreen {
 public:
  SpokenScreen(rt::Clip& host, Raise raise) : host_(host), raise_(std::move(raise)) {}
  bool up() const { return screen_ != nullptr; }
  void hide();

 protected:
  void show(ui::Ptr screen, const char* line);
  rt::Clip& host_;
  ui::Ptr screen_;

 private:
  Raise raise_;
  std::shared_ptr<rt::SoundChannel> voice_;
};

class Picker : public SpokenScreen {
 public:
  using SpokenScreen::SpokenScreen;
  void show(const Children& children, std::function<void(int child)> picked);
};

// The mascot's goodbye over the map while the level buttons rest; made with the map's own
// placing, below the stage mask.
class RestSign : public SpokenScreen {
 public:
  using SpokenScreen::SpokenScreen;
  // `at`: where the mascot stands.
  void show(rt::Point at);
};

}  // namespace host
