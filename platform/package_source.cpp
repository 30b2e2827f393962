#include "platform/package_source.hpp"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nettle/sha2.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <set>
#include <span>

#include "platform/posix_files.hpp"
#include "runtime/log.hpp"
#include "runtime/package_abi.hpp"

// The linker's symbol for the ELF header of the object this code is linked into.
extern "C" const ElfW(Ehdr) __ehdr_start __attribute__((visibility("hidden")));

namespace platform {

namespace {

// Resolves links and dot segments to an absolute path; an empty string means the path does not
// exist or cannot be resolved.
std::string realPath(const std::string& p) {
  char buf[PATH_MAX];
  if (!::realpath(p.c_str(), buf)) return "";
  return buf;
}

// Where an open file or folder really is, whatever the path it was opened by.
std::string pathOfOpen(int fd) {
  char buf[PATH_MAX];
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return "";
  return std::string(buf, static_cast<size_t>(n));
}

bool inside(const std::string& path, const std::string& root) {
  return path == root || path.compare(0, root.size() + 1, root + "/") == 0;
}

struct Fd {
  int fd = -1;
  explicit Fd(int f = -1) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// Opened packages, by real path, for the life of the process: their code is never unmapped
// and their artwork is parsed once.
std::map<std::string, std::shared_ptr<const rt::Package>>& opened() {
  static std::map<std::string, std::shared_ptr<const rt::Package>> m;
  return m;
}

// The libraries of lib/ loaded for packages, by file name (their soname).
std::set<std::string>& loadedLibraries() {
  static std::set<std::string> s;
  return s;
}

// The name must be longer than the suffix, so a bare ".so" does not count.
bool endsWithSo(const std::string& s) {
  return s.size() > 3 && s.compare(s.size() - 3, 3, ".so") == 0;
}

std::string fileName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Packages are never larger than a few megabytes of code, artwork and sounds.
constexpr size_t kMaxPackageBytes = 256u << 20;
// lib/ libraries needing lib/ libraries: a few levels at most.
constexpr int kMaxLibraryDepth = 8;

// nettle's, not OpenSSL's: the first EVP digest loads OpenSSL's providers, which keeps 2 MB
// more of libcrypto and its tables resident for the life of the process.
std::string sha256Hex(std::span<const uint8_t> data) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, data.size(), data.data());
  uint8_t md[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, sizeof md, md);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (uint8_t b : md) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

// "HASH  PATH" lines, as sha256sum writes them.
std::map<std::string, std::string> parseManifest(const std::vector<uint8_t>& bytes) {
  std::map<std::string, std::string> hashes;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (line.size() > 66 && line.substr(64, 2) == "  ")
      hashes[std::string(line.substr(66))] = std::string(line.substr(0, 64));
  }
  return hashes;
}

bool within(uint64_t offset, uint64_t size, uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

// The shared object's own structure, before the loader maps it: a header for this machine,
// and every program header, segment and section header inside the file. A cut segment would
// be mapped past the file's end and fault (SIGBUS) on first touch. Gives its DT_NEEDED names.
bool checkSharedObject(std::span<const uint8_t> f, std::vector<std::string>& needed,
                       std::string& why) {
  using Ehdr = ElfW(Ehdr);
  using Phdr = ElfW(Phdr);
  using Shdr = ElfW(Shdr);
  using Dyn = ElfW(Dyn);
  const uint64_t size = f.size();
  Ehdr eh;
  if (size < sizeof eh) {
    why = "shorter than an ELF header";
    return false;
  }
  std::memcpy(&eh, f.data(), sizeof eh);
  // Our own header says what this machine loads.
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != __ehdr_start.e_ident[EI_CLASS] ||
      eh.e_ident[EI_DATA] != __ehdr_start.e_ident[EI_DATA] ||
      eh.e_machine != __ehdr_start.e_machine || eh.e_type != ET_DYN) {
    why = "not a shared object for this machine";
    return false;
  }
  if (eh.e_phentsize != sizeof(Phdr) || eh.e_phnum == 0 ||
      !within(eh.e_phoff, uint64_t{eh.e_phnum} * sizeof(Phdr), size)) {
    why = "its program headers lie outside the file";
    return false;
  }
  std::vector<Phdr> ph(eh.e_phnum);
  std::memcpy(ph.data(), f.data() + eh.e_phoff, ph.size() * sizeof(Phdr));
  const Phdr* dynamic = nullptr;
  bool loads = false;
  for (const Phdr& p : ph) {
    if (!within(p.p_offset, p.p_filesz, size)) {
      why = "a segment runs past the end of the file";
      return false;
    }
    if (p.p_type == PT_LOAD) {
      loads = true;
      if (p.p_filesz > p.p_memsz) {
        why = "a segment is larger on disk than in memory";
        return false;
      }
    }
    if (p.p_type == PT_DYNAMIC) dynamic = &p;
  }
  if (!loads || !dynamic) {
    why = "nothing to load";
    return false;
  }
  if (eh.e_shnum != 0 && (eh.e_shentsize != sizeof(Shdr) ||
                          !within(eh.e_shoff, uint64_t{eh.e_shnum} * sizeof(Shdr), size))) {
    why = "its section headers lie outside the file";
    return false;
  }
  // The string table is named by address: find it in the file through the segment holding it.
  auto fileOffset = [&](uint64_t addr, uint64_t& off) {
    for (const Phdr& p : ph) {
      if (p.p_type == PT_LOAD && addr >= p.p_vaddr && addr - p.p_vaddr < p.p_filesz) {
        off = p.p_offset + (addr - p.p_vaddr);
        return true;
      }
    }
    return false;
  };
  uint64_t strAddr = 0, strSize = 0;
  std::vector<uint64_t> names;
  for (uint64_t at = 0; at + sizeof(Dyn) <= dynamic->p_filesz; at += sizeof(Dyn)) {
    Dyn d;
    std::memcpy(&d, f.data() + dynamic->p_offset + at, sizeof d);
    if (d.d_tag == DT_NULL) break;
    if (d.d_tag == DT_STRTAB) strAddr = d.d_un.d_ptr;
    if (d.d_tag == DT_STRSZ) strSize = d.d_un.d_val;
    if (d.d_tag == DT_NEEDED) names.push_back(d.d_un.d_val);
  }
  uint64_t strOff = 0;
  if (!names.empty() && (!fileOffset(strAddr, strOff) || !within(strOff, strSize, size))) {
    why = "its string table lies outside the file";
    return false;
  }
  needed.clear();
  for (uint64_t n : names) {
    const char* s = reinterpret_cast<const char*>(f.data() + strOff);
    const void* end = n < strSize ? std::memchr(s + n, '\0', strSize - n) : nullptr;
    if (!end) {
      why = "a needed library's name lies outside its string table";
      return false;
    }
    needed.emplace_back(s + n);
  }
  return true;
}

// dlopen knows a loaded object by the name it was opened by: a later "/proc/self/fd/7" would
// be taken for the object already loaded under that name, whatever fd 7 holds by then. The
// fd is closed once the object is mapped, so each load gets a spelling of its own.
std::string uniqueFdPath(int fd) {
  static std::set<std::string> used;
  std::string dir = "/proc/self/fd/";
  std::string path = dir + std::to_string(fd);
  while (!used.insert(path).second) {
    dir += "../fd/";
    path = dir + std::to_string(fd);
  }
  return path;
}

// Files are copied into their memory file through a buffer of this size: a package is never
// held whole on the heap, where its freed megabytes would stay in the process.
constexpr size_t kCopyPiece = 256u << 10;

// Copies the open file `fd` into a new memory file and seals it, so that no one can change,
// shrink or swap what is then checked and loaded. Gives the memory file, or -1 and `why`;
// `unreadable` tells a fault of the file (its own log line) from one of the memory file.
int copySealed(const std::string& name, int fd, bool& unreadable, std::string& why) {
  unreadable = true;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a regular file";
    return -1;
  }
  if (static_cast<uint64_t>(st.st_size) > kMaxPackageBytes) {
    why = "too large";
    return -1;
  }
  unreadable = false;
  Fd mem(::memfd_create(name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (mem.fd < 0) {
    why = std::string("no memory file: ") + std::strerror(errno);
    return -1;
  }
  std::vector<uint8_t> piece(kCopyPiece);
  // Read on to the end, not to the size fstat gave: the file may have grown since.
  for (uint64_t copied = 0;;) {
    ssize_t r = ::pread(fd, piece.data(), piece.size(), static_cast<off_t>(copied));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      unreadable = true;
      why = std::string("read error: ") + std::strerror(errno);
      return -1;
    }
    if (r == 0) break;
    copied += static_cast<uint64_t>(r);
    if (copied > kMaxPackageBytes) {
      unreadable = true;
      why = "too large";
      return -1;
    }
    for (ssize_t done = 0; done < r;) {
      ssize_t w = ::write(mem.fd, piece.data() + done, static_cast<size_t>(r - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        why = std::string("can't be copied: ") + std::strerror(errno);
        return -1;
      }
      done += w;
    }
  }
  if (::fcntl(mem.fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    why = std::string("can't be sealed: ") + std::strerror(errno);
    return -1;
  }
  int sealed = mem.fd;
  mem.fd = -1;
  return sealed;
}

// The sealed memory file mapped for reading while it is checked: shared pages of the memory
// file itself, no copy of them, let go when the check is done.
struct SealedView {
  const uint8_t* data = nullptr;
  size_t size = 0;
  bool ok = false;
  SealedView(int fd, std::string& why) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      why = std::string("can't be measured: ") + std::strerror(errno);
      return;
    }
    size = static_cast<size_t>(st.st_size);
    if (size > 0) {
      void* p = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
      if (p == MAP_FAILED) {
        why = std::string("can't be mapped: ") + std::strerror(errno);
        return;
      }
      data = static_cast<const uint8_t*>(p);
    }
    ok = true;
  }
  ~SealedView() {
    if (data) ::munmap(const_cast<uint8_t*>(data), size);
  }
  SealedView(const SealedView&) = delete;
  SealedView& operator=(const SealedView&) = delete;
  std::span<const uint8_t> bytes() const { return {data, ok ? size : 0}; }
};

// Loads the checked, sealed memory file.
void* loadSealed(int mem, std::string& why) {
  void* h = ::dlopen(uniqueFdPath(mem).c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  if (!h) {
    const char* e = ::dlerror();
    why = e ? e : "unknown error";
  }
  return h;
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

int DlopenPackageSource::openInApp(const std::string& path, std::string& real, bool& missing,
                                   std::string& error) {
  missing = true;
  std::string root = realPath(appDir_);
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
  // Links among the folders are followed, but where the folder really is must be inside the
  // app folder: not in one whose name merely starts the same (app2/ beside app/).
  Fd dir(::open((appDir_ + "/" + folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::string dirReal = dir.fd >= 0 ? pathOfOpen(dir.fd) : "";
  if (root.empty() || dirReal.empty()) {
    error = path + ": no such package";
    return -1;
  }
  missing = false;
  if (!inside(dirReal, root)) {
    error = path + ": outside the app folder";
    return -1;
  }
  std::string why;
  int fd = openFileIn(dir.fd, fileName(path), missing, why);
  if (fd < 0) {
    error = missing ? path + ": no such package" : path + ": can't be opened (" + why + ")";
    return -1;
  }
  real = dirReal + "/" + fileName(path);
  return fd;
}

int DlopenPackageSource::readChecked(const std::string& path, int fd,
                                     const std::map<std::string, std::string>& manifest,
                                     std::vector<std::string>& needed, std::string& error) {
  auto want = manifest.find(path);
  if (want == manifest.end()) {
    error = path + ": refused: not in the package manifest";
    return -1;
  }
  std::string why;
  bool unreadable = false;
  Fd mem(copySealed(fileName(path), fd, unreadable, why));
  if (mem.fd < 0) {
    error = path + (unreadable ? ": can't be read (" : ": can't be opened (") + why + ")";
    return -1;
  }
  // What is hashed and checked is the sealed copy: exactly what dlopen will map.
  SealedView view(mem.fd, why);
  if (!view.ok) {
    error = path + ": can't be opened (" + why + ")";
    return -1;
  }
  if (sha256Hex(view.bytes()) != want->second) {
    error = path + ": refused: it is not the file the build made (its SHA-256 differs from the manifest)";
    return -1;
  }
  // A manifest written over a file cut short matches what is there.
  if (!checkSharedObject(view.bytes(), needed, why)) {
    error = path + ": damaged: " + why;
    return -1;
  }
  int checked = mem.fd;
  mem.fd = -1;
  return checked;
}

bool DlopenPackageSource::loadLibraries(const std::vector<std::string>& needed,
                                        const std::map<std::string, std::string>& manifest,
                                        int depth, std::string& error) {
  // A package finds lib/ through its $ORIGIN, which a memory file does not have: its
  // libraries of lib/ are loaded first, each checked as a package is, and the dynamic loader
  // then takes them by their soname. Libraries of the system are the loader's own to find.
  for (const std::string& name : needed) {
    if (name.find('/') != std::string::npos || loadedLibraries().count(name)) continue;
    const std::string rel = "lib/" + name;
    std::string real;
    bool missing = false;
    std::string why;
    Fd fd(openInApp(rel, real, missing, why));
    if (fd.fd < 0) {
      if (missing) continue;  // not one of ours
      error = why;
      return false;
    }
    // Already there, loaded with the binary (or by a test linking it): never a second copy.
    if (::dlopen(name.c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NOLOAD)) {
      loadedLibraries().insert(name);
      continue;
    }
    if (depth >= kMaxLibraryDepth) {
      error = rel + ": libraries need each other too deeply";
      return false;
    }
    std::vector<std::string> more;
    Fd mem(readChecked(rel, fd.fd, manifest, more, error));
    if (mem.fd < 0 || !loadLibraries(more, manifest, depth + 1, error)) return false;
    if (!loadSealed(mem.fd, why)) {
      error = rel + ": can't be opened (" + why + ")";
      return false;
    }
    loadedLibraries().insert(name);
  }
  return true;
}

std::shared_ptr<const rt::Package> DlopenPackageSource::openChecked(const std::string& path,
                                                                    std::string& error) {
  if (!rt::isSafeRelativePath(path)) {
    error = "\"" + path + "\" is not a path inside the app folder";
    return nullptr;
  }
  // Opened once: what is hashed, checked and loaded is what this open file held, even if the
  // path names another file a moment later.
  std::string full;
  bool missing = false;
  Fd fd(openInApp(path, full, missing, error));
  if (fd.fd < 0) return nullptr;
  if (auto it = opened().find(full); it != opened().end()) return it->second;

  std::vector<uint8_t> manifestBytes;
  std::string why;
  if (files_->read(appDir_ + "/" + kPackageManifest, 1u << 20, manifestBytes, why) != rt::Files::Read::Ok) {
    error = path + ": refused: the app folder has no readable package manifest (" +
            std::string(kPackageManifest) + ")";
    return nullptr;
  }
  const auto manifest = parseManifest(manifestBytes);
  // dlopen runs the file's constructors: the file must be known before that.
  std::vector<std::string> needed;
  Fd mem(readChecked(path, fd.fd, manifest, needed, error));
  if (mem.fd < 0) return nullptr;
  if (!loadLibraries(needed, manifest, 0, error)) {
    error = path + ": its library " + error;
    return nullptr;
  }
  void* h = loadSealed(mem.fd, why);
  if (!h) {
    error = path + ": can't be opened (" + why + ")";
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
