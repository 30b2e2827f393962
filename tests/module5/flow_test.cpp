// Module 5 as the host sees it: the contract, the lead-in, the start animation, the how-to
// page, the music, leaving at any moment, the artwork's names, and the module by itself.
#include "tests/module5/module5_fixture.hpp"

namespace m5test {
namespace {

TEST(Module5Flow, LeadInThenStartAnimationThenTheHowToPage) {
  Session s;
  ASSERT_TRUE(s.loaded());
  EXPECT_EQ(s.module()->LockOpenNum, 5);
  EXPECT_EQ(s.module()->LockLevelChangeNum, 0);
  EXPECT_EQ(s.main()->currentFrame(), 1);
  EXPECT_FALSE(s.main()->isPlaying());
  ASSERT_TRUE(s.main()->getChildByName("LeadIn_mc"));
  EXPECT_TRUE(s.playing("R826005intro"));

  s.h.frames(kLeadInFrames - 2);
  EXPECT_EQ(s.main()->currentFrame(), 1) << "the lead-in is still playing";
  s.h.frames(1);
  EXPECT_EQ(s.main()->currentLabel(), "s1");
  EXPECT_FALSE(s.main()->isPlaying());
  EXPECT_TRUE(s.main()->getChildByName("Ready_mc"));
  EXPECT_TRUE(s.playing("R826005ready"));

  s.h.frames(kStartAnimationFrames - 1);
  EXPECT_EQ(s.main()->currentLabel(), "s2");
  ASSERT_TRUE(s.game());
  EXPECT_EQ(s.game()->currentFrame(), 1);
  EXPECT_FALSE(s.game()->isPlaying());
  EXPECT_EQ(s.gameNumber("Checksound"), 0);
  auto howTo = s.gameClip("howToSound");
  ASSERT_TRUE(howTo);
  EXPECT_GE(howTo->currentFrame(), 2);
  EXPECT_TRUE(howTo->isPlaying());
  EXPECT_TRUE(s.playing("R826005howto"));
  EXPECT_FALSE(s.playing("R826005bgm")) << "no music before the quiz";

  // Its span holds the whole narration; played through once, it rests silent on frame 1.
  EXPECT_GE((howTo->totalFrames() - 1) * 1000.0 / 30, s.h.library().sound("R826005howto")->durationMs);
  s.h.advance(howTo->totalFrames() * 1000.0 / 30 + 100);
  EXPECT_EQ(howTo->currentFrame(), 1);
  EXPECT_FALSE(howTo->isPlaying());
  EXPECT_FALSE(s.playing("R826005howto"));
}

TEST(Module5Flow, StartSilencesTheHowToAndStartsTheQuizWithItsMusic) {
  Session s;
  ASSERT_TRUE(s.loaded());
  s.toHowTo();
  ASSERT_TRUE(s.playing("R826005howto"));
  s.h.tap(*s.gameChild("startBtn"));

  EXPECT_EQ(s.game()->currentLabel(), "game");
  EXPECT_FALSE(s.game()->isPlaying());
  EXPECT_FALSE(s.playing("R826005howto"));
  EXPECT_EQ(s.gameNumber("Checksound"), 1);
  EXPECT_EQ(s.stage(), 0);
  const auto* bgm = s.h.mixer().last("R826005bgm");
  ASSERT_NE(bgm, nullptr);
  EXPECT_TRUE(s.playing("R826005bgm"));
  EXPECT_EQ(bgm->startMs, 0);
  EXPECT_EQ(bgm->loops, 99);
  EXPECT_DOUBLE_EQ(bgm->volume, 0.7);
  EXPECT_EQ(s.plays("R826005bgm"), 1);

  EXPECT_TRUE(s.shownNow("yesno_btn"));
  EXPECT_TRUE(s.shownNow("Again_btn"));
  EXPECT_FALSE(s.shownNow("nxst_btn"));
  for (int k = 0; k <= 5; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(s.mark(k));
    EXPECT_EQ(s.mark(k)->currentFrame(), 1);
    EXPECT_FALSE(s.mark(k)->isPlaying());
  }
  EXPECT_EQ(s.judge()->currentFrame(), 1);
  EXPECT_FALSE(s.judge()->isPlaying());
  // The music outlasts the child: it keeps playing well past its own length.
  s.h.advance(60000);
  EXPECT_TRUE(s.playing("R826005bgm"));
}

// Leaving at any moment: the host calls LockLevelPass, then TimeOff, then unloads.
TEST(Module5Flow, LeavingBeforeTheEndGivesZeroAndStopsOnlyWhatPlays) {
  struct Case {
    const char* when;
    int frames;     // after the load
    bool quiz;      // tap start first
  };
  const Case cases[] = {
      {"during the lead-in", 30, false},
      {"during the start animation", kLeadInFrames + 20, false},
      {"on the how-to page", kLeadInFrames + kStartAnimationFrames + 5, false},
      {"during the quiz", kLeadInFrames + kStartAnimationFrames + 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    Session s;
    ASSERT_TRUE(s.loaded());
    s.h.frames(c.frames);
    if (c.quiz) {
      s.h.tap(*s.gameChild("startBtn"));
      ASSERT_TRUE(s.playing("R826005bgm"));
    }
    s.h.clearLog();
    s.module()->LockLevelPass();
    s.module()->TimeOff();
    EXPECT_EQ(s.module()->LockOpenNum, 0);
    EXPECT_FALSE(s.playing("R826005bgm"));
    for (const auto& line : s.h.logLines()) EXPECT_EQ(line.find("[ChildModel]"), std::string::npos) << line;
    s.ldr->unloadAndStop();
    EXPECT_TRUE(s.h.mixer().playing().empty());
    s.h.advance(5000);
    EXPECT_TRUE(s.host->treasures.empty());
  }
}

TEST(Module5Flow, ArtworkHoldsEveryNameTheCodeLooksUp) {
  Session s;
  ASSERT_TRUE(s.loaded());
  s.toHowTo();
  for (const char* n : {"startBtn", "howToSound"}) EXPECT_TRUE(s.gameChild(n)) << n;
  EXPECT_EQ(s.game()->frameOfLabel("game"), 2);
  EXPECT_EQ(s.main()->frameOfLabel("s1"), 2);
  EXPECT_EQ(s.main()->frameOfLabel("s2"), 3);
  s.toQuiz();
  for (const char* n : {"st_mc", "itm1_mc", "itm2_mc", "itm3_mc", "itm4_mc", "area1_mc", "yesno_btn",
                        "Again_btn", "nxst_btn", "RabbitMAN_mc", "levelMc"})
    EXPECT_TRUE(s.gameChild(n)) << n;
  EXPECT_EQ(s.gameClip("st_mc")->totalFrames(), 6);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(s.slot(i)->totalFrames(), 21) << i;

  // Each label stands after the previous reaction's end and at or before its first script.
  auto judge = s.judge();
  EXPECT_EQ(judge->totalFrames(), 95);
  EXPECT_GT(judge->frameOfLabel("YES"), 1);
  EXPECT_LE(judge->frameOfLabel("YES"), 5);
  EXPECT_GT(judge->frameOfLabel("NO"), 40);
  EXPECT_LE(judge->frameOfLabel("NO"), 45);
  EXPECT_GT(judge->frameOfLabel("SHOW"), 80);
  EXPECT_LE(judge->frameOfLabel("SHOW"), 85);
  // The judge stands on top, yet never takes a finger meant for a picture.
  EXPECT_EQ(s.game()->getChildIndex(judge.get()), s.game()->numChildren() - 1);
  EXPECT_FALSE(judge->mouseEnabled());

  // The marks stop on their last frame (lit): the code's last frame is the artwork's.
  EXPECT_EQ(s.mark(0)->totalFrames(), 2);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(s.mark(k)->totalFrames(), 24) << k;

  std::vector<std::string> sounds = {"R826005bgm", "R826005howto", "R826005intro", "R826005ready",
                                     "R826005yes", "R826005no", "R826005mark"};
  for (int k = 1; k <= 21; ++k) sounds.push_back("R826005s" + std::to_string(k));
  for (const auto& name : sounds) {
    auto snd = s.h.library().sound(name);
    ASSERT_TRUE(snd) << name;
    EXPECT_TRUE(snd->valid) << name;
  }
}

}  // namespace
}  // namespace m5test
