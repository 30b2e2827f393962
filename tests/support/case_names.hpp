#pragma once
// A parametrised test's case printed by its `name`, in its messages and in the test's name
// as ctest lists it. `using testsupport::PrintTo;` in the namespace of the case struct
// lets gtest find it.
#include <concepts>
#include <ostream>
#include <string_view>

namespace testsupport {

template <class Case>
  requires requires(const Case& c) {
    { c.name } -> std::convertible_to<std::string_view>;
  }
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

}  // namespace testsupport
