// Module 7's star game through its artwork on the virtual clock: the first stars and the
// shuffle bag, the power meter's rhythm, catching by the diving shadow's drawn shape, bonus
// seconds, time up during a dive, the star pool across games, and a star symbol that cannot
// be made.
#include <map>

#include "runtime/log.hpp"
#include "tests/minigames/shell_fixture.hpp"

namespace shelltest {
namespace {

using shell::MV_4;

class StarGame : public Shell {
 protected:
  static constexpr double kStep = 1000.0 / 30;  // the meter's tick

  void SetUp() override {
    Shell::SetUp();
    ctl()->setGamePage(ctl()->config().gamePage);  // the package's own game
    toTitle();
  }
  void start() {
    tap(row().startButton);
    ASSERT_EQ(page()->className(), "R826007GameFrame");
  }

  rt::ClipPtr game() const { return clip("mc_game"); }
  // The tuning the game runs with: the expectations below follow it.
  const stars::StarConstants& k() const { return ctl()->constants<stars::StarConstants>(); }
  std::shared_ptr<rt::Sprite> monkey() const { return game()->child<rt::Sprite>("monkey"); }
  rt::ClipPtr shadow() const { return game()->child<rt::Clip>("mc_shadow"); }
  rt::ClipPtr meter() const { return game()->findAs<rt::Clip>("power.mc_power"); }
  static double num(const rt::DisplayObject& o, const char* name) {
    auto v = o.field(name);
    return v ? rt::toNumber(*v) : -1;
  }
  double gameField(const char* name) const { return num(*game(), name); }
  std::string text(const char* name) const { return game()->child<rt::TextField>(name)->text(); }
  std::vector<rt::DisplayPtr> stars() const {
    std::vector<rt::DisplayPtr> out;
    for (const auto& c : game()->children())
      if (c->name() == "star") out.push_back(c);
    return out;
  }
  // Fully shown twinkling stars (catchable, not fading out).
  std::vector<rt::DisplayPtr> shownTwinkles() const {
    std::vector<rt::DisplayPtr> out;
    for (const auto& s : stars())
      if (num(*s, "type") == 1 && s->alpha() == 1 && !num(*s, "fading")) out.push_back(s);
    return out;
  }
  rt::DisplayPtr flyer() const {
    for (const auto& s : stars())
      if (num(*s, "type") == 2) return s;
    return nullptr;
  }

  // Presses the monkey, holds for `holdMs`, releases, and stops on the landing frame: the
  // next frame is the dive's first, with the shadow moved by the monkey's speed.
  void jumpToLanding(double holdMs) {
    h.press(*monkey());
    h.advance(holdMs);
    h.release(*monkey());
    for (int i = 0; i < 60 && !num(*monkey(), "fly"); ++i) h.frames(1);
    ASSERT_TRUE(num(*monkey(), "fly"));
  }
  // Where the shadow will stand on the next dive frame, in the game clip.
  rt::Point nextShadow() const { return {shadow()->x(), shadow()->y() + num(*monkey(), "speed")}; }
  // Every star out of the shadow's way.
  void clearTheWay() {
    for (const auto& s : stars()) s->setPosition(5000, -5000);
  }
};

TEST_P(StarGame, StarsComeAtOnceThenEvery400MsFromTheShuffleBag) {
  start();
  const double every = k().SHOW_TIME * 1000;
  const auto bag = static_cast<std::ptrdiff_t>(k().QUE.size());
  const auto flyersPerBag = std::count(k().QUE.begin(), k().QUE.end(), 2u);
  EXPECT_EQ(text("timeTxt"), std::to_string(k().TIME));
  EXPECT_EQ(text("scoreDisplay"), "0") << "the artwork's text until the first catch";
  ASSERT_EQ(stars().size(), 1u) << "the first star at once";
  h.advance(every - 1);
  EXPECT_EQ(stars().size(), 1u);
  h.advance(1);
  EXPECT_EQ(stars().size(), 2u);
  // Each cycle of draws gives the bag's twinkling stars and its flying star.
  std::vector<int> types{int(num(*stars().back(), "type"))};
  for (int i = 0; i < 3 * bag - 2; ++i) {
    h.advance(every);
    types.push_back(int(num(*game()->getChildAt(game()->numChildren() - 1), "type")));
  }
  // The first star and the rest of three bags.
  types.insert(types.begin(), int(num(*stars().front(), "type")));
  types.resize(static_cast<size_t>(3 * bag));
  for (int b = 0; b < 3; ++b)
    EXPECT_EQ(std::count(types.begin() + b * bag, types.begin() + (b + 1) * bag, 2), flyersPerBag) << b;
  EXPECT_EQ(std::count(types.begin(), types.end(), 0), 0) << "type 0 shows the twinkling frame";
}

TEST_P(StarGame, TheMeterRunsUpAndDownStayingATickAtEachEnd) {
  start();
  auto m = meter();
  ASSERT_TRUE(m);
  const int n = m->totalFrames();
  ASSERT_EQ(n, 20);
  h.press(*monkey());
  EXPECT_TRUE(game()->getChildByName("power")->visible());
  struct Case {
    int ticks;  // meter ticks after the press
    int frame;
  };
  const Case cases[] = {{0, 2},      {1, 3},      {n - 3, n - 1}, {n - 2, n}, {n - 1, n},
                        {n, n - 1},  {2 * n - 3, 2}, {2 * n - 2, 1}, {2 * n - 1, 1},
                        {2 * n, 2},  {3 * n - 2, n}, {3 * n - 1, n}};
  h.advance(1);  // between ticks from here on
  int at = 0;
  for (const auto& c : cases) {
    h.advance((c.ticks - at) * kStep);
    at = c.ticks;
    EXPECT_EQ(m->currentFrame(), c.frame) << "after " << c.ticks << " ticks";
  }
  // Release: the meter goes, its frame kept; the jump's power is the fill times MAX_POWER.
  h.release(*monkey());
  EXPECT_FALSE(game()->getChildByName("power")->visible());
  EXPECT_EQ(m->currentFrame(), n);
  EXPECT_DOUBLE_EQ(num(*monkey(), "power"), k().MAX_POWER);
  h.advance(1000);
  EXPECT_EQ(m->currentFrame(), n) << "the meter stops when hidden";
}

TEST_P(StarGame, TheMeterStaysOnTheStageWhereverTheMonkeyStands) {
  start();
  const auto& k = ctl()->constants<stars::StarConstants>();
  auto power = game()->getChildByName("power");
  ASSERT_TRUE(power);
  const double width = h.stage().stageWidth();
  for (double x : {k.MAX_X.x, 0.0, k.MAX_X.y - 60, k.MAX_X.y}) {
    SCOPED_TRACE(x);
    monkey()->setX(x);
    shadow()->setX(x);
    h.press(*monkey());
    const rt::Rect r = power->getBounds(nullptr);
    EXPECT_GE(r.left(), 0);
    EXPECT_LE(r.right(), width);
    h.release(*monkey());
    for (int i = 0; i < 120 && gameField("lock"); ++i) h.frames(1);
    ASSERT_FALSE(gameField("lock")) << "the jump did not end";
  }
}

TEST_P(StarGame, AQuickReleaseJumpsWithTheSecondFrameAndAFullOneDivesDeep) {
  start();
  h.advance(2000);  // the monkey has reached the finger
  const double restY = monkey()->y(), shadowRest = shadow()->y();
  h.press(*monkey());
  h.release(*monkey());
  EXPECT_DOUBLE_EQ(num(*monkey(), "power"), 2.0 / meter()->totalFrames() * k().MAX_POWER);
  h.advance(2000);
  EXPECT_EQ(gameField("lock"), 0) << "the dive has ended";
  // Full power: 150 px up, 275 px down.
  h.press(*monkey());
  h.advance(19 * kStep + 1);
  h.release(*monkey());
  double top = restY, deepest = shadowRest;
  bool pressedInFlight = false;
  for (int i = 0; i < 60; ++i) {
    h.frames(1);
    top = std::min(top, monkey()->y());
    deepest = std::max(deepest, shadow()->y());
    if (!pressedInFlight && num(*monkey(), "fly")) {
      // A press on the monkey while it dives lands on the lock.
      const int clicks = plays("s_click");
      h.press(*monkey());
      h.release(*monkey());
      EXPECT_EQ(plays("s_click"), clicks);
      pressedInFlight = true;
    }
  }
  EXPECT_DOUBLE_EQ(restY - top, 150);
  EXPECT_DOUBLE_EQ(deepest - shadowRest, 275);
  EXPECT_DOUBLE_EQ(shadow()->y(), shadowRest);
  EXPECT_EQ(plays("s_get"), 2);
  EXPECT_EQ(plays("s_bad"), 2);
  EXPECT_EQ(plays("s_out"), 2);
}

// The shadow's "jump" frame: a body ellipse, a head of radius 28 at (0, 76) outlined 2 px
// wide (its drawn edge at 29), arms beside it; a star counts when its centre lies on that
// drawn shape, not merely in its bounding box.
TEST_P(StarGame, TheDivingShadowCatchesByItsDrawnShape) {
  start();
  h.advance(4500);  // a few twinkling stars fully shown
  ASSERT_GE(shownTwinkles().size(), 3u);
  jumpToLanding(19 * kStep + 1);
  auto twinkles = shownTwinkles();
  clearTheWay();
  const auto s = nextShadow();
  twinkles[0]->setPosition(s.x, s.y + 76 + 28.6);  // just inside the head's drawn edge
  twinkles[1]->setPosition(s.x, s.y + 76 + 29.4);  // just outside it
  twinkles[2]->setPosition(s.x - 52, s.y + 100);   // inside the box, beside the head
  h.frames(1);
  EXPECT_EQ(twinkles[0]->parent(), nullptr) << "caught and back in the pool";
  EXPECT_EQ(twinkles[1]->parent(), game().get());
  EXPECT_EQ(twinkles[2]->parent(), game().get());
  EXPECT_EQ(text("scoreDisplay"), "1");
  EXPECT_EQ(ctl()->lev_index, 1u);
  EXPECT_EQ(plays("s_right"), 1);
  EXPECT_EQ(plays("s_flash"), 0);
}

TEST_P(StarGame, OneDiveFrameCountsEveryStarItTouchesWithOneSoundEach) {
  start();
  // Wait for two flying stars on the way and three shown twinkling ones.
  std::vector<rt::DisplayPtr> flyers;
  for (int i = 0; i < 400 && (flyers.size() < 2 || shownTwinkles().size() < 3); ++i) {
    h.frames(1);
    for (const auto& s : stars())
      if (num(*s, "type") == 2 && std::find(flyers.begin(), flyers.end(), s) == flyers.end())
        flyers.push_back(s);
    // A flyer that arrived may come straight back from the pool as a twinkling star.
    std::erase_if(flyers, [&](const rt::DisplayPtr& f) {
      return f->parent() != game().get() || num(*f, "type") != 2;
    });
  }
  ASSERT_EQ(flyers.size(), 2u);
  jumpToLanding(0);  // a quick jump: both flyers are still on their way when it lands
  auto twinkles = shownTwinkles();
  ASSERT_GE(twinkles.size(), 3u);
  std::erase_if(flyers, [&](const rt::DisplayPtr& f) {
    return f->parent() != game().get() || num(*f, "type") != 2;
  });
  ASSERT_EQ(flyers.size(), 2u);
  const int before = int(gameField("time_now"));
  clearTheWay();
  // The body's middle: a flying star's own step this frame keeps it on the shape.
  const auto s = nextShadow();
  for (int i = 0; i < 3; ++i) twinkles[i]->setPosition(s.x - 10 + 10 * i, s.y + 30);
  for (const auto& f : flyers) f->setPosition(s.x, s.y + 30);
  h.frames(1);
  EXPECT_EQ(ctl()->lev_index, 3u);
  EXPECT_EQ(text("scoreDisplay"), "3");
  EXPECT_EQ(int(gameField("time_now")), before + 2 * static_cast<int>(k().ADD_TIME));
  EXPECT_EQ(text("timeTxt"), std::to_string(before + 2 * static_cast<int>(k().ADD_TIME)));
  EXPECT_EQ(plays("s_right"), 1);
  EXPECT_EQ(plays("s_flash"), 1);
}

TEST_P(StarGame, BonusSecondsAtTheLastSecondKeepTheGameGoing) {
  start();
  while (text("timeTxt") != "1") h.advance(100);
  rt::DisplayPtr f;
  for (int i = 0; i < 30 && !(f = flyer()); ++i) h.frames(1);
  if (!f) GTEST_SKIP() << "no flying star at the last second with this seed";
  jumpToLanding(0);  // the weakest jump: a dive of a few frames
  ASSERT_TRUE(f->parent());
  clearTheWay();
  const auto s = nextShadow();
  f->setPosition(s.x, s.y + 30);
  h.frames(1);
  EXPECT_EQ(text("timeTxt"), std::to_string(1 + k().ADD_TIME));
  h.advance(2000);
  EXPECT_EQ(gameField("game_over"), 0);
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kGameFrame);
  h.advance((k().ADD_TIME - 1) * 1000.0);
  EXPECT_EQ(gameField("game_over"), 1);
}

TEST_P(StarGame, TimeUpDuringADiveLeavesTheMonkeyStandingWhereItIs) {
  start();
  while (text("timeTxt") != "2") h.advance(100);
  h.advance(400);
  jumpToLanding(19 * kStep + 1);
  for (int i = 0; i < 40 && !gameField("game_over"); ++i) h.frames(1);
  ASSERT_EQ(gameField("game_over"), 1);
  EXPECT_EQ(text("timeTxt"), "0");
  EXPECT_EQ(gameField("catchable"), 0);
  EXPECT_TRUE(stars().empty()) << "every star back in the pool";
  const double y = shadow()->y(), x = monkey()->x();
  const unsigned score = ctl()->lev_index;
  EXPECT_GT(y, 128) << "stopped in the dive";
  EXPECT_EQ(shadow()->currentLabel(), "stand");
  EXPECT_EQ(monkey()->findAs<rt::Clip>("mc_monkey")->currentLabel(), "stand");
  h.move(100, 300);
  h.press(*monkey());
  h.release(*monkey());
  h.advance(1400);
  EXPECT_DOUBLE_EQ(shadow()->y(), y);
  EXPECT_DOUBLE_EQ(monkey()->x(), x);
  EXPECT_EQ(ctl()->lev_index, score);
  EXPECT_EQ(plays("s_out"), 0) << "the dive's end never came";
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kGameFrame);
  h.advance(100);
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kEndFrame);
}

TEST_P(StarGame, APooledStarIsSetUpAfreshInTheNextGame) {
  start();
  h.advance(60000 + 1500);  // time up and the hand-off: every star goes back to the pool
  ASSERT_EQ(ctl()->currentFrame(), MV_4::kEndFrame);
  ASSERT_FALSE(ctl()->recycle_star.empty());
  struct Was {
    double x, y, scaleX, redMultiplier, lifeMs;
  };
  std::map<const shell::Actor*, Was> was;
  for (const auto& s : ctl()->recycle_star)
    was[s.get()] = {s->x(), s->y(), s->scaleX(), s->colorTransform().redMultiplier,
                    num(*s, "lifeMs")};
  const auto oldest = ctl()->recycle_star.front();
  const size_t pooled = ctl()->recycle_star.size();
  tap("replayBtn");
  auto first = stars();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], oldest) << "the oldest pooled star comes first";
  EXPECT_EQ(ctl()->recycle_star.size(), pooled - 1);
  // Fresh set-up whatever it was before.
  const auto& w = was[oldest.get()];
  const bool twinkles = num(*oldest, "type") == 1;
  EXPECT_TRUE(w.x != oldest->x() || w.y != oldest->y());
  EXPECT_TRUE(w.lifeMs != num(*oldest, "lifeMs") || w.redMultiplier != oldest->colorTransform().redMultiplier);
  if (twinkles) {
    EXPECT_EQ(oldest->alpha(), 0) << "fades in from nothing";
    EXPECT_GT(oldest->scaleX(), 0);
    EXPECT_GE(oldest->x(), -440);
    EXPECT_LE(oldest->x(), 415);
  }
  // Over a whole game every star reused or new is in range and fades or flies.
  for (int i = 0; i < 60; ++i) {
    h.advance(400);
    for (const auto& s : stars()) {
      const double sc = std::abs(s->scaleX());
      EXPECT_GE(sc, 0.5);
      EXPECT_LT(sc, 1.0);
      EXPECT_EQ(s->scaleY(), sc);
      const double m = s->colorTransform().redMultiplier;
      EXPECT_GE(m, 0.2 - 1e-9);
      EXPECT_LE(m, 0.49 + 1e-9);
      EXPECT_GE(num(*s, "lifeMs"), 3000);
      EXPECT_LE(num(*s, "lifeMs"), 7000);
    }
  }
}

TEST_P(StarGame, AStarSymbolThatCannotBeMadeIsLoggedOnceAndTheGameGoesOn) {
  // What the pool holds once the star symbol was missing: a star without a skin.
  h.clearLog();
  auto empty = ctl()->config().star();
  empty->sInit(*ctl(), ctl()->getLoaderElement("R826007_no_such_star", MV_4::LOADER));
  ctl()->recycle_star.push_back(empty);
  ASSERT_EQ(h.logLines().size(), 1u);
  start();
  h.advance(10000);
  EXPECT_EQ(h.logLines().size(), 1u) << "no look-up per star";
  EXPECT_TRUE(stars().empty());
  EXPECT_EQ(ctl()->recycle_star.size(), 1u);
  EXPECT_EQ(text("timeTxt"), "50");
  jumpToLanding(200);
  h.advance(2000);
  EXPECT_EQ(gameField("lock"), 0);
  h.advance(51000);
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kEndFrame);
  EXPECT_EQ(ctl()->findAs<rt::TextField>("mc_end.txt_info")->text(), "0");
}

INSTANTIATE_TEST_SUITE_P(Modules, StarGame, ::testing::Values(bothModules()[1]), moduleName);

}  // namespace
}  // namespace shelltest
