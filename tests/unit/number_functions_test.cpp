/*
 * Checks numeric built-in functions one call at a time: an id such as kStr and a list of arguments
 * go to a fixture helper, and the helper chosen (text, number, integer, logical or date) fixes the
 * type the result is read in. Larger groups are tables walked by a single assertion. Where a list
 * ends in CountArg, its value equals the number of arguments before it. Call order matters in the
 * random test, where a draw continues from the previous one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "expr/function_signatures.h"
#include "function_call_support.h"
#include "interp/set_options.h"

namespace {

using kor::test::CountArg;
using kor::test::DateArg;
using kor::test::FunctionArg;

using namespace kor::expr::fn;

class NumberFunctionsTest : public kor::test::FunctionBodyTest {};

struct StrCase {
  std::vector<FunctionArg> args;
  std::string expected;
};

// Arguments are value, width and decimals. Width defaults to 16, so 7 gets 15 leading spaces. Zero
// prints without decimals even when two are requested, nine digits in width 8 become eight
// asterisks, and width 0 gives an empty text.
TEST_F(NumberFunctionsTest, Str) {
  const std::vector<StrCase> cases = {
      {{0.0, 6, 2, CountArg{3}}, "     0"},
      {{7, CountArg{1}}, std::string(15, ' ') + "7"},
      {{123.456, 8, 2, CountArg{3}}, "  123.46"},
      {{1.5, 30, 10, CountArg{3}}, "Too Long"},
      {{1234567.0, 8, 2, CountArg{3}}, "1234567.0"},
      {{123456789.0, 8, 2, CountArg{3}}, "********"},
      {{-4.0, 4, CountArg{2}}, "  -4"},
      {{5.0, 0, CountArg{2}}, ""},
  };
  for (const StrCase& c : cases) EXPECT_EQ(text(kStr, c.args), c.expected);
}

struct NumberCase {
  const char* label;
  int id;
  std::vector<FunctionArg> args;
  double expected;
};

// The remainder takes the sign of the divisor: -7 mod 3 is -7 + 9 = 2, and 7 mod -3 is 7 - 9 = -2.
// The double 2.675 lies just below its decimal value, so it rounds to 2.67. The kDtor row needs a
// rounded result, since 57.29579 degrees is really about 1.0000002 radians.
TEST_F(NumberFunctionsTest, NumericResults) {
  const std::vector<NumberCase> cases = {
      {"val", kVal, {"  -12.5abc"}, -12.5},
      {"val no digits", kVal, {"abc"}, 0.0},
      {"val exponent", kVal, {"1e3"}, 1000.0},
      {"int truncates", kInt, {-2.7}, -2.0},
      {"int integer", kInt, {5}, 5.0},
      {"frac", kFrac, {-2.75}, -0.75},
      {"frac integer", kFrac, {5}, 0.0},
      {"round binary value", kRound, {2.675, 2, CountArg{2}}, 2.67},
      {"round half up", kRound, {2.5, 0, CountArg{2}}, 3.0},
      {"round default decimals", kRound, {1.23456, CountArg{1}}, 1.23},
      {"mod negative dividend", kMod, {-7, 3}, 2.0},
      {"mod negative divisor", kMod, {7, -3}, -2.0},
      {"mod exact", kMod, {-6, 3}, 0.0},
      {"mod zero dividend", kMod, {0, -3}, 0.0},
      {"mod plain", kMod, {7.5, 2}, 1.5},
      {"abs", kAbs, {-3.5}, 3.5},
      {"floor", kFloor, {-2.5}, -3.0},
      {"ceiling", kCeiling, {-2.5}, -2.0},
      {"ceiling positive", kCeiling, {2.1}, 3.0},
      {"sqrt", kSqrt, {16.0}, 4.0},
      {"log", kLog, {1.0}, 0.0},
      {"log10", kLog10, {1000.0}, 3.0},
      {"exp", kExp, {0.0}, 1.0},
      {"nate", kNate, {}, 2.718281828459045},
      {"pi", kPi, {}, 3.141592653589793},
      {"cos", kCos, {0.0}, 1.0},
      {"atan", kAtan, {0.0}, 0.0},
      {"rtod four decimals", kRtod, {1.0}, 57.2958},
      {"dtor", kDtor, {57.29579}, 1.0},
      {"lton true", kLton, {true}, 1.0},
      {"lton false", kLton, {false}, 0.0},
      {"iifn true", kIifn, {true, 1, 2.5}, 1.0},
      {"iifn false", kIifn, {false, 1, 2.5}, 2.5},
      {"tonum integer", kTonum, {7}, 7.0},
      {"tonum date", kTonum, {DateArg{693610}}, 693610.0},
  };
  // The comparison allows four units in the last place, enough for representation noise but not
  // for a missing rounding step.
  for (const NumberCase& c : cases) EXPECT_DOUBLE_EQ(number(c.id, c.args), c.expected) << c.label;
}

// Pi and its fractions are inexact as doubles, hence an absolute tolerance.
TEST_F(NumberFunctionsTest, Trigonometry) {
  EXPECT_NEAR(number(kSin, {3.141592653589793 / 2}), 1.0, 1e-12);
  EXPECT_NEAR(number(kTan, {3.141592653589793 / 4}), 1.0, 1e-12);
  EXPECT_NEAR(number(kAsin, {1.0}), 3.141592653589793 / 2, 1e-12);
  EXPECT_NEAR(number(kAcos, {-1.0}), 3.141592653589793, 1e-12);
}

// Plain floating-point maths would give NaN for the root and arcsine, minus infinity for the
// logarithm and infinity for the exponential; callers get 0 instead.
TEST_F(NumberFunctionsTest, MathErrorsYieldZero) {
  EXPECT_EQ(number(kSqrt, {-1.0}), 0.0);
  EXPECT_EQ(number(kLog, {0.0}), 0.0);
  EXPECT_EQ(number(kAsin, {2.0}), 0.0);
  EXPECT_EQ(number(kExp, {1000.0}), 0.0);
}

// Two integers give an integer result. One floating argument makes it numeric, even when the
// integer wins, as -2 does against 3.0.
TEST_F(NumberFunctionsTest, MinMaxKeepIntegerKind) {
  EXPECT_EQ(integer(kMax, {2, 3}), 3);
  EXPECT_EQ(integer(kMin, {2, 3}), 2);
  EXPECT_DOUBLE_EQ(number(kMax, {3.0, 2}), 3.0);
  EXPECT_DOUBLE_EQ(number(kMin, {3.0, -2}), -2.0);
}

struct IntegerCase {
  const char* label;
  int id;
  std::vector<FunctionArg> args;
  int expected;
};

// Bits count from 1 and results are signed 16-bit values, so setting bit 16 of 0 gives -32768 and
// clearing it in -1 gives 32767. Positions below 1 act as bit 1, while 17 changes nothing. 65537
// wraps to 1.
TEST_F(NumberFunctionsTest, IntegerResults) {
  const std::vector<IntegerCase> cases = {
      {"sign negative", kSign, {-0.5}, -1},
      {"sign zero", kSign, {0}, 1},
      {"sign positive", kSign, {4.0}, 1},
      {"bitand", kBitand, {12, 10}, 8},
      {"bitor", kBitor, {12, 10}, 14},
      {"bitnot", kBitnot, {0}, -1},
      {"setbit 1", kSetbit, {0, 1}, 1},
      {"setbit 17 unchanged", kSetbit, {0, 17}, 0},
      {"setbit below 1", kSetbit, {0, -4}, 1},
      {"setbit 16", kSetbit, {0, 16}, -32768},
      {"bitreset 16", kBitreset, {-1, 16}, 32767},
      {"bitreset 3", kBitreset, {7, 3}, 3},
      {"toint truncates", kToint, {-3.9}, -3},
      {"toint wraps to 16 bits", kToint, {65537.0}, 1},
  };
  for (const IntegerCase& c : cases) EXPECT_EQ(integer(c.id, c.args), c.expected) << c.label;
}

// Range limits are inclusive at both ends. 6 and 2 share a bit, 4 and 2 share none.
TEST_F(NumberFunctionsTest, LogicalResults) {
  EXPECT_TRUE(logical(kNrange, {5, 1, 5}));
  EXPECT_TRUE(logical(kNrange, {1.0, 1, 5}));
  EXPECT_FALSE(logical(kNrange, {5.5, 1, 5}));
  EXPECT_TRUE(logical(kTestand, {6, 2}));
  EXPECT_FALSE(logical(kTestand, {4, 2}));
  EXPECT_TRUE(logical(kTestor, {0, 2}));
  EXPECT_FALSE(logical(kTestor, {0, 0}));
  EXPECT_TRUE(logical(kNtol, {-1}));
  EXPECT_FALSE(logical(kNtol, {0}));
}

TEST_F(NumberFunctionsTest, TodateTruncates) {
  EXPECT_EQ(date(kTodate, {719178.9}), 719178);
  EXPECT_EQ(date(kTodate, {DateArg{5}}), 5);
}

TEST_F(NumberFunctionsTest, Tostring) {
  EXPECT_EQ(text(kTostring, {42}), std::string(15, ' ') + "42");
  EXPECT_EQ(text(kTostring, {true}), ".T.");
  EXPECT_EQ(text(kTostring, {"abc"}), "abc");
  std::string n = text(kTostring, {1.5});
  // Integers and fractions both fill 17 columns; the check below fixes just the leading digits,
  // leaving room for trailing ones.
  EXPECT_EQ(n.size(), 17u);
  EXPECT_EQ(n.substr(n.find_first_not_of(' ')).rfind("1.5", 0), 0u) << n;
}

// The generator: seed = seed * 214013 + 2531011, result bits 16..30.
TEST_F(NumberFunctionsTest, RandomSeededWithZeroRepeats) {
  int first = integer(kRandom, {0, CountArg{1}});
  // A count of 0 draws from the stored seed, so this call must directly follow the seeding one.
  // The expected pair is 38, then 7719.
  int second = integer(kRandom, {CountArg{0}});
  EXPECT_EQ(first, (2531011u >> 16) & 0x7FFF);
  // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
  unsigned seed = 2531011u * 214013u + 2531011u;
  EXPECT_EQ(second, static_cast<int>((seed >> 16) & 0x7FFF));
  EXPECT_EQ(integer(kRandom, {0, CountArg{1}}), first);
  EXPECT_EQ(integer(kRandom, {CountArg{0}}), second);
}

}  // namespace
