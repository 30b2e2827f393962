// The app binary: settings from the command line (each with an environment fallback), then
// either the window or headless play.
#include <CLI/CLI.hpp>

#include <charconv>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "platform/boot.hpp"
#include "platform/headless.hpp"
#include "platform/image_decoder.hpp"
#include "platform/monkey.hpp"
#include "platform/settings.hpp"
#include "platform/window.hpp"

namespace {

// Accepts exactly two decimal integers around the first 'x', each from 16 to 16384. "1024x768"
// splits at index 4 into 1024 and 768; "8x600" falls below the minimum, and "800x600x2" fails
// because its second part, "600x2", is not wholly a number. On false, w and h may already have
// been overwritten, so the caller must not use them.
bool parseWindowSize(const std::string& s, int& w, int& h) {
  size_t x = s.find('x');
  if (x == std::string::npos) return false;
  // from_chars stops at the first character that does not fit, so the end-pointer test is what
  // rejects trailing text such as "768px". An empty part or a number too large for int comes back
  // as an error code.
  auto whole = [](std::string_view t, int& v) {
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc() && p == t.data() + t.size();
  };
  std::string_view v(s);
  return whole(v.substr(0, x), w) && whole(v.substr(x + 1), h) && w >= 16 && h >= 16 &&
         w <= 16384 && h <= 16384;
}

}  // namespace

int main(int argc, char** argv) {
  platform::Settings s;
  std::string window = "1024x768";
  CLI::App cli{"Tamorelo: a learning app for young children."};
  cli.set_version_flag("--version", "tamorelo " TAMORELO_VERSION, "Print the version and exit");
  cli.footer("Progress is kept in $XDG_DATA_HOME/tamorelo (~/.local/share/tamorelo when "
             "XDG_DATA_HOME is unset), or in --data-dir; --reset-progress forgets it. "
             "Quit with Escape and Yes, or by closing the window. See tamorelo(6).");
  cli.add_flag("--headless", s.headless, "Run without a window, on the virtual clock")
      ->envname("TAMORELO_HEADLESS");
  cli.add_option("--play", s.playFile, "Play script to run (headless)")->envname("TAMORELO_PLAY");
  cli.add_option("--shots", s.shotsDir, "Folder for the play script's screenshots")
      ->envname("TAMORELO_SHOTS");
  cli.add_option("--data-dir", s.dataDir,
                 "Where the stores lie (default $XDG_DATA_HOME/tamorelo; headless play: a "
                 "fresh temporary folder)")
      ->envname("TAMORELO_DATA_DIR");
  cli.add_option("--assets-dir", s.assetsDir,
                 "The app folder holding assets/ and common/ (default: the binary's folder, or "
                 "../lib/tamorelo beside it when installed)")
      ->envname("TAMORELO_ASSETS_DIR");
  // The option is kept so that its count can be asked after parsing: that tells a seed that was
  // given, on the command line or in the environment, from the default value.
  auto* seed = cli.add_option("--seed", s.seed, "Seed of the random source")->envname("TAMORELO_SEED");
  cli.add_option("--window", window, "Window size WxH")->envname("TAMORELO_WINDOW")
      ->default_str("1024x768");
  cli.add_flag("--fullscreen", s.fullscreen, "Start full screen (F11 switches between full screen and the window)")
      ->envname("TAMORELO_FULLSCREEN");
  cli.add_option("--ad-server", s.adServer, "Promotional-picture server, http[s]://host[:port][/path] (none: nothing is asked)")
      ->envname("TAMORELO_AD_SERVER");
  cli.add_option("--ad-probe", s.adProbe, "Address the network check probes (default: the server's root)")
      ->envname("TAMORELO_AD_PROBE");
  cli.add_option("--child", s.child,
                 "The child who plays, by first name (with --reset-progress: whose progress)")
      ->envname("TAMORELO_CHILD");
  bool reset = false;
  cli.add_flag("--reset-progress", reset,
               "Forget the levels reached (in the data folder), after asking on the terminal which "
               "child's");
  uint64_t monkey = 0;
  cli.add_option("--monkey", monkey, "Random-input soak: EVENTS random events (headless, all levels open)");
  // The {1} is the value a bare flag stores: --check-redraw gives 1, --check-redraw=5 gives 5.
  cli.add_flag("--check-redraw{1}", s.checkRedraw,
               "Headless play: draw every frame as the window does and compare it with a full "
               "redraw (every Nth frame with =N, and at every shot); a difference fails the run")
      ->envname("TAMORELO_CHECK_REDRAW");
  cli.add_option("--root", s.root, "Package (in the app folder) whose root is the main timeline")
      ->envname("TAMORELO_ROOT")->default_str("host.so");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = cli.exit(e);  // prints the help or the complaint
    // Help and version also arrive here as a ParseError, with code 0. The library's various error
    // codes are folded into 2, the code the argument checks below return as well.
    return code == 0 ? 0 : 2;
  }
  s.seedGiven = seed->count() > 0;

  // Checked after parsing, so a size from the environment passes the same test as one from
  // --window.
  if (!parseWindowSize(window, s.windowWidth, s.windowHeight)) {
    std::cerr << "tamorelo: --window wants WIDTHxHEIGHT, such as 1024x768; got \"" << window
              << "\"\n";
    return 2;
  }
  if (s.checkRedraw < 0) {
    std::cerr << "tamorelo: --check-redraw wants a number of frames, 1 or more\n";
    return 2;
  }
  if (!s.playFile.empty() || monkey > 0) s.headless = true;  // both always run headless
  // Has to follow parsing, since s.root names the package whose presence marks the app folder.
  if (s.assetsDir.empty()) s.assetsDir = platform::findAppDir(platform::binaryDir(), s.root);
  // Comes before a way of running is chosen, so --reset-progress wins over --play, --monkey and
  // --headless. The default data folder is filled in here because the fallback further down skips
  // headless runs.
  if (reset) {
    if (s.dataDir.empty()) s.dataDir = platform::defaultDataDir();
    return platform::resetProgress(s.dataDir, std::cin, std::cout, s.child);
  }
  // The data folder is made where the stores are opened; without one the app still plays.
  if (s.dataDir.empty() && !s.headless) s.dataDir = platform::defaultDataDir();
  platform::installImageDecoder();
  // Tested before s.headless, which a monkey run has also set: in the other order runHeadless
  // would take it.
  if (monkey > 0) return platform::runMonkey(s, monkey, s.seed, std::cout, std::cerr);
  if (s.headless) return platform::runHeadless(s, std::cout, std::cerr);
  return platform::runWindow(s);
}
