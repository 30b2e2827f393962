#pragma once
// What tells the two mini-game modules apart. Everything else in the shell is one code for
// both: each module's package hands the shell its row of this table.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shell {

class MV_4;
class GameFrame;
class Actor;

// Module 6's tuning, read by its game and actors.
struct CatchConstants {
  double SPEED = 13;
  double ADD_SPEED = 10;
  unsigned MAX_SPEED_LEV = 4;
  double MAX_POWER = 10;
  double ADD_POWER = 7;
  double BOY_RIGHT_STOPX = 440;
  double BOY_LEFT_STARTX = -444;
  double BOY_LEFT_X = -590;
  double BOY_RIGHT_X = 595;
  double BOY_NORMAL_SPEED = 12;
  std::vector<double> POWER{500, 300, 200, 50};
};

struct Pair {
  double x = 0, y = 0;
};

// Module 7's tuning, read by its game and actors.
struct StarConstants {
  unsigned TIME = 60;
  unsigned ADD_TIME = 10;
  double ALPHA_SPEED = 0.1;
  double SHOW_TIME = 0.4;
  double MONKEY_SPEED = 17;
  double MAX_POWER = 50;
  struct Rect {
    double x, y, width, height;
  } STAR_RECT{-440, 185, 415, 335};
  std::vector<double> COLOR_PASS{30, 83, 148};
  Pair COLOR_RANG{0.2, 30};
  Pair SCALE{0.5, 50};
  Pair SPEED{12, 5};
  Pair WATI_TIME{3000, 4000};
  Pair MAX_X{-550, 560};
  Pair JUMP_G{10, 5};
  std::vector<unsigned> QUE{1, 1, 1, 1, 1, 0, 1, 1, 1, 2};
};

using GamePageFactory = std::function<std::shared_ptr<GameFrame>()>;
using StarFactory = std::function<std::shared_ptr<Actor>()>;

struct ShellConfig {
  std::string code;     // "R826006": the prefix of the module's own names
  int level = 0;        // the module's level; finishing it gives level + 1
  int reportFrame = 0;  // the end clip's frame that reports completion
  std::string endClipClass;  // the end clip's class ("Timeline_64")

  // Class names of the start, title, game and end pages (play scripts read the active
  // page's as the controller's field `as_frame`).
  std::array<std::string, 4> pageClass;
  bool soundInitVar = false;     // each new wrapper gets initVar before load
  double progressMs = 1000;      // the wrappers' progress notification period

  std::string music;             // library symbol of the looping background music
  std::string titleVoice;        // library symbol the title page speaks
  std::string startButton;       // the title page's start button
  std::string howToButton;       // the title page's how-to button
  std::string startLabel;        // where the start button sends the controller

  bool bgmVolumeSetsCurrent = false;  // writing bgm_volume also writes current_volume
  bool removeStopsMusic = false;      // leaving the stage stops the music first
  bool fallbackPages = false;         // plain game/end pages when the module gives none
  bool endDetachesOnTap = false;      // the end page detaches both buttons on either tap
  bool starPool = false;              // getStar / recycleStar (module 6 has no stars)

  const CatchConstants* catchGame = nullptr;
  const StarConstants* starGame = nullptr;

  GamePageFactory gamePage;  // initGameFrame's page; empty: the module has none
  StarFactory star;          // the star actor the pool makes (its skin comes from "<code>_star")
};

}  // namespace shell
