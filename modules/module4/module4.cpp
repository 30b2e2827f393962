// Module 4's frame: main timeline, quiz sequence, next buttons, small clips; the bindings.
#include "modules/module4/module4.hpp"

#include "runtime/package_abi.hpp"
#include "runtime/runtime.hpp"

namespace module4 {

// Carries the learner through the quizzes by moving one sequence clip a frame at a time. A next
// button looks up the sequence among its ancestors and asks it to advance, so it works at whatever
// depth it sits. The look-up helpers and music controls are shared by the quizzes, and the
// bindings at the end join symbol names to classes.
rt::ClipPtr clipIn(const rt::Container& parent, std::string_view name) {
  return parent.child<rt::Clip>(name);
}

void showChild(const rt::Container& parent, std::string_view name, bool v) {
  lesson::setShown(parent.getChildByName(name), v);
}

// Makes no new object: the child found is added again to the same parent. A missing name does
// nothing.
void raise(rt::Container& parent, std::string_view name) {
  if (auto c = parent.getChildByName(name)) parent.addChild(c);
}

// ----------------------------------------------------------------------- main timeline

MainTimeline::MainTimeline() : contract::ModuleTimeline(kLevel) {
  // The lambda reads the field at each call, so a reader gets the current timer handle and not the
  // one from construction.
  expose("CheckFrameTime", [this] { return rt::Value(double(CheckFrameTime)); });
  expose("ShowSubjectTime", [this] { return rt::Value(double(ShowSubjectTime)); });
}

// TappingQuiz stores its timer in this field through clockHandle(), so the countdown can be ended
// here without finding the quiz.
void MainTimeline::TimeOff() { rt::clearInterval(CheckFrameTime); }

// ---------------------------------------------------------------------- quiz sequence

QuizSequence::QuizSequence() {
  for (int f = 1; f <= 3; ++f) addFrameScript(f, [this] { stop(); });
}

void QuizSequence::advance() { nextFrame(); }

NextButton::NextButton() { lesson::restAsButton(*this, "next_bt", &NextButton::next_bt); }

void NextButton::next_bt() {
  // Must come before advance(), or it could silence what the next quiz starts on arrival.
  rt::stopAllSounds();
  if (auto* seq = ancestorOf<QuizSequence>(*this)) seq->advance();
}

void Quiz::playMusic() {
  if (auto m = own("bgmusic")) m->gotoAndPlay(1);
}

// Halts on the current frame; a later playMusic() starts over from frame 1 and does not resume.
void Quiz::stopMusic() {
  if (auto m = own("bgmusic")) m->stop();
}

// ------------------------------------------------------------------------- small clips

OneShot::OneShot(bool rewind) {
  lesson::restBetweenEnds(*this, rewind ? lesson::AtLastFrame::Rewind : lesson::AtLastFrame::Stop);
}

Hint::Hint() { lesson::stopAtLastFrame(*this); }

}  // namespace module4

TAMORELO_PACKAGE_CLASSES(reg) {
  using namespace module4;
  reg.bind<MainTimeline>("M4_Root");
  reg.bind<QuizSequence>("M4_Quizzes");
  reg.bind<NextButton>("btn_next_23");
  reg.bind<NextButton>("btn_next_q2_55");
  // Quiz 1
  reg.bind<PictureQuiz>("Q1_8");
  reg.bind<RightChoice>("bt__11");
  reg.bind<WrongChoice>("bt__13");
  reg.bind<PictureFeedback>("Timeline_18");
  reg.bind<PromptClip>("Timeline_15");
  // Quiz 2
  reg.bind<TappingQuiz>("Q2_33");
  for (const char* layout : {"click01_37", "click02_37", "click03_37", "click04_37"})
    reg.bind<CountingClip>(layout);
  reg.bind<RightTarget>("click_mc_39");
  reg.bind<WrongTarget>("Timeline_38");
  // Bound to the base class, so it stops with a hand cursor but wires no tap of its own, unlike
  // the right and wrong targets.
  reg.bind<Target>("M4_Basket");
  reg.bind<TappingFeedback>("Timeline_54");
  reg.bind<Reaction>("M4_Hedgehog");
  // Quiz 3
  reg.bind<LineQuiz>("Q3_61");
  reg.bind<LineFeedback>("Timeline_82");
  reg.bind<PictureItem>("M4_Choice");
  reg.bind<PictureItem>("M4_Word");
  reg.bind<Instructions>("Timeline_26");
  reg.bind<StageIndicator>("M4_StageStar");
  reg.bind<ShuffleSound>("M4_Shuffle");
  for (const char* hint : {"M4_Hint2", "M4_Hint3", "M4_HintHelp", "M4_HintShow"}) reg.bind<Hint>(hint);
}
