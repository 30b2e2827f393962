#pragma once
// The levels of the map, one table for the whole host.
#include <array>
#include <string_view>

namespace host {

inline constexpr int kLevelCount = 7;

// The lesson module of each level, level 1 first: its package file without the extension.
inline constexpr std::array<std::string_view, kLevelCount> kLevelModules = {
    "PW31K7R5T826001", "PW31K7R5T826002", "PW31K7R5T826003", "PW31K7R5T826004",
    "PW31K7R5T826005", "PW31K7R5T826006", "PW31K7R5T826007"};

}  // namespace host
