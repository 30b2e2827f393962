// --reset-progress: it asks, and forgets the levels reached only when told "yes".
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <utility>

#include "platform/boot.hpp"
#include "platform/posix_files.hpp"
#include "runtime/store.hpp"

namespace {

namespace fs = std::filesystem;

// Feeds typed answers to platform::resetProgress and checks its exit code, its words and what is
// left in the stores. Each test gets its own empty folder; storeLevel() fills it, run() plays the
// dialogue, and store() opens the data again to see the outcome.
class ResetProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tamorelo-reset-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::shared_ptr<rt::Store> store(const char* name = "tamoreloT826SC") {
    return rt::Store::open(platform::posixFiles(), dir_.string(), name);
  }
  // A failed ASSERT here leaves only this helper, not the test that called it.
  void storeLevel(int64_t v) {
    // Two writes, so the previous copy holds progress as well.
    auto s = store();
    // For v = 5 this flushes 4, then 5.
    s->setInt("TextPass", v - 1);
    ASSERT_TRUE(s->flush());
    s->setInt("TextPass", v);
    ASSERT_TRUE(s->flush());
  }
  int run(const std::string& answer, std::string& said) {
    std::istringstream in(answer);
    std::ostringstream out;
    int code = platform::resetProgress(dir_.string(), in, out);
    said = out.str();
    return code;
  }

  fs::path dir_;
};

TEST_F(ResetProgress, OnlyYesForgetsTheLevelsReached) {
  struct Case {
    const char* answer;
    bool resets;
  };
  // The answer must be exactly "yes" in lower case. Blanks and a carriage return around it are
  // ignored, but not blanks inside it, and the final newline may be missing. Input that ends at
  // once counts as a refusal.
  const Case cases[] = {{"", false},        {"no\n", false},       {"y\n", false},
                        {"yess\n", false},   {"YES\n", false},      {"y e s\n", false},
                        {"yes\n", true},     {"  yes \r\n", true}, {"yes", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Stored afresh for each case, because an accepted "yes" removes it.
    storeLevel(5);
    std::string said;
    // A refusal is not an error: the code is 0 either way.
    EXPECT_EQ(run(c.answer, said), 0);
    EXPECT_NE(said.find("Type yes"), std::string::npos) << said;
    EXPECT_NE(said.find(dir_.string()), std::string::npos) << said;
    EXPECT_EQ(store()->has("TextPass"), !c.resets) << said;
  }
}

TEST_F(ResetProgress, TheQuestionSaysHowFarTheChildGot) {
  // The stored number is the highest open level, so 8, one past the last, means all seven are
  // finished.
  const std::pair<int, const char*> cases[] = {{1, "(level 1 open)"},
                                               {3, "(levels 1 to 3 open)"},
                                               {7, "(levels 1 to 7 open)"},
                                               {8, "(all seven levels finished)"}};
  for (const auto& [level, reached] : cases) {
    SCOPED_TRACE(level);
    storeLevel(level);
    std::string said;
    EXPECT_EQ(run("no\n", said), 0);
    EXPECT_NE(said.find(reached), std::string::npos) << said;
  }
}

TEST_F(ResetProgress, TheSecondCopyForgetsToo) {
  storeLevel(6);
  // Another store in the same folder, to show that the reset leaves its neighbours alone.
  auto picture = store("SavedImg");
  picture->setText("url", "https://example.org/");
  ASSERT_TRUE(picture->flush());
  std::string said;
  ASSERT_EQ(run("yes\n", said), 0);
  // A damaged current copy falls back to the second one: that must not bring it back.
  fs::remove(dir_ / "tamoreloT826SC.store");
  // With the current file gone, this open can only find what the second copy holds; a level left
  // there by storeLevel(6) would show up here.
  EXPECT_FALSE(store()->has("TextPass"));
  EXPECT_EQ(store("SavedImg")->getText("url"), "https://example.org/");  // only progress goes
}

// Before: the folder was made, and the answer asked for nothing in it.
TEST_F(ResetProgress, AFolderThatDoesNotExistIsNamedAndNotMade) {
  fs::path absent = dir_ / "absent";
  // A "yes" is ready, so a question asked by mistake would be accepted, not refused.
  std::istringstream in("yes\n");
  std::ostringstream out;
  EXPECT_EQ(platform::resetProgress(absent.string(), in, out), 0);
  EXPECT_NE(out.str().find(absent.string() + " does not exist"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("Type yes"), std::string::npos);
  EXPECT_FALSE(fs::exists(absent));
}

TEST_F(ResetProgress, NothingStoredAsksNothing) {
  std::string said;
  // Here the folder exists but is empty, unlike the absent one above.
  EXPECT_EQ(run("yes\n", said), 0);
  EXPECT_NE(said.find("nothing to reset"), std::string::npos) << said;
  EXPECT_EQ(said.find("Type yes"), std::string::npos);
}

}  // namespace
