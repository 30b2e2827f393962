#pragma once
// The real window: the design stage drawn with cairo at the window's pixel size (HiDPI
// sharp), letterboxed into any window size, fed by SDL input, paced at the display frame
// rate on the real clock.
#include <memory>
#include <string>

#include "platform/settings.hpp"

namespace platform {

// Runs the app in a window until it quits or the window is closed; gives the exit code
// (0 on a normal end; 1, with a message on standard error, when it cannot start).
int runWindow(const Settings& settings);

}  // namespace platform
