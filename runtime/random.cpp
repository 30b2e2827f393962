#include "runtime/random.hpp"

#include "runtime/runtime.hpp"

namespace rt {

double Random::next() {
  // The top 53 bits fill a double's mantissa exactly: uniform over [0, 1), never 1.
  return static_cast<double>(eng_() >> 11) * 0x1.0p-53;
}

size_t Random::index(size_t n) {
  if (n == 0) return 0;
  auto i = static_cast<size_t>(next() * static_cast<double>(n));
  // next() * n can round up to n for very large n.
  return i < n ? i : n - 1;
}

Random& rng() { return Runtime::current().random(); }

double random() { return rng().next(); }

}  // namespace rt
