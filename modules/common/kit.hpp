#pragma once
// The lesson kit: what every lesson package shares, built once as a library that the
// packages link (never sources compiled into each). Callbacks that may outlive their
// object are bound to it with the runtime's owner forms (`on(ev, slot, *this, &T::fn)`,
// `rt::setTimeout(*this, ms, &T::fn)`); the kit adds the look-ups and
// the clip habits (a resting button, a clip's two ends, the ending) lessons keep needing.
#include <memory>
#include <string>
#include <string_view>

#include "contract/module_contract.hpp"
#include "runtime/clip.hpp"
#include "runtime/display.hpp"
#include "runtime/log.hpp"
#include "runtime/sound.hpp"

namespace lesson {

// The nearest ancestor of type T (a module's main timeline, the host), or nullptr.
using contract::ancestorOf;

// A library sound; nullptr, with the missing-symbol log line, when there is none.
std::shared_ptr<rt::Sound> librarySound(std::string_view name);
// Plays `s` from its start; nullptr when there is nothing to play.
std::shared_ptr<rt::SoundChannel> playSound(const std::shared_ptr<rt::Sound>& s);

// Shows or hides `obj` when it is there.
void setShown(const rt::DisplayPtr& obj, bool on);

// A tap on `target` runs `fn` on `owner` while it lives (see events.hpp for the forms of
// `fn`). A missing target is logged with `where`, and nothing is attached.
template <class O, class Fn>
bool onTap(const rt::DisplayPtr& target, std::string_view slot, O&& owner, Fn fn,
           std::string_view where = "") {
  if (!target) {
    rt::logWarn("lesson: nothing to tap for " + std::string(slot) +
                (where.empty() ? std::string() : " in " + std::string(where)));
    return false;
  }
  target->on(rt::Ev::Tap, slot, std::forward<O>(owner), std::move(fn));
  return true;
}

// Rests on frame 1 as a button: a tap there runs `fn` on the clip (a member function or a
// callable taking the clip, as `on` takes them).
template <class C, class Fn>
void restAsButton(C& clip, std::string_view slot, Fn fn) {
  clip.addFrameScript(1, [&clip, slot = std::string(slot), fn] {
    clip.stop();
    clip.setButtonMode(true);
    clip.on(rt::Ev::Tap, slot, clip, fn);
  });
}

// Where a clip played once from rest ends: held on its last frame, or back on frame 1.
enum class AtLastFrame { Stop, Rewind };

// Rests on frame 1; played, it ends at `lastFrame` as `atLast` says.
void restBetweenEnds(rt::Clip& clip, AtLastFrame atLast, int lastFrame);
// The same up to the clip's own last frame. That frame is known once the definition is
// bound, so its script is attached on frame 1; a clip of one frame only rests.
void restBetweenEnds(rt::Clip& clip, AtLastFrame atLast);
// Plays from frame 1 and holds its own last frame (attached on frame 1, as above).
void stopAtLastFrame(rt::Clip& clip);

// Ends module `level` at its main timeline `main`, which shows the treasure through the
// host. Without a main timeline or a host no treasure shows, and a log line says why.
void finishModule(contract::ModuleTimeline* main, int level);

}  // namespace lesson
