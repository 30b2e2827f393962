#pragma once
// The controller's clip playing: a clip played forwards on top of the controller, or
// stepped back where it stands, calls one shared callback slot (`_pmc_fun`) at its end. A
// later call replaces the callback for every run still going.
#include <functional>

#include "runtime/clip.hpp"

namespace shell {

class ClipPlayer {
 public:
  // `host` owns this player; the runs stop when it goes.
  explicit ClipPlayer(rt::Clip& host) : host_(host) {}
  // Plays the clip on top of the host (from `startFrame` unless 0), calling back at its
  // last frame.
  void play(const rt::ClipPtr& clip, std::function<void()> fun = {}, int startFrame = 0);
  // Steps the clip back one frame per displayed frame, calling back at its frame 1.
  void playBack(const rt::ClipPtr& clip, std::function<void()> fun = {});

  std::function<void()> callback;

 private:
  rt::Clip& host_;
};

}  // namespace shell
