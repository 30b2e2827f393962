// The host package's class bindings.
#include <string>

#include "host/app_index.hpp"
#include "host/clips.hpp"
#include "host/levels.hpp"
#include "runtime/package_abi.hpp"

// Binds class names to the C++ types behind them; the clips without a type of their own share
// PlayOnceClip.
TAMORELO_PACKAGE_CLASSES(reg) {
  reg.bind<host::AppIndex>("AppIndex");
  // With kLevelCount at 7 this binds LevelButton1 to LevelButton7, numbered from 1 like the
  // levels.
  for (int k = 1; k <= host::kLevelCount; ++k)
    reg.bind<host::PlayOnceClip>("LevelButton" + std::to_string(k));
  for (const char* s : {"Password", "PassWrong", "Chest", "Treasure", "LevelBadge", "WinEnding", "PanelArrow",
                        "MusicSwitch"})
    reg.bind<host::PlayOnceClip>(s);
  reg.bind<host::MainUIPanel>("MainUI");
  reg.bind<host::PageUIPanel>("PageUI");
}
