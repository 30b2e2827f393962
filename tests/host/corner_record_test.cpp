// The children's list as stored, and a child's play record: what a parent's corner reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "host/corner/play_record.hpp"
#include "host/profile_list.hpp"
#include "platform/posix_files.hpp"
#include "runtime/store.hpp"
#include "runtime/time.hpp"

namespace {

namespace fs = std::filesystem;
namespace profiles = host::profiles;

// The bad values of the second child are corrected on the way through format and parse, and the
// child itself is kept.
TEST(ProfileList, ReadsWhatItWritesAndSkipsDamagedLines) {
  std::vector<profiles::Child> kids = {{"first", "Mia", 5, 30}, {"child-4", "Léa\tX", 9, 20}};
  auto back = profiles::parse(profiles::format(kids));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].name, "Mia");
  EXPECT_EQ(back[0].limitMinutes, 30);
  EXPECT_EQ(back[1].name, "LéaX") << "a tab would split the line: it goes";
  EXPECT_EQ(back[1].picture, profiles::kPictureCount) << "clamped";
  EXPECT_EQ(back[1].limitMinutes, 0) << "not a choice: off";

  // A line holds id, picture, limit and name, split by tabs. A bad line is dropped alone and
  // reading goes on after it. Of two lines with one id the first stays, so A is kept and D is not.
  // Seven lines are good, and J, the seventh, is left out.
  auto damaged = profiles::parse(
      "first\t1\t0\tA\n"
      "../../etc\t1\t0\tB\n"        // not an id
      "child-2\tx\t0\tC\n"          // not a number
      "child-3\t2\n"                // too short
      "first\t2\t0\tD\n"            // the same id again
      "child-5\t2\t15\t  E \x01\n"  // spaces and a control character go
      "child-6\t1\t0\tF\nchild-7\t1\t0\tG\nchild-8\t1\t0\tH\nchild-9\t1\t0\tI\nchild-10\t1\t0\tJ\n");
  std::vector<std::string> names;
  for (const auto& c : damaged) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "E", "F", "G", "H", "I"})) << "six at most";
}

// The id "first" plays in the data folder itself and "child-12" in a folder below it. The two
// malformed ids fall back to the data folder, so their dots and slashes don't become part of a
// path.
TEST(ProfileList, ANameIsNeverAPath) {
  EXPECT_EQ(profiles::folderOf("/d", "first"), "/d");
  EXPECT_EQ(profiles::folderOf("/d", "child-12"), "/d/child-12");
  EXPECT_EQ(profiles::folderOf("/d", "../x"), "/d");
  EXPECT_EQ(profiles::folderOf("/d", "child-1/.."), "/d");
  EXPECT_EQ(profiles::cleanName(std::string(60, 'a')).size(), size_t(profiles::kMaxNameBytes));
  // Cut at a character's start, never inside one.
  std::string accents;
  // Each é takes two bytes in UTF-8, so thirty make 60 bytes, and the cut at 40 leaves twenty
  // whole characters.
  for (int i = 0; i < 30; ++i) accents += "é";
  EXPECT_EQ(profiles::cleanName(accents).size(), 40u);
  EXPECT_TRUE(profiles::sameName("Leo", "lEO"));
}

TEST(ProfileList, ALostListKeepsEveryChildFolderInView) {
  std::string dir = (fs::temp_directory_path() / ("tamorelo-lost-list-" + std::to_string(::getpid()))).string();
  fs::remove_all(dir);
  auto files = platform::posixFiles();
  // The flush puts child-3's progress on disk, and that folder is what read later finds. The
  // expected nextId of 4 is one past the 3 in its name.
  auto leo = profiles::openProgress(files, dir, "child-3");
  leo->setInt("TextPass", 4);
  ASSERT_TRUE(leo->flush());
  // No list at all: today's single child plus the folder found; a list that reads as
  // nothing (both copies damaged) the same.
  for (bool damaged : {false, true}) {
    if (damaged) {
      auto list = rt::Store::open(files, dir, profiles::kStore);
      list->setText("profiles", "garbage");
      ASSERT_TRUE(list->flush());
    }
    auto l = profiles::read(files, dir);
    ASSERT_EQ(l.children.size(), 2u);
    EXPECT_EQ(l.children[0].id, "first");
    EXPECT_EQ(l.children[1].id, "child-3");
    EXPECT_EQ(l.nextId, 4) << "ids are never given twice";
    EXPECT_EQ(l.recovered, true);
  }
  fs::remove_all(dir);
}

TEST(PlayRecord, DaysNeverGoBackAndFourteenAreKept) {
  auto store = std::make_shared<rt::Store>();
  host::PlayRecord r(store, nullptr);
  auto wall = [](int64_t day, int hour) { return double(day) * rt::kDayMs + hour * 3600000.0; };
  r.addPlayTime(600000, r.dayFor(wall(100, 23)));
  EXPECT_EQ(r.dayFor(wall(99, 10)), 100) << "a clock set back";
  // dayFor answers 100 for a time on day 99, since play was already counted on day 100. These
  // 60000 ms therefore join the 600000 there, and day 99 stays empty.
  r.addPlayTime(60000, r.dayFor(wall(99, 10)));
  EXPECT_EQ(r.playedOn(100), 660000);
  EXPECT_EQ(r.playedOn(99), 0);
  r.addPlayTime(120000, r.dayFor(wall(101, 0)));
  EXPECT_EQ(r.playedOn(101), 120000) << "midnight starts a new count";
  r.addPlayTime(30000, r.dayFor(wall(114, 9)));
  // Fourteen days that end at 114 begin at 101, so day 100 falls just outside. Days without play
  // take up a place in the list too.
  auto days = r.lastDays(114);
  ASSERT_EQ(days.size(), size_t(host::kRecordDays));
  EXPECT_EQ(days.front(), 120000) << "day 101 is the oldest shown";
  EXPECT_EQ(days.back(), 30000);
  EXPECT_FALSE(store->has("day.100")) << "out of reach: gone";
  // Long away: the old days go however far the jump.
  r.addPlayTime(1000, r.dayFor(wall(5000, 9)));
  for (int64_t d = 101; d <= 114; ++d) EXPECT_FALSE(store->has("day." + std::to_string(d)));
}

TEST(PlayRecord, LevelsAndDamagedEntries) {
  auto store = std::make_shared<rt::Store>();
  auto progress = std::make_shared<rt::Store>();
  // TextPass 3 means that levels 1 and 2 are finished, so level 1 counts as finished without an
  // entry of its own, but with no time of finishing.
  progress->setInt("TextPass", 3);
  store->setText("level3.plays", "many");
  store->setInt("level3.ms", -5);
  host::PlayRecord r(store, progress);
  EXPECT_TRUE(r.level(1).finished) << "progress from before the record";
  EXPECT_FALSE(r.level(1).firstFinishedAt);
  EXPECT_EQ(r.level(3).plays, 0);
  EXPECT_EQ(r.level(3).playedMs, 0);
  EXPECT_FALSE(r.level(3).finished);
  r.levelOpened(3);
  // The third argument is the level's result: 0 leaves level 3 unfinished, while 4, one above the
  // level, finishes it at the time given last.
  r.levelLeft(3, 90000, 0, 5000);
  EXPECT_EQ(r.level(3).plays, 1);
  EXPECT_FALSE(r.level(3).firstFinishedAt) << "left unfinished";
  r.levelOpened(3);
  r.levelLeft(3, 60000, 4, 7000);
  r.levelOpened(3);
  r.levelLeft(3, 60000, 4, 9000);
  EXPECT_EQ(r.level(3).plays, 3);
  // 90000 + 60000 + 60000: the unfinished visit counts too, and the stored -5 is taken as 0 and
  // does not lower the sum.
  EXPECT_EQ(r.level(3).playedMs, 210000);
  EXPECT_EQ(r.level(3).firstFinishedAt, 7000.0) << "the first time only";
  EXPECT_EQ(r.level(0).plays, 0);
  EXPECT_EQ(r.level(8).plays, 0);
}

}  // namespace
