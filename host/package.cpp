// The host package's class bindings.
#include "host/app_index.hpp"
#include "host/clips.hpp"
#include "runtime/package_abi.hpp"

TAMORELO_PACKAGE_CLASSES(reg) {
  reg.bind<host::AppIndex>("AppIndex");
  for (const char* s : {"LevelButton1", "LevelButton2", "LevelButton3", "LevelButton4", "LevelButton5",
                        "LevelButton6", "LevelButton7", "Password", "PassWrong", "Chest", "Treasure",
                        "LevelBadge", "WinEnding", "PanelArrow", "MusicSwitch"})
    reg.bind<host::PlayOnceClip>(s);
  reg.bind<host::MainUIPanel>("MainUI");
  reg.bind<host::PageUIPanel>("PageUI");
}
