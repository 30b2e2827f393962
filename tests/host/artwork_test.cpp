// The names, frames and flags the host code relies on, as the artwork packages hold them.
#include "host/levels.hpp"
#include "tests/host/host_app.hpp"

namespace hosttest {
namespace {

struct Named {
  const char* path;
  int minFrames;
  int maxFrames;  // 0: no upper bound
};

TEST(HostArtwork, EveryClipTheCodeDrivesIsThereWithItsFrames) {
  HostApp app;
  const Named clips[] = {
      {"Cover_mc", 1, 0},          {"Mask2_mc", 1, 0},
      {"Mask_mc", 1, 0},           {"Wave_mc", 2, 0},
      {"RunningMan_mc", 264, 0},   {"RunningManBack_mc", 264, 0},
      {"RunningMan_mc.Tam_mc", 2, 0}, {"RunningManBack_mc.Tam_mc", 2, 0},
      {"WinEnding_mc", 2, 0},      {"Password_mc", 2, 0},
      {"Password_mc.PassWrong_mc", 2, 0}, {"Password_mc.Panel_mc.Home_mc", 1, 0},
      {"levelNum_mc", host::kLevelCount, host::kLevelCount},
      {"Treasure_mc", host::kLevelCount, host::kLevelCount},
      {"Treasure_mc.Box_mc", 2, 0}, {"PageUI_mc", 12, 12},
      {"MainUI_mc", 12, 12},       {"PageUI_mc.Panel_mc.Arrow_mc", 3, 3},
      {"PageUI_mc.Panel_mc.Home_mc", 1, 0}, {"PageUI_mc.Panel_mc.ScorllBar_mc", 1, 0},
      {"MainUI_mc.Panel_mc.Arrow_mc", 3, 3}, {"MainUI_mc.Panel_mc.MusicControl_mc", 2, 2},
  };
  for (const auto& c : clips) {
    auto clip = app.clip(c.path);
    ASSERT_NE(clip, nullptr) << c.path;
    EXPECT_GE(clip->totalFrames(), c.minFrames) << c.path;
    if (c.maxFrames) {
      EXPECT_LE(clip->totalFrames(), c.maxFrames) << c.path;
    }
  }
  // One button per level of the level table, and none beyond it.
  for (int k = 1; k <= host::kLevelCount; ++k) {
    auto b = app.clip("level" + std::to_string(k) + "_mc");
    ASSERT_NE(b, nullptr) << k;
    EXPECT_GT(b->totalFrames(), 2) << k;  // locked, an unlock animation, unlocked
  }
  EXPECT_EQ(app.clip("level" + std::to_string(host::kLevelCount + 1) + "_mc"), nullptr);
  // The stage mask and the mascot's path clips never take a tap meant for the map.
  for (const char* p : {"Mask_mc", "RunningMan_mc", "RunningManBack_mc", "WinEnding_mc"})
    EXPECT_FALSE(app.clip(p)->mouseEnabled()) << p;
}

// Both path clips label the mascot's frame at each level ("level1" to "level7"): the host's
// frame tables. At each labelled frame the mascot stands exactly on that level's button,
// and the back clip runs the path the other way.
TEST(HostArtwork, TheLevelLabelsPutTheMascotOnEachLevelButton) {
  HostApp app;
  auto man = app.clip("RunningMan_mc");
  auto back = app.clip("RunningManBack_mc");
  ASSERT_GE(man->totalFrames(), 264);
  ASSERT_GE(back->totalFrames(), 264);
  for (int k = 1; k <= host::kLevelCount; ++k) {
    int run = app.levelFrame("RunningMan_mc", k), ret = app.levelFrame("RunningManBack_mc", k);
    ASSERT_GT(run, 0) << "level " << k;
    ASSERT_GT(ret, 0) << "level " << k;
    if (k > 1) {
      EXPECT_GT(run, app.levelFrame("RunningMan_mc", k - 1)) << "level " << k;
      EXPECT_LT(ret, app.levelFrame("RunningManBack_mc", k - 1)) << "level " << k;
    }
    auto b = app.clip("level" + std::to_string(k) + "_mc");
    man->gotoAndStop(run);
    back->gotoAndStop(ret);
    auto tam = app.clip("RunningMan_mc.Tam_mc");
    auto tamBack = app.clip("RunningManBack_mc.Tam_mc");
    EXPECT_NEAR(tam->x(), b->x(), 0.01) << "level " << k;
    EXPECT_NEAR(tam->y(), b->y(), 0.01) << "level " << k;
    EXPECT_NEAR(tamBack->x(), b->x(), 0.01) << "level " << k;
    EXPECT_NEAR(tamBack->y(), b->y(), 0.01) << "level " << k;
  }
}

TEST(HostArtwork, TheLibraryHoldsTheDialogAndThePictureBackground) {
  HostApp app;
  auto quit = app.h.library().make("CloseApp");
  ASSERT_NE(quit, nullptr);
  EXPECT_NE(quit->find("Yes_mc"), nullptr);
  EXPECT_NE(quit->find("No_mc"), nullptr);
  auto ad = app.h.library().make("AD_Bg");
  ASSERT_NE(ad, nullptr);
  EXPECT_NE(ad->find("CloseAd_mc"), nullptr);
}

TEST(HostArtwork, TheOpeningHoldsOneTitleClipOf125Frames) {
  HostApp app;
  app.h.advance(0);
  auto opening = std::dynamic_pointer_cast<rt::Loader>(app.obj("Openldr"));
  ASSERT_NE(opening, nullptr);
  auto main = opening->contentAs<rt::Clip>();
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(main->numChildren(), 1);
  auto anim = std::dynamic_pointer_cast<rt::Clip>(main->getChildAt(0));
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->totalFrames(), 125);
}

}  // namespace
}  // namespace hosttest
