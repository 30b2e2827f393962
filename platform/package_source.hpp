#pragma once
// Opens packages (shared objects) from the app's own folder. Only module files under
// assets/ (and the few named others, such as the opening) load as modules, and only when
// their SHA-256 is the one the build wrote into packages.sha256: the check comes before
// dlopen, so no code of an unknown file ever runs. Each file is opened once and copied, in
// pieces, into a sealed memory file; that copy is hashed, found whole and loaded. The
// libraries of lib/ a package needs are checked and loaded the same way. Package code stays
// mapped for the life of the process; each path is opened and its artwork parsed once.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/files.hpp"
#include "runtime/loader.hpp"

namespace platform {

// The opening animation, the one package outside assets/ that the host loads.
inline constexpr const char* kOpeningPackage = "common/Opening_mc.so";
// The build's manifest of package hashes, in the app folder.
inline constexpr const char* kPackageManifest = "packages.sha256";

class DlopenPackageSource : public rt::PackageSource {
 public:
  explicit DlopenPackageSource(std::string appDir,
                               std::vector<std::string> alsoModules = {kOpeningPackage},
                               std::shared_ptr<rt::Files> files = nullptr);
  // A module: "assets/NAME.so" or one of `alsoModules`.
  std::shared_ptr<const rt::Package> open(const std::string& path, std::string& error) override;
  // The app's main timeline: a module, or a package at the top of the app folder.
  std::shared_ptr<const rt::Package> openRoot(const std::string& path, std::string& error);
  const std::string& appDir() const { return appDir_; }

 private:
  std::shared_ptr<const rt::Package> openChecked(const std::string& path, std::string& error);
  // Opens `path` once, inside the app folder, no link followed at its last step; the fd, with
  // the file's real path in `real`, or -1 and `error` (`missing` when nothing is there).
  int openInApp(const std::string& path, std::string& real, bool& missing, std::string& error);
  // Copies the open file into a sealed memory file and checks that copy: in the manifest
  // with this SHA-256, a whole shared object. Gives the memory file (the caller's to close)
  // and the libraries it needs, or -1 and `error`.
  int readChecked(const std::string& path, int fd, const std::map<std::string, std::string>& manifest,
                  std::vector<std::string>& needed, std::string& error);
  bool loadLibraries(const std::vector<std::string>& needed,
                     const std::map<std::string, std::string>& manifest, int depth, std::string& error);

  std::string appDir_;
  std::vector<std::string> alsoModules_;
  std::shared_ptr<rt::Files> files_;
};

}  // namespace platform
