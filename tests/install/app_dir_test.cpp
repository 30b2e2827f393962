// Where the binary looks for its app folder: beside itself in the build tree,
// <prefix>/lib/tamorelo for <prefix>/bin once installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/boot.hpp"

namespace fs = std::filesystem;

namespace {

TEST(AppDir, TheBuildTreeFirstThenTheInstalledFolderElseTheBinarysOwn) {
  struct Case {
    const char* what;
    std::vector<const char*> files;  // made under the scratch folder
    const char* bin;                 // the binary's folder
    const char* root;                // the root package asked for
    const char* want;                // the app folder found
  };
  const Case cases[] = {
      {"build tree", {"app/host.so", "app/assets/a.so"}, "app", "host.so", "app"},
      {"installed", {"p/bin/tamorelo", "p/lib/tamorelo/host.so"}, "p/bin", "host.so", "p/lib/tamorelo"},
      {"build tree wins over a neighbour",
       {"x/bin/host.so", "x/lib/tamorelo/host.so"}, "x/bin", "host.so", "x/bin"},
      {"another root, with a query",
       {"p/bin/tamorelo", "p/lib/tamorelo/assets/T.so"}, "p/bin", "assets/T.so?nf=3", "p/lib/tamorelo"},
      {"a folder named like the root is no package",
       {"p/bin/host.so/x", "p/lib/tamorelo/host.so"}, "p/bin", "host.so", "p/lib/tamorelo"},
      {"neither: the binary's folder", {"p/bin/tamorelo", "p/lib/tamorelo/assets/a.so"}, "p/bin",
       "host.so", "p/bin"},
  };
  const fs::path scratch = fs::temp_directory_path() / ("tamorelo-app-dir-test-" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    fs::remove_all(scratch);
    for (const char* f : c.files) {
      fs::create_directories((scratch / f).parent_path());
      std::ofstream(scratch / f) << "x";
    }
    EXPECT_EQ(platform::findAppDir((scratch / c.bin).string(), c.root), (scratch / c.want).string())
        << c.what;
  }
  fs::remove_all(scratch);
}

}  // namespace
