#include "minigames/catch_game/catch_module.hpp"

#include "minigames/catch_game/catch_game.hpp"

namespace catchgame {

const CatchConstants& tuning() {
  static const CatchConstants k;
  return k;
}

// What it leaves out keeps the shell's defaults.
const shell::ShellConfig& shellRow() {
  static const shell::ShellConfig row{
      .code = "R826006",
      .level = 6,
      .reportFrame = 56,
      .endClipClass = "Timeline_64",
      .pageClass = {"StartFrame", "R826006TitleFrame", "R826006GameFrame", "EndFrame"},
      .music = "R826006_bgm",
      .titleVoice = "R826006_title",
      .startButton = "startBtn",
      .howToButton = "howToBtn",
      .startLabel = "game",
      .tuning = &tuning(),
      .gamePage = [] { return std::make_shared<R826006GameFrame>(); },
      .star = {},  // no star pool
  };
  return row;
}

}  // namespace catchgame
