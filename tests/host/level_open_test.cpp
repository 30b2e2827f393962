// Opening a level: once its module has loaded, the buttons of that level and every level below
// it show their open look at once, stopped, whatever their unlock animation was doing.
#include "tests/host/host_app.hpp"
#include "tests/support/case_names.hpp"

namespace hosttest {
namespace {

using testsupport::PrintTo;

struct Opened {
  const char* name;
  std::optional<rt::Store::Item> stored;
  int level;  // where the mascot stands, tapped as soon as the map is up
};

class LevelOpen : public testing::TestWithParam<Opened> {};

TEST_P(LevelOpen, ShowsTheOpenedLevelsButtonOpenAndNoneAbove) {
  const auto& c = GetParam();
  HostApp app(Boot().stored(c.stored));
  app.toMap();
  auto opened = app.clip("level" + std::to_string(c.level) + "_mc");
  ASSERT_NE(opened, nullptr);
  ASSERT_TRUE(opened->isPlaying());  // its unlock animation has only just begun
  app.tapLevel(c.level);
  ASSERT_TRUE(app.waitModule(1));
  for (int k = 1; k <= 7; ++k) {
    auto b = app.clip("level" + std::to_string(k) + "_mc");
    EXPECT_EQ(b->currentFrame(), k <= c.level ? b->totalFrames() : 1) << "level " << k;
    EXPECT_FALSE(b->isPlaying()) << "level " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelOpen,
                         testing::Values(Opened{"first_start", std::nullopt, 1},
                                         Opened{"level3", rt::Store::Item{int64_t{3}}, 3},
                                         Opened{"level7", rt::Store::Item{int64_t{7}}, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hosttest
