#pragma once
// Headless play: the app on the virtual clock with the virtual mixer, driven by a play
// script; drawing only for screenshots.
#include <iosfwd>

#include "platform/settings.hpp"

namespace platform {

// Runs settings.playFile against settings.root. 0 when the script ran and every `expect`
// held; 1 otherwise, with "FILE:LINE: <the line>: <what was found>" lines on `err`.
// Without a data folder, a fresh temporary one is used and removed afterwards, so a run
// never depends on (or changes) anyone's progress.
int runHeadless(const Settings& settings, std::ostream& out, std::ostream& err);

}  // namespace platform
