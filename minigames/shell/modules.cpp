/*
 * Fills one configuration record for each mini-game, so that the shared shell code can follow
 * values instead of asking which module it runs in. Symbol names are built from the code, and the
 * pages take their class names, button names and labels from the record.
 */
#include "minigames/shell/modules.hpp"

namespace shell {

namespace {
// The records hold pointers to these tables, so the tables live at namespace scope and outlast
// every copy of a record.
const CatchConstants kCatch;
const StarConstants kStars;
}  // namespace

ShellConfig catchModule() {
  ShellConfig c;
  c.code = "R826006";
  c.level = 6;
  c.reportFrame = 56;
  c.endClipClass = "Timeline_64";
  // The order matters: the pages read index 0 for start, 1 for title, 2 for game and 3 for end.
  c.pageClass = {"StartFrame", "R826006TitleFrame", "R826006GameFrame", "EndFrame"};
  c.soundInitVar = false;
  c.progressMs = 1000;
  c.music = "R826006_bgm";
  c.titleVoice = "R826006_title";
  c.startButton = "startBtn";
  c.howToButton = "howToBtn";
  c.startLabel = "game";
  c.bgmVolumeSetsCurrent = false;
  c.removeStopsMusic = false;
  c.fallbackPages = false;
  c.endDetachesOnTap = false;
  c.starPool = false;
  c.catchGame = &kCatch;
  return c;
}

ShellConfig starModule() {
  ShellConfig c;
  c.code = "R826007";
  c.level = 7;
  c.reportFrame = 51;
  c.endClipClass = "Timeline_29";
  c.pageClass = {"R826007StartFrame", "R826007TitleFrame", "R826007GameFrame", "R826007EndFrame"};
  c.soundInitVar = true;
  c.progressMs = 100;
  c.music = "R826007_bgm";
  c.titleVoice = "R826007_title";
  c.startButton = "startBtnR826007";
  c.howToButton = "howToBtnR826007";
  c.startLabel = "R826007game";
  c.bgmVolumeSetsCurrent = true;
  c.removeStopsMusic = true;
  c.fallbackPages = true;
  c.endDetachesOnTap = true;
  c.starPool = true;
  c.starGame = &kStars;
  return c;
}

}  // namespace shell
