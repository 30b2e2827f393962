// --reset-progress with more than one child: it asks whose progress, then asks again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "host/profile_list.hpp"
#include "platform/boot.hpp"
#include "platform/posix_files.hpp"
#include "runtime/store.hpp"

namespace {

namespace fs = std::filesystem;
namespace profiles = host::profiles;

// Runs platform::resetProgress on a folder with two stored children and checks whose level is gone
// afterwards. SetUp rebuilds the folder from nothing, so the test can call it again before each
// case, and level() opens a child's progress by id once the reset is done.
class ResetChild : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (fs::temp_directory_path() / ("tamorelo-reset-child-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    profiles::List l;
    l.children = {{"first", "Mia", 5, 0}, {"child-2", "Leo", 3, 15}};
    l.nextId = 3;
    ASSERT_TRUE(profiles::write(platform::posixFiles(), dir_, l));
    // The levels differ, 4 and 6, so forgetting the wrong child shows up.
    for (auto [id, level] : {std::pair{"first", 4}, std::pair{"child-2", 6}}) {
      auto s = profiles::openProgress(platform::posixFiles(), dir_, id);
      s->setInt("TextPass", level);
      ASSERT_TRUE(s->flush());
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::optional<int64_t> level(const char* id) {
    return profiles::openProgress(platform::posixFiles(), dir_, id)->getInt("TextPass");
  }

  std::string dir_;
};

TEST_F(ResetChild, AsksWhoseAndForgetsOnlyThatChild) {
  struct Case {
    const char* answers;
    const char* named;
    int code;
    std::optional<int64_t> mia, leo;
    const char* said;
  };
  // Without a name, the first answer is a position in the list and the second confirms: "2" then
  // "yes" clears child-2 and leaves Mia at 4. Position 3 and a typed "Leo" match no entry. A given
  // name skips the list, so only the confirmation is read, and "leo" finds Leo whatever the case.
  // Only an unknown name returns 1.
  const Case cases[] = {
      {"2\nyes\n", "", 0, 4, std::nullopt, "progress of Leo"},
      {"1\nyes\n", "", 0, std::nullopt, 6, "progress of Mia"},
      {"2\nno\n", "", 0, 4, 6, "Nothing was changed."},
      {"3\n", "", 0, 4, 6, "Nothing was changed."},
      {"Leo\n", "", 0, 4, 6, "Nothing was changed."},
      {"yes\n", "leo", 0, 4, std::nullopt, "progress of Leo"},
      {"yes\n", "Zoe", 1, 4, 6, "No child named Zoe"},
  };
  for (const Case& c : cases) {
    // The fixture ran this once already; it runs again because an earlier case may have cleared a
    // child.
    SetUp();
    std::istringstream in(c.answers);
    std::ostringstream out;
    EXPECT_EQ(platform::resetProgress(dir_, in, out, c.named), c.code) << c.answers;
    EXPECT_EQ(level("first"), c.mia) << c.answers;
    EXPECT_EQ(level("child-2"), c.leo) << c.answers;
    EXPECT_NE(out.str().find(c.said), std::string::npos) << out.str();
    if (!*c.named) {
      EXPECT_NE(out.str().find("1. Mia (levels 1 to 4 open)"), std::string::npos) << out.str();
      EXPECT_NE(out.str().find("2. Leo (levels 1 to 6 open)"), std::string::npos) << out.str();
    }
  }
}

}  // namespace
