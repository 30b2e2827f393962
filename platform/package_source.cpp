#include "platform/package_source.hpp"

#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "runtime/log.hpp"
#include "runtime/package_abi.hpp"

namespace platform {

namespace {

std::string realPath(const std::string& p) {
  char buf[PATH_MAX];
  if (!::realpath(p.c_str(), buf)) return "";
  return buf;
}

// Opened packages, by real path, for the life of the process: their code is never unmapped
// and their artwork is parsed once.
std::map<std::string, std::shared_ptr<const rt::Package>>& opened() {
  static std::map<std::string, std::shared_ptr<const rt::Package>> m;
  return m;
}

}  // namespace

DlopenPackageSource::DlopenPackageSource(std::string appDir) : appDir_(std::move(appDir)) {}

std::shared_ptr<const rt::Package> DlopenPackageSource::open(const std::string& path,
                                                             std::string& error) {
  if (!rt::isSafeRelativePath(path)) {
    error = "\"" + path + "\" is not a path inside the app folder";
    return nullptr;
  }
  std::string root = realPath(appDir_);
  std::string full = realPath(appDir_ + "/" + path);
  struct stat st {};
  if (full.empty() || root.empty() || ::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = path + ": no such package";
    return nullptr;
  }
  if (full.compare(0, root.size() + 1, root + "/") != 0) {
    error = path + ": outside the app folder";
    return nullptr;
  }
  if (auto it = opened().find(full); it != opened().end()) return it->second;

  void* h = ::dlopen(full.c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  if (!h) {
    const char* e = ::dlerror();
    error = path + ": can't be opened (" + (e ? e : "unknown error") + ")";
    return nullptr;
  }
  auto entry = reinterpret_cast<TamoreloPackageEntry>(::dlsym(h, kTamoreloPackageEntry));
  const rt::PackageManifest* m = entry ? entry() : nullptr;
  if (!m || m->abi != rt::kPackageAbiVersion || !m->resources) {
    error = path + ": not a package of this app";
    return nullptr;
  }
  auto lookup = [m](std::string_view name, const uint8_t*& data, size_t& size) {
    for (size_t i = 0; i < m->resourceCount; ++i) {
      if (name == m->resources[i].name) {
        data = m->resources[i].data;
        size = m->resources[i].size;
        return true;
      }
    }
    return false;
  };
  const uint8_t* art = nullptr;
  size_t artSize = 0;
  if (!lookup("artwork.json", art, artSize)) {
    error = path + ": the package has no artwork";
    return nullptr;
  }
  auto pkg = std::make_shared<rt::Package>();
  pkg->name = m->name ? m->name : path;
  pkg->path = path;
  std::string_view text(reinterpret_cast<const char*>(art), artSize);
  pkg->defs = rt::parseArtwork(text, path + ":artwork.json", pkg->name, lookup, error);
  if (!pkg->defs) return nullptr;
  if (m->registerClasses) m->registerClasses(pkg->classes);
  opened()[full] = pkg;
  return pkg;
}

}  // namespace platform
