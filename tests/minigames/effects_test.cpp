// The controller's display effects and time text: tints and filters as drawn, the filter
// list operations, the pointer-input variants, the clip-playing pair with its one callback
// slot, and the clock and unit texts.
#include "tests/minigames/shell_fixture.hpp"
#include "tests/render/render_util.hpp"

namespace shelltest {
namespace {

using shell::MV_4;

// Style 1 writes a clock and styles 2 and 3 write unit texts. Style 7 gives the same text as style
// 1.
TEST(GetTimer, WritesClockAndUnitTexts) {
  struct Case {
    double seconds;
    bool hours;
    int style;
    bool showSeconds;
    const char* text;
  };
  // 4000 s is 1 h 6 min 40 s. Styles 1 and 2 show the hour only when hours is set, while style 3
  // shows it even with hours false. Style 3 also leaves out zero minutes, so 3600 reads 1时0秒. A
  // fraction of a second is kept: 59.5 becomes 00:59.5.
  const Case cases[] = {
      {4000, false, 1, true, "06:40"},      {4000, true, 1, true, "01:06:40"},
      {4000, false, 2, true, "6分40秒"},    {4000, true, 2, true, "1时6分40秒"},
      {4000, false, 3, true, "1时6分40秒"}, {65, false, 3, true, "1分5秒"},
      {3600, false, 3, true, "1时0秒"},     {0, false, 3, true, "0秒"},
      {65, false, 1, false, "01"},          {59.5, false, 1, true, "00:59.5"},
      {3600, true, 1, true, "01:00:00"},    {0, false, 1, true, "00:00"},
      // hours not shown are dropped, never added to the minutes
      {7265, false, 1, true, "01:05"},      {7265, false, 2, false, "1分"},
      {36000, true, 1, true, "10:00:00"},   {4000, false, 7, true, "06:40"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MV_4::getTimer(c.seconds, c.hours, c.style, c.showSeconds), c.text)
        << c.seconds << " s, hours " << c.hours << ", style " << c.style;
}

// --------------------------------------------------------------------- tints, as drawn

std::shared_ptr<rt::Shape> square(uint32_t color, double alpha, double x) {
  // The squares are placed at x 0, 10 and 20, so they meet edge to edge and x + 5 is the middle of
  // each one.
  auto s = std::make_shared<rt::Shape>();
  s->graphics().beginFill(color, alpha);
  s->graphics().drawRect(0, 0, 10, 10);
  s->graphics().endFill();
  s->setX(x);
  return s;
}

TEST(Tints, MapEveryChannelAndKeepAlpha) {
  struct Case {
    const char* name;
    void (*op)(rt::DisplayObject*);
    int white, black;  // each colour channel of a white and a black pixel
    bool red;          // red silhouette: red 255, green and blue 0
  };
  // changeColor1 scales a channel by 0.4 and adds 30: white gives 255 * 0.4 + 30 = 132 and black
  // gives 30. changeColor2 brings both to the same 153, so nothing of the source colour is left.
  const Case cases[] = {
      {"changeColor1", MV_4::changeColor1, 132, 30, false},
      {"changeColor2", MV_4::changeColor2, 153, 153, false},
      {"changeShadow", MV_4::changeShadow, 0, 0, false},
      {"changeRed", MV_4::changeRed, 0, 0, true},
      {"reMoveColor", MV_4::reMoveColor, 255, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rt::Stage stage(40, 10);
    // addChild returns a plain pointer. The test keeps no shared pointer to the square, so these
    // pointers are good only while the stage holds its children.
    auto white = stage.addChild(square(0xFFFFFF, 1, 0));
    auto black = stage.addChild(square(0x000000, 1, 10));
    auto half = stage.addChild(square(0x3366CC, 0.5, 20));
    for (auto* o : {white, black, half}) {
      // Starting from red matters most for reMoveColor: on an untouched square an operation that
      // did nothing would pass too.
      MV_4::changeRed(o);  // whatever tint was there is replaced
      c.op(o);
    }
    // The squares cover x 0 to 30 of the 40 pixels. The last ten stay empty for the alpha check at
    // x 35.
    auto img = render::test::renderImage(stage, 40, 10);
    if (c.red) {
      // The half-transparent square at x 25 must read 255 as well, so the image gives its colours
      // without alpha multiplied in.
      for (int x : {5, 15, 25}) {
        EXPECT_EQ(img->red(x, 5), 255) << x;
        EXPECT_EQ(img->green(x, 5), 0) << x;
        EXPECT_EQ(img->blue(x, 5), 0) << x;
      }
    } else {
      // Only the opaque squares are compared here. The tolerance of 1 leaves room for rounding to
      // whole channel values.
      for (auto [x, v] : {std::pair{5, c.white}, std::pair{15, c.black}}) {
        EXPECT_NEAR(img->red(x, 5), v, 1) << x;
        EXPECT_NEAR(img->green(x, 5), v, 1) << x;
        EXPECT_NEAR(img->blue(x, 5), v, 1) << x;
      }
    }
    EXPECT_EQ(img->alpha(5, 5), 255);
    // Half alpha is 127.5 of 255, so both 127 and 128 are accepted.
    EXPECT_NEAR(img->alpha(25, 5), 128, 1) << "a tint never changes alpha";
    EXPECT_EQ(img->alpha(35, 5), 0);
  }
}

// ------------------------------------------------------------------------ filter lists

enum Kind { Glow, Blur, Shadow, Matrix };
// The cast works only while Kind lists its values in the order of the filter variant's
// alternatives, because index() is a position and not a name. Reordering one without the other
// would mislabel filters without any compile error.
std::vector<Kind> kinds(const rt::DisplayObject& o) {
  std::vector<Kind> k;
  for (const auto& f : o.filters()) k.push_back(static_cast<Kind>(f.index()));
  return k;
}

TEST(Filters, AppendReplaceAndRemoveByKind) {
  rt::Sprite o;
  MV_4::changeBlur(&o);
  MV_4::changeMatrix(&o);
  MV_4::changeShadowFilter(&o);
  MV_4::changeMatrix(&o);
  // The list keeps the order of the calls, and the second changeMatrix adds another filter instead
  // of replacing the first.
  EXPECT_EQ(kinds(o), (std::vector<Kind>{Blur, Matrix, Shadow, Matrix}));
  // The values below are the defaults, as the calls above passed nothing but the object. The
  // references point into the filter list, so they are read before the next operation changes it.
  const auto& blur = std::get<rt::BlurFilter>(o.filters()[0]);
  EXPECT_EQ(blur.blurX, 4);
  EXPECT_EQ(blur.blurY, 4);
  EXPECT_EQ(blur.quality, 1);
  const auto& shadow = std::get<rt::DropShadowFilter>(o.filters()[2]);
  EXPECT_EQ(shadow.distance, 4);
  EXPECT_EQ(shadow.angle, 45);
  EXPECT_EQ(shadow.color, 0u);
  EXPECT_EQ(shadow.alpha, 1);
  EXPECT_FALSE(shadow.inner || shadow.knockout || shadow.hideObject);
  const auto& grey = std::get<rt::ColorMatrixFilter>(o.filters()[1]);
  EXPECT_EQ(grey.matrix, rt::ColorMatrixFilter::grayscale().matrix);

  // One reMoveMatrix takes every grey-scale filter and keeps the rest in their order.
  MV_4::reMoveMatrix(&o);
  EXPECT_EQ(kinds(o), (std::vector<Kind>{Blur, Shadow}));
  // With no grey-scale filter left, the call must change nothing.
  MV_4::reMoveMatrix(&o);
  EXPECT_EQ(kinds(o), (std::vector<Kind>{Blur, Shadow}));

  // changeLight replaces the whole list with its glow.
  MV_4::changeLight(&o, 8, 6, 0x33CCFF, 2, 3);
  // An assertion that ends the test, because the lines below take element 0 and std::get throws
  // when it holds another kind.
  ASSERT_EQ(kinds(o), std::vector<Kind>{Glow});
  const auto& glow = std::get<rt::GlowFilter>(o.filters()[0]);
  EXPECT_EQ(glow.color, 0x33CCFFu);
  EXPECT_EQ(glow.blurX, 8);
  EXPECT_EQ(glow.blurY, 6);
  EXPECT_EQ(glow.quality, 2);
  EXPECT_EQ(glow.strength, 3);
  EXPECT_EQ(glow.alpha, 1);
  EXPECT_FALSE(glow.inner || glow.knockout);
  // The list goes from glow to glow and matrix, then back to glow alone.
  MV_4::changeMatrix(&o);
  MV_4::reMoveMatrix(&o);
  EXPECT_EQ(kinds(o), std::vector<Kind>{Glow}) << "the glow outlives reMoveMatrix";

  // A blur joins the glow first, so an empty list afterwards shows that more than glows are taken.
  MV_4::changeBlur(&o, 2, 3, 3);
  MV_4::reMoveLight(&o);
  EXPECT_TRUE(o.filters().empty()) << "reMoveLight takes filters of every kind";

  // The filter list and the colour transform are separate states. reMoveFilters has to reset both,
  // so one of each is set up before it.
  MV_4::changeBlur(&o);
  MV_4::changeColor1(&o);
  MV_4::reMoveFilters(&o);
  EXPECT_TRUE(o.filters().empty());
  EXPECT_TRUE(o.colorTransform().isIdentity());
}

TEST(Filters, PointerVariantsSwitchInputWhereThereIsASetting) {
  struct Case {
    const char* name;
    void (*op)(rt::DisplayObject*);
    bool input;  // what the variant sets
  };
  // The four change variants switch input off and the four reMove variants switch it on.
  // changeLightEnabled needs more arguments than op takes, so a lambda without captures supplies
  // them and still converts to a plain function pointer.
  const Case cases[] = {
      {"changeColorEnabled1", MV_4::changeColorEnabled1, false},
      {"changeColorEnabled2", MV_4::changeColorEnabled2, false},
      {"changeLightEnabled",
       [](rt::DisplayObject* o) { MV_4::changeLightEnabled(o, 4, 4, 0xFFFF00, 1, 2); }, false},
      {"changeMatrixEnabled", MV_4::changeMatrixEnabled, false},
      {"reMoveColorEnabled", MV_4::reMoveColorEnabled, true},
      {"reMoveLightEnabled", MV_4::reMoveLightEnabled, true},
      {"reMoveMatrixEnabled", MV_4::reMoveMatrixEnabled, true},
      {"reMoveFiltersEnabled", MV_4::reMoveFiltersEnabled, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto button = std::make_shared<rt::Sprite>();
    auto field = std::make_shared<rt::TextField>();
    auto drawn = std::make_shared<rt::Shape>();  // no pointer setting of its own
    for (const auto& o : std::vector<rt::DisplayPtr>{button, field, drawn}) {
      // Input starts at the opposite of what the variant sets. A variant that forgot the switch
      // would otherwise pass unnoticed.
      o->setMouseEnabled(!c.input);
      // The blur and the tint give the reMove variants something to take away.
      MV_4::changeBlur(o.get());
      MV_4::changeColor2(o.get());
      c.op(o.get());
    }
    EXPECT_EQ(button->mouseEnabled(), c.input);
    EXPECT_EQ(field->mouseEnabled(), c.input);
    EXPECT_EQ(drawn->mouseEnabled(), !c.input) << "left alone";
    // The shape serves as the reference: input may differ between it and the button, but the
    // filters and the tint must come out alike.
    EXPECT_EQ(kinds(*button), kinds(*drawn)) << "the effect itself is the same";
    EXPECT_EQ(button->colorTransform().redOffset, drawn->colorTransform().redOffset);
  }
  // changeColorEnabled1 on an object without a pointer setting still darkens it.
  rt::Shape shape;
  MV_4::changeColorEnabled1(&shape);
  // These are the factor and offset behind the 132 and 30 in the tint table.
  EXPECT_DOUBLE_EQ(shape.colorTransform().redMultiplier, 0.4);
  EXPECT_DOUBLE_EQ(shape.colorTransform().blueOffset, 30);
  // An empty object is skipped quietly.
  MV_4::changeColorEnabled1(nullptr);
  MV_4::changeLight(nullptr, 1, 1, 0, 1, 1);
  MV_4::reMoveFiltersEnabled(nullptr);
}

// ----------------------------------------------------------------------- golden image

std::shared_ptr<rt::Shape> star(double x, double y) {
  auto s = std::make_shared<rt::Shape>();
  auto& g = s->graphics();
  g.lineStyle(3, 0x663300);
  g.beginFill(0xFFAA00);
  // Ten corners, 36 degrees apart, alternate between radius 28 and 12. Corner 0 has angle -90
  // degrees, which gives (0, -28), the top point; corner 1 lies at -54 degrees on radius 12, about
  // (7, -10).
  for (int i = 0; i < 10; ++i) {
    double a = i * M_PI / 5 - M_PI / 2, r = i % 2 ? 12 : 28;
    if (i == 0) g.moveTo(r * std::cos(a), r * std::sin(a));
    else g.lineTo(r * std::cos(a), r * std::sin(a));
  }
  // The loop ends at corner 9, so this draws the tenth edge, back to the top point.
  g.closePath();
  g.endFill();
  g.beginFill(0x3377DD);
  g.drawCircle(0, 0, 6);
  g.endFill();
  s->setPosition(x, y);
  return s;
}

// Two rows of five stars, each in a cell of 80 by 80. The first star has no effect and shows the
// plain drawing for comparison.
TEST(Golden, EveryEffectOnAStar) {
  rt::Stage stage(400, 160);
  std::vector<std::function<void(rt::DisplayObject*)>> row1 = {
      [](rt::DisplayObject*) {}, MV_4::changeColor1, MV_4::changeColor2, MV_4::changeShadow,
      MV_4::changeRed};
  std::vector<std::function<void(rt::DisplayObject*)>> row2 = {
      [](rt::DisplayObject* o) { MV_4::changeLight(o, 10, 10, 0x33CCFF, 2, 2); },
      MV_4::changeMatrix, [](rt::DisplayObject* o) { MV_4::changeBlur(o); },
      [](rt::DisplayObject* o) { MV_4::changeShadowFilter(o); },
      [](rt::DisplayObject* o) {
        // The order counts: the grey filter goes into the list ahead of the coloured shadow.
        MV_4::changeMatrix(o);
        MV_4::changeShadowFilter(o, 6, 135, 0x000066, 0.7);
      }};
  // The centres lie at x 40, 120, 200, 280 and 360. A star reaches 28 from its centre, which
  // leaves room in the cell for glow, blur and shadow.
  for (size_t i = 0; i < row1.size(); ++i) row1[i](stage.addChild(star(40 + 80.0 * i, 40)));
  for (size_t i = 0; i < row2.size(); ++i) row2[i](stage.addChild(star(40 + 80.0 * i, 120)));
  auto img = render::test::renderImage(stage, 400, 160, 0xF0F0E0);

  // A deliberate change to the look of an effect, or to the star itself, needs a new golden
  // picture as well.
  render::test::expectMatchesGolden(*img, std::string(TAMORELO_TEST_DATA) + "/golden/effects.png");
}

// ----------------------------------------------------------------------- clip playing

rt::ClipPtr framesClip(int n) {
  // A definition with just a name and a frame count is enough here, so the tests need no library
  // symbol and choose the length themselves.
  auto def = std::make_shared<rt::ClipDef>();
  def->name = "test_frames";
  def->totalFrames = n;
  auto c = std::make_shared<rt::Clip>();
  c->initFromDef(def);
  return c;
}

TEST_P(Shell, PlayClipRunsOnTopToTheLastFrameAndCallsTheSlotOnce) {
  auto c = framesClip(10);
  // The clip is stopped on purpose: playClip has to start it itself.
  c->stop();
  int calls = 0, atFrame = 0;
  ctl()->playClip(c, [&] { ++calls, atFrame = c->currentFrame(); });
  EXPECT_EQ(c->parent(), ctl().get());
  // Topmost but for the black frame, which stays over everything.
  EXPECT_EQ(ctl()->getChildIndex(c.get()), ctl()->numChildren() - 2);
  EXPECT_EQ(ctl()->getChildAt(ctl()->numChildren() - 1), ctl()->mc_mask());
  // From frame 1, eight ticks lead to frame 9 and the ninth to frame 10, where the callback is
  // due.
  h.frames(8);
  EXPECT_EQ(calls, 0);
  h.frames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(atFrame, 10);
  // Thirty frames are three times the clip's length, enough for a callback that was still attached
  // to show up again.
  h.frames(30);
  EXPECT_EQ(calls, 1) << "detached at the end";

  // From a start frame.
  auto d = framesClip(10);
  ctl()->playClip(d, [&] { ++calls; }, 6);
  EXPECT_EQ(d->currentFrame(), 6);
  EXPECT_TRUE(d->isPlaying());
  // From frame 6, three ticks lead to 9 and the fourth to 10.
  h.frames(3);
  EXPECT_EQ(calls, 1);
  h.frames(1);
  EXPECT_EQ(calls, 2);
}

TEST_P(Shell, BackPlayClipStepsBackWhereItStandsToFrameOne) {
  auto holder = std::make_shared<rt::Sprite>();
  h.stage().addChild(holder);
  auto c = framesClip(12);
  holder->addChild(c);
  // The clip is left playing, so backPlayClip has to deal with a clip that still moves forward by
  // itself.
  c->gotoAndPlay(5);
  int calls = 0;
  std::vector<int> seen;
  ctl()->backPlayClip(c, [&] { ++calls; });
  EXPECT_EQ(c->parent(), holder.get()) << "not moved";
  // The first tick plays it on to 6 before the step takes it back and stops it.
  for (int i = 0; i < 5; ++i) {
    h.frames(1);
    seen.push_back(c->currentFrame());
  }
  EXPECT_EQ(seen, (std::vector<int>{5, 4, 3, 2, 1}));
  EXPECT_FALSE(c->isPlaying());
  EXPECT_EQ(calls, 0);
  // The callback comes one tick after frame 1 is first shown, not together with it.
  h.frames(1);
  EXPECT_EQ(calls, 1);
  h.frames(10);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(c->currentFrame(), 1);
}

TEST_P(Shell, ASecondRunReplacesThePendingCallbackForBoth) {
  auto fwd = framesClip(6);
  fwd->stop();
  auto back = framesClip(6);
  h.stage().addChild(back);
  back->gotoAndStop(3);
  std::vector<std::string> calls;
  // The controller has a single slot for both directions. The next call overwrites this callback
  // before either run has ended, so "first" is never heard.
  ctl()->playClip(fwd, [&] { calls.push_back("first"); });
  ctl()->backPlayClip(back, [&] { calls.push_back("second"); });
  h.frames(10);
  // The backward run ends first (frame 1 after two steps), the forward one at its frame 6:
  // both call the second callback.
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "second"}));

  // An empty callback in the slot: runs end quietly.
  auto quiet = framesClip(3);
  ctl()->playClip(quiet);
  h.frames(5);
  EXPECT_EQ(calls.size(), 2u);
  // Without a clip no run begins, so the callback given with it has nothing that could call it.
  ctl()->playClip(nullptr, [&] { calls.push_back("none"); });
  ctl()->backPlayClip(nullptr);
  h.frames(2);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_P(Shell, APlayedClipGoesQuietWhenTheControllerIsGone) {
  auto c = framesClip(20);
  // One clip becomes the controller's child and the other stays on the stage, so the second
  // outlives the controller on display with its backward run unfinished.
  auto outside = framesClip(20);
  h.stage().addChild(outside);
  outside->gotoAndStop(20);
  int calls = 0;
  ctl()->playClip(c, [&] { ++calls; });
  ctl()->backPlayClip(outside, [&] { ++calls; });
  ldr->unloadAndStop();
  ldr->removeFromParent();
  root.reset();
  // Either run would have ended within 40 frames: 19 ticks forward from frame 1 to 20, and 20
  // ticks back from frame 20 including the one for the callback.
  h.frames(40);
  EXPECT_EQ(calls, 0);
}


}  // namespace
}  // namespace shelltest
