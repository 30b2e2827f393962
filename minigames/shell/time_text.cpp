// The time text: seconds as a clock or in units.
#include "minigames/shell/time_text.hpp"

#include <charconv>
#include <cmath>

namespace shell {

namespace {

// A number as the clock writes it: integers without a point, fractions as short as they
// can be written and read back.
std::string number(double v) {
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
    return std::to_string(static_cast<long long>(v));
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string twoDigits(double v) { return (v < 10 ? "0" : "") + number(v); }

}  // namespace

std::string TimeText::getTimer(double seconds, bool showHours, int style, bool showSeconds) {
  const double h = std::floor(seconds / 3600);
  const double inHour = std::fmod(seconds, 3600);
  const double m = std::floor(inHour / 60);
  const double x = std::fmod(inHour, 60);  // a fraction of a second stays here
  std::string text;
  if (style == 2) {
    if (showHours) text += number(h) + "时";
    text += number(m) + "分";
    if (showSeconds) text += number(x) + "秒";
  } else if (style == 3) {
    if (h > 0) text += number(h) + "时";
    if (m > 0) text += number(m) + "分";
    if (showSeconds) text += number(x) + "秒";
  } else {
    if (showHours) text += twoDigits(h) + ":";
    text += twoDigits(m);
    if (showSeconds) text += ":" + twoDigits(x);
  }
  return text;
}

}  // namespace shell
