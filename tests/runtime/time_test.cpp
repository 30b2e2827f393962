// Timers, the Timer object and tweens on the virtual clock.
#include <gtest/gtest.h>

#include "tests/support/harness.hpp"

using namespace rt;
using rt::test::Harness;

TEST(Timers, OneShotRepeatingAndClearing) {
  Harness h;
  std::vector<double> at;
  TimerId once = setTimeout([&] { at.push_back(h.now()); }, 500);
  TimerId every = setInterval([&] { at.push_back(-h.now()); }, 300);
  h.advance(1000);
  EXPECT_EQ(at, (std::vector<double>{-300, 500, -600, -900}));
  clearInterval(every);
  EXPECT_EQ(every, 0u);
  clearInterval(every);  // harmless twice
  clearTimeout(once);    // harmless after it fired
  h.advance(60000);      // a minute of virtual time costs nothing
  EXPECT_EQ(at.size(), 4u);
}

TEST(Timers, TimerObjectCountsAndCompletes) {
  Harness h;
  auto t = std::make_shared<Timer>(1000, 3);
  int ticks = 0, done = 0;
  t->on(Ev::Timer, "t", [&](Event&) { ++ticks; });
  t->on(Ev::TimerComplete, "t", [&](Event&) { ++done; });
  t->start();
  EXPECT_TRUE(t->running());
  h.advance(5000);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(t->running());
  t->reset();
  EXPECT_EQ(t->currentCount(), 0);
  t->start();
  h.advance(1500);
  t->stop();
  h.advance(5000);
  EXPECT_EQ(ticks, 4);
}

TEST(Tweens, EaseOutCurvesAndTheRuntimeHoldsThemUntilTheEnd) {
  Harness h;
  auto s = std::make_shared<Sprite>();
  h.stage().addChild(s);
  bool complete = false;
  {
    auto tw = tween(s, TweenProp::Y, Ease::RegularOut, 0, 200, 1000);
    tw->on(Ev::Complete, "c", [&](Event&) { complete = true; });
  }  // nobody keeps the tween: the runtime does
  h.advance(500);
  EXPECT_NEAR(s->y(), 150, 8);  // regular ease-out: 3/4 of the way at half time
  h.advance(600);
  EXPECT_DOUBLE_EQ(s->y(), 200);
  EXPECT_TRUE(complete);
  EXPECT_EQ(h.runtime().tweens().active(), 0u);
  tween(s, TweenProp::Y, Ease::ElasticOut, 200, 0, 2000);
  double minY = 200;
  for (int i = 0; i < 70; ++i) {
    h.frames(1);
    minY = std::min(minY, s->y());
  }
  EXPECT_LT(minY, 0);  // elastic overshoots its target
  EXPECT_DOUBLE_EQ(s->y(), 0);
  EXPECT_DOUBLE_EQ(easeValue(Ease::ElasticOut, 0, 0, 1, 1000), 0);
}

// Two moves of one value overlapping (a module's and the host's): the newer one wins, from
// where the value stands, and the older one neither completes nor writes again.
TEST(Tweens, ANewTweenOfTheSamePropertyReplacesTheRunningOne) {
  Harness h;
  auto s = std::make_shared<Sprite>();
  h.stage().addChild(s);
  bool firstCompleted = false;
  auto first = tween(s, TweenProp::Y, Ease::RegularOut, 0, 200, 1000);
  first->on(Ev::Complete, "c", [&](Event&) { firstCompleted = true; });
  auto fade = tween(s, TweenProp::Alpha, Ease::None, 0, 1, 1000);  // another property: kept
  h.advance(300);
  double mid = s->y();
  ASSERT_GT(mid, 0);
  auto second = tween(s, TweenProp::Y, Ease::RegularOut, mid, 0, 2000);
  EXPECT_FALSE(first->running());
  EXPECT_TRUE(fade->running());
  h.advance(2100);
  EXPECT_DOUBLE_EQ(s->y(), 0);
  EXPECT_FALSE(firstCompleted);
  EXPECT_DOUBLE_EQ(s->alpha(), 1);
  // Another object's tween of the same property is left alone.
  auto other = std::make_shared<Sprite>();
  h.stage().addChild(other);
  auto a = tween(s, TweenProp::X, Ease::None, 0, 100, 1000);
  auto b = tween(other, TweenProp::X, Ease::None, 0, 50, 1000);
  EXPECT_TRUE(a->running());
  h.advance(1100);
  EXPECT_DOUBLE_EQ(s->x(), 100);
  EXPECT_DOUBLE_EQ(other->x(), 50);
}
