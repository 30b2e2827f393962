#pragma once
// One seedable random source for the whole app, and the orders built on it.
#include <cstdint>
#include <random>
#include <vector>

namespace rt {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : eng_(seed) {}
  void seed(uint64_t s) { eng_.seed(s); }
  double next();  // uniform in [0, 1)
  // The integer part of next() * n, in 0..n-1 (n > 0).
  size_t index(size_t n);

 private:
  std::mt19937_64 eng_;
};

// The current runtime's random source.
Random& rng();
double random();  // rng().next()

// A uniformly random order: repeatedly take out the element at a drawn index.
template <class T>
std::vector<T> randomOrder(std::vector<T> pool, Random& r = rng()) {
  std::vector<T> out;
  out.reserve(pool.size());
  while (!pool.empty()) {
    size_t i = r.index(pool.size());
    out.push_back(pool[i]);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return out;
}

// Take out the element at a drawn index; an empty pool gives a default value.
template <class T>
T takeRandom(std::vector<T>& pool, Random& r = rng()) {
  if (pool.empty()) return T{};
  size_t i = r.index(pool.size());
  T v = pool[i];
  pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
  return v;
}

// Entries drawn without repetition, refilled from `items` when empty.
template <class T>
class ShuffleBag {
 public:
  explicit ShuffleBag(std::vector<T> items) : items_(std::move(items)) {}
  T draw(Random& r = rng()) {
    if (bag_.empty()) bag_ = items_;
    return takeRandom(bag_, r);
  }
  size_t left() const { return bag_.size(); }

 private:
  std::vector<T> items_;
  std::vector<T> bag_;
};

}  // namespace rt
