#pragma once
// What both ways of running share: folders, and bringing up the root package.
#include <memory>
#include <string>

#include "runtime/runtime.hpp"

namespace platform {

// The folder holding the running binary ("." when it cannot be told).
std::string binaryDir();
// $XDG_DATA_HOME/tamorelo, else ~/.local/share/tamorelo, else ./tamorelo-data.
std::string defaultDataDir();

// Opens `path` (relative to the app folder) with the runtime's package source, registers
// it, and makes its root symbol's instance the stage's first child, frame-1 scripts run
// once it is on the stage. nullptr and `error` when it cannot.
std::shared_ptr<rt::Clip> loadRootPackage(rt::Runtime& rt, const std::string& path,
                                          std::string& error);

}  // namespace platform
