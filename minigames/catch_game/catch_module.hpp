#pragma once
// Module 6's row of the shell's table and the catch game's tuning: everything about the
// module that is not artwork, in one place.
#include <vector>

#include "minigames/shell/config.hpp"

namespace catchgame {

// The catch game's tuning, read by its page and actors through the controller
// (`constants<CatchConstants>()`). To make the monkeys faster, raise SPEED (the first drop's
// pixels a frame) or ADD_SPEED (what each crossing adds, up to MAX_SPEED_LEV crossings);
// the tests derive their expectations from this table.
struct CatchConstants {
  double SPEED = 13;
  double ADD_SPEED = 10;
  unsigned MAX_SPEED_LEV = 4;
  double MAX_POWER = 10;  // the tail's pull below LINE
  double ADD_POWER = 7;   // the tail's pull above the rest height
  double LINE = 100;      // below it the tail pulls hard
  double BOY_RIGHT_STOPX = 440;
  double BOY_LEFT_STARTX = -444;
  double BOY_LEFT_X = -590;
  double BOY_RIGHT_X = 595;
  double BOY_NORMAL_SPEED = 12;
  std::vector<double> POWER{500, 300, 200, 50};  // the tail's softness by level
};

const CatchConstants& tuning();
// Module 6's row, with its game page; lives as long as the process.
const shell::ShellConfig& shellRow();

}  // namespace catchgame
