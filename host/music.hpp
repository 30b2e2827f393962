#pragma once
// The title jingle, the looping background music and its switch, and the pause while a
// module runs. One part of the host, owned by it: its timers and listeners are bound to
// the host's life.
#include <memory>

#include "runtime/clip.hpp"
#include "runtime/sound.hpp"
#include "runtime/time.hpp"

namespace host {

class Music {
 public:
  explicit Music(rt::Clip& host) : host_(host) {}

  // The sounds from the app's common folder; a missing one plays nothing.
  void load();
  // On the map at start: the jingle now; the background music and its switch 1.5 s later.
  void start(rt::ClipPtr musicSwitch);
  // A module opens: the background music pauses where it is, or does not start at all.
  void pauseForModule();
  // Back on the map: the music goes on from where it paused, unless switched off.
  void resumeAfterModule();
  // Drops the pending start of the background music.
  void cancelStart();

  bool switchedOn() const { return switchedOn_; }
  bool backgroundStarted() const { return backgroundStarted_; }
  int pausePosition() const { return pausePosition_; }
  rt::TimerId startTimer() const { return startTimer_; }

 private:
  void startBackground();
  void enableSwitch();
  void toggle();
  void loopAgain();
  void playFrom(int positionMs);
  void pause();
  void attachComplete();
  void detachComplete();

  rt::Clip& host_;
  rt::ClipPtr switch_;
  std::shared_ptr<rt::Sound> background_, title_;
  std::shared_ptr<rt::SoundChannel> channel_, titleChannel_;
  bool switchedOn_ = true;
  bool backgroundStarted_ = false;
  int pausePosition_ = 0;
  rt::TimerId startTimer_ = 0;
};

}  // namespace host
