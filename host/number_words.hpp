#pragma once
// Numbers as words ("forty-two"), as the app speaks and writes them: the parents' gate asks
// for one, the reset question counts the levels with one. Header-only, so the platform uses it
// without linking the host.
#include <string>

namespace host {

// 0 to 99 in words; other numbers as digits.
inline std::string numberInWords(int n) {
  static const char* const kOnes[] = {"zero",    "one",     "two",       "three",    "four",
                                      "five",    "six",     "seven",     "eight",    "nine",
                                      "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                      "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
  static const char* const kTens[] = {"",      "",      "twenty",  "thirty", "forty",
                                      "fifty", "sixty", "seventy", "eighty", "ninety"};
  if (n < 0 || n > 99) return std::to_string(n);
  if (n < 20) return kOnes[n];
  return std::string(kTens[n / 10]) + (n % 10 ? std::string("-") + kOnes[n % 10] : "");
}

}  // namespace host
