// What the package source loads is the file it checked: opened once, hashed from that open
// file, its structure whole, and inside the app folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <openssl/evp.h>

#include "platform/package_source.hpp"
#include "platform/posix_files.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kBuiltPackage = fs::path(TAMORELO_APP_DIR) / "assets/TestPkg.so";

std::string sha256Of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < n; ++i) {
    static const char* digits = "0123456789abcdef";
    hex += digits[md[i] >> 4];
    hex += digits[md[i] & 15];
  }
  return hex;
}

// A scratch folder holding an app folder `app/`, with a manifest entry for each file given.
struct ScratchApp {
  fs::path root;
  fs::path app;
  ScratchApp() {
    std::string tmpl = (fs::temp_directory_path() / "tamorelo-loading-XXXXXX").string();
    root = mkdtemp(tmpl.data()) ? tmpl : std::string();
    app = root / "app";
    fs::create_directories(app);
  }
  ~ScratchApp() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // The manifest line for `rel`, hashed from the file `hashedFrom`.
  void enter(const std::string& rel, const fs::path& hashedFrom) {
    std::ofstream(app / platform::kPackageManifest, std::ios::app) << sha256Of(hashedFrom) << "  " << rel << "\n";
  }
};

// Runs `body` in a child process: a crash there is a failure here, not the end of the suite.
// The child exits with what `body` returns.
int inChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An install cut short writes a manifest that matches what is there: the hash passes, the
// file is not whole. It must be refused before it is mapped (a cut segment is a SIGBUS when
// it is touched), quietly, with a log line that says so.
TEST(PackageLoading, ATruncatedPackageWhoseHashMatchesIsRefusedNotCrashedOn) {
  const auto size = fs::file_size(kBuiltPackage);
  struct Cut {
    const char* what;
    uintmax_t keep;
  } cuts[] = {
      {"empty", 0},
      {"inside the ELF header", 20},
      {"inside the program headers", 100},
      {"inside the code", size / 4},
      {"inside the artwork", size / 2},
      {"short of the section headers", size - 16},
  };
  for (const Cut& cut : cuts) {
    ScratchApp scratch;
    fs::create_directories(scratch.app / "assets");
    fs::path file = scratch.app / "assets/TestPkg.so";
    fs::copy_file(kBuiltPackage, file);
    fs::resize_file(file, cut.keep);
    scratch.enter("assets/TestPkg.so", file);
    int code = inChild([&] {
      platform::DlopenPackageSource source(scratch.app.string());
      std::string error;
      auto pkg = source.open("assets/TestPkg.so", error);
      if (pkg) return 2;
      return error.find("damaged") != std::string::npos ? 0 : 3;
    });
    EXPECT_EQ(code, 0) << cut.what << " (" << cut.keep << " of " << size
                       << " bytes): 2 loaded, 3 refused for another reason, >128 crashed";
  }
}

// Files that put the planted object in place of the package right after a given step: the
// window in which a file checked by its path and then opened again by that path is another.
class SwappingFiles : public platform::PosixFiles {
 public:
  SwappingFiles(std::string after, fs::path victim, fs::path planted)
      : after_(std::move(after)), victim_(std::move(victim)), planted_(std::move(planted)) {}
  Read read(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out,
            std::string& why) override {
    Read r = PosixFiles::read(path, maxBytes, out, why);
    if (path.find(after_) != std::string::npos) {
      fs::copy_file(planted_, victim_.string() + ".new", fs::copy_options::overwrite_existing);
      fs::rename(victim_.string() + ".new", victim_);
    }
    return r;
  }

 private:
  std::string after_;
  fs::path victim_, planted_;
};

TEST(PackageLoading, AFileSwappedInAfterTheCheckNeverRuns) {
  const char* steps[] = {platform::kPackageManifest, "TestPkg.so"};
  for (const char* step : steps) {
    ScratchApp scratch;
    fs::create_directories(scratch.app / "assets");
    fs::path file = scratch.app / "assets/TestPkg.so";
    fs::copy_file(kBuiltPackage, file);
    scratch.enter("assets/TestPkg.so", file);
    fs::path mark = scratch.root / "constructor-ran";
    setenv("TAMORELO_PLANTED_MARK", mark.c_str(), 1);
    int code = inChild([&] {
      auto files = std::make_shared<SwappingFiles>(step, file, TAMORELO_PLANTED_SO);
      platform::DlopenPackageSource source(scratch.app.string(), {}, files);
      std::string error;
      auto pkg = source.open("assets/TestPkg.so", error);
      // Either the file as it was checked, or nothing.
      return !pkg || pkg->name == "TestPkg" ? 0 : 2;
    });
    unsetenv("TAMORELO_PLANTED_MARK");
    EXPECT_EQ(code, 0) << "swapped after reading " << step;
    EXPECT_FALSE(fs::exists(mark)) << "swapped after reading " << step << ": the planted constructor ran";
  }
}

// A package must lie inside the app folder itself, not in a folder whose name merely starts
// with the app folder's (app2/ beside app/), even when the manifest knows its bytes.
TEST(PackageLoading, OnlyPackagesInsideTheAppFolderLoad) {
  struct Case {
    const char* what;
    const char* assetsLinksTo;  // assets/ is a link to this folder, relative to app/
    bool loads;
  } cases[] = {
      {"assets/ is a folder of its own", nullptr, true},
      {"assets/ links to a folder inside the app folder", "modules", true},
      {"assets/ links to a sibling folder app2/", "../app2/assets", false},
  };
  for (const Case& c : cases) {
    ScratchApp scratch;
    fs::path real = c.assetsLinksTo ? scratch.app / c.assetsLinksTo : scratch.app / "assets";
    fs::create_directories(real);
    fs::copy_file(kBuiltPackage, real / "TestPkg.so");
    if (c.assetsLinksTo) fs::create_directory_symlink(c.assetsLinksTo, scratch.app / "assets");
    scratch.enter("assets/TestPkg.so", kBuiltPackage);
    platform::DlopenPackageSource source(scratch.app.string());
    std::string error;
    auto pkg = source.open("assets/TestPkg.so", error);
    EXPECT_EQ(pkg != nullptr, c.loads) << c.what << ": " << error;
    if (!c.loads) {
      EXPECT_NE(error.find("outside the app folder"), std::string::npos) << c.what << ": " << error;
    }
  }
}

// A lesson package needs the lesson kit of lib/: that library is checked and loaded from its
// checked bytes as the package is, never found by the dynamic loader on its own.
TEST(PackageLoading, TheLibrariesOfLibAPackageNeedsAreCheckedToo) {
  const fs::path built = TAMORELO_APP_DIR;
  const std::string module = "assets/PW31K7R5T826002.so", kit = "lib/libtamorelo_lesson.so";
  enum class Kit { Built, Planted, Empty, Grown, Oversized };
  struct Case {
    const char* what;
    Kit kit;        // what lib/ holds in place of the kit
    bool entered;   // the kit's line is in the manifest
    const char* refusal;  // nullptr: loads
  } cases[] = {
      {"the kit as built", Kit::Built, true, nullptr},
      {"a planted kit", Kit::Planted, true, "SHA-256 differs"},
      {"a kit the manifest does not know", Kit::Built, false, "not in the package manifest"},
      // Hashed as it is, so only its structure refuses it.
      {"a kit of 0 bytes", Kit::Empty, true, "damaged: shorter than an ELF header"},
      // Bytes added after the manifest was written, past the end the build made.
      {"a kit grown after its hash was taken", Kit::Grown, true, "SHA-256 differs"},
      // Refused by its size before any byte of it is copied (the file is sparse).
      {"a kit over the size limit", Kit::Oversized, true, "can't be read (too large)"},
  };
  for (const Case& c : cases) {
    ScratchApp scratch;
    fs::create_directories(scratch.app / "assets");
    fs::create_directories(scratch.app / "lib");
    fs::copy_file(built / module, scratch.app / module);
    const fs::path here = scratch.app / kit;
    fs::copy_file(c.kit == Kit::Planted ? fs::path(TAMORELO_PLANTED_SO) : built / kit, here);
    if (c.kit == Kit::Empty) fs::resize_file(here, 0);
    if (c.kit == Kit::Oversized) fs::resize_file(here, (256u << 20) + 1);
    scratch.enter(module, built / module);
    if (c.entered) scratch.enter(kit, c.kit == Kit::Empty ? here : built / kit);
    if (c.kit == Kit::Grown) std::ofstream(here, std::ios::binary | std::ios::app) << "more";
    fs::path mark = scratch.root / "constructor-ran";
    setenv("TAMORELO_PLANTED_MARK", mark.c_str(), 1);
    int code = inChild([&] {
      platform::DlopenPackageSource source(scratch.app.string());
      std::string error;
      auto pkg = source.open(module, error);
      if (!c.refusal) return pkg ? 0 : 2;
      return !pkg && error.find(kit) != std::string::npos &&
                     error.find(c.refusal) != std::string::npos
                 ? 0
                 : 3;
    });
    unsetenv("TAMORELO_PLANTED_MARK");
    EXPECT_EQ(code, 0) << c.what << ": 2 refused, 3 loaded or refused for another reason";
    EXPECT_FALSE(fs::exists(mark)) << c.what << ": the planted constructor ran";
  }
}

}  // namespace
