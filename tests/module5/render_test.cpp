// What the child sees at the moments worth looking at, written as screenshots
// (build-test/shots/module5/): the how-to page, a picture over the area, the judge's
// reactions and the five stage marks filled.
#include <filesystem>

#include "platform/screenshot.hpp"
#include "tests/module5/module5_fixture.hpp"

namespace m5test {
namespace {

class Screens {
 public:
  Screens() : dir_(std::filesystem::path(TAMORELO_APP_DIR).parent_path() / "shots" / "module5") {
    std::filesystem::create_directories(dir_);
  }
  void shot(rt::test::Harness& h, const std::string& name) {
    std::string err;
    EXPECT_TRUE(platform::saveStagePng(h.stage(), (dir_ / (name + ".png")).string(), err)) << err;
  }

 private:
  std::filesystem::path dir_;
};

TEST(Module5Screens, FromTheLeadInToTheFullStageMarks) {
  Screens sc;
  Session s;
  ASSERT_TRUE(s.loaded());
  s.h.frames(70);
  sc.shot(s.h, "lead_in");
  s.h.frames(kLeadInFrames - 70 + 60);
  sc.shot(s.h, "start_animation");
  s.toHowTo();
  s.h.frames(45);
  sc.shot(s.h, "how_to");
  s.h.tap(*s.gameChild("startBtn"));
  sc.shot(s.h, "question");

  // A wrong picture held over the area, then dropped and checked.
  int wrong = s.wrongSlot();
  rt::Point from = s.centre(*s.slot(wrong)), a = s.centre(*s.area());
  s.h.press(from.x, from.y);
  s.h.move(a.x + 30, a.y + 40);
  sc.shot(s.h, "picture_over_area");
  s.h.move(a.x, a.y);
  s.h.release(a.x, a.y);
  sc.shot(s.h, "picture_on_area");
  s.check();
  s.h.frames(12);
  sc.shot(s.h, "judge_wrong");
  s.h.frames(40);

  s.answerRight();
  s.h.frames(14);
  sc.shot(s.h, "judge_right");
  for (int q = 2; q <= 5; ++q) {
    s.next();
    s.answerRight();
  }
  s.h.frames(6);
  sc.shot(s.h, "ending");
  s.h.frames(30);
  sc.shot(s.h, "stage_marks_full");
  EXPECT_EQ(s.host->treasures, std::vector<int>{6});
}

}  // namespace
}  // namespace m5test
