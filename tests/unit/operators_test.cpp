/*
 * Tests the operator helpers directly, from wildcard matching and text comparison to remainders
 * and date shifts, then runs integer multiplication through the interpreter's value stack. That
 * last part takes both the quick and the general path and expects the same kind and value from
 * each. The stack is shared state, so it is reset around every multiplication.
 */
#include "interp/operators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace kor::interp;

namespace {

// The two modes differ on a trailing star: by default it needs at least one character, so "AB"
// fails "AB*", while StarMatchesEmpty accepts it.
TEST(Wildcards, InMatchesTextAndPatternTogether) {
  struct Case {
    const char* text;
    const char* pattern;
    bool in, name;  // IN, and a name pattern of RELEASE/SAVE
  } cases[] = {
      {"ABC", "A*C", true, true},   {"AbC", "A*C", true, true},  {"Abc", "A*C", true, true},
      {"abc", "A*C", false, false}, {"AB", "AB*", false, true},  {"ABX", "AB*", true, true},
      {"AXB", "A?B", true, true},   {"AB", "A?B", false, false}, {"", "*", false, true},
      {"N", "N*", false, true},     {"NN", "N*", true, true},    {"X", "N*", false, false},
      {"ABC", "*", true, true},     {"ABC", "A*", true, true},   {"A1B2", "A*B?", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wildcard_match(c.text, c.pattern), c.in) << c.text << " IN " << c.pattern;
    EXPECT_EQ(wildcard_match(c.text, c.pattern, WildcardTail::StarMatchesEmpty), c.name)
        << c.text << " LIKE " << c.pattern;
  }
}

// With exact off, comparison stops at the end of the right text, so swapping the operands can
// change the answer. With exact on, unequal lengths give "less" in either order, so the result is
// no sorting order.
TEST(Comparisons, TextsUnderSetExact) {
  EXPECT_EQ(compare_texts("Hello", "He", false), 0);
  EXPECT_LT(compare_texts("He", "Hello", false), 0);
  EXPECT_EQ(compare_texts("abc", "", false), 0);
  EXPECT_LT(compare_texts("Hello", "He", true), 0);  // different lengths: left < right
  EXPECT_LT(compare_texts("He", "Hello", true), 0);
  EXPECT_EQ(compare_texts("abc", "abc", true), 0);
  EXPECT_GT(compare_texts("abd", "abc", true), 0);
  EXPECT_GT(compare_texts("\xe4", "a", false), 0);  // bytes compare unsigned
}

// The sign follows the dividend, unlike kMod: -7 and 3 leave -1 here, not 2. 1e300 exceeds every
// built-in integer type, so a route through integers would break that row.
TEST(Remainders, WholeNumbersAndFractions) {
  struct Case {
    double a, b, r;
  } cases[] = {{7, 3, 1},
               {-7, 3, -1},
               {7, -3, 1},
               {7.5, 2, 1.5},
               {1e15, 7, std::fmod(1e15, 7)},
               {1e300, 3, std::fmod(1e300, 3)},
               {-0.5, 2, -0.5}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(float_remainder(c.a, c.b), c.r) << c.a << " \\ " << c.b;
  EXPECT_TRUE(std::isnan(float_remainder(1, 0)));
  EXPECT_TRUE(std::isnan(float_remainder(INFINITY, 2)));
}

TEST(DateArithmetic, MovesWrapInsteadOfOverflowing) {
  EXPECT_EQ(date_moved(730000, 1), 730001);
  EXPECT_EQ(date_moved(730000, -1.9), 729999);  // truncated toward zero
  EXPECT_EQ(date_moved(730000, 2.9), 730002);
  EXPECT_EQ(date_moved(INT32_MAX, 1), INT32_MIN);
  // A huge shift is clamped to INT32_MAX before the wrapping addition, giving -2147483644.
  EXPECT_EQ(date_moved(5, 1e300), static_cast<int32_t>(5u + static_cast<uint32_t>(INT32_MAX)));
  EXPECT_EQ(date_moved(5, NAN), 5);
}

}  // namespace

namespace {

// The kind and value one operator leaves for two Integers, through the
// statement loop's quick path (quick) or the general operator.
Value multiply_integers(int16_t a, int16_t b, bool quick) {
  reset_value_state();
  push_integer(a);
  push_integer(b);
  const bool ran = quick ? run_fast_operator(item::kMultiply) : run_operator(item::kMultiply);
  EXPECT_TRUE(ran);
  // Both operands must be gone, replaced by one result.
  EXPECT_EQ(stack_depth(), 1);
  Value v = pop_raw();
  reset_value_state();
  return v;
}

}  // namespace

// The values straddle the limit: 176 * 181 = 31856 stays an Integer, 177 * 181 = 32037 does not,
// and 160 * 200 lands exactly on 32000, which is already Numeric.
TEST(IntegerProducts, StayIntegerInsideThirtyTwoThousand) {
  // An Integer while the product lies strictly between -32000 and 32000,
  // a Numeric otherwise; both paths agree on every pair.
  const int16_t values[] = {0, 1, -1, 2, 176, 177, -177, 178, 179, 181, 200, -200, 160, 255, 32767, -32768};
  for (int16_t a : values) {
    for (int16_t b : values) {
      // Widening first keeps the reference product exact; the largest, -32768 squared, is
      // 1073741824.
      const int32_t p = int32_t{a} * b;
      const bool integer = p > -32000 && p < 32000;
      for (bool quick : {true, false}) {
        const Value v = multiply_integers(a, b, quick);
        EXPECT_EQ(v.kind, integer ? kInteger : kNumeric) << a << " * " << b << (quick ? " quick" : "");
        if (integer)
          EXPECT_EQ(v.i, p) << a << " * " << b;
        else
          EXPECT_EQ(v.num, static_cast<double>(p)) << a << " * " << b;
      }
    }
  }
}
