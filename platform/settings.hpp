#pragma once
// The app's settings, filled once from the command line (with environment fallbacks) before
// anything loads. App code sees the ones it needs through the runtime's options.
#include <cstdint>
#include <string>

namespace platform {

struct Settings {
  bool headless = false;
  std::string playFile;   // play script (headless)
  std::string shotsDir;   // where `shot` writes; "" = screenshots are skipped
  std::string dataDir;    // where the stores lie
  std::string assetsDir;  // the app folder holding assets/ and common/
  uint64_t seed = 1;
  bool seedGiven = false;  // --seed overrides a play script's own seed
  int windowWidth = 1024, windowHeight = 768;
  bool fullscreen = false;  // start full screen (F11 toggles it in the window)
  std::string adServer;  // promotional-picture server, e.g. "https://example.org"
  std::string adProbe;   // address the network monitor probes
  std::string child;  // --child: who plays, by first name ("" = as the app asks)
  std::string root = "host.so";  // package whose root instance is the main timeline
  int checkRedraw = 0;  // headless play: compare the window's redraw with a full one every Nth frame
};

}  // namespace platform
