/*
 * Finds the folders the app works from, assembles the runtime's options, brings up the root
 * package and carries out the progress reset. runtimeOptions ties packages, descriptor and assets
 * to one app folder and takes its file access from dataFolderFiles, which swaps in files held in
 * memory when the data folder cannot be made. loadRootPackage then needs a runtime with a package
 * source and leaves the main timeline on its stage. resetProgress stands apart: it opens the
 * stores directly, without a runtime, and talks through the two streams it is given.
 */
#include "platform/boot.hpp"

#include <cstdlib>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <istream>
#include <map>
#include <mutex>
#include <ostream>
#include <random>
#include <string>
#include <system_error>

#include "host/levels.hpp"
#include "host/number_words.hpp"
#include "host/profile_list.hpp"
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

// Reads the kernel's link to the running executable, so a start through a symbolic link still
// gives the real binary's folder, not the link's.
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
    // The error_code form makes a missing or unreadable candidate count as no match instead of
    // throwing. lexically_normal folds the ".." steps: /opt/t/bin joined with ../lib/tamorelo
    // becomes /opt/t/lib/tamorelo.
    if (fs::is_regular_file(dir / root, ec)) return dir.lexically_normal().string();
  }
  return binDir;
}

// Only absolute paths are taken from the environment; an unset, empty or relative value falls
// through to the next choice. The last resort is itself relative, so it depends on the working
// directory.
std::string defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/tamorelo";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::string(home) + "/.local/share/tamorelo";
  return "tamorelo-data";
}

uint64_t windowSeed(const Settings& s) {
  uint64_t seed = s.seed;
  if (!s.seedGiven) {
    std::random_device entropy;
    // random_device yields 32 bits a draw, so one draw fills the upper half and a second the
    // lower. The cast must come before the shift, as shifting a 32-bit value by 32 is undefined.
    seed = (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
  }
  rt::logInfo("random seed " + std::to_string(seed) + (s.seedGiven ? " (given)" : "") +
              "; replay with --seed " + std::to_string(seed));
  return seed;
}

namespace {

// A line as answered: the spaces and line end around it do not count.
std::string answerOf(std::istream& in) {
  std::string answer;
  // At the end of input the answer stays empty, which both questions in resetProgress take as a
  // refusal.
  std::getline(in, answer);
  // Takes an unsigned char because isspace is undefined for negative values, which the bytes of
  // non-ASCII text can be where char is signed.
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!answer.empty() && blank(answer.back())) answer.pop_back();
  answer.erase(answer.begin(), std::find_if_not(answer.begin(), answer.end(), blank));
  return answer;
}

// The order of the tests matters: no readable number first, then a value past the last level, then
// 1 or less, and only then the range. A stored 3 gives "levels 1 to 3 open", while 0 and 1 both
// give "level 1 open".
std::string reachedText(const rt::Store& store) {
  auto level = store.getInt("TextPass");
  return !level ? "progress"
         : *level > host::kLevelCount ? "all " + host::numberInWords(host::kLevelCount) + " levels finished"
         : *level <= 1 ? "level 1 open"
                       : "levels 1 to " + std::to_string(*level) + " open";
}

// The index counts from 0 and the label from 1, so an unnamed child carries the same number here
// as in the printed list.
std::string childLabel(const host::profiles::Child& c, size_t i) {
  return c.name.empty() ? "child " + std::to_string(i + 1) : c.name;
}

}  // namespace

// Works through the folder, the child, the presence of the key and the confirmation, in that
// order; each return before the final update leaves the key in place.
int resetProgress(const std::string& dataDir, std::istream& in, std::ostream& out,
                  const std::string& childName) {
  constexpr const char* kKey = "TextPass";
  // Looked at before the store is opened, which would make the folder.
  std::error_code ec;
  auto kind = std::filesystem::status(dataDir, ec).type();
  if (kind == std::filesystem::file_type::not_found) {
    out << "The data folder " << dataDir << " does not exist: nothing to reset.\n";
    return 0;
  }
  // A status that fails for another reason, such as a denied permission, also lands here, and ec
  // then supplies the text in brackets.
  if (kind != std::filesystem::file_type::directory) {
    out << dataDir << " is not a folder" << (ec ? " (" + ec.message() + ")" : std::string())
        << ": nothing was reset.\n";
    return 1;
  }
  auto files = posixFiles();
  auto list = host::profiles::read(files, dataDir);
  const auto& children = list.children;
  // Index 0 stands when there is a single child and no name was given.
  size_t which = 0;
  if (!childName.empty()) {
    int found = host::profiles::find(list, childName);
    if (found < 0) {
      out << "No child named " << childName << " plays here: nothing was reset.\n";
      return 1;
    }
    which = static_cast<size_t>(found);
  } else if (children.size() > 1) {
    out << "Children who play here:\n";
    for (size_t i = 0; i < children.size(); ++i) {
      auto store = host::profiles::openProgress(files, dataDir, children[i].id);
      out << "  " << i + 1 << ". " << childLabel(children[i], i) << " ("
          << (store->has(kKey) ? reachedText(*store) : "no progress") << ")\n";
    }
    out << "Whose progress? Type the number: " << std::flush;
    std::string answer = answerOf(in);
    size_t n = 0;
    auto [p, err] = std::from_chars(answer.data(), answer.data() + answer.size(), n);
    // The whole answer must be a number from the list: "2" picks index 1, while "2a", "0" or an
    // empty line changes nothing and counts as declining, with exit code 0.
    if (err != std::errc() || p != answer.data() + answer.size() || n < 1 || n > children.size()) {
      out << "Nothing was changed.\n";
      return 0;
    }
    which = n - 1;
  }
  const auto& child = children[which];
  std::string folder = host::profiles::folderOf(dataDir, child.id);
  auto store = host::profiles::openProgress(files, dataDir, child.id);
  if (!store->has(kKey)) {
    out << "No progress is kept in " << folder << ": nothing to reset.\n";
    return 0;
  }
  // An only child without a name is not mentioned, so the question reads "the progress kept in"
  // and the folder.
  std::string whose = children.size() > 1 || !child.name.empty() ? " of " + childLabel(child, which) : "";
  out << "This forgets the progress" << whose << " kept in " << folder << " (" << reachedText(*store)
      << ").\nType yes to reset the progress: " << std::flush;
  // The match is exact: "y" or "Yes" declines.
  if (answerOf(in) != "yes") {
    out << "Nothing was changed.\n";
    return 0;
  }
  // Both copies are written without it, so neither can bring it back.
  if (!store->update([&](rt::Store& s) { s.remove(kKey); })) {
    out << "The progress could not be reset (see the message above).\n";
    return 1;
  }
  out << "The progress is reset: the next start begins at level 1.\n";
  return 0;
}

namespace {

// The data folder's stand-in when none can be had: files in memory, for this run only.
class SessionFiles : public rt::Files {
 public:
  // Tells an unknown path from a file over the cap, and fills out only on Ok.
  Read read(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out,
            std::string& why) override {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = files_.find(path);
    if (it == files_.end()) return Read::Missing;
    if (it->second.size() > maxBytes) {
      why = "larger than " + std::to_string(maxBytes) + " bytes";
      return Read::Failed;
    }
    out = it->second;
    return Read::Ok;
  }
  bool exists(const std::string& path) override {
    std::lock_guard<std::mutex> hold(mutex_);
    return files_.count(path) > 0;
  }
  // Creation is exclusive: an existing path is refused and its content kept. Handles count up from
  // 1, so they never equal the -1 of a failure or the 0 that lockFolder gives.
  Handle create(const std::string& path, std::string& why) override {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!files_.emplace(path, std::vector<uint8_t>{}).second) {
      why = "File exists";
      return -1;
    }
    open_[next_] = path;
    return next_++;
  }
  // Appends by going from handle to path and from path to bytes. A handle follows its path, not
  // the file, so a file must be completely written before it is renamed.
  bool write(Handle h, const uint8_t* data, size_t size, std::string& why) override {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = open_.find(h);
    auto file = it == open_.end() ? files_.end() : files_.find(it->second);
    if (file == files_.end()) {
      why = "Bad file descriptor";
      return false;
    }
    file->second.insert(file->second.end(), data, data + size);
    return true;
  }
  bool sync(Handle, std::string&) override { return true; }
  // Only the handle goes; the bytes stay in files_ under their path.
  bool close(Handle h, std::string&) override {
    std::lock_guard<std::mutex> hold(mutex_);
    open_.erase(h);
    return true;
  }
  bool rename(const std::string& from, const std::string& to, std::string& why) override {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = files_.find(from);
    if (it == files_.end()) {
      why = "No such file or directory";
      return false;
    }
    // Moved out and erased before the target is stored, so a rename onto the same path keeps the
    // content. A file already at the target is replaced.
    std::vector<uint8_t> data = std::move(it->second);
    files_.erase(it);
    files_[to] = std::move(data);
    return true;
  }
  bool remove(const std::string& path, std::string&) override {
    std::lock_guard<std::mutex> hold(mutex_);
    files_.erase(path);
    return true;
  }
  bool makeFolders(const std::string&, std::string&) override { return true; }
  bool syncFolder(const std::string&, std::string&) override { return true; }
  // One process only: the lock is always had.
  Handle lockFolder(const std::string&, int, std::string&) override { return 0; }
  void unlock(Handle) override {}

 private:
  // Guards the three members below. The methods that touch them lock for their whole body and must
  // not call one another, since this mutex is not recursive.
  std::mutex mutex_;
  std::map<std::string, std::vector<uint8_t>> files_;
  std::map<Handle, std::string> open_;
  Handle next_ = 1;
};

}  // namespace

std::shared_ptr<rt::Files> dataFolderFiles(const std::string& dataDir) {
  auto files = posixFiles();
  std::string why;
  if (files->makeFolders(dataDir, why)) return files;
  // A read-only home or a full disk: the child still plays, and the levels reached stay
  // for this run.
  rt::logWarn("progress cannot be saved: the data folder " + dataDir + " cannot be made (" + why +
              "); the levels reached are kept until the app quits");
  return std::make_shared<SessionFiles>();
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
  opts.files = dataFolderFiles(dataDir);
  opts.appDir = s.assetsDir;
  // Taken from the parameter, not from s.dataDir, which main leaves empty for a headless run
  // without --data-dir.
  opts.dataDir = dataDir;
  opts.seed = seed;
  opts.appId = readAppId(s.assetsDir);
  // Making the client does not start libcurl; its first transfer does.
  opts.http = std::make_shared<CurlHttpClient>();
  opts.adServer = s.adServer;
  opts.adProbe = s.adProbe;
  opts.child = s.child;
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
  // A package source of another type has no openRoot, so the root package then goes through the
  // ordinary open. The stage is not touched until both the package and its timeline are there.
  auto pkg = source ? source->openRoot(rt::requestPath(path), error)
                    : rt.packages()->open(rt::requestPath(path), error);
  if (!pkg) return nullptr;
  auto root = rt::instantiateMainTimeline(rt, *pkg, error);
  if (!root) return nullptr;
  // On the stage before its frame-1 scripts run: the host's set-up reaches for the stage.
  rt.stage().addChildAt(root, 0);
  root->runInitialScripts();
  return root;
}

}  // namespace platform
