#pragma once
// Registers artwork given as JSON text straight into the harness's library.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/harness.hpp"

namespace rt::test {

inline void registerArt(Harness& h, const std::string& json, const std::string& package = "inline") {
  std::string err;
  auto defs = parseArtwork(json, "inline.json", package, nullptr, err);
  ASSERT_TRUE(defs) << err;
  h.library().addPackage(*defs, ClassRegistry{});
}

// Makes a symbol and puts it on the stage.
inline ClipPtr onStage(Harness& h, const std::string& symbol) {
  auto c = h.library().make(symbol);
  if (c) h.stage().addChild(c);
  return c;
}

}  // namespace rt::test
