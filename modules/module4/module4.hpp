#pragma once
// Lesson module 4: three quizzes in a fixed order on one quiz sequence clip. Quiz 1 picks
// the eight right pictures out of ten, quiz 2 taps the right target eight times against a
// 30-second clock, quiz 3 draws lines from words to their pictures; its third solved set
// ends the module.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contract/module_contract.hpp"
#include "modules/common/kit.hpp"
#include "modules/common/line_match.hpp"
#include "runtime/clip.hpp"
#include "runtime/sound.hpp"
#include "runtime/time.hpp"

namespace module4 {

inline constexpr int kLevel = 4;

// ---------------------------------------------------------------------------- look-ups

using lesson::ancestorOf;
using lesson::librarySound;

// Child clips and objects by instance name; nullptr when missing.
rt::ClipPtr clipIn(const rt::Container& parent, std::string_view name);
void showChild(const rt::Container& parent, std::string_view name, bool v);
void raise(rt::Container& parent, std::string_view name);

// --------------------------------------------------------------------- main timeline

// Frame 1 the start page, frame 5 the game frame holding the quiz sequence.
class MainTimeline : public contract::ModuleTimeline {
 public:
  MainTimeline();
  void TimeOff() override;  // clears quiz 2's clock

  rt::TimerId CheckFrameTime = 0;   // quiz 2's repeating 1000 ms tick
  rt::TimerId ShowSubjectTime = 0;  // quiz 3's one-shot timer that settles a set
};

// The quiz sequence clip: frame k holds quiz k; it stands still on each.
class QuizSequence : public rt::Clip {
 public:
  QuizSequence();
  void advance();  // to the next quiz; the finished one is discarded
};

// The next buttons of quizzes 1 and 2 (btn_next_23, btn_next_q2_55).
class NextButton : public rt::Clip {
 public:
  NextButton();
  void next_bt();  // every sound stopped, then the next quiz
};

// A quiz on the sequence: the main timeline lies three parent levels up.
class Quiz : public rt::Clip {
 protected:
  MainTimeline* main() const { return ancestorOf<MainTimeline>(*this); }
  rt::ClipPtr own(std::string_view name) const { return clipIn(*this, name); }
  void show(std::string_view name, bool v) { showChild(*this, name, v); }
  void playMusic();  // bgmusic from frame 1
  void stopMusic();
};

// ---------------------------------------------------------------------------- quiz 1

// Q1_8: ten pictures, a spoken prompt, check, again and next.
class PictureQuiz : public Quiz {
 public:
  PictureQuiz();
  void PlayOne();   // a new attempt
  void judgeSelection();  // the check button (slot "CHEACK")
  void startAgain();      // again, after a right answer (slot "NXEFrame")
  void choiceChanged(bool right, int delta);

  static constexpr int kChoices = 10;
  int AllNum = 10;
  int Right = 8;
  int RightAns = 0;
  int WrongAns = 0;

 private:
  void markWrongChoices();
  bool promptSpoken_ = false;  // its prompt speaks by itself once, when the quiz opens
};

// A picture of quiz 1: frame 1 unselected, 2 selected, 3 passes back to 1.
class Choice : public rt::Clip {
 public:
  explicit Choice(bool right);
  bool right() const { return right_; }

 private:
  void tapped();
  bool right_;
};
class RightChoice : public Choice {  // bt__11
 public:
  RightChoice() : Choice(true) {}
};
class WrongChoice : public Choice {  // bt__13
 public:
  WrongChoice() : Choice(false) {}
};

// conter_mc of quiz 1 (Timeline_18): "YES" ends on 193, "NO" on 288.
class PictureFeedback : public rt::Clip {
 public:
  static constexpr int kYesEnd = 193;
  static constexpr int kNoEnd = 288;
  PictureFeedback();
};

// Audio (Timeline_15): the spoken prompt on its frames, played by its button sond_bt.
class PromptClip : public rt::Clip {
 public:
  PromptClip();

 private:
  void sayAgain();
};

// ---------------------------------------------------------------------------- quiz 2

// Q2_33: eight right taps and the ending target against a 30-second clock.
class TappingQuiz : public Quiz {
 public:
  TappingQuiz();
  void count();        // the clock's tick, every 1000 ms
  void again_mc01();   // a press on Again_btn: a new run
  void rightTap();
  void wrongTap();
  void endingTap();
  rt::ClipPtr countingClip() const;  // move_mc's Game_mc

  static constexpr double kTickMs = 1000;
  static constexpr int kLayouts = 4;
  int setMin = 0;
  int setSec = 30;
  int total = 30;

 private:
  void enter();
  void pickLayout();
  rt::TimerId& clockHandle();
  rt::TimerId ownClock_ = 0;  // only when the quiz stands outside a main timeline
};

// Game_mc (click01_37 .. click04_37): nine frames, one right tap each; frame 9 the ending.
class CountingClip : public rt::Clip {
 public:
  static constexpr int kEndFrame = 9;
  CountingClip();
};

// A target of quiz 2: stops on frame 1 with a hand cursor.
class Target : public rt::Clip {
 public:
  Target();
};
class RightTarget : public Target {  // click_mc_39
 public:
  RightTarget();

 private:
  void tapped();
};
class WrongTarget : public Target {  // Timeline_38
 public:
  WrongTarget();

 private:
  void tapped();
};

// conter_mc of quiz 2 (Timeline_54): "OK" through frame 5 to 95, "END" through 105 to 195.
class TappingFeedback : public rt::Clip {
 public:
  TappingFeedback();

 private:
  void buttons(bool next, bool again);
  void stopQuizMusic();
};

// eat: the hedgehog's "YES" and "NO"; back to rest at the end of each.
class Reaction : public rt::Clip {
 public:
  Reaction();
};

// ---------------------------------------------------------------------------- quiz 3

// Q3_61: three sets of three words to match with their pictures by lines.
class LineQuiz : public Quiz {
 public:
  LineQuiz();
  void StartSetting();  // deals a set
  void ShowSubject();   // settles and wires the items
  void LevelGo();       // stage progress
  void CallSound(rt::DisplayObject& answer);
  void checkAns();
  void reset();
  void Replay2();
  void ShowInstro();
  void CloseInstro();

  int SideNum = 6;
  int SideNum2 = 3;
  int RightWordRange = 7;
  std::vector<int> AnswerArray;
  std::vector<int> AnswerRandomArray;
  std::vector<int> ChooseArray;
  std::vector<int> ChooseRandomArray;
  int myStage = 0;
  rt::ClipPtr Lev_mc;
  std::vector<std::shared_ptr<rt::Sound>> Wsnd;  // Wsnd[k - 1]: the word of answer k
  std::shared_ptr<rt::SoundChannel> channelPS;
  lesson::LineMatch lines;

 private:
  void enter();
  void right();
  void wrong();
  rt::TimerId& settleHandle();
  rt::TimerId ownSettle_ = 0;
};

// conter_mc of quiz 3 (Timeline_82): "YES" 5..130, "NO" 131..216, "SHOW" to 235, the end.
class LineFeedback : public rt::Clip {
 public:
  static constexpr int kEnd = 235;
  LineFeedback();

 private:
  LineQuiz* quiz() const { return ancestorOf<LineQuiz>(*this); }
  void stopQuizMusic();
};

// instro_mc (Timeline_26): closed on 1, opens over 2..11, waits open on 11, closes after.
class Instructions : public rt::Clip {
 public:
  static constexpr int kOpen = 11;
  Instructions();

 private:
  void open();
  void close();
};

// A clip that rests on frame 1 and, played, runs once to its last frame and stays there
// (the stage indicators lev1..lev3) or, with `rewind`, goes back to rest (Ranmusic).
class OneShot : public rt::Clip {
 public:
  explicit OneShot(bool rewind);
};
class StageIndicator : public OneShot {
 public:
  StageIndicator() : OneShot(false) {}
};
class ShuffleSound : public OneShot {
 public:
  ShuffleSound() : OneShot(true) {}
};

// The choice and answer items of quiz 3: they run free (the shuffle) until the quiz sets
// them; `picture` is the one they show, so a script can find an item by what it shows.
class PictureItem : public rt::Clip {
 public:
  PictureItem();
};

// A spoken hint that plays once from its creation and then rests on its last frame.
class Hint : public rt::Clip {
 public:
  Hint();
};

}  // namespace module4
