// Module 6: the mini-game shell around the catch game (minigames/catch_game).
#include "minigames/catch_game/catch_module.hpp"
#include "minigames/shell/shell_module.hpp"
#include "runtime/package_abi.hpp"

TAMORELO_PACKAGE_CLASSES(reg) { shell::registerShell(reg, catchgame::shellRow()); }
