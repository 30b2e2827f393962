#pragma once
// A scratch path under the temporary folder that is this process's own, so suites run side
// by side on one machine (several checkouts, ctest -j) never share a file.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace test {

inline std::filesystem::path scratchPath(const std::string& name) {
  static std::atomic<int> n{0};
  return std::filesystem::temp_directory_path() /
         (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
}

}  // namespace test
