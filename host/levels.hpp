#pragma once
// The levels of the map, one table for the whole app: the host, the platform (random-input
// runs, progress reset) and the host's art generator (tools/hostart) all read it.
#include <array>
#include <string_view>

namespace host {

// The lesson module of each level, level 1 first: its package file without the extension.
// A new level is one more entry here (and its module folder, and its place on the map).
inline constexpr auto kLevelModules = std::to_array<std::string_view>(
    {"PW31K7R5T826001", "PW31K7R5T826002", "PW31K7R5T826003", "PW31K7R5T826004",
     "PW31K7R5T826005", "PW31K7R5T826006", "PW31K7R5T826007"});

inline constexpr int kLevelCount = static_cast<int>(kLevelModules.size());

// The progress store: its `TextPass` is the highest level opened, kLevelCount + 1 once all
// are finished.
inline constexpr const char* kProgressStore = "tamoreloT826SC";

}  // namespace host
