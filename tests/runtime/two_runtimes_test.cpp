// Two runtimes in one process keep to themselves: each ticks only the objects on its own
// stage, and the callbacks it runs see it as the current runtime.
#include <gtest/gtest.h>

#include "tests/support/harness.hpp"

using namespace rt;
using rt::test::Harness;

namespace {

TEST(TwoRuntimes, EachTicksOnlyTheObjectsOnItsOwnStage) {
  Harness a;
  auto onA = std::make_shared<Sprite>();
  a.stage().addChild(onA);
  Harness b;  // made last: the current runtime from here on
  auto onB = std::make_shared<Sprite>();
  b.stage().addChild(onB);
  auto offStage = std::make_shared<Sprite>();

  std::vector<std::string> heard;
  // Each listener notes whose stage the shorthands reach while it runs.
  auto note = [&](std::string name) {
    return [&heard, &a, name](Event&) { heard.push_back(name + (&rt::stage() == &a.stage() ? "@a" : "@b")); };
  };
  // Attached while b is current, whatever stage the object is on.
  onA->on(Ev::EnterFrame, "t", note("onA"));
  onB->on(Ev::EnterFrame, "t", note("onB"));
  offStage->on(Ev::EnterFrame, "t", note("off"));
  a.stage().on(Ev::EnterFrame, "t", note("stage"));

  b.frames(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"onB@b", "onB@b"}));
  heard.clear();
  a.frames(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"onA@a", "stage@a"}));
  EXPECT_EQ(&Runtime::current(), &b.runtime());  // a's turn is over: b is current again

  // Moved to the other stage, an object follows it.
  heard.clear();
  b.stage().addChild(onA);
  a.frames(1);
  b.frames(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"stage@a", "onA@b", "onB@b"}));
}

TEST(TwoRuntimes, TimersRunOnTheirOwnRuntime) {
  Harness a;
  Harness b;
  std::vector<std::string> fired;
  a.runtime().timers().setTimeout([&] { fired.push_back(&Runtime::current() == &a.runtime() ? "a" : "a?"); }, 100);
  setTimeout([&] { fired.push_back(&Runtime::current() == &b.runtime() ? "b" : "b?"); }, 100);
  a.advance(200);
  EXPECT_EQ(fired, (std::vector<std::string>{"a"}));
  b.advance(200);
  EXPECT_EQ(fired, (std::vector<std::string>{"a", "b"}));
}

TEST(TwoRuntimes, TheOlderOneIsCurrentAgainWhenTheNewerGoesFirstOrLast) {
  Harness outer;  // bare runtimes below: harnesses swap the log sink, and must nest
  auto a = std::make_unique<Runtime>();
  auto b = std::make_unique<Runtime>();
  b.reset();
  EXPECT_EQ(Runtime::currentOrNull(), a.get());
  b = std::make_unique<Runtime>();
  a.reset();  // the older one goes first: the newer stays current
  EXPECT_EQ(Runtime::currentOrNull(), b.get());
  b.reset();
  EXPECT_EQ(Runtime::currentOrNull(), &outer.runtime());
}

}  // namespace
