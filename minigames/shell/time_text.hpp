#pragma once
// The controller's time text.
#include <string>

namespace shell {

struct TimeText {
  // Seconds as a clock ("06:40", style 1) or in units ("6分40秒", styles 2 and 3).
  static std::string getTimer(double seconds, bool showHours = false, int style = 1,
                              bool showSeconds = true);
};

}  // namespace shell
