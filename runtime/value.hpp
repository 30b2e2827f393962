#pragma once
// A loosely typed value: the dynamic properties code hangs on clips (`Temp`) and the fields
// that classes expose to play scripts (`LockOpenNum`, `ChannelTurn`).
#include <optional>
#include <string>
#include <variant>

namespace rt {

using Value = std::variant<std::monostate, double, bool, std::string>;

inline bool isNone(const Value& v) { return std::holds_alternative<std::monostate>(v); }
double toNumber(const Value& v);       // texts parse as numbers, else 0; bool as 0/1
std::string toText(const Value& v);    // numbers without a trailing ".0"
bool valuesEqual(const Value& a, const Value& b);

}  // namespace rt
