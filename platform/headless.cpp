/*
 * Plays a script against the app on virtual time and turns the result into an exit code. The
 * script is read and parsed before anything else is set up; its presets then go into the data
 * folder, and only after that are the runtime and runner built and the root package loaded. Locals
 * are declared in the order they depend on one another, so they are destroyed in reverse.
 */
#include "platform/headless.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "platform/boot.hpp"
#include "platform/play_script.hpp"

namespace platform {

namespace {

// A temporary folder that removes itself.
struct TempDir {
  std::string path;
  TempDir() {
    std::error_code ec;
    auto base = std::filesystem::temp_directory_path(ec);
    std::string tmpl = (ec ? std::string("/tmp") : base.string()) + "/tamorelo-play-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so it needs a writable, zero-terminated copy. When it
    // fails, path stays empty, which the destructor skips.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data())) path = buf.data();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

int runHeadless(const Settings& s, std::ostream& out, std::ostream& err) {
  if (s.playFile.empty()) {
    err << "tamorelo: headless mode needs a play script (--play FILE)\n";
    return 1;
  }
  std::ifstream in(s.playFile, std::ios::binary);
  if (!in) {
    err << s.playFile << ": cannot be read\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();

  std::vector<play::Diagnostic> errors;
  play::Script script = play::parseScript(text.str(), s.playFile, errors);
  if (!errors.empty()) {
    for (auto& e : errors) err << e.format(s.playFile) << "\n";
    return 1;
  }

  // Declared before the runtime, so the folder is removed only after the runtime is gone.
  TempDir temp;
  std::string dataDir = s.dataDir;
  if (dataDir.empty()) {
    if (temp.path.empty()) {
      err << "tamorelo: cannot make a temporary data folder\n";
      return 1;
    }
    dataDir = temp.path;
  }
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  std::string presetError;
  // Presets go in before the runtime exists, so the app starts with them in place.
  if (!play::applyStorePresets(script, dataDir, presetError)) {
    err << presetError << "\n";
    return 1;
  }

  auto clock = std::make_shared<rt::VirtualClock>();
  auto mixer = std::make_shared<rt::VirtualMixer>(*clock);
  auto services = std::make_shared<rt::HeadlessServices>();
  rt::Runtime runtime(runtimeOptions(s, clock, mixer, services, dataDir,
                                     s.seedGiven ? s.seed : script.seed.value_or(s.seed)));

  bool ok = false;
  {
    play::Runner::Options o{s.shotsDir, dataDir, &out};
    o.checkRedraw = s.checkRedraw;
    o.windowWidth = s.windowWidth;
    o.windowHeight = s.windowHeight;
    // The runner notes how many sound records exist when it is made, so it comes before the load:
    // sounds started while the app loads then count as played.
    play::Runner runner(runtime, *mixer, *services, o);
    std::string loadError;
    auto root = loadRootPackage(runtime, s.root, loadError);
    if (!root) {
      err << "tamorelo: cannot start the app: " << loadError << "\n";
      return 1;
    }
    runner.setHost(root);
    ok = runner.run(script);
    for (auto& f : runner.failures()) err << f.format(s.playFile) << "\n";
  }
  return ok ? 0 : 1;
}

}  // namespace platform
