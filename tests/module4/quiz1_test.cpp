// Quiz 1: select the eight right pictures out of ten and check.
#include <cairo.h>

#include "render/cairo_renderer.hpp"
#include "tests/module4/module4_fixture.hpp"

namespace m4test {
namespace {

// Each test starts on quiz frame 2 with the choices already sorted into right and wrong, so no
// test has to name a particular picture by its number.
class Quiz1 : public Module4 {
 protected:
  // The base SetUp has to run first, since quiz() finds nothing until the package is loaded and
  // LockLevel has been called.
  void SetUp() override {
    Module4::SetUp();
    h.frames(2);  // the quiz plays on to its frame 2, where an attempt starts
    ASSERT_EQ(quiz()->currentFrame(), 2);
    right = choices(true);
    wrong = choices(false);
  }
  rt::ClipPtr feedback() const { return in("conter_mc"); }
  // Counts the choices standing on frame 2, the selected look. It does not use RightAns or
  // WrongAns, so tests can hold the quiz's counters against what is shown.
  int selectedCount() const {
    int n = 0;
    for (int i = 1; i <= 10; ++i) n += choice(i)->currentFrame() == 2;
    return n;
  }
  // Choice numbers from 1 to 10 in rising order, not positions. right[0] can be passed to choice()
  // as it is.
  std::vector<int> right, wrong;
};

TEST_F(Quiz1, TheJudgementTakesExactlyTheEightRightPictures) {
  // Taps by kind and position among that kind: 'r' 0..7, 'w' 0..1. A second tap unselects.
  struct Case {
    const char* name;
    std::vector<std::pair<char, int>> taps;
    int rightAns, wrongAns;
    const char* outcome;
  };
  auto allRight = [] {
    std::vector<std::pair<char, int>> t;
    for (int k = 0; k < 8; ++k) t.emplace_back('r', k);
    return t;
  };
  // The first list is taken by value, so the extra taps are added to a copy.
  auto plus = [](std::vector<std::pair<char, int>> t, std::vector<std::pair<char, int>> more) {
    t.insert(t.end(), more.begin(), more.end());
    return t;
  };
  // Every row but "nothing" and "two wrong only" begins with all eight right taps, and a repeated
  // tap undoes the earlier one. "Seven right" taps the fourth right picture again: 8 - 1 = 7.
  // "Tapped three times" adds two taps on one picture, off and on again, which leaves 8.
  const std::vector<Case> cases = {
      {"the eight right", allRight(), 8, 0, "YES"},
      {"eight right and one wrong", plus(allRight(), {{'w', 0}}), 8, 1, "NO"},
      {"the wrong one unselected again", plus(allRight(), {{'w', 1}, {'w', 1}}), 8, 0, "YES"},
      {"nothing", {}, 0, 0, "NO"},
      {"seven right", plus(allRight(), {{'r', 3}}), 7, 0, "NO"},
      {"a right one tapped three times", plus(allRight(), {{'r', 5}, {'r', 5}}), 8, 0, "YES"},
      {"all ten", plus(allRight(), {{'w', 0}, {'w', 1}}), 8, 2, "NO"},
      {"two wrong only", {{'w', 0}, {'w', 1}}, 0, 2, "NO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Going back through frame 1 to frame 2 clears the selection and the counters. Without it the
    // taps of one row would toggle what the row before had left selected.
    quiz()->gotoAndPlay(1);  // a fresh attempt
    h.frames(2);
    ASSERT_EQ(quizNumber("RightAns"), 0);
    for (auto [kind, k] : c.taps) h.tap(*choice((kind == 'r' ? right : wrong)[static_cast<size_t>(k)]));
    EXPECT_EQ(quizNumber("RightAns"), c.rightAns);
    EXPECT_EQ(quizNumber("WrongAns"), c.wrongAns);
    // The counters and the pictures on screen must tell the same story, also for rows in which a
    // choice was unselected.
    EXPECT_EQ(selectedCount(), c.rightAns + c.wrongAns);
    tap("yesno_btn");
    // The frame is read with no frames run since the tap, so the feedback still stands exactly on
    // its label.
    EXPECT_EQ(feedback()->currentFrame(), feedback()->frameOfLabel(c.outcome));
    EXPECT_TRUE(feedback()->isPlaying());
    // A right answer swaps the check for the again button. A wrong one leaves the check in place,
    // so the player can judge again during the "NO" stretch.
    EXPECT_EQ(shown("yesno_btn"), std::string(c.outcome) == "NO");
    EXPECT_EQ(shown("Again_btn"), std::string(c.outcome) == "YES");
  }
}

TEST_F(Quiz1, ADoubleTapLeavesAChoiceUnselectedAndItsCounterUnchanged) {
  // One choice of each kind is tried, because they move different counters. Both counters are
  // compared each time, so a tap that changed the other kind's counter would show too.
  for (int i : {right[0], wrong[0]}) {
    double r = quizNumber("RightAns"), w = quizNumber("WrongAns");
    h.tap(*choice(i));
    EXPECT_EQ(choice(i)->currentFrame(), 2);
    h.tap(*choice(i));
    EXPECT_EQ(choice(i)->currentFrame(), 1);
    EXPECT_FALSE(choice(i)->isPlaying());
    EXPECT_EQ(quizNumber("RightAns"), r);
    EXPECT_EQ(quizNumber("WrongAns"), w);
  }
}

TEST_F(Quiz1, ARightAnswerSilencesTheQuizAndOffersNextAtTheEndOfItsStretch) {
  tap(in("Audio")->getChildByName("sond_bt"));
  h.frames(3);
  ASSERT_TRUE(playing("R826004q1"));
  select(right);
  tap("yesno_btn");
  EXPECT_FALSE(playing("R826004q1"));
  EXPECT_EQ(in("Audio")->currentFrame(), 1);
  EXPECT_FALSE(in("bgmusic")->isPlaying());
  // The music clip halts at once, but the sounds are looked at after two more frames.
  h.frames(2);
  EXPECT_FALSE(playing("R826004music1"));
  EXPECT_TRUE(playing("R826004right")) << "the chime, then the hedgehog's words";
  h.frames(14);
  EXPECT_TRUE(playing("R826004yes1"));

  // This stops one frame short of the end. With the feedback on frame 18, for instance, 193 - 18 -
  // 1 = 174 frames lead to frame 192, where the next button must still be hidden. The single frame
  // after that brings 193 and the button.
  h.frames(193 - feedback()->currentFrame() - 1);
  EXPECT_FALSE(shown("nex"));
  h.frames(1);
  EXPECT_EQ(feedback()->currentFrame(), 193);
  EXPECT_FALSE(feedback()->isPlaying());
  EXPECT_TRUE(shown("nex"));
  // A long wait shows that the feedback really rests on 193 and does not run on into the "NO"
  // frames, whose end would clear the selection.
  h.frames(200);
  EXPECT_EQ(feedback()->currentFrame(), 193);
  EXPECT_EQ(selectedCount(), 8) << "a right answer keeps its selection";

  // Again: a new attempt with nothing selected and the music back.
  tap("Again_btn");
  // The quiz needs these frames to return to its frame 2, where a new attempt begins.
  h.frames(2);
  EXPECT_EQ(selectedCount(), 0);
  EXPECT_EQ(quizNumber("RightAns"), 0);
  EXPECT_EQ(feedback()->currentFrame(), 1);
  EXPECT_TRUE(shown("yesno_btn"));
  EXPECT_FALSE(shown("Again_btn"));
  EXPECT_FALSE(shown("nex"));
  EXPECT_TRUE(playing("R826004music1"));
}

TEST_F(Quiz1, NoButtonATapShowsLiesUnderThatTap) {
  // A second tap of a quick double tap lands where the first did.
  select(right);
  // The box is read while the check is still on show, as the place where the finger came down.
  rt::Rect finger = bounds("yesno_btn");
  tap("yesno_btn");
  h.frames(200);
  for (const char* b : {"Again_btn", "nex"}) {
    // Being shown is required first, because a hidden button may overlap the finger without harm.
    ASSERT_TRUE(shown(b)) << b;
    EXPECT_FALSE(finger.intersects(bounds(b))) << b << " lies under the check";
  }
  finger = bounds("Again_btn");
  tap("Again_btn");
  h.frames(2);
  ASSERT_TRUE(shown("yesno_btn"));
  EXPECT_FALSE(finger.intersects(bounds("yesno_btn"))) << "the check lies under again";
}

TEST_F(Quiz1, AChosenPictureWearsARingNotTheGreenOfRight) {
  // Pixels of the green that means right (the check button's and the tick's) over a card.
  auto greenOver = [this](const rt::DisplayObject& card) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1024, 768);
    {
      // The renderer lives in its own block, so it is destroyed before the surface's pixels are
      // read.
      render::CairoRenderer r(s);
      r.renderFrame(h.stage(), {}, 0xFFFFFF);
    }
    // Cairo requires a flush before the image data is read directly, so that pending drawing has
    // reached memory.
    cairo_surface_flush(s);
    const auto* data = cairo_image_surface_get_data(s);
    // The stride is the length of a row in bytes and may exceed four times the width, so rows are
    // found with it. With a stride of 4096, pixel x 10, y 2 lies at 2 * 4096 + 10 * 4 = 8232.
    int stride = cairo_image_surface_get_stride(s), n = 0;
    rt::Rect b = card.getBounds(nullptr);
    // The mask drops the top byte, the alpha, so 0xFF2EB84B counts as the green. Only the exact
    // colour matches; a shade blended at an edge does not.
    for (int y = static_cast<int>(b.top()); y < static_cast<int>(b.bottom()); ++y)
      for (int x = static_cast<int>(b.left()); x < static_cast<int>(b.right()); ++x)
        n += (*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF) == 0x2EB84Bu;
    cairo_surface_destroy(s);
    return n;
  };
  auto card = choice(right[0]);
  h.tap(*card);
  // The card must really be selected, or the absence of green would say nothing about the ring.
  ASSERT_EQ(card->currentFrame(), 2);
  EXPECT_EQ(greenOver(*card), 0);
}

TEST_F(Quiz1, AWrongCheckMarksTheWrongChoicesUntilTheyClear) {
  select(right);
  h.tap(*choice(wrong[0]));
  tap("yesno_btn");
  h.frames(2);
  // The mark is looked up at each call, so it is read from the frame on which the choice then
  // stands.
  auto markOf = [&](int i) { return choice(i)->child<rt::Clip>("wrong_mc"); };
  ASSERT_TRUE(markOf(wrong[0]));
  EXPECT_TRUE(markOf(wrong[0])->visible()) << "the wrong pick is marked";
  for (int i : right) {
    ASSERT_TRUE(markOf(i)) << i;
    EXPECT_FALSE(markOf(i)->visible()) << "a right pick is not marked: " << i;
  }
  // "NO" begins after frame 193 and its stretch ends at 288, so fewer than 95 frames are left.
  // Waiting 288 is ample for the new attempt to begin with all choices cleared.
  h.frames(288);
  EXPECT_EQ(selectedCount(), 0);
  h.tap(*choice(wrong[0]));
  EXPECT_FALSE(markOf(wrong[0])->visible()) << "chosen again, not yet judged";
}

TEST_F(Quiz1, ItSpeaksItsPromptOnceWhenItOpens) {
  h.frames(2);
  EXPECT_TRUE(playing("R826004q1"));
  EXPECT_EQ(plays("R826004q1"), 1);
  // A wrong check silences it; the new attempt after it does not speak it again.
  tap("yesno_btn");
  // The check was made with nothing selected, which counts as wrong. 300 frames outlast the "NO"
  // stretch and go well into the new attempt, where a repeated prompt would raise the count.
  h.frames(300);
  ASSERT_EQ(selectedCount(), 0);
  EXPECT_EQ(plays("R826004q1"), 1);
  EXPECT_FALSE(playing("R826004q1"));
}

TEST_F(Quiz1, AWrongAnswerClearsTheSelectionOnlyWhenItsStretchEnds) {
  select(right);
  h.tap(*choice(wrong[0]));
  tap("yesno_btn");
  int no = feedback()->frameOfLabel("NO");
  // Counted after the check, so that only music started later can make the comparison at the end
  // hold.
  int musicPlays = plays("R826004music1");
  // This ends on frame 287. If "NO" were on 200, it would run 288 - 200 - 1 = 87 frames. All nine
  // picks, eight right and one wrong, must still be selected there.
  h.frames(288 - no - 1);
  EXPECT_EQ(selectedCount(), 9);
  EXPECT_FALSE(playing("R826004music1"));
  h.frames(1);  // frame 288: a new attempt, the music from its start
  EXPECT_EQ(feedback()->currentFrame(), 1);
  // The feedback is back on frame 1 already, but the quiz needs one more frame to clear the
  // choices and counters.
  h.frames(1);
  EXPECT_EQ(selectedCount(), 0);
  EXPECT_EQ(quizNumber("RightAns"), 0);
  EXPECT_EQ(quizNumber("WrongAns"), 0);
  EXPECT_TRUE(shown("yesno_btn"));
  EXPECT_GT(plays("R826004music1"), musicPlays);
  EXPECT_TRUE(playing("R826004music1"));
  EXPECT_EQ(h.mixer().last("R826004music1")->startMs, 0);
}

TEST_F(Quiz1, ASecondJudgementDuringTheNoStretchTakesTheSelectionAtThatMoment) {
  select(right);
  h.tap(*choice(wrong[1]));
  tap("yesno_btn");
  int no = feedback()->frameOfLabel("NO");
  h.frames(40);
  // Still wrong: the stretch starts over, and the clearing with it.
  tap("yesno_btn");
  // Being back on the label shows that the second check restarted the stretch and did not let it
  // run on from 40 frames in.
  EXPECT_EQ(feedback()->currentFrame(), no);
  h.frames(40);
  h.tap(*choice(wrong[1]));  // now only the eight right ones
  tap("yesno_btn");
  EXPECT_EQ(feedback()->currentFrame(), feedback()->frameOfLabel("YES"));
  // 300 frames reach past the point where either "NO" stretch would have ended. A clearing still
  // pending from one of them would have emptied the selection, so eight picks left show that the
  // right answer called it off.
  h.frames(300);
  EXPECT_EQ(feedback()->currentFrame(), 193);
  EXPECT_EQ(selectedCount(), 8);
  EXPECT_TRUE(shown("nex"));
}

TEST_F(Quiz1, ThePromptPlaysOnItsButtonAndComesBackToRest) {
  auto audio = in("Audio");
  // One full length of the clip takes the opening prompt back to frame 1, so the playing counted
  // after the tap is a new one: the count goes from 1 to 2.
  h.frames(audio->totalFrames());  // past the prompt it speaks when the quiz opens
  EXPECT_EQ(audio->currentFrame(), 1);
  EXPECT_EQ(plays("R826004q1"), 1);
  tap(audio->getChildByName("sond_bt"));
  h.frames(2);
  EXPECT_TRUE(playing("R826004q1"));
  EXPECT_TRUE(playing("R826004music1")) << "over the music";
  h.frames(audio->totalFrames());
  EXPECT_EQ(audio->currentFrame(), 1);
  EXPECT_FALSE(audio->isPlaying());
  EXPECT_FALSE(playing("R826004q1"));
  EXPECT_EQ(plays("R826004q1"), 2);
}

}  // namespace
}  // namespace m4test
