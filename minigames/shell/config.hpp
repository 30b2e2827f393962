#pragma once
// What tells the mini-game modules apart: a row each. The shell is one code for all and
// knows no game; each game keeps its row and its tuning in its own folder
// (minigames/catch_game/catch_module.cpp, minigames/star_game/star_module.cpp) and its
// package hands the row to registerShell.
#include <any>
#include <array>
#include <functional>
#include <memory>
#include <string>

namespace shell {

class MV_4;
class GameFrame;
class Actor;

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

  // The game's tuning constants, as a pointer to the game's own table (`const T*`): the
  // controller hands them to the game's pages and actors (MV_4::constants<T>).
  std::any tuning;

  GamePageFactory gamePage;  // initGameFrame's page; empty: the module has none
  StarFactory star;          // the star actor the pool makes (its skin comes from "<code>_star")
};

}  // namespace shell
