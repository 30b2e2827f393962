#pragma once
// Module 7's row of the shell's table and the star game's tuning: everything about the
// module that is not artwork, in one place.
#include <vector>

#include "minigames/shell/config.hpp"

namespace stars {

struct Pair {
  double x = 0, y = 0;
};

// The star game's tuning, read by its page and actors through the controller
// (`constants<StarConstants>()`).
struct StarConstants {
  unsigned TIME = 60;     // seconds on the clock at the start
  unsigned ADD_TIME = 10; // seconds a flying star adds
  double ALPHA_SPEED = 0.1;
  double SHOW_TIME = 0.4;  // seconds between two stars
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
  std::vector<unsigned> QUE{1, 1, 1, 1, 1, 0, 1, 1, 1, 2};  // the shuffle bag's star types
};

const StarConstants& tuning();
// Module 7's row, with its game page and star actor; lives as long as the process.
const shell::ShellConfig& shellRow();

}  // namespace stars
