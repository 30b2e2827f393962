/*
 * Opens a package by a path relative to the app folder and hands back its artwork and classes. The
 * two public entries differ only in which paths they admit; both end in one routine that resolves
 * the real file, looks in the process-wide cache, compares the file's hash with the manifest, and
 * only then maps the library and asks it for its contents. Failures return null with the reason in
 * error.
 */
#include "platform/package_source.hpp"

#include <dlfcn.h>
#include <sys/stat.h>

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/posix_files.hpp"
#include "runtime/log.hpp"
#include "runtime/package_abi.hpp"

namespace platform {

namespace {

// Resolves links and dot segments to an absolute path; an empty string means the path does not
// exist or cannot be resolved.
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

// The name must be longer than the suffix, so a bare ".so" does not count.
bool endsWithSo(const std::string& s) {
  return s.size() > 3 && s.compare(s.size() - 3, 3, ".so") == 0;
}

// Packages are never larger than a few megabytes of code, artwork and sounds.
constexpr size_t kMaxPackageBytes = 256u << 20;

// Lower-case hex, two digits a byte: 0xa3 becomes "a3". A failed digest gives an empty string,
// which never equals a manifest entry because an empty entry is refused earlier.
std::string sha256Hex(const std::vector<uint8_t>& data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(data.data(), data.size(), md, &n, EVP_sha256(), nullptr) != 1) return "";
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < n; ++i) {
    out += hex[md[i] >> 4];
    out += hex[md[i] & 15];
  }
  return out;
}

}  // namespace

// Without a files object the posix one is used. It serves the manifest and hash reads only; path
// resolution, stat and dlopen work on the real file system.
DlopenPackageSource::DlopenPackageSource(std::string appDir, std::vector<std::string> alsoModules,
                                         std::shared_ptr<rt::Files> files)
    : appDir_(std::move(appDir)),
      alsoModules_(std::move(alsoModules)),
      files_(files ? std::move(files) : posixFiles()) {}

std::shared_ptr<const rt::Package> DlopenPackageSource::open(const std::string& path,
                                                             std::string& error) {
  // "assets/" is seven characters, so the search from 7 refuses subfolders: assets/a.so is a
  // module, assets/b/a.so is not.
  bool inAssets = path.rfind("assets/", 0) == 0 && path.find('/', 7) == std::string::npos &&
                  endsWithSo(path);
  // An unsafe path passes this test so that openChecked can refuse it with its own message.
  if (rt::isSafeRelativePath(path) && !inAssets &&
      std::find(alsoModules_.begin(), alsoModules_.end(), path) == alsoModules_.end()) {
    error = path + ": not a module file (modules are assets/NAME.so)";
    return nullptr;
  }
  return openChecked(path, error);
}

// Admits a name without a slash, such as Main.so, in addition to what open() takes.
std::shared_ptr<const rt::Package> DlopenPackageSource::openRoot(const std::string& path,
                                                                 std::string& error) {
  if (rt::isSafeRelativePath(path) && path.find('/') == std::string::npos && endsWithSo(path))
    return openChecked(path, error);
  return open(path, error);
}

bool DlopenPackageSource::matchesManifest(const std::string& path, const std::string& full,
                                          std::string& error) {
  std::vector<uint8_t> manifest, bytes;
  std::string why;
  if (files_->read(appDir_ + "/" + kPackageManifest, 1u << 20, manifest, why) != rt::Files::Read::Ok) {
    error = path + ": refused: the app folder has no readable package manifest (" +
            std::string(kPackageManifest) + ")";
    return false;
  }
  // "HASH  PATH" lines, as sha256sum writes them.
  std::string want;
  std::string_view text(reinterpret_cast<const char*>(manifest.data()), manifest.size());
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // A line is 64 hash characters, two spaces, then the path from position 66. The path must
    // equal the requested spelling exactly, and when it is listed twice the last line wins.
    if (line.size() > 66 && line.substr(64, 2) == "  " && line.substr(66) == path)
      want = std::string(line.substr(0, 64));
  }
  if (want.empty()) {
    error = path + ": refused: not in the package manifest";
    return false;
  }
  if (files_->read(full, kMaxPackageBytes, bytes, why) != rt::Files::Read::Ok) {
    error = path + ": can't be read (" + why + ")";
    return false;
  }
  // The comparison is by text, so the manifest's hashes must be in lower case.
  if (sha256Hex(bytes) != want) {
    error = path + ": refused: it is not the file the build made (its SHA-256 differs from the manifest)";
    return false;
  }
  return true;
}

std::shared_ptr<const rt::Package> DlopenPackageSource::openChecked(const std::string& path,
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
  // The slash is part of the comparison: with the root /srv/app, the file /srv/app2/x.so shares
  // the prefix but is still outside. Both paths are resolved, so a link leading out of the folder
  // is caught too.
  if (full.compare(0, root.size() + 1, root + "/") != 0) {
    error = path + ": outside the app folder";
    return nullptr;
  }
  // The key is the resolved path, so two spellings of one file share a package, which keeps the
  // path it was first opened with.
  if (auto it = opened().find(full); it != opened().end()) return it->second;
  // dlopen runs the file's constructors: the file must be known before that.
  if (!matchesManifest(path, full, error)) return nullptr;

  // RTLD_NOW makes missing symbols fail here, with a message, instead of at a later call.
  // RTLD_NODELETE keeps the code mapped, which the resource pointers below depend on.
  void* h = ::dlopen(full.c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  if (!h) {
    const char* e = ::dlerror();
    error = path + ": can't be opened (" + (e ? e : "unknown error") + ")";
    return nullptr;
  }
  auto entry = reinterpret_cast<TamoreloPackageEntry>(::dlsym(h, kTamoreloPackageEntry));
  const rt::PackageManifest* m = entry ? entry() : nullptr;
  // The ABI number is compared before the other fields are read, since their layout is only known
  // for a matching version.
  if (!m || m->abi != rt::kPackageAbiVersion || !m->resources) {
    error = path + ": not a package of this app";
    return nullptr;
  }
  // Finds a resource by exact name and points into the mapped library without copying. The artwork
  // parser gets it too, to fetch resources by name.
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
  // Stored only once artwork and classes are complete, so a failed open leaves no half-built entry
  // and a later call starts again.
  opened()[full] = pkg;
  return pkg;
}

}  // namespace platform
