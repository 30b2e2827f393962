// Module 1 (level 1): two lead-ins, then "Pip and the Lost Star" with its own player: a big
// play button, a control bar with play and pause, and a knob on a track to seek with.
#include <algorithm>
#include <memory>

#include "modules/story/story_common.hpp"
#include "runtime/package_abi.hpp"
#include "runtime/runtime.hpp"

namespace story1 {

using lesson::setShown;

inline constexpr int kLeadIn1End = 90;
inline constexpr int kLeadIn2End = 777;
inline constexpr double kCheckMs = 500;
inline constexpr double kBarDrop = 200;
inline constexpr double kBarDropMs = 1000;

// The main timeline. `CheckFrameTime` is the frame checker's handle: kept here so that
// TimeOff, which the host calls on the way out, can clear it.
class Root : public story::StoryTimeline {
 public:
  Root() : StoryTimeline(1) {
    expose("CheckFrameTime", [this] { return rt::Value(static_cast<double>(CheckFrameTime)); });
  }
  // Unloading leaves timers running; a checker must not outlive the module it checks.
  ~Root() override { rt::clearInterval(CheckFrameTime); }
  void TimeOff() override { rt::clearInterval(CheckFrameTime); }

  rt::TimerId CheckFrameTime = 0;
};

// `Main_mc`: lead-in 1, "s1" lead-in 2, "story" the player. Each lead-in moves it on.
class Main : public rt::Clip {
 public:
  Main() {
    addFrameScript(1, [this] { stop(); });
  }
};

// A lead-in that, at its end frame, stops and sends `Main_mc` to the next screen.
template <int EndFrame, const char* Next>
class LeadIn : public rt::Clip {
 public:
  LeadIn() {
    addFrameScript(EndFrame, [this] {
      stop();
      if (auto* main = dynamic_cast<rt::Clip*>(parent())) main->gotoAndStop(Next);
    });
  }
};
inline constexpr char kS1[] = "s1";
inline constexpr char kStory[] = "story";
using LeadIn1 = LeadIn<kLeadIn1End, kS1>;
using LeadIn2 = LeadIn<kLeadIn2End, kStory>;

// `Movie_mc`: the story `mv`, the big play button `barplay2` and the control bar `bar`.
class Player : public rt::Clip {
 public:
  Player() {
    expose("colorarea", colorarea);
    expose("n", n);
    expose("dragging", dragging_);
    addFrameScript(1, [this] { setUp(); });
  }
  ~Player() override { rt::clearInterval(ownChecker_); }

  int colorarea = 0;  // track length in px: Color_mc's width when the player first shows
  double n = 0;       // frames of mv per px of track

 private:
  rt::ClipPtr mv() const { return child<rt::Clip>("mv"); }
  std::shared_ptr<rt::Container> bar() const { return child<rt::Container>("bar"); }
  rt::DisplayPtr barPart(std::string_view name) const {
    auto b = bar();
    return b ? b->getChildByName(name) : nullptr;
  }
  rt::DisplayPtr knob() const { return barPart("point"); }
  Root* root() const { return lesson::ancestorOf<Root>(*this); }

  void setUp() {
    stop();
    auto story = mv();
    auto b = bar();
    if (!story || !b) {
      rt::logWarn("story1: Movie_mc lacks mv or bar; the player stays idle");
      return;
    }
    if (auto big = getChildByName("barplay2")) big->on(rt::Ev::Tap, "ons3", *this, &Player::ons3);
    if (auto p = barPart("barplay")) p->on(rt::Ev::Tap, "ons", *this, &Player::ons);
    if (auto s = barPart("barstop")) s->on(rt::Ev::Tap, "ons2", *this, &Player::ons2);
    barShownY_ = b->y();
    if (auto c = barPart("Color_mc")) colorarea = static_cast<int>(c->width());
    n = colorarea > 0 ? story->totalFrames() / static_cast<double>(colorarea) : 0;
    if (auto k = knob()) {
      k->setButtonMode(true);
      k->on(rt::Ev::PointerDown, "Drag", *this, &Player::Drag);
    }
    // The release that ends a drag is caught anywhere over Main_mc, not only on the knob.
    if (auto* main = parent()) main->on(rt::Ev::PointerUp, "Dragstop", *this, &Player::Dragstop);

    story->addFrameScript(2, rt::bound(*this, &Player::waitForPlay));
    story->addFrameScript(story->totalFrames(), rt::bound(*this, &Player::storyEnd));
  }

  // mv's frame 2: the story waits here for the big play button.
  void waitForPlay() {
    rt::stopAllSounds();
    setShown(barPart("barplay"), false);
    setShown(barPart("barstop"), false);
    setShown(getChildByName("barplay2"), true);
    if (auto story = mv()) story->stop();
  }

  // mv's last frame. The pause button goes too: it lies over the play button's place and
  // would take its taps.
  void storyEnd() {
    if (auto story = mv()) story->stop();
    setShown(barPart("barplay"), true);
    setShown(barPart("barstop"), false);
    if (auto* r = root()) r->storyEnded();
  }

  void playing() {
    setShown(getChildByName("barplay2"), false);
    setShown(barPart("barplay"), false);
    setShown(barPart("barstop"), true);
  }

  void ons3() {
    if (auto story = mv()) story->play();
    playing();
    startChecker();
    auto* r = root();
    contract::Host* host = r ? story::hostFor(*r, "PageUIChange and ScrollVisible") : nullptr;
    if (host) host->PageUIChange();
    // To its hidden place, however often the story starts again: from wherever a move
    // (ours or the host's scroll button) has left it, which gives way to this one.
    if (auto b = bar()) rt::tween(b, rt::TweenProp::Y, rt::Ease::RegularOut, b->y(), barShownY_ + kBarDrop, kBarDropMs);
    if (host) host->ScrollVisible = "ShowScroll";
  }

  void ons() {
    if (auto story = mv()) story->play();
    playing();
    startChecker();
  }

  void ons2() {
    if (auto story = mv()) story->stop();
    setShown(barPart("barplay"), true);
    setShown(barPart("barstop"), false);
  }

  void Drag() {
    auto k = knob();
    if (!k || colorarea <= 0) return;
    dragging_ = true;
    k->startDrag(true, rt::Rect{0, 0, static_cast<double>(colorarea - 1), 0});
    on(rt::Ev::PointerMove, "pointmove", *this, &Player::pointmove);
  }

  void pointmove() {
    auto k = knob();
    auto story = mv();
    if (!k || !story) return;
    story->gotoAndStop(static_cast<int>(k->x() * n));
    placeUnplayed(k->x());
    setShown(barPart("barplay"), false);
    setShown(getChildByName("barplay2"), false);
    setShown(barPart("barstop"), true);
    if (auto* s = stage()) s->requestRedraw();
  }

  // Only a release that ends a knob drag acts: taps on the story itself change nothing.
  void Dragstop() {
    if (!dragging_) return;
    dragging_ = false;
    off(rt::Ev::PointerMove, "pointmove");
    if (auto k = knob()) k->stopDrag();
    if (auto story = mv()) story->play();
    playing();
    startChecker();
  }

  // Color_mc covers the track from the knob to its end.
  void placeUnplayed(double knobX) {
    if (auto c = barPart("Color_mc")) {
      c->setX(knobX);
      c->setWidth(std::max(0.0, colorarea - knobX));
    }
  }

  // The checker's handle lives on the main timeline; a player shown by itself keeps its own.
  rt::TimerId& checkerSlot() {
    auto* r = root();
    return r ? r->CheckFrameTime : ownChecker_;
  }

  void startChecker() {
    rt::TimerId& slot = checkerSlot();
    rt::clearInterval(slot);  // at most one checker
    checker_ = slot = rt::setInterval(*this, kCheckMs, &Player::checkTick);
  }

  // Off the stage, or at the story's end, the checker stops itself.
  void checkTick() {
    if (onStage() && checkframe()) return;
    if (checkerSlot() == checker_) checkerSlot() = 0;
    rt::clearInterval(checker_);
  }

  // One tick of the checker; false when it should stop.
  bool checkframe() {
    auto story = mv();
    auto k = knob();
    if (!story || !k || n <= 0) return false;
    double x = story->currentFrame() / n;
    k->setX(x);
    placeUnplayed(x);
    return story->currentFrame() < story->totalFrames();
  }

  bool dragging_ = false;
  double barShownY_ = 0;  // where the artwork shows the bar; hidden is kBarDrop below
  rt::TimerId ownChecker_ = 0;
  rt::TimerId checker_ = 0;  // the running checker, wherever its handle is kept
};

}  // namespace story1

TAMORELO_PACKAGE_CLASSES(reg) {
  reg.bind<story1::Root>("S1_Root");
  reg.bind<story1::Main>("S1_Main");
  reg.bind<story1::LeadIn1>("S1_LeadIn1");
  reg.bind<story1::LeadIn2>("S1_LeadIn2");
  reg.bind<story1::Player>("S1_Player");
}
