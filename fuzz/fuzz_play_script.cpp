// Play scripts, as a tester writes them by hand.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/play_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<platform::play::Diagnostic> errors;
  auto script = platform::play::parseScript(text, "fuzz.play", errors);
  for (const auto& e : errors) (void)e.format("fuzz.play");
  return 0;
}
