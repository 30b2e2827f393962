// The app descriptor (XML beside the binary).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/app_descriptor.hpp"
#include "runtime/log.hpp"

// Hands each fuzz input to parseAppId as XML text and ignores the result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static's initializer runs once, so the silent log sink is installed on the first input
  // only.
  static bool quiet = (rt::setLogSink([](rt::LogLevel, std::string_view) {}), true);
  (void)quiet;
  std::string_view xml(reinterpret_cast<const char*>(data), size);
  (void)platform::parseAppId(xml, "fuzz.xml");
  return 0;
}
