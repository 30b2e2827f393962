// Which decoded sounds are let go to stay within the budget.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/decode_budget.hpp"
#include "tests/support/case_names.hpp"

namespace platform {
namespace {

using testsupport::PrintTo;

struct Play {
  uint64_t id;
  size_t bytes;
};

struct Case {
  std::string name;
  size_t budget;
  std::vector<Play> plays;   // in order of use
  std::set<uint64_t> playing;
  std::vector<uint64_t> dropped;
};

class DecodeBudgetCases : public testing::TestWithParam<Case> {};

// Short sounds are those of at most 10 bytes here.
TEST_P(DecodeBudgetCases, DropsInOrder) {
  const Case& c = GetParam();
  DecodeBudget b(c.budget, 10);
  for (const Play& p : c.plays) b.touch(p.id, p.bytes);
  auto got = b.over([&](uint64_t id) { return c.playing.count(id) > 0; });
  EXPECT_EQ(got, c.dropped);
  for (uint64_t id : got) b.forget(id);
  // Once those are gone, nothing more is asked for.
  if (!got.empty()) {
    EXPECT_TRUE(b.over([&](uint64_t id) { return c.playing.count(id) > 0; }).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeBudgetCases,
    testing::Values(
        Case{"within_budget_nothing_goes", 100, {{1, 40}, {2, 50}}, {}, {}},
        Case{"least_recently_played_long_first", 100, {{1, 40}, {2, 50}, {3, 40}}, {}, {1}},
        Case{"a_replay_makes_it_recent", 100, {{1, 40}, {2, 50}, {1, 40}, {3, 40}}, {}, {2}},
        Case{"as_many_as_needed", 60, {{1, 40}, {2, 30}, {3, 20}, {4, 50}}, {}, {1, 2, 3}},
        Case{"playing_never_goes", 100, {{1, 40}, {2, 50}, {3, 40}}, {1}, {2}},
        Case{"all_playing_keeps_all", 50, {{1, 40}, {2, 50}}, {1, 2}, {}},
        Case{"long_before_recent_short", 50, {{1, 8}, {2, 9}, {3, 40}, {4, 30}}, {}, {3}},
        Case{"short_ones_when_long_are_not_enough", 50,
             {{1, 8}, {2, 9}, {3, 10}, {4, 40}}, {4}, {1, 2}},
        Case{"undecodable_costs_nothing", 40, {{1, 0}, {2, 30}, {3, 20}}, {}, {2}}),
    [](const testing::TestParamInfo<Case>& i) { return i.param.name; });

TEST(DecodeBudget, ForgetAndTighterLimits) {
  DecodeBudget b(100, 10);
  b.touch(1, 60);
  b.touch(2, 30);
  b.touch(2, 30);  // a second play counts its bytes once
  EXPECT_EQ(b.bytes(), 90u);
  b.forget(1);
  b.forget(7);  // unknown: nothing
  EXPECT_EQ(b.bytes(), 30u);
  b.setLimits(20, 10);
  EXPECT_EQ(b.over([](uint64_t) { return false; }), std::vector<uint64_t>{2});
}

}  // namespace
}  // namespace platform
