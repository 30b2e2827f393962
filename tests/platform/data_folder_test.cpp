// The binary with a data folder it cannot have, and --reset-progress answered from a pipe
// rather than a terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/posix_files.hpp"
#include "runtime/store.hpp"
#include "tests/support/scratch.hpp"

namespace {

namespace fs = std::filesystem;

struct Scratch {
  fs::path dir = test::scratchPath("tamorelo-datafolder");
  Scratch() { fs::create_directories(dir); }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

std::string readText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs the binary with `args`, stdin from `input` (never a terminal); its exit code.
int runApp(const Scratch& s, const std::string& args, const std::string& input, std::string& out,
           std::string& err) {
  fs::path in = s.dir / "stdin", o = s.dir / "stdout", e = s.dir / "stderr";
  std::ofstream(in, std::ios::binary) << input;
  std::string cmd = std::string("'") + TAMORELO_BINARY + "' " + args + " <'" + in.string() +
                    "' >'" + o.string() + "' 2>'" + e.string() + "'";
  int status = std::system(cmd.c_str());
  out = readText(o);
  err = readText(e);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Before: the app refused to start when the data folder could not be made.
TEST(DataFolder, OneThatCannotBeMadeStillPlaysAndSaysOnceThatProgressIsNotSaved) {
  Scratch s;
  std::ofstream(s.dir / "file") << "a file where a folder should be";
  fs::path data = s.dir / "file" / "tamorelo";  // no one can make this, root neither
  std::string out, err;
  int code = runApp(s,
                    "--headless --play '" + std::string(TAMORELO_TEST_DATA) +
                        "/no_data_folder.play' --root assets/PlatformTestPkg.so --data-dir '" +
                        data.string() + "'",
                    "", out, err);
  EXPECT_EQ(code, 0) << out << err;
  EXPECT_EQ(count(err, "cannot be saved"), 1u) << err;
  EXPECT_EQ(count(err, "store"), 0u) << err;  // no line from each store on top
  EXPECT_EQ(readText(s.dir / "file"), "a file where a folder should be");
}

// Before: the folder was made first; "YES" and "y e s" were taken as yes.
TEST(DataFolder, ResetProgressReadsItsAnswerFromAPipe) {
  const struct {
    const char* what;
    bool folder;
    const char* input;
    const char* says;
    bool forgotten;
  } cases[] = {
      {"no folder", false, "yes\n", "does not exist", false},
      {"yes", true, "yes\n", "The progress is reset", true},
      {"shouted", true, "YES\n", "Nothing was changed", false},
      {"no answer at all", true, "", "Nothing was changed", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s;
    fs::path data = s.dir / "data";
    if (c.folder) {
      auto store = rt::Store::open(platform::posixFiles(), data.string(), "tamoreloT826SC");
      store->setInt("TextPass", 4);
      ASSERT_TRUE(store->flush());
    }
    std::string out, err;
    EXPECT_EQ(runApp(s, "--reset-progress --data-dir '" + data.string() + "'", c.input, out, err), 0)
        << out << err;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_EQ(fs::exists(data), c.folder);
    if (c.folder) {
      auto store = rt::Store::open(platform::posixFiles(), data.string(), "tamoreloT826SC");
      EXPECT_EQ(store->has("TextPass"), !c.forgotten);
    }
  }
}

}  // namespace
