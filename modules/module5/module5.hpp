#pragma once
// Lesson module 5: the picture-drag quiz. A lead-in, a start animation, then the game clip:
// its how-to page and the quiz, where the child drags the picture that answers the prompt
// onto the target area and checks; a rabbit judges, five right answers fill five stage marks.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contract/module_contract.hpp"
#include "runtime/clip.hpp"
#include "runtime/sound.hpp"

namespace module5 {

inline constexpr int kLevel = 5;

// The module's main timeline: frame 1 the start page, frame 5 holds Main_mc.
class MainTimeline : public contract::ModuleTimeline {
 public:
  MainTimeline();
  void TimeOff() override;
};

// Main_mc: the lead-in on frame 1, the start animation on "s1", the game clip on "s2".
class MainClip : public rt::Clip {
 public:
  MainClip();
};

// A clip that, on its last frame, stops and sends Main_mc on to `label`.
class Interlude : public rt::Clip {
 public:
  Interlude(int lastFrame, std::string label);
};
class LeadIn : public Interlude {
 public:
  static constexpr int kLastFrame = 90;
  LeadIn() : Interlude(kLastFrame, "s1") {}
};
class StartAnimation : public Interlude {
 public:
  static constexpr int kLastFrame = 105;
  StartAnimation() : Interlude(kLastFrame, "s2") {}
};

// howToSound: silent and stopped on frame 1; played from frame 2 it speaks the how-to.
class HowToSound : public rt::Clip {
 public:
  HowToSound();
};

// A stage mark: at rest on frame 1; played from frame 2 it lights up and stays lit on its
// last frame.
class StageMark : public rt::Clip {
 public:
  explicit StageMark(int lastFrame);
};
class CarrotMark : public StageMark {  // lev1 to lev5
 public:
  static constexpr int kLastFrame = 24;
  CarrotMark() : StageMark(kLastFrame) {}
};
class StartMark : public StageMark {  // lev0
 public:
  static constexpr int kLastFrame = 2;
  StartMark() : StageMark(kLastFrame) {}
};

// RabbitMAN_mc, the judge: "YES" runs 5..40, "NO" 45..80, "SHOW" 85..95 (the module's end).
class Judge : public rt::Clip {
 public:
  static constexpr int kYesEnd = 40;
  static constexpr int kNoEnd = 80;
  static constexpr int kShowEnd = 95;
  Judge();

 private:
  void hideNext();
};

// Game_mc: the how-to page on frame 1, the quiz on "game".
class Game : public rt::Clip {
 public:
  Game();

  // How-to page.
  void startGameFunc();
  // Flow: shows the stage reached; stage 5 is the ending.
  void LevelGo();
  // Questions.
  void Play();
  void Drag(rt::Event& e);
  void Dragstop(rt::Event& e);
  void Kiss(rt::Event& e);
  void CheackAns2();
  void replay();
  void Gonext();
  // Stops the music while it plays (the main timeline's TimeOff).
  void stopMusic();

  // Quiz constants.
  int SideNum1 = 4;  // pictures per question
  int ARNum = 6;     // prompts
  int QNum = 21;     // pictures in the set
  int RNum = 1;      // target areas

  int myStage = 0;     // right answers so far, 0 to 5
  int Checksound = 0;  // 1 while the music plays
  int ans = 0;         // the prompt asked, which is also its right picture
  int ckans = 0;       // the picture found on the area at the check, 0 if none
  std::shared_ptr<rt::SoundChannel> WBchannel;  // the music
  std::shared_ptr<rt::SoundChannel> channelPS;  // the picture sound last started
  std::vector<std::shared_ptr<rt::Sound>> Qsnd;  // Qsnd[k - 1]: picture k's sound
  std::vector<std::shared_ptr<rt::Sound>> promptVoices;  // [k - 1]: prompt k spoken
  std::shared_ptr<rt::SoundChannel> promptChannel;       // the question being spoken
  std::vector<int> right_arr;  // prompts not asked yet
  std::vector<int> q_arr;      // candidate pictures of the question
  std::vector<int> n, m;       // the question's pictures, drawn and shown order
  std::array<double, 5> BX{}, BY{};  // home of slot i at [i], 1 to 4
  std::vector<std::string> DTemp;    // areas found overlapped during one drop

 private:
  void howToPage();
  void setUpQuiz();
  rt::ClipPtr slot(int i) const;
  rt::ClipPtr area() const;
  void sendHome(rt::DisplayObject& s) const;
  void allHome(bool handCursor);
  void freezeSlots();
  rt::Clip* draggedSlot(const rt::Event& e) const;
  void drop(rt::Clip& s);
  void releaseMissed(rt::Event& e);
  std::weak_ptr<rt::Clip> dragged_;  // the slot picked up, until it is dropped
};

}  // namespace module5
