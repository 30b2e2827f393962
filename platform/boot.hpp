#pragma once
// What both ways of running share: folders, and bringing up the root package.
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/settings.hpp"
#include "runtime/runtime.hpp"

namespace platform {

// The folder holding the running binary ("." when it cannot be told).
std::string binaryDir();
// The app folder for a binary in `binDir`: the binary's own folder when it holds the root
// package (the build tree), else the installed app folder relative to it
// (<prefix>/lib/tamorelo for <prefix>/bin), else `binDir`. Never an absolute build path, so an
// installed tree runs from wherever it is moved.
std::string findAppDir(const std::string& binDir, const std::string& rootPackage);
// $XDG_DATA_HOME/tamorelo, else ~/.local/share/tamorelo, else ./tamorelo-data.
std::string defaultDataDir();

// The seed of a windowed run: the one given (--seed or TAMORELO_SEED), else one drawn from
// the system's entropy, so that every launch deals afresh. Logged either way, so that a
// run can be replayed with --seed.
uint64_t windowSeed(const Settings& s);

// --reset-progress: asks on `in`/`out` whether to forget the levels reached in `dataDir`,
// and forgets them only on "yes". With more than one child it first asks whose, unless
// `childName` names one (--child). A folder that does not exist is named and not made. Gives
// the exit code: 0 when done, declined or nothing to do, 1 when the store could not be
// written or `dataDir` is not a folder.
int resetProgress(const std::string& dataDir, std::istream& in, std::ostream& out,
                  const std::string& childName = {});

// The files the stores of `dataDir` live in: the real ones, the folder made if need be; when
// it cannot be made, files in memory for this run, with one log line that progress is not
// saved.
std::shared_ptr<rt::Files> dataFolderFiles(const std::string& dataDir);

// Runtime options for the app's folder, data folder and seed of `s`, packages opened from
// the app folder, the app descriptor's identifier and the settings app code reads, HTTP on
// libcurl, with the given clock, mixer and services.
rt::RuntimeOptions runtimeOptions(const Settings& s, std::shared_ptr<rt::Clock> clock,
                                  std::shared_ptr<rt::Mixer> mixer,
                                  std::shared_ptr<rt::AppServices> services,
                                  const std::string& dataDir, uint64_t seed);

// Opens `path` (relative to the app folder) with the runtime's package source, registers
// it, and makes its root symbol's instance the stage's first child, frame-1 scripts run
// once it is on the stage. nullptr and `error` when it cannot.
std::shared_ptr<rt::Clip> loadRootPackage(rt::Runtime& rt, const std::string& path,
                                          std::string& error);

}  // namespace platform
