// Module 6: the mini-game shell around the catch game.
#include "minigames/shell/modules.hpp"
#include "minigames/shell/shell_module.hpp"
#include "minigames/shell/tap_game.hpp"
#include "runtime/package_abi.hpp"

namespace {

const shell::ShellConfig& config() {
  static const shell::ShellConfig c = [] {
    auto row = shell::catchModule();
    // Until the catch game itself is here, the shell's tap game stands in for it.
    row.gamePage = [] { return std::make_shared<shell::TapGame>(); };
    return row;
  }();
  return c;
}

}  // namespace

TAMORELO_PACKAGE_CLASSES(reg) { shell::registerShell(reg, config()); }
