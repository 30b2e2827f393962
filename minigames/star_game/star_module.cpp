/*
 * Holds two constants that are built on first use and then shared: the star game's default tuning
 * and the row that describes the module to the shell. The row points at the tuning and carries the
 * factories that make the game page and its stars.
 */
#include "minigames/star_game/star_module.hpp"

#include "minigames/star_game/star_game.hpp"

namespace stars {

// The values are the member initialisers of StarConstants. The object must be static because the
// shell row keeps its address.
const StarConstants& tuning() {
  static const StarConstants k;
  return k;
}

const shell::ShellConfig& shellRow() {
  static const shell::ShellConfig row{
      .code = "R826007",
      .level = 7,
      .reportFrame = 51,
      .endClipClass = "Timeline_29",
      .pageClass = {"R826007StartFrame", "R826007TitleFrame", "R826007GameFrame",
                    "R826007EndFrame"},
      .soundInitVar = true,
      .progressMs = 100,
      .music = "R826007_bgm",
      .titleVoice = "R826007_title",
      .startButton = "startBtnR826007",
      .howToButton = "howToBtnR826007",
      .startLabel = "R826007game",
      .bgmVolumeSetsCurrent = true,
      .removeStopsMusic = true,
      .fallbackPages = true,
      .endDetachesOnTap = true,
      .starPool = true,
      .tuning = &tuning(),
      .gamePage = [] { return std::make_shared<R826007GameFrame>(); },
      .star = [] { return std::make_shared<R826007Star>(); },
  };
  return row;
}

}  // namespace stars
