#pragma once
// The host as a module sees it, for loading a lesson package by itself: it records the
// treasures asked for and ignores page changes.
#include <vector>

#include "contract/module_contract.hpp"
#include "runtime/clip.hpp"

namespace rt::test {

class StandInHost : public rt::Clip, public contract::Host {
 public:
  void ShowTreasure(int n) override { treasures.push_back(n); }
  void PageUIChange() override {}
  std::vector<int> treasures;
};

}  // namespace rt::test
