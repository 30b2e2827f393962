/*
 * Supplies what a run needs before its first frame: the app folder, the data folder, the seed, the
 * runtime's options and the root package on the stage, plus the progress reset, which works on the
 * stored data alone. The folder finders fall back step by step and give some path even when
 * nothing fits. The options come before the root package, which is opened through the package
 * source they name.
 */
#include "platform/boot.hpp"

#include <cstdlib>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <istream>
#include <ostream>
#include <random>
#include <string>
#include <system_error>

#include "platform/app_descriptor.hpp"
#include "platform/curl_http.hpp"
#include "platform/package_source.hpp"
#include "platform/posix_files.hpp"
#include "runtime/loader.hpp"
#include "runtime/log.hpp"
#include "runtime/store.hpp"

// Set by the build from the install layout; the installed binary's way to its app folder.
#ifndef TAMORELO_APP_DIR_FROM_BIN
#error "TAMORELO_APP_DIR_FROM_BIN must be defined by the build"
#endif

namespace platform {

std::string binaryDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return ".";
  return exe.parent_path().string();
}

std::string findAppDir(const std::string& binDir, const std::string& rootPackage) {
  namespace fs = std::filesystem;
  std::string root = rt::requestPath(rootPackage);
  for (const fs::path& dir : {fs::path(binDir), fs::path(binDir) / TAMORELO_APP_DIR_FROM_BIN}) {
    std::error_code ec;
    // With the error code, a missing path counts as not found instead of throwing. Normalising
    // turns /usr/bin joined with ../lib/tamorelo into /usr/lib/tamorelo.
    if (fs::is_regular_file(dir / root, ec)) return dir.lexically_normal().string();
  }
  return binDir;
}

std::string defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Only an absolute path counts; an unset, empty or relative value falls through to HOME, and
  // then to a folder under the current one.
  if (xdg && *xdg == '/') return std::string(xdg) + "/tamorelo";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::string(home) + "/.local/share/tamorelo";
  return "tamorelo-data";
}

uint64_t windowSeed(const Settings& s) {
  uint64_t seed = s.seed;
  if (!s.seedGiven) {
    std::random_device entropy;
    // random_device gives 32 bits a draw, so one draw fills the upper half of the seed and another
    // the lower.
    seed = (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
  }
  rt::logInfo("random seed " + std::to_string(seed) + (s.seedGiven ? " (given)" : "") +
              "; replay with --seed " + std::to_string(seed));
  return seed;
}

int resetProgress(const std::string& dataDir, std::istream& in, std::ostream& out) {
  // The progress store and its key, as the host keeps them.
  constexpr const char* kStore = "tamoreloT826SC";
  constexpr const char* kKey = "TextPass";
  auto store = rt::Store::open(posixFiles(), dataDir, kStore);
  auto level = store->getInt(kKey);
  if (!store->has(kKey)) {
    out << "No progress is kept in " << dataDir << ": nothing to reset.\n";
    return 0;
  }
  // A key whose value does not read as a number is still offered for reset, described just as
  // progress. A stored 3 reads as levels 1 to 3 open, 8 or more as all seven finished.
  std::string reached = !level ? "progress"
                       : *level >= 8 ? "all seven levels finished"
                       : *level <= 1 ? "level 1 open"
                                     : "levels 1 to " + std::to_string(*level) + " open";
  out << "This forgets the progress kept in " << dataDir << " (" << reached
      << ").\nType yes to reset the progress: " << std::flush;
  std::string answer;
  // At end of input the answer stays empty, which counts as no.
  std::getline(in, answer);
  // Whitespace goes from anywhere, so " Yes" with a trailing carriage return passes. The unsigned
  // char matters: isspace and tolower are undefined for negative values other than EOF.
  std::erase_if(answer, [](unsigned char c) { return std::isspace(c); });
  std::transform(answer.begin(), answer.end(), answer.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (answer != "yes") {
    out << "Nothing was changed.\n";
    return 0;
  }
  if (!store->update([&](rt::Store& s) { s.remove(kKey); })) {
    out << "The progress could not be reset (see the message above).\n";
    return 1;
  }
  // The previous copy, which a damaged file falls back to, must not bring it back.
  std::error_code ec;
  // Done only after the store's update has succeeded, so a failed one leaves the copy in place. A
  // copy that does not exist sets no error.
  std::filesystem::remove(store->path() + ".prev", ec);
  if (ec) {
    out << "The progress is reset, but its previous copy " << store->path()
        << ".prev could not be removed: " << ec.message() << "\n";
    return 1;
  }
  out << "The progress is reset: the next start begins at level 1.\n";
  return 0;
}

rt::RuntimeOptions runtimeOptions(const Settings& s, std::shared_ptr<rt::Clock> clock,
                                  std::shared_ptr<rt::Mixer> mixer,
                                  std::shared_ptr<rt::AppServices> services,
                                  const std::string& dataDir, uint64_t seed) {
  rt::RuntimeOptions opts;
  opts.clock = std::move(clock);
  opts.mixer = std::move(mixer);
  opts.services = std::move(services);
  opts.packages = std::make_shared<DlopenPackageSource>(s.assetsDir);
  opts.files = posixFiles();
  opts.appDir = s.assetsDir;
  // The caller's folder, not s.dataDir, which may be empty on a headless run without --data-dir.
  opts.dataDir = dataDir;
  opts.seed = seed;
  opts.appId = readAppId(s.assetsDir);
  opts.http = std::make_shared<CurlHttpClient>();
  opts.adServer = s.adServer;
  opts.adProbe = s.adProbe;
  return opts;
}

std::shared_ptr<rt::Clip> loadRootPackage(rt::Runtime& rt, const std::string& path,
                                          std::string& error) {
  if (!rt.packages()) {
    error = path + ": no package source";
    return nullptr;
  }
  // The root package may lie at the top of the app folder, where no module may.
  auto* source = dynamic_cast<DlopenPackageSource*>(rt.packages());
  auto pkg = source ? source->openRoot(rt::requestPath(path), error)
                    : rt.packages()->open(rt::requestPath(path), error);
  if (!pkg) return nullptr;
  auto root = rt::instantiateMainTimeline(rt, *pkg, error);
  // Each failure so far returns before the stage is touched.
  if (!root) return nullptr;
  // On the stage before its frame-1 scripts run: the host's set-up reaches for the stage.
  rt.stage().addChildAt(root, 0);
  root->runInitialScripts();
  return root;
}

}  // namespace platform
