/*
 * Plays timeline clips. Entering a frame first brings the children in line with the definition's
 * placements and the sounds in line with the frame, and only then runs the frame's script, through
 * an entry stamped with the clip's serial. Each frame change raises the serial, so an entry
 * overtaken by a later jump no longer runs its script, though its newborn children still get
 * theirs. Jumps run their entry at once, or after the current script if one is running, while
 * regular advancing hands entries to the caller. Definitions must be set through a clip already
 * held by a shared_ptr, because entries are built from shared_from_this().
 */
#include "runtime/clip.hpp"

#include <algorithm>

#include "runtime/log.hpp"
#include "runtime/runtime.hpp"
#include "runtime/sound.hpp"

namespace rt {

namespace {
// symbolName() returns a reference, so the fallback needs to outlive the call.
const std::string kEmpty;
}  // namespace

Clip::Clip() = default;

Clip::~Clip() {
  for (auto& ch : soundChannels_)
    if (ch) ch->stop();
}

int Clip::totalFrames() const { return def_ ? def_->totalFrames : 1; }

const std::string& Clip::symbolName() const { return def_ ? def_->name : kEmpty; }

int Clip::frameOfLabel(std::string_view label) const {
  return def_ ? def_->frameOfLabel(label) : 0;
}

// The early break relies on labels being sorted by frame. With labels at 1 and 10, frame 7 reports
// the first one; if two share a frame, the later wins here, while currentFrameLabel() returns the
// earlier.
std::string Clip::currentLabel() const {
  if (!def_) return "";
  std::string best;
  for (auto& [l, f] : def_->labels) {
    if (f > frame_) break;
    best = l;
  }
  return best;
}

std::string Clip::currentFrameLabel() const {
  if (!def_) return "";
  for (auto& [l, f] : def_->labels)
    if (f == frame_) return l;
  return "";
}

// Holds one script per frame; an empty function removes it. Scripts are looked up when an entry
// runs, so one added while the entry is still pending is found.
void Clip::addFrameScript(int frame, std::function<void()> fn) {
  if (fn) {
    scripts_[frame] = std::move(fn);
  } else {
    scripts_.erase(frame);
  }
}

void Clip::play() {
  playing_ = true;
  syncSounds();
}

void Clip::stop() {
  playing_ = false;
  syncSounds();
}

void Clip::gotoAndStop(int frame) {
  playing_ = false;
  jump(frame);
}

void Clip::gotoAndPlay(int frame) {
  playing_ = true;
  jump(frame);
}

void Clip::gotoAndStop(std::string_view label) {
  int f = frameOfLabel(label);
  if (f == 0) {
    logWarn("gotoAndStop: no label \"" + std::string(label) + "\" in " + symbolName());
    return;
  }
  gotoAndStop(f);
}

void Clip::gotoAndPlay(std::string_view label) {
  int f = frameOfLabel(label);
  if (f == 0) {
    logWarn("gotoAndPlay: no label \"" + std::string(label) + "\" in " + symbolName());
    return;
  }
  gotoAndPlay(f);
}

void Clip::nextFrame() {
  if (frame_ < totalFrames()) {
    gotoAndStop(frame_ + 1);
  } else {
    stop();
  }
}

void Clip::prevFrame() {
  if (frame_ > 1) {
    gotoAndStop(frame_ - 1);
  } else {
    stop();
  }
}

// Frames count from 1 and out-of-range targets are clamped: in a 10-frame clip, 50 lands on 10 and
// 0 on 1. A jump to the current frame leaves children alone and does not rerun the script; only
// the sounds follow the changed playing state.
void Clip::jump(int frame) {
  frame = std::clamp(frame, 1, totalFrames());
  if (frame == frame_) {
    syncSounds();
    return;
  }
  auto self = std::static_pointer_cast<Clip>(shared_from_this());
  auto born = enter(frame);
  runOrDefer({self, serial_, std::move(born)});
}

// By now enter() has already switched the children, so only scripts wait. If a script jumps to 5
// and then to 8, both entries queue, but the first carries a stale serial and only frame 8's
// script runs.
void Clip::runOrDefer(Entry e) {
  if (scriptDepth_ > 0) {
    deferred_.push_back(std::move(e));
  } else {
    runEntry(e);
  }
}

void Clip::runEntry(const Entry& e) {
  auto self = std::static_pointer_cast<Clip>(shared_from_this());  // alive until we return
  if (serial_ == e.serial) {
    if (auto it = scripts_.find(frame_); it != scripts_.end()) {
      auto fn = it->second;  // the script may replace itself
      ++scriptDepth_;
      fn();
      --scriptDepth_;
    }
  }
  // A jump the script made on this clip runs its target script now.
  while (scriptDepth_ == 0 && !deferred_.empty()) {
    Entry d = std::move(deferred_.front());
    deferred_.erase(deferred_.begin());
    runEntry(d);
  }
  // Children start after this clip's own script and its deferred jumps, so those may already have
  // removed some; the parent check skips them.
  for (auto& w : e.born) {
    auto c = w.lock();
    if (c && c->parent() == this) c->runInitialScripts();
  }
}

void Clip::initFromDef(std::shared_ptr<const ClipDef> def) {
  def_ = std::move(def);
  if (def_) {
    setButtonMode(def_->buttonMode);
    setMouseChildren(def_->mouseChildren);
    // Sized before enter(), whose syncSounds() indexes both arrays by sound.
    soundChannels_.assign(def_->sounds.size(), nullptr);
    soundFrame_.assign(def_->sounds.size(), 0);
  }
  frame_ = 0;
  auto born = enter(1);
  // Frame 1's script is held back until runInitialScripts(), which lets a parent's script run
  // before those of the children it has just placed.
  initial_ = {std::static_pointer_cast<Clip>(shared_from_this()), serial_, std::move(born)};
  initialPending_ = true;
}

void Clip::runInitialScripts() {
  if (!initialPending_) return;
  initialPending_ = false;
  Entry e = std::move(initial_);
  initial_ = {};
  runEntry(e);
}

// Moves one frame on, wrapping from the last to 1. A clip born in this same tick stays on its
// first frame until the next one.
bool Clip::advance(uint64_t tick, std::vector<Entry>& out) {
  if (!playing_ || bornTick_ == tick || totalFrames() <= 1) return false;
  int next = frame_ >= totalFrames() ? 1 : frame_ + 1;
  auto born = enter(next);
  out.push_back({std::static_pointer_cast<Clip>(shared_from_this()), serial_, std::move(born)});
  return true;
}

std::vector<std::weak_ptr<Clip>> Clip::enter(int frame) {
  frame_ = frame;
  ++serial_;
  std::vector<std::weak_ptr<Clip>> born;
  if (def_) {
    // Placements come in depth order, so each new child goes at or after the place of the
    // one before: the search for its place starts there, and a frame costs one pass over
    // the children instead of one per placement. `from` holds while the children are as
    // this loop left them; when an event handler restacks them, the next search starts over.
    Search from;
    const auto& ps = def_->placements;
    for (size_t i = 0; i < ps.size(); ++i) {
      const PlacementDef& p = ps[i];
      bool active = p.first <= frame && frame <= p.last;
      auto it = live_.find(i);
      if (active) {
        if (it != live_.end()) {
          auto obj = it->second.obj.lock();
          if (obj && !it->second.removedByCode && obj->parent() == this && !p.keys.empty())
            applyTweens(p, *obj);
          // A running placement is never created twice, even if code removed its child: with a
          // span of 5 to 10, a child removed at 7 stays away until the clip leaves the span and
          // enters it again.
          continue;
        }
        DisplayPtr obj = createPlacement(p);
        if (!obj) continue;
        // Recorded before the child is added, so a handler that removes it during the add is
        // noticed by childRemoved(). A failed creation leaves no record and is tried again on the
        // next frame entered.
        live_[i] = {obj, false};
        placed_[obj.get()] = {i, p.depth};
        bool ahead = from.valid(*this) && p.depth > from.depth;
        int at = insertionIndex(p.depth, obj.get(), ahead ? from.index : 0);
        bool alone = onlyThisChanges([&] { Container::addChildAt(obj, at); });
        from = alone ? Search{static_cast<size_t>(at) + 1, p.depth, revision()} : Search{};
        if (auto c = std::dynamic_pointer_cast<Clip>(obj)) born.push_back(c);
      } else if (it != live_.end()) {
        auto obj = it->second.obj.lock();
        // Both records go before the removal, so childRemoved() finds nothing to mark. A child
        // that code has moved to another parent is left there.
        live_.erase(it);
        if (obj) {
          placed_.erase(obj.get());
          if (obj->parent() == this) {
            int at = getChildIndex(obj.get());
            bool kept = from.valid(*this);
            bool alone = onlyThisChanges([&] { removeChildAt(at); });
            if (kept && alone) {
              // Removing a child below the remembered place shifts it down: 3 becomes 2 when index
              // 1 goes.
              from.index -= static_cast<size_t>(at) < from.index ? 1 : 0;
              from.revision = revision();
            } else {
              from = {};
            }
          }
        }
      }
    }
  }
  changed();
  syncSounds();
  return born;
}

// The placement's own values act as a key at its first frame, and keys must be in frame order.
// From x 0 at frame 1 to x 100 at frame 11, frame 6 gives t = 5/10 and x 50. Past the last key its
// values hold. Objects placed by code are not touched.
void Clip::applyTweens(const PlacementDef& p, DisplayObject& obj) const {
  if (obj.placedByCode()) return;
  TweenKey a{p.first, p.x, p.y, p.scaleX, p.scaleY, p.rotation, p.alpha};
  TweenKey b = a;
  bool hasB = false;
  for (const auto& k : p.keys) {
    if (k.frame <= frame_) {
      a = k;
    } else {
      b = k;
      hasB = true;
      break;
    }
  }
  if (!hasB || b.frame == a.frame) {
    obj.timelinePlace(a.x, a.y, a.scaleX, a.scaleY, a.rotation, a.alpha);
    return;
  }
  double t = double(frame_ - a.frame) / double(b.frame - a.frame);
  // Rotation is blended as a plain number: 350 to 10 passes through 180 rather than taking the
  // short way.
  auto lerp = [t](double u, double v) { return u + (v - u) * t; };
  obj.timelinePlace(lerp(a.x, b.x), lerp(a.y, b.y), lerp(a.scaleX, b.scaleX),
                    lerp(a.scaleY, b.scaleY), lerp(a.rotation, b.rotation), lerp(a.alpha, b.alpha));
}

DisplayPtr Clip::createPlacement(const PlacementDef& p) {
  DisplayPtr obj;
  auto* rtm = Runtime::currentOrNull();
  switch (p.kind) {
    case PlacementDef::Instance: {
      if (!rtm) return nullptr;
      auto c = rtm->library().instantiate(p.symbol);
      if (!c) {
        logMissingSymbol("symbol \"" + p.symbol + "\" placed in " + symbolName());
        return nullptr;
      }
      if (p.mouseChildren) c->setMouseChildren(*p.mouseChildren);
      obj = c;
      break;
    }
    case PlacementDef::Shape: {
      obj = p.graphics ? std::make_shared<Shape>(p.graphics) : std::make_shared<Shape>();
      break;
    }
    case PlacementDef::Text: {
      auto t = std::make_shared<TextField>();
      t->setBox(p.boxWidth, p.boxHeight);
      t->setFormat(p.format);
      t->setText(p.text);
      obj = t;
      break;
    }
    case PlacementDef::Bitmap: {
      auto b = std::make_shared<Bitmap>(rtm ? rtm->library().bitmap(p.symbol) : nullptr, true);
      obj = b;
      break;
    }
  }
  obj->setName(p.name);
  obj->timelinePlace(p.x, p.y, p.scaleX, p.scaleY, p.rotation, p.alpha);
  // enter() has already set frame_, so a child created by a jump into the middle of its span
  // starts at the tweened position.
  if (!p.keys.empty()) applyTweens(p, *obj);
  obj->setVisible(p.visible);
  if (p.buttonMode) obj->setButtonMode(*p.buttonMode);
  if (p.mouseEnabled) obj->setMouseEnabled(*p.mouseEnabled);
  if (p.color) obj->setColorTransform(*p.color);
  if (!p.filters.empty()) obj->setFilters(p.filters);
  return obj;
}

// With children at depths 1 and 5 and a code-added one on top, depth 3 yields index 1 and depth 7
// yields index 2, still under the code-added child. Without timeline children the result is 0.
int Clip::insertionIndex(int depth, const DisplayObject* self, size_t from) const {
  const auto& kids = children();
  // Below the lowest timeline child that lies above this depth...
  for (size_t i = from; i < kids.size(); ++i) {
    auto it = placed_.find(kids[i].get());
    if (kids[i].get() != self && it != placed_.end() && it->second.second > depth)
      return static_cast<int>(i);
  }
  // ...else just above the highest timeline child below it (code-added children stay on top).
  for (size_t i = kids.size(); i-- > 0;) {
    auto it = placed_.find(kids[i].get());
    if (kids[i].get() != self && it != placed_.end()) return static_cast<int>(i + 1);
  }
  return 0;
}

bool Clip::onlyThisChanges(const std::function<void()>& step) {
  // Revisions are handed out in sequence: the step's own change of the children takes the
  // next one, and any later change (a handler of the events it sends) one after that.
  changed();
  uint64_t before = revision();
  step();
  return revision() == before + 1;
}

// The live_ record is marked rather than erased; erasing it would make enter() create the child
// again on the next frame.
void Clip::childRemoved(DisplayObject* child) {
  auto it = placed_.find(child);
  if (it == placed_.end()) return;
  if (auto l = live_.find(it->second.first); l != live_.end()) l->second.removedByCode = true;
  placed_.erase(it);
}

void Clip::setStageRecursive(Stage* s) {
  Container::setStageRecursive(s);
  syncSounds();
}

// A sound runs only while the clip plays, is on stage and is inside the span. Staying on a frame
// or moving one ahead keeps the channel; any other move, including the wrap to frame 1, restarts
// it at the matching offset.
void Clip::syncSounds() {
  if (!def_ || def_->sounds.empty()) return;
  auto* rtm = Runtime::currentOrNull();
  for (size_t i = 0; i < def_->sounds.size(); ++i) {
    const SoundSpan& span = def_->sounds[i];
    auto& ch = soundChannels_[i];
    bool active = playing_ && onStage() && span.first <= frame_ && frame_ <= span.last;
    if (!active) {
      if (ch) ch->stop();
      ch.reset();
      continue;
    }
    bool inStep = ch && (frame_ == soundFrame_[i] || frame_ == soundFrame_[i] + 1);
    if (inStep) {
      soundFrame_[i] = frame_;  // a sound that ended or was cut stays silent until a jump
      continue;
    }
    if (ch) ch->stop();
    ch.reset();
    if (!rtm) continue;
    auto data = rtm->library().sound(span.sound);
    if (!data) continue;
    // At 25 frames a second, entering a span that begins at 10 on frame 35 starts 1000 ms in. The
    // end check applies only when the data is valid, since only then is the duration relied on.
    double offset = double(frame_ - span.first) * 1000.0 / kFrameRate;
    if (data->valid && offset >= data->durationMs) continue;
    ch = rtm->sounds().start(data, offset, 0, 1.0);
    soundFrame_[i] = frame_;
  }
}

}  // namespace rt
