// Quiz 2: tap the right target eight times, then the ending target, within 30 seconds.
#include <cmath>

#include "modules/module4/module4.hpp"
#include "runtime/random.hpp"
#include "runtime/runtime.hpp"

namespace module4 {

namespace {

// Runs a tapping game against a countdown. The quiz owns the seconds left and a repeating timer;
// the targets find the quiz among their ancestors and report taps to it. The score is the counting
// clip's frame, which a right tap moves on by one until the ending target is wired. A run ends by
// tapping that target or by the count reaching 0, and both clear the timer and play their own
// feedback stretch.
std::string twoDigits(int v) {
  std::string s = std::to_string(v);
  return s.size() == 1 ? "0" + s : s;
}

}  // namespace

TappingQuiz::TappingQuiz() {
  expose("setMin", setMin);
  expose("setSec", setSec);
  expose("total", total);
  addFrameScript(1, [this] { enter(); });
  addFrameScript(2, [this] { stop(); });
}

// Returns a reference so that callers can clear the handle and also store a new one in it. Within
// a main timeline its field is used, which lets TimeOff stop the clock.
rt::TimerId& TappingQuiz::clockHandle() {
  if (auto* m = main()) return m->CheckFrameTime;
  return ownClock_;
}

rt::ClipPtr TappingQuiz::countingClip() const {
  auto move = own("move_mc");
  return move ? clipIn(*move, "Game_mc") : nullptr;
}

void TappingQuiz::pickLayout() {
  // Scales the draw to a frame number: 0.3 gives 1.2 and so frame 2, 0.9 gives 3.6 and so frame 4.
  if (auto move = own("move_mc")) move->gotoAndStop(static_cast<int>(std::ceil(rt::random() * kLayouts)));
}

void TappingQuiz::enter() {
  if (auto c = own("clock_mc")) c->stop();
  setMin = 0;
  setSec = 30;
  total = 60 * setMin + setSec;
  // The old timer is cleared before its handle is overwritten; otherwise it would keep ticking
  // with nothing left to stop it by.
  rt::clearInterval(clockHandle());
  clockHandle() = rt::setInterval(*this, kTickMs, &TappingQuiz::count);
  pickLayout();
  auto feedback = own("conter_mc");
  if (feedback) {
    feedback->gotoAndStop(1);
    showChild(*feedback, "Again_btn", false);
    showChild(*feedback, "nex", false);
  }
  if (auto e = own("eat")) e->gotoAndStop(1);
  // A press, not a tap, starts a new run.
  if (auto again = feedback ? feedback->getChildByName("Again_btn") : nullptr)
    again->on(rt::Ev::PointerDown, "again_mc01", *this, &TappingQuiz::again_mc01);
}

void TappingQuiz::count() {
  // A total of 65 would show as "01 : 05". The text is set before the decrement, so the first tick
  // shows "00 : 30" and the 31st finds 0.
  int minutes = total / 60;
  int seconds = total - 60 * minutes;
  if (auto t = child<rt::TextField>("time_txt")) t->setText(twoDigits(minutes) + " : " + twoDigits(seconds));
  if (total == 5)
    if (auto c = own("clock_mc")) c->play();
  if (total == 0) {
    if (auto c = own("clock_mc")) c->stop();
    if (auto f = own("conter_mc")) f->gotoAndPlay("END");
    rt::clearInterval(clockHandle());
    // Leaves before the decrement, so total stays at 0 and never goes negative.
    return;
  }
  total -= 1;
}

void TappingQuiz::rightTap() {
  if (auto e = own("eat")) e->gotoAndPlay("YES");
  // From frame 1, eight right taps reach frame 9, kEndFrame; no separate counter is kept.
  if (auto g = countingClip()) g->nextFrame();
}

void TappingQuiz::wrongTap() {
  if (auto e = own("eat")) e->gotoAndPlay("NO");
}

void TappingQuiz::endingTap() {
  if (auto c = own("clock_mc")) c->stop();
  if (auto f = own("conter_mc")) f->gotoAndPlay("OK");
  show("eat", false);
  rt::clearInterval(clockHandle());
  // Done: "Now tap the basket!" would stay under the banner.
  if (auto g = countingClip()) showChild(*g, "ending_txt", false);
}

void TappingQuiz::again_mc01() {
  show("eat", true);
  if (auto f = own("conter_mc")) f->gotoAndStop(1);
  pickLayout();
  // The draw may pick the layout already on screen, whose clip would still stand where the last
  // run left it.
  if (auto g = countingClip()) g->gotoAndStop(1);
  playMusic();
  total = 60 * setMin + setSec;
  // Again is offered only once the clock is cleared; clearing first keeps it at one clock.
  rt::clearInterval(clockHandle());
  clockHandle() = rt::setInterval(*this, kTickMs, &TappingQuiz::count);
}

// ----------------------------------------------------------------- counting clip, targets

CountingClip::CountingClip() {
  addFrameScript(1, [this] { stop(); });
  // The ending target is looked up and wired on arrival here, so its tap cannot end the run
  // earlier.
  addFrameScript(kEndFrame, [this] {
    stop();
    auto ending = getChildByName("Ending_mc");
    auto* quiz = ancestorOf<TappingQuiz>(*this);
    if (!ending || !quiz) return;
    ending->setButtonMode(true);
    lesson::onTap(ending, "endingTap", *quiz, &TappingQuiz::endingTap, symbolName());
  });
}

Target::Target() {
  addFrameScript(1, [this] {
    stop();
    setButtonMode(true);
  });
}

RightTarget::RightTarget() { lesson::restAsButton(*this, "rightTap", &RightTarget::tapped); }

void RightTarget::tapped() {
  if (auto* q = ancestorOf<TappingQuiz>(*this)) q->rightTap();
}

WrongTarget::WrongTarget() { lesson::restAsButton(*this, "wrongTap", &WrongTarget::tapped); }

void WrongTarget::tapped() {
  if (auto* q = ancestorOf<TappingQuiz>(*this)) q->wrongTap();
}

// ------------------------------------------------------------------ feedback, reaction

TappingFeedback::TappingFeedback() {
  addFrameScript(1, [this] {
    stop();
    buttons(false, false);
  });
  // A win offers both next and again, while running out of time (frame 105) offers again alone.
  // The buttons stay as set when the stretch stops on its last frame.
  addFrameScript(5, [this] {
    buttons(true, true);
    stopQuizMusic();
  });
  addFrameScript(95, [this] { stop(); });
  addFrameScript(105, [this] {
    buttons(false, true);
    stopQuizMusic();
  });
  addFrameScript(195, [this] { stop(); });
}

void TappingFeedback::buttons(bool next, bool again) {
  showChild(*this, "nex", next);
  showChild(*this, "Again_btn", again);
}

void TappingFeedback::stopQuizMusic() {
  if (auto* q = parent())
    if (auto m = clipIn(*q, "bgmusic")) m->stop();
}

Reaction::Reaction() {
  addFrameScript(1, [this] {
    stop();
    // Each labelled stretch ends where the next begins (or on the last frame): back to rest.
    const auto* d = def();
    if (!d) return;
    for (size_t i = 0; i < d->labels.size(); ++i) {
      // With labels on frames 2 and 30 in a clip of 60, the stretches end on 29 and 60. This
      // relies on the labels being in rising frame order.
      int end = i + 1 < d->labels.size() ? d->labels[i + 1].second - 1 : totalFrames();
      // The test keeps the jump to frame 1 from being attached to frame 1 itself.
      if (end > 1) addFrameScript(end, [this] { gotoAndStop(1); });
    }
  });
}

}  // namespace module4
