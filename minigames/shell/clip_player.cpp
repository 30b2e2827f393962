/*
 * Plays a clip forwards or backwards and reports the end through the shared callback. Each run is
 * an enter-frame listener on the clip itself, taken off before the callback is called, so that the
 * callback may start the same clip again.
 */
#include "minigames/shell/clip_player.hpp"

namespace shell {

void ClipPlayer::play(const rt::ClipPtr& clip, std::function<void()> fun, int startFrame) {
  // An empty clip leaves the earlier callback in place.
  if (!clip) return;
  callback = std::move(fun);
  host_.addChild(clip);
  clip->on(rt::Ev::EnterFrame, "playClip", host_, [this](rt::Clip&, rt::Event& e) {
    auto* c = dynamic_cast<rt::Clip*>(e.currentTarget);
    if (!c || c->currentFrame() != c->totalFrames()) return;
    c->off(rt::Ev::EnterFrame, "playClip");
    // The slot is read now: a later call's callback serves every run still going.
    if (auto fn = callback) fn();
  });
  if (startFrame != 0)
    clip->gotoAndPlay(startFrame);
  else
    clip->play();
}

void ClipPlayer::playBack(const rt::ClipPtr& clip, std::function<void()> fun) {
  if (!clip) return;
  callback = std::move(fun);
  clip->on(rt::Ev::EnterFrame, "backPlayClip", host_, [this](rt::Clip&, rt::Event& e) {
    auto* c = dynamic_cast<rt::Clip*>(e.currentTarget);
    if (!c) return;
    // From frame 3, two events step back to 1 and the third calls back.
    if (c->currentFrame() == 1) {
      c->off(rt::Ev::EnterFrame, "backPlayClip");
      if (auto fn = callback) fn();
    } else {
      c->prevFrame();
    }
  });
}

}  // namespace shell
