// Which files load as packages: modules only from assets/ (and the opening), and only a
// file whose SHA-256 the build wrote into the manifest. The check comes before dlopen, so
// a planted shared object's constructor never runs.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/package_source.hpp"

namespace {

namespace fs = std::filesystem;

struct TempApp {
  fs::path dir;
  TempApp() {
    std::string tmpl = (fs::temp_directory_path() / "tamorelo-pkg-XXXXXX").string();
    dir = mkdtemp(tmpl.data()) ? tmpl : std::string();
    fs::create_directories(dir / "assets");
  }
  ~TempApp() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

std::string manifestLine(const std::string& rel) {
  std::ifstream f(std::string(TAMORELO_APP_DIR) + "/" + platform::kPackageManifest);
  for (std::string line; std::getline(f, line);)
    if (line.size() > 66 && line.substr(66) == rel) return line;
  return "";
}

TEST(PackageSource, OnlyModuleFilesLoadAsModules) {
  platform::DlopenPackageSource source(TAMORELO_APP_DIR);
  const char* refused[] = {"host.so", "lib/libtamorelo_runtime.so", "common/BgSound.mp3",
                           "assets/../host.so", "assets/sub/TestPkg.so", "/etc/passwd",
                           "assets/TestPkg.so.bak", ""};
  for (const char* path : refused) {
    std::string error;
    EXPECT_FALSE(source.open(path, error)) << path;
    EXPECT_FALSE(error.empty()) << path;
  }
  std::string error;
  EXPECT_TRUE(source.open("assets/TestPkg.so", error)) << error;
  EXPECT_TRUE(source.open(platform::kOpeningPackage, error)) << error;
  // The app's main timeline may lie at the top of the folder; it is opened as the root.
  EXPECT_TRUE(source.openRoot("host.so", error)) << error;
  EXPECT_FALSE(source.openRoot("lib/libtamorelo_runtime.so", error));
}

TEST(PackageSource, APlantedSharedObjectsConstructorNeverRuns) {
  TempApp app;
  fs::path mark = app.dir / "constructor-ran";
  setenv("TAMORELO_PLANTED_MARK", mark.c_str(), 1);

  // The fixture works: whoever dlopens the file does run its constructor.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(dlopen(TAMORELO_PLANTED_SO, RTLD_NOW) ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(fs::exists(mark));
  fs::remove(mark);

  // Planted as a module of its own, in place of a real module whose hash the manifest
  // holds, and through a link: refused every time before it is opened.
  fs::copy_file(TAMORELO_PLANTED_SO, app.dir / "assets/Planted.so");
  fs::copy_file(TAMORELO_PLANTED_SO, app.dir / "assets/TestPkg.so");
  fs::create_symlink(TAMORELO_PLANTED_SO, app.dir / "assets/Linked.so");
  std::string real = manifestLine("assets/TestPkg.so");
  ASSERT_FALSE(real.empty());
  const std::pair<const char*, const char*> cases[] = {
      {"assets/Planted.so", "not in the package manifest"},
      {"assets/TestPkg.so", "SHA-256 differs"},
      {"assets/Linked.so", nullptr},  // outside the app folder, or not in the manifest
  };
  {
    std::ofstream(app.dir / platform::kPackageManifest) << real << "\n";
    platform::DlopenPackageSource source(app.dir.string());
    for (const auto& [path, why] : cases) {
      std::string error;
      EXPECT_FALSE(source.open(path, error)) << path;
      if (why) {
        EXPECT_NE(error.find(why), std::string::npos) << error;
      }
      EXPECT_FALSE(fs::exists(mark)) << path << ": its constructor ran";
    }
  }
  // Without a manifest nothing loads at all.
  fs::remove(app.dir / platform::kPackageManifest);
  platform::DlopenPackageSource source(app.dir.string());
  std::string error;
  EXPECT_FALSE(source.open("assets/Planted.so", error));
  EXPECT_NE(error.find("no readable package manifest"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(mark));
  unsetenv("TAMORELO_PLANTED_MARK");
}

}  // namespace
