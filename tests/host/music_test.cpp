// The title jingle, the background music, its switch, and the pause while a module runs.
#include "tests/host/host_app.hpp"

namespace hosttest {
namespace {

// Follows the title jingle and the background music through the switch and module visits. SetUp
// goes to the map and notes when the jingle started; that moment is the zero point for the tests,
// as the music is due 1500 ms later. The tests move to a time with untilMs and compare the newest
// music sound and its start position with pausePosition, which holds where the music was
// interrupted. SetUp has to run first, since callSoundAt is 0 until then.
class HostMusic : public testing::Test {
 protected:
  void SetUp() override {
    app.toMap();
    auto jingle = app.lastSound(kJingle);
    ASSERT_NE(jingle, nullptr);
    callSoundAt = jingle->startedAt;
  }
  // Opens the map panel and taps the music switch in it.
  void tapSwitch() {
    auto panel = app.clip("MainUI_mc");
    // Frame 1 is the closed panel. An open one is left alone, because tapping its arrow would roll
    // it back.
    if (panel->currentFrame() == 1) {
      app.tap("MainUI_mc.Panel_mc.Arrow_mc");
      app.h.frames(11);
    }
    app.tap("MainUI_mc.Panel_mc.MusicControl_mc");
  }
  void untilMs(double t) { app.h.advance(t - app.h.now()); }
  rt::ClipPtr switchClip() { return app.clip("MainUI_mc.Panel_mc.MusicControl_mc"); }

  HostApp app;
  double callSoundAt = 0;
};

TEST_F(HostMusic, TheJingleStartsOnTheMapAndTheMusic1500msLater) {
  EXPECT_EQ(app.lastSound(kJingle)->startMs, 0);
  EXPECT_EQ(app.text("BgSoundString"), "OFF");
  untilMs(callSoundAt + 1499);
  EXPECT_EQ(app.lastSound(kMusic), nullptr);
  untilMs(callSoundAt + 1500);
  auto music = app.lastSound(kMusic);
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->startMs, 0);
  EXPECT_EQ(app.text("BgSoundString"), "ON");
}

TEST_F(HostMusic, TheSwitchDoesNothingBefore1500ms) {
  // Opening the panel takes 11 frames, so the next line makes sure that the tap still fell before
  // the music.
  tapSwitch();
  EXPECT_LT(app.h.now(), callSoundAt + 1500);
  EXPECT_EQ(app.text("ChannelTurn"), "ON");
  EXPECT_EQ(switchClip()->currentFrame(), 1);
}

TEST_F(HostMusic, OffAndOnAgainResumesWhereItWasAndLoopsFromTheStart) {
  untilMs(callSoundAt + 1500 + 2000);
  tapSwitch();
  EXPECT_EQ(app.text("ChannelTurn"), "OFF");
  EXPECT_EQ(switchClip()->currentFrame(), 2);
  int p = app.num("pausePosition");
  // The position is the time played: 2000 ms plus the frames spent on opening the panel.
  EXPECT_NEAR(p, app.h.now() - (callSoundAt + 1500), 1.0);
  EXPECT_FALSE(app.h.mixer().isPlaying(kMusic));

  app.h.advance(3000);
  tapSwitch();
  EXPECT_EQ(app.text("ChannelTurn"), "ON");
  EXPECT_EQ(switchClip()->currentFrame(), 1);
  auto resumed = app.lastSound(kMusic);
  EXPECT_EQ(resumed->startMs, p);

  double length = rt::Sound::fromFile("common/BgSound.mp3")->length();
  ASSERT_GT(length, 0);
  // Resumed at p, the music has length - p left; 50 ms more takes it past its end, where a new
  // sound starts from 0.
  app.h.advance(length - p + 50);
  auto again = app.lastSound(kMusic);
  EXPECT_NE(again, resumed);
  EXPECT_EQ(again->startMs, 0);
  EXPECT_TRUE(app.h.mixer().isPlaying(kMusic));
}

TEST_F(HostMusic, AModuleOpenedBeforeTheMusicCancelsItUntilReturn) {
  untilMs(callSoundAt + 1000);
  app.tapLevel(1);
  ASSERT_TRUE(app.waitModule(1));
  app.h.advance(3000);
  EXPECT_EQ(app.lastSound(kMusic), nullptr);
  app.leaveByHome();
  auto music = app.lastSound(kMusic);
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->startMs, 0);
  EXPECT_EQ(app.text("BgSoundString"), "ON");
}

TEST_F(HostMusic, AModulePausesTheMusicAndReturnResumesIt) {
  untilMs(callSoundAt + 1500 + 1200);
  app.tapLevel(1);
  EXPECT_FALSE(app.h.mixer().isPlaying(kMusic));
  int p = app.num("pausePosition");
  // The tap comes 2700 ms after the jingle, 1200 ms into the music.
  EXPECT_NEAR(p, 1200, 1.0);
  EXPECT_TRUE(app.h.mixer().isPlaying(kJingle) || app.lastSound(kJingle)->completed);  // never cut
  ASSERT_TRUE(app.waitModule(1));
  app.h.advance(4000);
  app.leaveByHome();
  EXPECT_EQ(app.lastSound(kMusic)->startMs, p);
  EXPECT_TRUE(app.h.mixer().isPlaying(kMusic));
}

TEST_F(HostMusic, SwitchedOffItStaysOffAcrossAModule) {
  untilMs(callSoundAt + 1500 + 800);
  tapSwitch();
  int p = app.num("pausePosition");
  // The count of starts would reveal even a music sound that was started and stopped again during
  // the visit.
  int starts = app.timesPlayed(kMusic);
  app.h.frames(12);  // the map panel rolls back
  app.tapLevel(1);
  ASSERT_TRUE(app.waitModule(1));
  app.leaveByHome();
  EXPECT_EQ(app.timesPlayed(kMusic), starts);
  EXPECT_FALSE(app.h.mixer().isPlaying(kMusic));
  EXPECT_EQ(app.num("pausePosition"), p);
  EXPECT_EQ(app.text("ChannelTurn"), "OFF");
  EXPECT_EQ(switchClip()->currentFrame(), 2);
}

}  // namespace
}  // namespace hosttest
