// Module 6: the mini-game shell around the catch game.
#include "minigames/catch_game/catch_game.hpp"
#include "minigames/shell/modules.hpp"
#include "minigames/shell/shell_module.hpp"
#include "runtime/package_abi.hpp"

namespace {

const shell::ShellConfig& config() {
  static const shell::ShellConfig c = [] {
    auto row = shell::catchModule();
    row.gamePage = [] { return std::make_shared<catchgame::R826006GameFrame>(); };
    return row;
  }();
  return c;
}

}  // namespace

TAMORELO_PACKAGE_CLASSES(reg) { shell::registerShell(reg, config()); }
