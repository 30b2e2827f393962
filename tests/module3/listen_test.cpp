// Scenes 2 to 4: option sounds, right and wrong answers with their follow-ups, and the
// module's end after scene 4's right answer.
#include "tests/module3/module3_fixture.hpp"

namespace m3test {
namespace {

// One row for each listening scene. optionSound is a prefix to which the option's number is added,
// so "R826003S2a" with option 3 gives "R826003S2a3"; options is therefore also the highest number
// that may be added.
struct ListenCase {
  int page;
  const char* scene;
  int options;
  const char* narration;
  const char* optionSound;
};

const ListenCase kScenes[] = {
    {2, "s2_35", 4, "R826003main02", "R826003S2a"},
    {3, "s3_38", 3, "R826003main03", "R826003S3a"},
    {4, "s4_41", 3, "R826003main04", "R826003S4a"},
};

class ListenScene : public Module3 {
 protected:
  // Waits are worked out from the library's own durations, so they follow the sounds if those
  // change. The name must be in the library, as the result is used without a check.
  double duration(const char* sound) { return h.library().sound(sound)->durationMs; }
};

TEST_F(ListenScene, EachSoundButtonPlaysItsOptionAndStopsTheNarration) {
  for (const auto& c : kScenes) {
    SCOPED_TRACE(c.scene);
    goToScene(c.page);
    ASSERT_EQ(scene()->symbolName(), c.scene);
    EXPECT_EQ(number(*scene(), "SideNum1"), c.options);
    // Option 1 is the right answer in all three scenes; the tests below rely on it when they tap
    // pictureOf(1) for right and 2 or more for wrong.
    EXPECT_EQ(number(*scene(), "RNum"), 1);
    for (int k = 1; k <= c.options; ++k) {
      auto pic = pictureOf(k), snd = speakerOf(k);
      ASSERT_TRUE(pic && snd) << "option " << k;
      // The first three characters tell picture from speaker, so only what follows them is
      // compared. Both names need at least three characters, or substr throws.
      EXPECT_EQ(pic->name().substr(3), snd->name().substr(3)) << "the button stands by its picture";
      EXPECT_FALSE(pic->isPlaying());
      EXPECT_TRUE(pic->buttonMode() && snd->buttonMode());
    }
    ASSERT_TRUE(playing(c.narration));
    for (int k = c.options; k >= 1; --k) {
      std::string option = c.optionSound + std::to_string(k);
      h.tap(*speakerOf(k));
      EXPECT_FALSE(playing(c.narration));
      EXPECT_TRUE(playing(option));
      // From the second tap on, the narration is already silent, so this also shows that each
      // option stops the one before it.
      EXPECT_EQ(h.mixer().playing().size(), 1u) << "only the option sounds";
      EXPECT_EQ(sceneText("channel"), c.narration) << "the option sound is not kept in channel";
    }
    EXPECT_FALSE(navClip("reaction")->isPlaying());
  }
}

TEST_F(ListenScene, ARightTapCheersAtThePictureAndFollowsUpWithGreatJob) {
  // Scene 4 is left out because its right answer goes on to end the module, which the checks at
  // the bottom of this loop rule out.
  for (const auto& c : {kScenes[0], kScenes[1]}) {
    SCOPED_TRACE(c.scene);
    goToScene(c.page);
    auto pic = pictureOf(1);
    h.tap(*pic);
    EXPECT_FALSE(playing(c.narration));
    EXPECT_TRUE(playing("RSod"));
    EXPECT_EQ(sceneText("channel"), "RSod");
    EXPECT_EQ(number(*scene(), "found"), 1);
    auto oo = navClip("OO_mc");
    EXPECT_TRUE(oo->visible());
    EXPECT_EQ(oo->x(), pic->x());
    EXPECT_EQ(oo->y(), pic->y());
    h.frames(1);
    auto reaction = navClip("reaction");
    EXPECT_GT(reaction->currentFrame(), 1);
    // The frames before the label "NO" belong to a right answer, those from it on to a wrong one,
    // so the position tells which reaction is running.
    EXPECT_LT(reaction->currentFrame(), reaction->frameOfLabel("NO"));

    // Counted afresh in each round and compared by difference, since the count still holds the
    // plays of the scene before.
    int after = plays("RAfter3");
    h.advance(duration("RSod") + 50);
    EXPECT_EQ(plays("RAfter3"), after + 1);
    EXPECT_TRUE(playing("RAfter3"));
    // Nothing further in scenes 2 and 3.
    h.advance(8000);
    EXPECT_EQ(reaction->currentFrame(), 1);
    EXPECT_EQ(host->treasures.size(), 0u);
    EXPECT_EQ(module()->LockLevelChangeNum, 0);
  }
}

TEST_F(ListenScene, AWrongTapCrossesThePictureAndFollowsUpWithTryAgain) {
  for (const auto& c : kScenes) {
    SCOPED_TRACE(c.scene);
    goToScene(c.page);
    // The wrong options are tapped one after another in the same showing of the scene, so every
    // tap after the first also checks that an earlier wrong answer leaves the scene ready for
    // another.
    for (int k = 2; k <= c.options; ++k) {
      auto pic = pictureOf(k);
      h.tap(*pic);
      EXPECT_TRUE(playing("WSod"));
      EXPECT_EQ(sceneText("channel"), "WSod");
      EXPECT_EQ(number(*scene(), "found"), 0);
      auto xx = navClip("XX_mc");
      EXPECT_TRUE(xx->visible());
      EXPECT_EQ(xx->x(), pic->x());
      EXPECT_EQ(xx->y(), pic->y());
      h.frames(1);
      auto reaction = navClip("reaction");
      EXPECT_GE(reaction->currentFrame(), reaction->frameOfLabel("NO"));
      // The wrong stretch runs from "NO" to 155 at the latest; frames beyond that are not accepted
      // here.
      EXPECT_LE(reaction->currentFrame(), 155);
      int after = plays("WAfter");
      h.advance(duration("WSod") + 50);
      EXPECT_EQ(plays("WAfter"), after + 1);
    }
    h.advance(7000);
    EXPECT_EQ(host->treasures.size(), 0u);
  }
}

// A follow-up belongs to a sound that was heard to its end. Each case starts an answer sound, cuts
// it in one of three ways and then waits to see that its follow-up never comes.
TEST_F(ListenScene, ASoundCutShortIsNotFollowedUp) {
  struct Case {
    const char* what;
    int answer;  // option tapped
    const char* sound;
    const char* followUp;
    int cut;  // 0: by a sound button, 1: by another answer, 2: by paging
  };
  const Case cases[] = {
      {"right, cut by a sound button", 1, "RSod", "RAfter3", 0},
      {"right, cut by a wrong answer", 1, "RSod", "RAfter3", 1},
      {"right, cut by paging", 1, "RSod", "RAfter3", 2},
      {"wrong, cut by a sound button", 2, "WSod", "WAfter", 0},
      {"wrong, cut by a right answer", 2, "WSod", "WAfter", 1},
      {"wrong, cut by paging", 2, "WSod", "WAfter", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    goToScene(3);
    h.tap(*pictureOf(c.answer));
    h.advance(200);
    // Without this a sound that had already ended by itself would make the cut meaningless.
    ASSERT_TRUE(playing(c.sound));
    int follow = plays(c.followUp);
    if (c.cut == 0) h.tap(*speakerOf(3));
    // The cutting answer is always of the other kind: 3 after the right 1, and 1 after the wrong
    // 2. Its own follow-up is then the other sound and cannot disturb the count being watched.
    if (c.cut == 1) h.tap(*pictureOf(c.answer == 1 ? 3 : 1));
    if (c.cut == 2) pageBack();
    EXPECT_FALSE(playing(c.sound));
    h.advance(4000);
    EXPECT_EQ(plays(c.followUp), follow) << "no follow-up after a cut sound";
    goToScene(3);
  }
}

TEST_F(ListenScene, AfterARightAnswerInScenesTwoAndThreeTheNextArrowPulses) {
  // Looked up anew at each use, so no pointer is carried across a page change.
  auto pulse = [this] { return navClip("nex")->child<rt::Clip>("pulse_mc"); };
  for (const auto& c : {kScenes[0], kScenes[1]}) {
    SCOPED_TRACE(c.scene);
    goToScene(c.page);
    ASSERT_TRUE(pulse());
    EXPECT_FALSE(pulse()->visible()) << "not before an answer";
    h.tap(*pictureOf(2));
    EXPECT_FALSE(pulse()->visible()) << "not after a wrong one";
    h.tap(*pictureOf(1));
    h.frames(3);
    EXPECT_TRUE(pulse()->visible());
    EXPECT_TRUE(pulse()->isPlaying());
    pageBack();
    EXPECT_FALSE(pulse()->visible()) << "paging puts it out";
  }
}

// Opens each test on scene 4, whose right answer starts a delay of about 5800 ms, then the "show"
// stretch of the reaction clip, then the treasure. The waits in these tests are chosen around that
// figure.
class SceneFour : public Module3 {
 protected:
  void SetUp() override {
    // The base class has to load the module before there is a scene to go to.
    Module3::SetUp();
    goToScene(4);
  }
  int reactionFrame() { return navClip("reaction")->currentFrame(); }
  bool inShow() {
    int f = reactionFrame();
    // The show stretch runs from its label to frame 161, both included.
    return f >= navClip("reaction")->frameOfLabel("show") && f <= 161;
  }
};

TEST_F(SceneFour, TheRightAnswerEndsTheModuleAtTheChest) {
  h.tap(*pictureOf(1));
  // The two waits bracket the delay: 5700 ms is just short of 5800, and 200 more makes 5900, just
  // past it.
  h.advance(5700);
  EXPECT_FALSE(inShow());
  EXPECT_TRUE(host->treasures.empty());
  h.advance(200);
  EXPECT_TRUE(inShow());
  // Ten frames are enough for the show to play out; the treasure is expected only after it, and
  // the reaction is then back at rest on frame 1.
  h.frames(10);
  EXPECT_EQ(host->treasures, std::vector<int>{4});
  EXPECT_EQ(module()->LockLevelChangeNum, 4);
  EXPECT_EQ(reactionFrame(), 1);
  EXPECT_FALSE(navClip("reaction")->isPlaying());
  module()->LockLevelPass();
  EXPECT_EQ(module()->LockOpenNum, 4);
  h.advance(10000);
  EXPECT_EQ(host->treasures.size(), 1u) << "a single right answer ends the module once";
}

TEST_F(SceneFour, TheWaitBeforeTheShowIsACelebrationFromTheFirstFrame) {
  auto party = sceneClip("party_mc");
  ASSERT_TRUE(party);
  EXPECT_FALSE(party->visible());
  h.tap(*pictureOf(1));
  h.frames(1);
  EXPECT_TRUE(party->visible());
  EXPECT_TRUE(party->isPlaying());
  h.advance(5000);  // the owl's cheer is long over: still no still screen
  EXPECT_TRUE(party->visible());
  EXPECT_TRUE(party->isPlaying());
  // The single frame and the 5000 ms before it bring the total just over 5800, so the show has
  // begun but not yet finished.
  h.advance(800);
  EXPECT_TRUE(inShow());
  h.frames(10);
  EXPECT_EQ(host->treasures, std::vector<int>{4});
  EXPECT_FALSE(party->visible()) << "nothing of it under the chest";
}

TEST_F(SceneFour, AWrongAnswerNeverEndsTheModule) {
  h.tap(*pictureOf(2));
  h.tap(*pictureOf(3));
  // More than twice the delay, so a timer started by either wrong tap would have shown itself.
  h.advance(12000);
  EXPECT_TRUE(host->treasures.empty());
  EXPECT_EQ(module()->LockLevelChangeNum, 0);
}

// The second tap neither cancels nor restarts the first timer. Taps at 0 and 2000 ms fall due at
// about 5800 and 7800 ms, and each brings its own treasure.
TEST_F(SceneFour, TwoRightTapsStartTwoTimersEachPlayingTheShow) {
  h.tap(*pictureOf(1));
  h.advance(2000);
  h.tap(*pictureOf(1));
  h.advance(3850);  // 5850 after the first
  EXPECT_TRUE(inShow());
  h.frames(10);
  EXPECT_EQ(host->treasures, std::vector<int>{4});
  h.advance(2000);  // past 5800 after the second
  EXPECT_EQ(host->treasures, (std::vector<int>{4, 4}));
}

// A child who goes on tapping, right and wrong, every 80 ms after the right answer still
// reaches the chest: a tap during the ending does not start the reaction again.
TEST_F(SceneFour, TapsThatGoOnAfterTheRightAnswerDoNotHoldTheEndingOff) {
  // 0 stands for going on with the right picture, 2 for tapping wrong picture 2 instead.
  for (int wrong : {0, 2}) {
    SCOPED_TRACE(wrong ? "tapping a wrong picture" : "tapping the right picture");
    host->treasures.clear();
    // Leaving for scene 3 first makes the return a new showing of scene 4, with nothing running
    // from the round before.
    goToScene(3);
    goToScene(4);
    h.tap(*pictureOf(1));
    // The loop stops at the first treasure. Its limit of 100 steps of 80 ms is 8000 ms, well past
    // the delay, so an ending that is held off fails the check below instead of looping for ever.
    for (int t = 0; t < 100 && host->treasures.empty(); ++t) {
      h.advance(80);
      h.tap(*pictureOf(wrong ? wrong : 1));
    }
    EXPECT_EQ(host->treasures, std::vector<int>{4});
  }
}

TEST_F(SceneFour, LeavingWithinTheDelayMeansNoShow) {
  struct Case {
    const char* what;
    bool comeBack;
  };
  // In both cases 3000 ms before leaving and 4000 after make 7000, past the moment the first timer
  // would have fired. Coming back must not revive it.
  for (const Case c : {Case{"left for scene 3", false}, Case{"left and shown again", true}}) {
    SCOPED_TRACE(c.what);
    goToScene(4);
    h.tap(*pictureOf(1));
    h.advance(3000);
    pageBack();
    if (c.comeBack) pageForward();
    h.advance(4000);
    EXPECT_FALSE(inShow() && page() == 4);
    EXPECT_EQ(reactionFrame(), 1);
    EXPECT_TRUE(host->treasures.empty());
  }
  // Answered again, the new scene 4 ends the module.
  goToScene(4);
  h.tap(*pictureOf(1));
  // The delay counts from this new tap, so 6200 ms covers it and leaves time for the show.
  h.advance(6200);
  EXPECT_EQ(host->treasures, std::vector<int>{4});
}

TEST_F(SceneFour, UnloadedBeforeTheDelayEndsTheTimerDoesNothing) {
  h.tap(*pictureOf(1));
  h.advance(1000);
  module()->TimeOff();
  ldr->unloadAndStop();
  // Dropping the test's own reference as well keeps it from holding the timeline alive. From here
  // on only the host and the mixer are looked at, and 1000 plus 7000 ms is past the delay.
  root.reset();
  h.advance(7000);
  EXPECT_TRUE(host->treasures.empty());
  EXPECT_TRUE(h.mixer().playing().empty());
}

// Loads the module with no host around it. The ending must still run as far as setting
// LockLevelChangeNum, with only a log line where the treasure would have been.
TEST(Module3Alone, FinishingWithoutAHostIsQuiet) {
  rt::test::Harness h;
  auto root = h.loadRoot(kPackage);
  ASSERT_TRUE(root);
  root->gotoAndStop(5);
  auto nav = root->findAs<rt::Clip>("Main_mc.GameGroup_mc");
  // Three taps on the arrow lead from scene 1 to scene 4, which the next line confirms.
  for (int i = 0; i < 3; ++i) h.tap(*nav->getChildByName("nex"));
  ASSERT_EQ(nav->currentFrame(), 4);
  rt::ClipPtr right;
  for (int i = 1; i <= 3; ++i) {
    auto c = nav->findAs<rt::Clip>("Game_mc.itm" + std::to_string(i) + "_mc");
    // The right picture is known by its frame 1, not by its number among the three items.
    if (c->currentFrame() == 1) right = c;
  }
  ASSERT_TRUE(right);
  h.tap(*right);
  h.advance(6500);
  auto& m = dynamic_cast<contract::Module&>(*root);
  EXPECT_EQ(m.LockLevelChangeNum, 4);
  bool logged = false;
  for (const auto& l : h.logLines()) logged = logged || l.find("without a host") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace m3test
