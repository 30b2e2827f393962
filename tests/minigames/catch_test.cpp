// Module 6's catch game on the virtual clock: the boy walking in and steered by the pointer,
// crossings that score and speed the monkeys up, the drops on stretchy tails, the catch and
// the hand-off to the end page, and the game closed at any moment.
#include <algorithm>
#include <cmath>
#include <set>

#include "minigames/catch_game/catch_game.hpp"
#include "tests/minigames/shell_fixture.hpp"

namespace shelltest {
namespace {

using catchgame::R826006Boy;
using catchgame::R826006GameFrame;
using catchgame::R826006Monkey;
using shell::MV_4;

// Game clip x plus 512 gives stage x: a press at -500 in the clip lands at 12 on the stage.
constexpr double kGameX = 512;  // the game clip's origin on the stage

class CatchGame : public Shell {
 public:
  void SetUp() override {
    Shell::SetUp();
    startGame();
    ASSERT_TRUE(boy());
    ASSERT_GE(monkeys(), 3u) << "the tests pair each monkey with two others";
  }
  // The package's own game page, through the start page and the title.
  void startGame() {
    ctl()->setGamePage(ctl()->config().gamePage);
    toTitle();
    tap(row().startButton);
    ASSERT_TRUE(game());
  }
  std::shared_ptr<R826006GameFrame> game() const { return page<R826006GameFrame>(); }
  // The tuning the game runs with: the expectations below follow it.
  const catchgame::CatchConstants& k() const { return ctl()->constants<catchgame::CatchConstants>(); }
  // A drop's first speed and its tail's softness after this many crossings.
  double dropSpeed(unsigned level) const {
    return k().SPEED + std::min(level, k().MAX_SPEED_LEV) * k().ADD_SPEED;
  }
  double softness(unsigned level) const { return k().POWER.at(std::min<size_t>(level, k().POWER.size() - 1)); }
  rt::ClipPtr gameClip() const { return clip("mc_game"); }
  rt::ClipPtr boy() const { return gameClip()->child<rt::Clip>("mc_boy_"); }
  // Shared with the page, so a test that reads a monkey after an early hand-off (a failed
  // expectation) reports that failure instead of reading freed memory.
  // As many as the artwork holds.
  size_t monkeys() const { return game() ? game()->vec_monkey.size() : 0; }
  std::shared_ptr<R826006Monkey> monkey(size_t i) const {
    auto g = game();
    if (!g || i >= g->vec_monkey.size()) {
      ADD_FAILURE() << "no monkey " << i << " on the game page";
      return std::make_shared<R826006Monkey>(std::make_shared<catchgame::CatchScene>());
    }
    return g->vec_monkey[i];
  }
  std::string score() const { return gameClip()->child<rt::TextField>("scoreDisplay")->text(); }
  double stageY() const { return gameClip()->y() + 200; }
  // The pointer on the stage at game clip x.
  void pressAt(double gx) { h.press(gx + kGameX, stageY()); }
  void moveTo(double gx) { h.move(gx + kGameX, stageY()); }
  void releaseAt(double gx) { h.release(gx + kGameX, stageY()); }
  void arrive() {
    for (int i = 0; i < 40 && !arrived(); ++i) h.frames(1);
    ASSERT_TRUE(arrived());
  }
  bool arrived() { return !game()->lock() && h.stage().has(rt::Ev::PointerDown, "R826006.stageDownFun"); }
  // The boy steered to the left edge and across; returns once he has crossed.
  void cross() {
    arrive();
    const unsigned before = game()->lev_index();
    pressAt(-500);
    for (int i = 0; i < 120 && game()->lev_index() == before; ++i) h.frames(1);
    ASSERT_EQ(game()->lev_index(), before + 1);
    releaseAt(-500);
  }
  // A monkey dropping at once from just above the boy's hit rectangle.
  void dropOnBoy(const std::shared_ptr<R826006Monkey>& m, double dx = 0) {
    auto hit = game()->scene().mc_hit.lock();
    ASSERT_TRUE(hit);
    m->content()->setX(boy()->x() + dx);
    m->content()->setY(boy()->y() + hit->y() + 1);
    m->initDown();
  }
  bool caught() const { return boy()->currentLabel() == "lose" || boy()->currentLabel() == "end"; }
};

TEST_P(CatchGame, TheBoyWalksInLockedAndArrivesToBeSteered) {
  EXPECT_EQ(game()->className(), "R826006GameFrame");
  EXPECT_EQ(main()->GameStart, "YES");
  EXPECT_EQ(score(), "0");
  EXPECT_FALSE(gameClip()->getChildByName("btn_speed")->visible());
  EXPECT_TRUE(game()->lock());
  EXPECT_TRUE(playing(row().music));
  const double in = k().BOY_RIGHT_X, stop = k().BOY_RIGHT_STOPX, step = k().BOY_NORMAL_SPEED;
  EXPECT_EQ(boy()->x(), in);
  EXPECT_EQ(boy()->currentLabel(), "move");
  // A press (and holding on) before the arrival does not steer him.
  pressAt(-300);
  const int steps = static_cast<int>(std::ceil((in - stop) / step)) - 1;  // the last one stops
  h.frames(steps);
  EXPECT_EQ(boy()->x(), in - steps * step);
  EXPECT_TRUE(game()->lock());
  h.frames(1);
  EXPECT_EQ(boy()->x(), stop);
  EXPECT_EQ(boy()->currentLabel(), "wait");
  EXPECT_FALSE(game()->lock());
  moveTo(-300);
  h.frames(10);
  EXPECT_EQ(boy()->x(), stop) << "held from before the arrival";
  releaseAt(-300);
  pressAt(-300);
  h.frames(10);
  EXPECT_EQ(boy()->x(), stop - 10 * step);
  EXPECT_EQ(boy()->currentLabel(), "move");
}

TEST_P(CatchGame, SteeringFollowsThePointerUntilTheRelease) {
  struct Case {
    const char* what;
    double from, pointer;
    int frames;
    double x;
    const char* label;
  };
  // Worked through: 440 - 5 * 12 = 380 and 0 + 3 * 12 = 36. From 200 to 191 only 9 px are left,
  // less than a step, so he lands on the pointer. From 100 to 40 takes five steps and the sixth
  // frame finds him waiting. From 400 he passes 412, 424 and 436, then stops at 440 although the
  // pointer is at 700.
  const Case cases[] = {
      {"towards the pointer, 12 a frame", 440, 100, 5, 380, "move"},
      {"right towards the pointer", 0, 200, 3, 36, "move"},
      {"within 12 px: placed on it at once", 200, 191, 1, 191, "wait"},
      {"arrives on the pointer and waits there", 100, 40, 6, 40, "wait"},
      {"right of 440: to 440 and no further", 400, 700, 10, 440, "wait"},
  };
  arrive();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Setting x directly makes each row independent of where the row before it ended.
    boy()->setX(c.from);
    pressAt(c.pointer);
    h.frames(c.frames);
    EXPECT_DOUBLE_EQ(boy()->x(), c.x);
    EXPECT_EQ(boy()->currentLabel(), c.label);
    releaseAt(c.pointer);
    EXPECT_EQ(boy()->currentLabel(), "wait");
    const double at = boy()->x();
    h.frames(3);
    EXPECT_EQ(boy()->x(), at) << "stops on the release";
  }
  // Moving the held pointer turns him round.
  boy()->setX(0);
  pressAt(-200);
  h.frames(2);
  moveTo(200);
  // Two steps left reach -24, and two steps right after the move bring him back to 0.
  h.frames(2);
  EXPECT_EQ(boy()->x(), 0);
  releaseAt(200);
}

TEST_P(CatchGame, ACrossingScoresAndTheBoyComesInAgain) {
  cross();
  EXPECT_EQ(score(), "1");
  EXPECT_EQ(ctl()->lev_index, 1u);
  EXPECT_TRUE(playing("s_get"));
  EXPECT_LE(boy()->x(), k().BOY_LEFT_STARTX);
  EXPECT_FALSE(game()->lock()) << "input stays unlocked during the walk";
  // Walks off to the left by himself; presses do nothing meanwhile.
  pressAt(300);
  double last = boy()->x();
  bool reappeared = false;
  for (int i = 0; i < 40 && !arrived(); ++i) {
    h.frames(1);
    if (boy()->x() > last) {
      EXPECT_EQ(boy()->x(), k().BOY_RIGHT_X) << "reappears at the right";
      reappeared = true;
    } else {
      const double stop = k().BOY_RIGHT_STOPX;
      EXPECT_EQ(last - boy()->x(), boy()->x() == stop ? last - stop : k().BOY_NORMAL_SPEED);
    }
    last = boy()->x();
  }
  releaseAt(300);
  EXPECT_TRUE(reappeared);
  EXPECT_TRUE(arrived());
  EXPECT_EQ(boy()->x(), 440);
  cross();
  EXPECT_EQ(score(), "2");
}

TEST_P(CatchGame, EveryMonkeyDropsOnceBeforeAnyDropsAgain) {
  game()->mc_boy->content()->setX(440);  // far from every monkey: nobody is caught
  std::vector<R826006Monkey*> order;
  for (int cycle = 0; cycle < 3; ++cycle) {
    std::set<R826006Monkey*> seen;
    for (size_t k = 0; k < monkeys(); ++k) {
      h.advance(R826006GameFrame::kDropMs);
      R826006Monkey* ready = nullptr;
      for (auto& m : game()->vec_monkey)
        if (m->item()->currentLabel() == "ready") ready = m.get();
      ASSERT_TRUE(ready) << "cycle " << cycle << " drop " << k;
      EXPECT_TRUE(seen.insert(ready).second) << "twice in one cycle";
      order.push_back(ready);
    }
  }
  const auto n = static_cast<std::ptrdiff_t>(monkeys());
  EXPECT_FALSE(std::equal(order.begin(), order.begin() + n, order.begin() + n) &&
               std::equal(order.begin(), order.begin() + n, order.begin() + 2 * n))
      << "the bag is drawn at random";
  // Picked again (the bag refilled) just before its own drop was due: it still warns 3000 ms.
  game()->clear();
  auto m = monkey(2);
  m->over = false;
  m->playDown();
  h.advance(R826006Monkey::kReadyMs - 100);
  m->playDown();
  h.advance(200);
  EXPECT_EQ(m->item()->currentLabel(), "ready");
  h.advance(R826006Monkey::kReadyMs - 200);
  EXPECT_EQ(m->item()->currentFrame(), 1) << "and then drops";
  EXPECT_GT(m->speed, 0);
}

TEST_P(CatchGame, ALevelSetsTheDropSpeedAndTheTailSoftness) {
  // Each crossing speeds the drop up to the top level and softens the tail to its last one.
  auto m = monkey(0);
  ASSERT_LT(k().POWER.size(), 9u);
  ASSERT_LT(k().MAX_SPEED_LEV, 9u);
  double last = 0;
  for (unsigned level : {0u, 1u, 2u, 3u, 4u, 9u}) {
    SCOPED_TRACE(level);
    ctl()->lev_index = level;
    m->initDown();
    EXPECT_EQ(m->speed, dropSpeed(level));
    EXPECT_EQ(m->power, softness(level));
    EXPECT_EQ(m->item()->currentFrame(), 1);
    if (level > k().MAX_SPEED_LEV) {
      EXPECT_EQ(m->speed, last) << "no faster past the top level";
    } else if (level > 0) {
      EXPECT_GT(m->speed, last);
    }
    last = m->speed;
  }
  EXPECT_EQ(m->power, k().POWER.back());
}

TEST_P(CatchGame, ADropStretchesTheTailAndBouncesBackToRest) {
  auto m = monkey(1);
  auto tail = m->tail();
  ASSERT_TRUE(tail);
  const double top = m->init_y + m->tail_y;  // the tail's upper end in the game clip
  m->initDown();
  double lowest = m->init_y;
  for (int f = 0; f < 200; ++f) {
    h.frames(1);
    const double y = m->content()->y();
    lowest = std::max(lowest, y);
    if (y > m->init_y) {
      EXPECT_NEAR(tail->height(), m->init_h + (y - m->init_y), 1e-6);
      EXPECT_NEAR(m->content()->y() + tail->y(), top, 1e-6) << "frame " << f;
    }
  }
  EXPECT_GT(lowest, m->init_y + 60);
  EXPECT_NEAR(m->content()->y(), m->init_y, 2) << "settles at its rest height";
  EXPECT_TRUE(m->dropping()) << "the motion stays attached";

  // Picked again while bouncing: the new speed, one motion.
  ctl()->lev_index = 3;
  m->initDown();
  h.frames(4);
  m->initDown();
  const double y0 = m->content()->y();
  h.frames(1);
  EXPECT_DOUBLE_EQ(m->content()->y() - y0, dropSpeed(3));
}

TEST_P(CatchGame, TheHitTestIsStrictlyInsideTheBoysRectangle) {
  arrive();
  auto hit = game()->scene().mc_hit.lock();
  ASSERT_TRUE(hit);
  ASSERT_EQ(hit->parent(), boy().get());
  const double left = boy()->x() + hit->x(), top = boy()->y() + hit->y();
  const double w = hit->width(), hgt = hit->height();
  ASSERT_GT(w, 20);
  ASSERT_GT(hgt, 20);
  struct Case {
    double x, y;
    bool hits;
  };
  const Case cases[] = {
      {left + w / 2, top + hgt / 2, true}, {left + 0.5, top + 0.5, true},
      {left, top + hgt / 2, false},        {left + w, top + hgt / 2, false},
      {left + w / 2, top, false},          {left + w / 2, top + hgt, false},
      {left - 1, top + 1, false},          {left + w / 2, top + hgt + 5, false},
  };
  auto m = monkey(0);
  for (const auto& c : cases) {
    m->content()->setPosition(c.x, c.y);
    EXPECT_EQ(m->checkHit(), c.hits) << c.x << "," << c.y;
  }
  m->content()->setPosition(left + w / 2, top + hgt / 2);
  game()->scene().mc_hit.reset();
  EXPECT_FALSE(m->checkHit()) << "no hit rectangle, no catch";
}

// The four monkeys each catch the boy: the catch, its animation and the hand-off.
TEST_P(CatchGame, ACatchEndsTheGameAfterTheCatchAnimation) {
  const size_t n = monkeys();
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      tap("replayBtn");
      ASSERT_TRUE(game());
    }
    arrive();
    cross();
    arrive();
    auto catcher = monkey(i);
    // Another monkey waiting with its "ready" face, one more dropping elsewhere.
    auto waiting = monkey((i + 1) % n);
    auto falling = monkey((i + 2) % n);
    waiting->playDown();
    falling->initDown();
    dropOnBoy(catcher);
    h.frames(1);
    ASSERT_TRUE(caught());
    EXPECT_EQ(boy()->currentLabel(), "lose");
    EXPECT_TRUE(playing("s_out"));
    EXPECT_TRUE(game()->lock());
    EXPECT_EQ(catcher->item()->currentLabel(), "get");
    EXPECT_FALSE(catcher->dropping());
    const int last = catcher->item()->totalFrames();  // each monkey's animation has its length
    for (auto& m : game()->vec_monkey) EXPECT_TRUE(m->over);
    EXPECT_NE(waiting->item()->currentLabel(), "ready");
    EXPECT_FALSE(h.stage().has(rt::Ev::PointerDown, "R826006.stageDownFun"));
    // The drops have stopped: nobody shows "ready" again, the waiting one never drops.
    const double wy = waiting->content()->y();
    h.frames(last - 6);
    EXPECT_EQ(boy()->currentLabel(), "lose");
    h.frames(2);
    EXPECT_EQ(catcher->item()->currentFrame(), last);
    EXPECT_FALSE(catcher->item()->isPlaying());
    EXPECT_EQ(boy()->currentLabel(), "end");
    EXPECT_TRUE(playing("s_bad"));
    const double cx = catcher->content()->x();
    for (auto& m : game()->vec_monkey) {
      if (m == catcher) continue;
      EXPECT_EQ(m->item()->currentLabel(), m->content()->x() > cx ? "left" : "right");
    }
    EXPECT_TRUE(game()->handOffPending());
    h.advance(1400);
    EXPECT_EQ(ctl()->currentFrame(), MV_4::kGameFrame);
    EXPECT_EQ(waiting->content()->y(), wy);
    EXPECT_LT(std::abs(falling->speed), 0.5) << "its motion has died away";
    h.advance(100);
    ASSERT_EQ(ctl()->currentFrame(), MV_4::kEndFrame);
    EXPECT_EQ(ctl()->findAs<rt::TextField>("mc_end.txt_info")->text(), "1");
    EXPECT_EQ(main()->GameStart, "NO");
  }
  // Replay: the score shows "0" at once, a fresh page and boy.
  tap("replayBtn");
  EXPECT_EQ(score(), "0");
  EXPECT_EQ(boy()->currentLabel(), "move");
  EXPECT_EQ(ctl()->lev_index, 0u);
}

TEST_P(CatchGame, TheLaughingMonkeySitsOnTheBoyItCaught) {
  const size_t monkeys = game()->vec_monkey.size();
  for (size_t i = 0; i < monkeys; ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      tap("replayBtn");
      ASSERT_TRUE(game());
    }
    arrive();
    auto item = monkey(i)->item();
    dropOnBoy(monkey(i));
    h.frames(1);
    ASSERT_TRUE(caught());
    // Through the whole dance the monkey's drawing reaches down into the boy's hit
    // rectangle, where its feet caught him.
    auto hit = game()->scene().mc_hit.lock();
    ASSERT_TRUE(hit);
    for (int f = item->currentFrame(); f < item->totalFrames(); ++f) {
      const rt::Rect m = item->getBounds(nullptr), b = hit->getBounds(nullptr);
      ASSERT_GT(m.bottom(), b.top()) << "frame " << f;
      h.frames(1);
    }
    h.advance(shell::GameFrame::kHandOffMs + 100);
    ASSERT_EQ(ctl()->currentFrame(), MV_4::kEndFrame);
  }
}

// A monkey more, made as the artwork generator makes each: its own hanging clip and its
// own faces symbol, copies of the first monkey's under the next numbers.
void addMonkey(rt::Clip& game, const std::string& code, int n) {
  auto& lib = rt::library();
  const std::string item = code + "_MonkeyItem" + std::to_string(n);
  const std::string hanging = code + "_Monkey" + std::to_string(n);
  auto itemDef = std::make_shared<rt::ClipDef>(*lib.clipDef(code + "_MonkeyItem0"));
  itemDef->name = item;
  auto hangingDef = std::make_shared<rt::ClipDef>(*lib.clipDef(code + "_Monkey0"));
  hangingDef->name = hanging;
  for (auto& p : hangingDef->placements)
    if (p.symbol == code + "_MonkeyItem0") p.symbol = item;
  lib.addClip(itemDef);
  lib.addClip(hangingDef);
  auto monkey = lib.make(hanging);
  ASSERT_TRUE(monkey);
  monkey->setName("mc_item_" + std::to_string(n));
  auto first = game.getChildByName("mc_item_0");
  monkey->setPosition(first->x() + 100, first->y());
  game.addChild(monkey);
}

TEST_P(CatchGame, AMonkeyAddedToTheArtworkCatchesAndEndsTheGameLikeTheOthers) {
  const size_t before = game()->vec_monkey.size();
  ctl()->setGamePage([this, before] {
    addMonkey(*gameClip(), row().code, static_cast<int>(before));
    return ctl()->config().gamePage();
  });
  ctl()->gotoAndStop("end");
  tap("replayBtn");
  ASSERT_TRUE(game());
  ASSERT_EQ(game()->vec_monkey.size(), before + 1);
  arrive();
  auto added = monkey(before);
  dropOnBoy(added);
  h.frames(1);
  ASSERT_TRUE(caught());
  EXPECT_EQ(added->item()->currentLabel(), "get");
  h.frames(added->item()->totalFrames());
  EXPECT_EQ(boy()->currentLabel(), "end") << "the catch animation has ended";
  h.advance(shell::GameFrame::kHandOffMs);
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kEndFrame);
}

TEST_P(CatchGame, TwoMonkeysOnTheBoyAtOnceCatchHimOnce) {
  arrive();
  int catches = 0;
  // Counts the Complete events of all the monkeys together, so a second catch by a different
  // monkey would show as well.
  for (auto& m : game()->vec_monkey) m->on(rt::Ev::Complete, "count", [&](rt::Event&) { ++catches; });
  // The offsets of 5 px to either side put both monkeys inside the rectangle for the same frame.
  dropOnBoy(monkey(0), -5);
  dropOnBoy(monkey(3), 5);
  h.frames(3);
  EXPECT_EQ(catches, 1);
  h.advance(3000);
  EXPECT_EQ(catches, 1);
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kEndFrame);
}

TEST_P(CatchGame, CaughtWhileWalkingInAfterACrossingKeepsThatCrossing) {
  cross();
  // walk off and in again until he is back on the scene's right
  for (int i = 0; i < 30 && !(boy()->x() < 560 && boy()->x() > 500); ++i) h.frames(1);
  ASSERT_TRUE(game()->mc_boy->moving);
  auto m = monkey(3);
  dropOnBoy(m, -12);  // the boy steps first, then the monkey
  h.frames(1);
  ASSERT_TRUE(caught());
  EXPECT_FALSE(game()->mc_boy->moving);
  const double at = boy()->x();
  h.frames(5);
  EXPECT_EQ(boy()->x(), at) << "he stops where he was caught";
  EXPECT_EQ(boy()->currentLabel(), "lose");
  h.advance(3000);
  ASSERT_EQ(ctl()->currentFrame(), MV_4::kEndFrame);
  EXPECT_EQ(ctl()->findAs<rt::TextField>("mc_end.txt_info")->text(), "1");
}

TEST_P(CatchGame, WithoutAHitRectangleNobodyCatchesAndFiveCrossingsReachTheTopSpeed) {
  game()->scene().mc_hit.reset();
  for (int i = 0; i < 5; ++i) cross();
  EXPECT_EQ(score(), "5");
  h.advance(2 * R826006GameFrame::kDropMs);
  R826006Monkey* dropped = nullptr;
  for (auto& m : game()->vec_monkey)
    if (m->dropping()) dropped = m.get();
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->power, 50);
  EXPECT_FALSE(caught());
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kGameFrame);
}

TEST_P(CatchGame, GameCloseStopsEverythingInAnyState) {
  struct Case {
    const char* when;
    void (*reach)(CatchGame&);
  };
  const Case cases[] = {
      {"while the boy walks in", [](CatchGame&) {}},
      {"while steering", [](CatchGame& t) {
         t.arrive();
         t.pressAt(-100);
         t.h.frames(3);
       }},
      {"during the catch animation", [](CatchGame& t) {
         t.arrive();
         t.dropOnBoy(t.monkey(2));
         t.h.frames(2);
       }},
      {"during the hand-off", [](CatchGame& t) {
         t.arrive();
         t.dropOnBoy(t.monkey(2));
         t.h.advance(1500);
         ASSERT_TRUE(t.game()->handOffPending());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    open();
    startGame();
    monkey(0)->playDown();
    c.reach(*this);
    auto g = game();
    module()->TimeOff();
    EXPECT_FALSE(playing(row().music));
    EXPECT_FALSE(g->handOffPending());
    EXPECT_FALSE(h.stage().has(rt::Ev::PointerDown, "R826006.stageDownFun"));
    EXPECT_FALSE(h.stage().has(rt::Ev::PointerUp, "R826006.stageUpFun"));
    h.advance(10000);
    EXPECT_EQ(ctl()->currentFrame(), MV_4::kGameFrame) << "the end page never comes";
    for (auto& m : g->vec_monkey) EXPECT_NE(m->item()->currentLabel(), "ready");
    releaseAt(-100);
    ldr->unloadAndStop();
    h.advance(5000);
  }
}

TEST_P(CatchGame, AGameClipWithoutMonkeysOrWithAMonkeyGoneStillRuns) {
  arrive();
  // One monkey's clip leaves the stage in the middle of the game: its drops do nothing.
  auto gone = monkey(1)->content();
  gone->removeFromParent();
  monkey(1)->playDown();
  h.advance(4 * R826006GameFrame::kDropMs);
  dropOnBoy(monkey(1));
  h.frames(5);
  EXPECT_FALSE(caught()) << "a monkey off the stage does not move";
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kGameFrame);
  dropOnBoy(monkey(0));
  h.frames(1);
  EXPECT_TRUE(caught());
  h.advance(3000);
  EXPECT_EQ(ctl()->currentFrame(), MV_4::kEndFrame);

  // A game clip with no monkey at all: the drop pick has an empty bag to draw from.
  tap("replayBtn");
  ctl()->clearPage();
  for (size_t i = 0; auto item = gameClip()->getChildByName("mc_item_" + std::to_string(i)); ++i)
    item->removeFromParent();
  auto bare = std::make_shared<R826006GameFrame>();
  ctl()->as_frame = bare;
  bare->sInit(*ctl());
  EXPECT_TRUE(bare->vec_monkey.empty());
  h.advance(4 * R826006GameFrame::kDropMs);
  EXPECT_TRUE(bare->arr_monkey.empty());
  pressAt(-100);
  h.frames(5);
  EXPECT_LT(boy()->x(), 440) << "the boy is still steered";
  releaseAt(-100);
}

// The actors by themselves.
TEST_P(CatchGame, TheBoyLeavesFromWhereHeIsAndPauseNeedsAWalk) {
  auto skin = boy();
  auto fresh = std::make_shared<R826006Boy>(std::make_shared<catchgame::CatchScene>());
  fresh->sInit(*ctl(), skin);
  skin->gotoAndStop("lose");
  fresh->pause();
  EXPECT_EQ(skin->currentLabel(), "lose") << "pause on a boy that never walked";
  EXPECT_FALSE(fresh->moving);
  game()->clear();  // the page's own boy stands still
  game()->mc_boy->pause();
  skin->setX(-450);
  fresh->outStage();
  h.frames(1);
  EXPECT_EQ(skin->x(), -462);
  EXPECT_EQ(skin->currentLabel(), "move");
  int frames = 1;
  while (skin->x() < 0 && frames < 30) {
    h.frames(1);
    ++frames;
  }
  EXPECT_EQ(skin->x(), 595);
  EXPECT_EQ(frames, 12) << "eleven steps to -582, then in again";
}

TEST_P(CatchGame, TheArtworkHoldsTheGamesNames) {
  auto g = gameClip();
  for (const char* n : {"mc_boy_", "scoreDisplay", "btn_speed"}) EXPECT_TRUE(g->getChildByName(n)) << n;
  // Every monkey the artwork holds is in the game: numbered from 0 without a gap.
  const auto named = std::count_if(g->children().begin(), g->children().end(),
                                   [](const rt::DisplayPtr& c) { return c->name().rfind("mc_item_", 0) == 0; });
  EXPECT_EQ(static_cast<size_t>(named), monkeys());
  auto b = boy();
  auto hit = b->getChildByName("mc_hit");
  for (const char* label : {"wait", "move", "lose", "end"}) {
    b->gotoAndStop(label);
    EXPECT_EQ(b->currentFrameLabel(), label);
    EXPECT_EQ(b->getChildByName("mc_hit"), hit) << "one hit rectangle on every frame";
  }
  for (size_t i = 0; i < monkeys(); ++i) {
    auto item = monkey(i)->item();
    ASSERT_TRUE(item);
    for (const char* label : {"ready", "left", "right", "get"}) EXPECT_GT(item->frameOfLabel(label), 1) << label;
    ASSERT_TRUE(monkey(i)->tail());
    EXPECT_GT(monkey(i)->init_h, 100);
    EXPECT_LT(monkey(i)->init_y, k().LINE) << "the monkeys rest above the line";
  }
}

// Only the first entry of bothModules() is used, so the suite runs once, for that module.
INSTANTIATE_TEST_SUITE_P(Module6, CatchGame, ::testing::Values(bothModules()[0]), moduleName);

}  // namespace
}  // namespace shelltest
