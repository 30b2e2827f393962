#pragma once
// Random-input soak: the whole app, headless on the virtual clock, with all levels open,
// fed random taps, drags, presses, moves, releases, Back, Home and background/foreground.
// Every so often it checks that the app still answers a tap and that time still moves;
// when the app quits (the quit dialog, the background) it is started again on the same
// data folder. Prints events per module.
#include <cstdint>
#include <iosfwd>

#include "host/levels.hpp"
#include "platform/settings.hpp"

namespace platform {

struct MonkeyReport {
  uint64_t events = 0, restarts = 0, checks = 0;
  uint64_t eventsOnMap = 0;
  uint64_t eventsInModule[host::kLevelCount + 1] = {};  // [k]: while module k was loaded
  uint64_t modulesOpened = 0;
  // The parents' corner: its gate's question shown, and answered right (never, by chance).
  uint64_t gateOpenings = 0, gatePasses = 0;
  bool stuck = false;
};

// Runs `events` random events with seed `seed`; 0 when the app answered every check.
int runMonkey(const Settings& s, uint64_t events, uint64_t seed, std::ostream& out,
              std::ostream& err, MonkeyReport* report = nullptr);

}  // namespace platform
