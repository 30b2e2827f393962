#pragma once
// What tests and tools may steer on the running host beyond the module contract. Pure
// virtual and header-only, so a test binary reaches the host inside host.so by dynamic_cast
// without linking the host's code.
#include <string>
#include <vector>

namespace host {

class __attribute__((visibility("default"))) Control {
 public:
  virtual ~Control() = default;
  // Module file names (without the package extension) per level, replacing the defaults.
  virtual void setGameArray(std::vector<std::string> files) = 0;
  // The treasure shown for each level, level 1 first (frames of Treasure_mc).
  virtual std::vector<int> treasureOrder() const = 0;
  virtual bool slotInUse() const = 0;
  virtual bool levelTapsEnabled() const = 0;
};

}  // namespace host
