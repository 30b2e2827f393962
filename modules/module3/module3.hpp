#pragma once
// Lesson module 3: picture line matching (scene 1) and three listening-choice scenes,
// paged by a navigator that shares one reaction clip and two marks among them.
#include <functional>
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

namespace module3 {

inline constexpr int kLevel = 3;

using lesson::librarySound;
using lesson::playSound;

// The module's main timeline: frame 1 the start page, frame 5 the game frame with Main_mc.
class MainTimeline : public contract::ModuleTimeline {
 public:
  MainTimeline();
  void TimeOff() override;
  int Checksound = 0;  // 1 whenever a scene is on screen

 protected:
  void onLastFrame() override;
};

// The main timeline above `obj`, or nullptr when `obj` is not inside one.
MainTimeline* mainOf(const rt::DisplayObject& obj);

// What all four scenes share: the current sound that TimeOff stops, and the navigator's
// reaction clip and marks.
class Scene : public rt::Clip {
 public:
  Scene();
  std::shared_ptr<rt::SoundChannel> channel;

 protected:
  rt::ClipPtr navigatorClip(std::string_view name) const;
  rt::ClipPtr ownClip(std::string_view name) const { return child<rt::Clip>(name); }
  // A tap on the child `name` runs `fn` on this scene (of type T) while it lives.
  template <class T, class Fn>
  void onTap(std::string_view name, std::string_view slot, Fn fn) {
    lesson::onTap(getChildByName(name), slot, static_cast<T&>(*this), std::move(fn), symbolName());
  }
  // Shows a mark at (x, y) in the navigator and plays it from frame 1.
  void showMark(std::string_view name, double x, double y) const;
};

// GameGroup_mc (movie02_8): four frames, scene k on frame k, with prev/nex, the reaction
// clip and the two marks over all of them.
class Navigator : public rt::Clip {
 public:
  Navigator();
  void prevgo();
  void nexgo();
  void pulseNext();  // after a right answer that leads nowhere by itself: "go on"

 private:
  void arrive(bool prevShown, bool nexShown);
  void rest();  // reaction to rest, both marks back to frame 1 and hidden, next arrow calm
};

// Scene 1 (s1_9): three pictures on top, the same three below in another order; the
// child joins the twins with lines and checks.
class MatchScene : public Scene {
 public:
  MatchScene();
  void PlayOne();
  void dealPictures();  // a random picture pair per row
  void ShowSubject();
  void checkAns();
  void Replay();
  void nextPuzzle();  // the next button (slot "NXEFrame")
  // A random permutation of 0..n-1: the positions sorted by one random number each.
  static std::vector<int> genRandomArray(int n);

  int SideNum = 3;
  int SideNum2 = 3;
  std::vector<int> TopRan;    // permutation of the five pictures (0-based)
  std::vector<int> BotRanD1;  // pool of the top row's frames
  std::vector<int> BotRan1;   // the bottom row's frames, in drawn order
  lesson::LineMatch lines;

 private:
  void enter();
  void right();
  void wrong();
};

// Scenes 2 to 4: pictures itm<i>_mc with sound buttons snd<i>_mc; option 1 is right.
class ListenScene : public Scene {
 public:
  struct Setup {
    int options;              // SideNum1
    std::string narration;    // library sound
    std::string optionSound;  // prefix of the option sounds: + option number
    bool showAfterRight;      // scene 4: the right answer ends the module
  };
  explicit ListenScene(Setup s);
  void gosound(rt::Clip& button);
  void answer(rt::Clip& picture);  // a tap on a picture (slot "ANSER")
  void playRightFollowUp();  // once the right sound ends (slot "SCR")
  void playWrongFollowUp();  // once the wrong sound ends (slot "SCW")
  void GoShow();

  static constexpr double kShowDelayMs = 5800;
  int SideNum1 = 0;
  int RNum = 1;
  std::vector<int> RNum_arr;
  std::vector<int> right_arr;
  std::vector<int> n;  // position i (1-based) shows option n[i - 1]

 private:
  void enter();
  void react(std::string_view label);
  Setup setup_;
  std::vector<std::shared_ptr<rt::Sound>> Qsound;  // Qsound[k - 1]: option k
  std::shared_ptr<rt::Sound> RSod, WSod, RAfter3, WAfter;
};

class Scene2 : public ListenScene {
 public:
  Scene2() : ListenScene({4, "R826003main02", "R826003S2a", false}) {}
};
class Scene3 : public ListenScene {
 public:
  Scene3() : ListenScene({3, "R826003main03", "R826003S3a", false}) {}
};
class Scene4 : public ListenScene {
 public:
  Scene4() : ListenScene({3, "R826003main04", "R826003S4a", true}) {}
};

// reaction (Timeline_44): rest on 1; "YES" ends on 77, "NO" on 155, "show" on 161, which
// ends the module.
class Reaction : public rt::Clip {
 public:
  static constexpr int kYesEnd = 77;
  static constexpr int kNoEnd = 155;
  static constexpr int kShowEnd = 161;
  Reaction();
  // Plays a stretch from its label; the ending's "show" stretch, once under way, plays out
  // whatever is asked meanwhile: a child still tapping would otherwise start the reaction
  // again every time and never reach the chest.
  void playStretch(std::string_view label);
};

// OO_mc (OO_15) and XX_mc: shown and played from frame 1; the last frame stops and hides.
class Mark : public rt::Clip {
 public:
  explicit Mark(int lastFrame);
};
class RightMark : public Mark {
 public:
  RightMark() : Mark(25) {}
};
class WrongMark : public Mark {
 public:
  WrongMark() : Mark(25) {}
};

// party_mc of scene 4 (M3_Party): hidden at rest on frame 1; started, it shows and plays
// through the wait before the show, and hides on its last frame.
class Celebration : public rt::Clip {
 public:
  static constexpr int kFrames = 174;  // the 5.8 s before the show, at 30 frames a second
  Celebration();
  void start();
};

}  // namespace module3
