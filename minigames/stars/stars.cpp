// Module 7: the mini-game shell around the star game (minigames/star_game).
#include "minigames/shell/shell_module.hpp"
#include "minigames/star_game/star_module.hpp"
#include "runtime/package_abi.hpp"

TAMORELO_PACKAGE_CLASSES(reg) { shell::registerShell(reg, stars::shellRow()); }
