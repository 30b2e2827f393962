// Module 7: the mini-game shell around the star game.
#include "minigames/shell/modules.hpp"
#include "minigames/shell/shell_module.hpp"
#include "minigames/stars/star_game.hpp"
#include "runtime/package_abi.hpp"

namespace {

// Built once, on first use: the shell's row for this module, completed with its page and star
// factories.
const shell::ShellConfig& config() {
  static const shell::ShellConfig c = [] {
    auto row = shell::starModule();
    // Each call makes a new page, so no game state carries over.
    row.gamePage = [] { return std::make_shared<stars::R826007GameFrame>(); };
    row.star = [] { return std::make_shared<stars::R826007Star>(); };
    return row;
  }();
  return c;
}

}  // namespace

TAMORELO_PACKAGE_CLASSES(reg) { shell::registerShell(reg, config()); }
