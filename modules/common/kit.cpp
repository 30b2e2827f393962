/*
 * Gives lessons small helpers for sounds, visibility, clip ends and finishing a module. The clip
 * helpers work by attaching frame scripts, so a clip's stops take effect as it reaches those
 * frames. Missing sounds and objects are passed along as null and skipped.
 */
#include "modules/common/kit.hpp"

#include <functional>
#include <string>

namespace lesson {

std::shared_ptr<rt::Sound> librarySound(std::string_view name) {
  auto s = rt::Sound::fromLibrary(name);
  if (!s) rt::logMissingSymbol("sound \"" + std::string(name) + "\"");
  return s;
}

std::shared_ptr<rt::SoundChannel> playSound(const std::shared_ptr<rt::Sound>& s) {
  return s ? s->play() : nullptr;
}

void setShown(const rt::DisplayPtr& obj, bool on) {
  if (obj) obj->setVisible(on);
}

namespace {

// The returned script refers to the clip by reference, so it must be attached to that same clip
// and not kept elsewhere.
std::function<void()> endScript(rt::Clip& clip, AtLastFrame atLast) {
  if (atLast == AtLastFrame::Rewind) return [&clip] { clip.gotoAndStop(1); };
  return [&clip] { clip.stop(); };
}

// On frame 1, optionally stops, and attaches `end` to the clip's last frame.
void endAtOwnLastFrame(rt::Clip& clip, bool rest, std::function<void()> end) {
  clip.addFrameScript(1, [&clip, rest, end = std::move(end)] {
    if (rest) clip.stop();
    // The frame count is read when frame 1 runs, not when the helper is called. A one-frame clip
    // gets no end script.
    if (clip.totalFrames() > 1) clip.addFrameScript(clip.totalFrames(), end);
  });
}

}  // namespace

void restBetweenEnds(rt::Clip& clip, AtLastFrame atLast, int lastFrame) {
  clip.addFrameScript(1, [&clip] { clip.stop(); });
  clip.addFrameScript(lastFrame, endScript(clip, atLast));
}

void restBetweenEnds(rt::Clip& clip, AtLastFrame atLast) {
  endAtOwnLastFrame(clip, true, endScript(clip, atLast));
}

void stopAtLastFrame(rt::Clip& clip) { endAtOwnLastFrame(clip, false, endScript(clip, AtLastFrame::Stop)); }

void finishModule(contract::ModuleTimeline* main, int level) {
  const std::string module = "module " + std::to_string(level);
  if (!main) {
    rt::logInfo(module + ": finished outside its main timeline; no treasure to show");
    return;
  }
  // The timeline is finished even without a host; the check afterwards only explains in the log
  // why no treasure appears.
  main->finish();
  if (!contract::hostOf(*main)) rt::logInfo(module + ": finished without a host; no treasure to show");
}

}  // namespace lesson
