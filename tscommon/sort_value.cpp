/*
 * Orders and subtracts values of mixed kinds. rank() gives whole and real numbers one shared rank.
 * Comparison settles differing ranks first and reads the contents only when they agree, while
 * subtraction uses the rank to turn away non-numbers.
 */
#include "tscommon/sort_value.h"

namespace tscommon {

int SortValue::rank() const {
  switch (value_.index()) {
  case 0:
    return 0;
  case 1:
  case 2:
    return 1;
  case 3:
    return 2;
  case 4:
    return 3;
  default:
    return 4;
  }
}

SortValue SortValue::minus(const SortValue& other) const {
  const auto* a = std::get_if<std::int64_t>(&value_);
  const auto* b = std::get_if<std::int64_t>(&other.value_);
  std::int64_t whole = 0;
  if (a && b && !__builtin_sub_overflow(*a, *b, &whole))
    return whole;
  // Also reached when the whole subtraction overflows: the smallest int64 minus 1 passes this
  // check and comes out as a real near -9.2e18.
  if (rank() != 1 || other.rank() != 1)
    return {};
  const double x = a ? static_cast<double>(*a) : std::get<double>(value_);
  const double y = b ? static_cast<double>(*b) : std::get<double>(other.value_);
  return x - y;
}

namespace {

std::weak_ordering compare_numbers(double a, double b) {
  if (a < b)
    return std::weak_ordering::less;
  if (b < a)
    return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

} // namespace

std::weak_ordering operator<=>(const SortValue& a, const SortValue& b) {
  if (auto by_rank = a.rank() <=> b.rank(); by_rank != 0)
    return by_rank;
  const auto& x = a.value_;
  const auto& y = b.value_;
  switch (a.rank()) {
  case 0:
    return std::weak_ordering::equivalent;
  case 1:
    // Two whole numbers are compared exactly; as doubles, 9007199254740993 and 9007199254740992
    // would tie.
    if (x.index() == 1 && y.index() == 1)
      return std::get<1>(x) <=> std::get<1>(y);
    return compare_numbers(x.index() == 1 ? double(std::get<1>(x)) : std::get<2>(x),
                           y.index() == 1 ? double(std::get<1>(y)) : std::get<2>(y));
  case 2:
    return std::get<3>(x) <=> std::get<3>(y);
  case 3:
    return std::get<4>(x) <=> std::get<4>(y);
  default: {
    const auto& u = std::get<5>(x);
    const auto& v = std::get<5>(y);
    // Elements go through this same operator, and a sequence that is a prefix of another sorts
    // first: {1, 2} before {1, 2, 0}.
    return std::lexicographical_compare_three_way(u.begin(), u.end(), v.begin(), v.end());
  }
  }
}

} // namespace tscommon
