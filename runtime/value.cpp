/*
 * Converts and compares loosely typed values; valuesEqual builds on both conversions when the two
 * types differ.
 */
#include "runtime/value.hpp"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace rt {

double toNumber(const Value& v) {
  if (auto d = std::get_if<double>(&v)) return *d;
  if (auto b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto s = std::get_if<std::string>(&v)) {
    const char* p = s->c_str();
    char* end = nullptr;
    double d = std::strtod(p, &end);
    // Nothing was parsed, as with "abc". Trailing spaces are accepted, so "12 " gives 12 but
    // "12px" gives 0.
    if (end == p) return 0;
    while (*end == ' ') ++end;
    return *end ? 0 : d;
  }
  return 0;
}

std::string toText(const Value& v) {
  if (auto s = std::get_if<std::string>(&v)) return *s;
  if (auto b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (auto d = std::get_if<double>(&v)) {
    // The finite and size checks come first because casting an out-of-range double is undefined.
    if (std::isfinite(*d) && *d == std::floor(*d) && std::fabs(*d) < 1e15) {
      return std::to_string(static_cast<long long>(*d));
    }
    std::ostringstream o;
    o << *d;
    return o.str();
  }
  return "";
}

bool valuesEqual(const Value& a, const Value& b) {
  if (a.index() == b.index()) return a == b;
  if (isNone(a) || isNone(b)) return false;
  // Text decides before numbers: "1" equals 1 and true equals 1, yet "1" differs from true, whose
  // text is "true".
  if (std::holds_alternative<std::string>(a) || std::holds_alternative<std::string>(b)) {
    return toText(a) == toText(b);
  }
  return toNumber(a) == toNumber(b);
}

}  // namespace rt
