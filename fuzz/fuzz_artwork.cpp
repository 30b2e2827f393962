// Artwork text: parsed, and when accepted, every symbol built on a stage and played a few
// frames, so that what the parser lets through is what the runtime can show.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/library.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (rt::setLogSink([](rt::LogLevel, std::string_view) {}), true);
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto defs = rt::parseArtwork(text, "fuzz.json", "fuzz", nullptr, error);
  if (!defs) return 0;
  rt::Runtime runtime;
  runtime.registerPackage(rt::Package{"fuzz", "fuzz.so", defs, {}});
  size_t built = 0;
  for (const auto& def : defs->clips) {
    if (++built > 16) break;
    auto clip = runtime.library().make(def->name);
    if (!clip) continue;
    runtime.stage().addChild(clip);
    clip->play();
  }
  runtime.advanceFrames(3);
  return 0;
}
