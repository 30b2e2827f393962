// Quiz 1: select the eight right pictures out of ten, then check.
#include "modules/module4/module4.hpp"
#include "runtime/runtime.hpp"

namespace module4 {

namespace {
// Keeps a running tally of the selected pictures and judges it when the check button is tapped. A
// picture's frame is its state: arriving on frame 2 adds one to the quiz's right or wrong count,
// and frame 3 takes it off again. The verdict plays a stretch of the feedback clip, whose end
// either shows the next button or sends the quiz back to frame 1 for a fresh attempt.
std::string choiceName(int i) { return "b" + std::to_string(i) + "_mc"; }
}  // namespace

PictureQuiz::PictureQuiz() {
  expose("AllNum", AllNum);
  expose("Right", Right);
  expose("RightAns", RightAns);
  expose("WrongAns", WrongAns);
  // There is no stop here: the quiz plays on to frame 2, which sets up the attempt. That is why
  // gotoAndPlay(1) serves as a restart.
  addFrameScript(1, [this] {
    show("yesno_btn", true);
    show("Again_btn", false);
    show("nex", false);
  });
  addFrameScript(2, [this] {
    stop();
    AllNum = kChoices;
    Right = 8;
    PlayOne();
    // Heard, not read: the prompt speaks once by itself; its button repeats it.
    if (!promptSpoken_) {
      promptSpoken_ = true;
      // Frame 1 of the prompt stops it, so speaking starts on frame 2.
      if (auto a = own("Audio")) a->gotoAndPlay(2);
    }
    lesson::onTap(getChildByName("Again_btn"), "NXEFrame", *this, &PictureQuiz::startAgain, symbolName());
    lesson::onTap(getChildByName("yesno_btn"), "CHEACK", *this, &PictureQuiz::judgeSelection, symbolName());
  });
}

void PictureQuiz::PlayOne() {
  if (auto c = own("conter_mc")) c->gotoAndStop(1);
  RightAns = 0;
  WrongAns = 0;
  show("yesno_btn", true);
  show("Again_btn", false);
  show("nex", false);
  // Selected pictures jump straight to frame 1 without passing frame 3, so no -1 is reported and
  // the counts stay at the 0 set above.
  for (int i = 1; i <= AllNum; ++i)
    if (auto c = own(choiceName(i))) c->gotoAndStop(1);
  playMusic();
}

void PictureQuiz::choiceChanged(bool right, int delta) { (right ? RightAns : WrongAns) += delta; }

void PictureQuiz::judgeSelection() {
  stopMusic();
  if (auto a = own("Audio")) a->gotoAndStop(1);
  auto feedback = own("conter_mc");
  // Both counts matter: eight right pictures with one wrong one still give "NO".
  if (RightAns == Right && WrongAns == 0) {
    if (feedback) feedback->gotoAndPlay("YES");
    show("yesno_btn", false);
    show("Again_btn", true);
  } else {
    if (feedback) feedback->gotoAndPlay("NO");
    markWrongChoices();
  }
}

// Until the "NO" stretch clears the selection, a wrong pick wears its cross.
void PictureQuiz::markWrongChoices() {
  for (int i = 1; i <= AllNum; ++i) {
    auto c = std::dynamic_pointer_cast<Choice>(own(choiceName(i)));
    if (c && !c->right() && c->currentFrame() == 2) showChild(*c, "wrong_mc", true);
  }
}

void PictureQuiz::startAgain() {
  playMusic();
  if (auto c = own("conter_mc")) c->gotoAndStop(1);
  gotoAndPlay(1);
}

// ----------------------------------------------------------------------------- choices

Choice::Choice(bool right) : right_(right) {
  lesson::restAsButton(*this, "choice", &Choice::tapped);
  addFrameScript(2, [this] {
    stop();
    if (auto* q = ancestorOf<PictureQuiz>(*this)) q->choiceChanged(right_, +1);
  });
  addFrameScript(3, [this] {
    gotoAndStop(1);
    if (auto* q = ancestorOf<PictureQuiz>(*this)) q->choiceChanged(right_, -1);
  });
}

// Successive taps step 1 to 2 (selected, +1), then 2 to 3, which takes the 1 back and returns to
// frame 1.
void Choice::tapped() { nextFrame(); }

// ---------------------------------------------------------------------- feedback, prompt

PictureFeedback::PictureFeedback() {
  addFrameScript(1, [this] { stop(); });
  addFrameScript(kYesEnd, [this] {
    stop();
    if (auto* q = parent()) showChild(*q, "nex", true);
  });
  addFrameScript(kNoEnd, [this] {
    gotoAndStop(1);
    // The cast also yields nullptr when there is no parent, so one test covers both cases.
    auto* q = dynamic_cast<PictureQuiz*>(parent());
    if (!q) return;
    q->gotoAndPlay(1);
    if (auto m = clipIn(*q, "bgmusic")) m->gotoAndPlay(1);
  });
}

PromptClip::PromptClip() {
  addFrameScript(1, [this] {
    stop();
    if (auto b = getChildByName("sond_bt")) {
      b->setButtonMode(true);
      lesson::onTap(b, "play", *this, &PromptClip::sayAgain, symbolName());
    }
  });
}

// Goes on from the current frame, so a tap while the prompt is speaking does not rewind it.
void PromptClip::sayAgain() { play(); }

}  // namespace module4
