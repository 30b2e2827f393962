// The one random source: reproducible from its seed, uniform, and the orders built on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "runtime/random.hpp"
#include "runtime/runtime.hpp"

namespace rt {
namespace {

// Checks the seeded generator and the random orders built on it. Several tests keep a second
// generator with the same seed and draw from both in step, so one extra or missing draw in the
// code under test would show as a mismatch. The statistical tests use fixed seeds too, so their
// counts repeat from run to run.
TEST(RandomTest, SameSeedSameSequence) {
  Random a(99), b(99), c(100);
  std::vector<double> sa, sb, sc;
  for (int i = 0; i < 50; ++i) {
    sa.push_back(a.next());
    sb.push_back(b.next());
    sc.push_back(c.next());
  }
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);
  a.seed(99);
  EXPECT_EQ(a.next(), sa[0]);
}

// Play scripts and tests replay a seed on any machine: the value is fixed by the engine's
// output, not by a library's floating-point conversion.
TEST(RandomTest, NextIsTheTop53BitsOfTheEngine) {
  Random r(12345);
  std::mt19937_64 eng(12345);
  for (int i = 0; i < 1000; ++i) {
    // Dropping 11 of 64 bits leaves 53, as many as a double holds exactly. The divisor is 2 to the
    // power 53, so the largest value stays just below 1 and exact equality can be asked for.
    double want = static_cast<double>(eng() >> 11) / 9007199254740992.0;
    ASSERT_EQ(r.next(), want);
  }
}

TEST(RandomTest, NextIsUniformInTheHalfOpenUnitInterval) {
  Random r(7);
  const int n = 200000;
  int buckets[10] = {};
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    double x = r.next();
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
    sum += x;
    ++buckets[static_cast<int>(x * 10)];
  }
  EXPECT_NEAR(sum / n, 0.5, 0.005);
  for (int b : buckets) EXPECT_NEAR(b, n / 10, n / 100);
}

TEST(RandomTest, IndexStaysInRangeAndCoversIt) {
  Random r(3);
  for (size_t n : {size_t{1}, size_t{2}, size_t{6}, size_t{7}, size_t{1} << 62}) {
    std::set<size_t> seen;
    for (int i = 0; i < 600; ++i) {
      size_t k = r.index(n);
      ASSERT_LT(k, n);
      seen.insert(k);
    }
    if (n <= 7) {
      // Only small ranges can be covered in 600 draws; for the huge one the bound alone is
      // checked.
      EXPECT_EQ(seen.size(), n);
    }
  }
  EXPECT_EQ(r.index(0), 0u);  // no range: no crash
}

TEST(RandomOrders, RandomOrderTakesOutTheElementAtTheDrawnIndex) {
  Random r(5), twin(5);
  std::vector<int> pool = {10, 20, 30, 40, 50};
  std::vector<int> order = randomOrder(pool, r);
  std::vector<int> want, left = pool;
  while (!left.empty()) {
    // A draw of 0.5 with five left gives index 2 and takes out 30. The rest close up in order, so
    // the next index counts over the shorter list.
    auto i = static_cast<size_t>(twin.next() * static_cast<double>(left.size()));
    want.push_back(left[i]);
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
  }
  EXPECT_EQ(order, want);
}

TEST(RandomOrders, EveryOrderIsEquallyLikely) {
  Random r(11);
  std::map<std::vector<int>, int> counts;
  const int n = 60000;
  for (int i = 0; i < n; ++i) ++counts[randomOrder(std::vector<int>{1, 2, 3}, r)];
  ASSERT_EQ(counts.size(), 6u);
  // Six orders in 60000 trials means about 10000 each, give or take 1000.
  for (const auto& [order, c] : counts) EXPECT_NEAR(c, n / 6, n / 60);
}

TEST(RandomOrders, ShuffleBagDrawsEachOncePerRound) {
  Random r(17);
  ShuffleBag<int> bag({1, 2, 3, 4});
  for (int round = 0; round < 5; ++round) {
    std::multiset<int> drawn;
    for (int i = 0; i < 4; ++i) drawn.insert(bag.draw(r));
    EXPECT_EQ(drawn, (std::multiset<int>{1, 2, 3, 4}));
    EXPECT_EQ(bag.left(), 0u);
  }
}

TEST(RandomOrders, ShorthandsUseTheRuntimesSeededSource) {
  RuntimeOptions o;
  o.seed = 42;
  Runtime rt(o);
  Random expected(42);
  // The first value matches, so nothing may draw from the runtime's source before this.
  EXPECT_EQ(random(), expected.next());
  EXPECT_EQ(&rng(), &rt.random());
}

}  // namespace
}  // namespace rt

TEST(RandomOrder, TakingFromAnEmptyPoolIsHarmless) {
  rt::Random r(7);
  std::vector<int> pool;
  EXPECT_EQ(rt::takeRandom(pool, r), 0);
  EXPECT_TRUE(pool.empty());
}
