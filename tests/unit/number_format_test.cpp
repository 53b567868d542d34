/*
 * Exercises the conversions between doubles and text: fixed-width and free-form output, trimming
 * of zeros, exponential form, rounding, parsing, error messages and the sorting of texts into
 * kinds. Much of it runs tables of inputs and literal results through a loop, streaming the inputs
 * so that a failing row can be told from its neighbours. The sweeps check one path against another
 * instead: terminated against unterminated output, print_fixed_exact against print_fixed_by_print,
 * print_fixed against snprintf, and parse_number against strtod or the double that was printed.
 * Generators start from fixed seeds inside the function that uses them, so the tests share no
 * changing state and a failure repeats on the next run.
 */
#include "expr/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace kor::expr {
namespace {

std::string blanks(std::size_t n) {
  // Parentheses select the constructor that repeats a character n times; braces would ask for a
  // list of characters instead.
  return std::string(n, ' ');
}

// Right-aligns text in a field of the given width.
std::string right(const std::string& text, std::size_t width) {
  // The sizes are compared first because the subtraction is unsigned and would wrap to a huge
  // count for a longer text. A text that already fills the width comes back unpadded and uncut.
  return text.size() >= width ? text : blanks(width - text.size()) + text;
}

// A small deterministic generator for sweeps.
struct Lcg {
  // The fixed start value makes each new Lcg yield the same sequence, so adding or reordering
  // calls to next() inside a sweep changes the values that come after.
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  std::uint64_t next() {
    // Unsigned arithmetic wraps modulo 2^64, which is defined behaviour and serves as the
    // generator's modulus.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state;
  }
};

constexpr double pi = 3.141592653589793;

// --- STR ---------------------------------------------------------------------

TEST(FormatStr, Cases) {
  struct Case {
    double x;
    int width, decimals;
    std::string text;
  };
  // The rows fit one rule: the digits, with the point if there are decimals, must fit in width + 1
  // characters, and decimals beyond that are cut. At width 3 and two decimals "123." takes four
  // characters and stays, while "1234." needs five and gives stars. Without decimals the digits
  // alone count, so 1e16 with its 17 digits passes at width 16 and 1e17 does not.
  const Case cases[] = {
      {0, 6, 2, "     0"},
      {7, 16, 0, blanks(15) + "7"},
      {123.456, 8, 2, "  123.46"},
      {1, 30, 10, "Too Long"},
      {5, 40, 0, "Too Long"},
      {5, 39, 0, blanks(38) + "5"},
      {1234567, 8, 2, "1234567.0"},  // 1234567.00 cut to w + 1
      {12345678, 8, 2, "12345678."},
      {123456789, 8, 2, "********"},
      {-0.0, 16, 0, blanks(15) + "0"},
      {0, 30, 10, blanks(29) + "0"},  // zero is never "Too Long"
      {-5, 1, 0, "-5"},
      {-50, 1, 0, "*"},
      {9.999, 4, 2, "10.00"},
      {123.456, 3, 2, "123."},
      {1234.5, 3, 2, "***"},
      {1e15, 16, 0, "1000000000000000"},
      {1e16, 16, 0, "10000000000000000"},
      {1e17, 16, 0, std::string(16, '*')},
      {1e300, 20, 2, std::string(20, '*')},
      {-pi, 8, 4, " -3.1416"},
      {-0.001, 6, 2, " -0.00"},  // a negative value printed as zero keeps its sign
      {5, 10, -1, "         5"},
      {2.5, 10, -1, "      2.50"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_str(c.x, c.width, c.decimals), c.text) << c.x << " " << c.width << " " << c.decimals;
  }
}

TEST(FormatStr, DefaultsAndWidthLimits) {
  // The defaults show in the results: with neither argument the text is 16 wide, and with only a
  // width 7.75 rounds to a whole 8, so decimals default to 0.
  EXPECT_EQ(format_str(7), blanks(15) + "7");
  EXPECT_EQ(format_str(7.75, 5), "    8");
  EXPECT_EQ(format_str(5, 0), "");
  EXPECT_EQ(format_str(5, -3), "");
  // From 2046 on the result is empty, and this comes before the "Too Long" answer and before the
  // special treatment of zero. One less, 2045, still gives "Too Long" for 5 and a full-width field
  // for zero.
  EXPECT_EQ(format_str(5, 2046), "");
  EXPECT_EQ(format_str(0, 2046), "");
  EXPECT_EQ(format_str(5, 2045), "Too Long");
  const std::string zero = format_str(0, 2045);
  EXPECT_EQ(zero, blanks(2044) + "0");
  EXPECT_EQ(format_str(0, 1), "0");
}

TEST(FormatStr, HalvesRoundAwayFromZero) {
  struct Case {
    double x;
    int width, decimals;
    const char* text;
  };
  // 0.125 is exactly 1/8, so at two decimals it is a true half and becomes 0.13; rounding halves
  // to even would give 0.12. 1.005 and 1.015 are stored slightly below the half, like 2.675, and
  // go down. 99.5 shows the carry adding a digit inside the field.
  const Case cases[] = {
      {0.5, 3, 0, "  1"},       {1.5, 3, 0, "  2"},      {2.5, 3, 0, "  3"},      {3.5, 3, 0, "  4"},
      {-2.5, 3, 0, " -3"},      {-0.5, 3, 0, " -1"},     {0.125, 6, 2, "  0.13"}, {0.375, 6, 2, "  0.38"},
      {-0.125, 6, 2, " -0.13"}, {2.675, 6, 2, "  2.67"},  // binary value lies below the half
      {1.005, 6, 2, "  1.00"},  {1.015, 6, 2, "  1.01"}, {99.5, 4, 0, " 100"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_str(c.x, c.width, c.decimals), c.text) << c.x << " " << c.decimals;
  }
}

TEST(FormatStr, DecimalsZeroToEleven) {
  // The index is the number of decimals, so the loop's upper bound must follow the length of this
  // array. At width 12 the last text has 13 characters, the one extra that terminated output may
  // use.
  const char* texts[] = {
      "           3", "         3.1", "        3.14", "       3.142", "      3.1416", "     3.14159",
      "    3.141593", "   3.1415927", "  3.14159265", " 3.141592654", "3.1415926536", "3.14159265359",
  };
  for (int d = 0; d <= 11; ++d) EXPECT_EQ(format_str(pi, 12, d), texts[d]) << d;
}

// --- The formatter -------------------------------------------------------------

TEST(FormatNumber, TerminatedAndUnterminated) {
  struct Case {
    double x;
    int width, decimals;
    const char* terminated;
    const char* unterminated;
  };
  // In these rows the unterminated text is the terminated one cut to the width: "1234567.0" loses
  // its ninth character at width 8, and "5" at width 0 becomes empty. Stars number exactly the
  // width, so an overflow at width 0 leaves an empty text in both columns.
  const Case cases[] = {
      {1234567, 8, 2, "1234567.0", "1234567."},
      {12345678, 8, 2, "12345678.", "12345678"},
      {123456789, 8, 2, "********", "********"},
      {5, 30, 10, "Too Long", "Too Long"},
      {5, 0, 0, "5", ""},
      {5, 0, 2, "", ""},
      {5, -4, 2, "", ""},  // a negative width counts as 0
      {42.5, 6, 1, "  42.5", "  42.5"},
      {-42.25, 6, 1, " -42.3", " -42.3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_number(c.x, c.width, c.decimals, NumberEnd::terminated), c.terminated)
        << c.x << " " << c.width << " " << c.decimals;
    EXPECT_EQ(format_number(c.x, c.width, c.decimals, NumberEnd::unterminated), c.unterminated)
        << c.x << " " << c.width << " " << c.decimals;
  }
}

// The limit fits the sum of width and decimals: 37 + 2 = 39 is accepted and 38 + 2 = 40 is not. A
// decimal count of -1 enters the sum as it is, so 40 - 1 passes and 41 - 1 fails.
TEST(FormatNumber, TooLongLimit) {
  EXPECT_EQ(format_number(5, 37, 2, NumberEnd::terminated), blanks(33) + "5.00");
  EXPECT_EQ(format_number(5, 38, 2, NumberEnd::terminated), "Too Long");
  EXPECT_EQ(format_number(5, 40, -1, NumberEnd::terminated), blanks(39) + "5");
  EXPECT_EQ(format_number(5, 41, -1, NumberEnd::terminated), "Too Long");
  // All negative decimal counts mean "as many as needed".
  EXPECT_EQ(format_number(2.5, 17, -7, NumberEnd::terminated),
            format_number(2.5, 17, -1, NumberEnd::terminated));
}

TEST(FormatNumber, AsManyDecimalsAsNeeded) {
  struct Case {
    double x;
    const char* text;  // right-aligned in 17
  };
  // Free form stops at eight decimals and then drops trailing zeros, as 1/3 and 1e-5 show. When
  // the whole number has too many digits for the field, the exponential form steps in:
  // 1.2345678901e+017 fills exactly 17 characters. A minus sign would make it 18, hence the stars
  // for -1e20.
  const Case cases[] = {
      {3.14159, "3.14159"},
      {2.5, "2.50"},  // one decimal less than DECIMALS gets a zero back
      {100, "100"},
      {0.1, "0.10"},
      {1.0 / 3, "0.33333333"},
      {2.0 / 3, "0.66666667"},
      {0, "0"},
      {-0.0, "0"},
      {-0.000000001, "-0"},  // prints as -0.00000000
      {0.000000001, "0"},
      {-12.5, "-12.50"},
      {0.005, "0.005"},
      {1e-5, "0.00001"},
      {2.345, "2.345"},
      {99999999.999999999, "100000000"},
      {12345678901234567.0, "12345678901234568"},
      {123456789012345678.0, "1.2345678901e+017"},
      {1e20, "1.0000000000e+020"},
      {-1e20, "*****************"},  // the exponential form is one too wide
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_number(c.x, 17, -1, NumberEnd::terminated), right(c.text, 17)) << c.x;
  }
}

TEST(FormatNumber, TrimmingFollowsSetDecimals) {
  struct Case {
    double x;
    int set_decimals;
    const char* text;
  };
  // A zero comes back only when the trimmed text has some decimals left and exactly one fewer than
  // set_decimals. With 3, 2.25 has two and becomes 2.250, while 2.5 has one and stays. 2.0 with 1
  // has none left, so the point goes as well and no zero is added.
  const Case cases[] = {
      {2.5, 3, "2.5"},
      {2.25, 3, "2.250"},
      {2.125, 3, "2.125"},
      {2.5, 1, "2.5"},
      {2.0, 1, "2"},
      {2.5, 0, "2.5"},
      {2.5, 8, "2.5"},
      {0.1234567, 8, "0.12345670"},
      {0.123456, 8, "0.123456"},
      {0.12345678, 9, "0.12345678"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_number(c.x, 12, -1, NumberEnd::terminated, c.set_decimals), right(c.text, 12))
        << c.x << " " << c.set_decimals;
  }
}

TEST(FormatNumber, ExponentialFormForNarrowWidths) {
  // Seven characters go to the leading digit, the point and an exponent such as e+020, so width 10
  // leaves three decimals and width 8 leaves one. Width 5 cannot hold even "1e+020" and gives
  // stars.
  EXPECT_EQ(format_number(1e20, 10, -1, NumberEnd::terminated), "1.000e+020");
  EXPECT_EQ(format_number(123456789, 8, -1, NumberEnd::terminated), "1.2e+008");
  EXPECT_EQ(format_number(12345678, 8, -1, NumberEnd::terminated), "12345678");
  EXPECT_EQ(format_number(1e20, 5, -1, NumberEnd::terminated), "*****");
  // At most the last 24 characters of the free form are kept.
  EXPECT_EQ(format_number(1e30, 30, -1, NumberEnd::terminated), blanks(6) + "000000000019884624838656");
}

// Whatever the value, the output fits the caller's w + 2 bytes, and a text
// that fits the width reads back as the value rounded to the decimals.
TEST(FormatNumber, SweepFitsWidthAndKeepsValue) {
  Lcg lcg;
  // The loop below takes these for i < 8, so the bound there must change together with the number
  // of entries.
  const double edge_values[] = {0.0,   -0.0,   0.5,    -0.5,
                                1e308, -1e308, 5e-324, std::numeric_limits<double>::infinity()};
  for (int i = 0; i < 1500; ++i) {
    double x;
    if (i < 8) {
      x = edge_values[i];
    } else {
      // Shifting by 11 leaves 53 bits, which a double holds exactly, and dividing by 2^53 gives a
      // value from 0 up to but not including 1.
      const double mantissa = static_cast<double>(lcg.next() >> 11) / 9007199254740992.0;
      // The remainder 0 to 39 becomes an exponent of -14 to 25, which covers values that print as
      // zero as well as ones too large for the narrower fields.
      const int exponent = static_cast<int>(lcg.next() % 40) - 14;
      x = mantissa * std::pow(10.0, exponent) * ((lcg.next() & 1) ? -1 : 1);
    }
    // Widths run past 40 so that the "Too Long" limit is crossed as well as the narrow fields that
    // overflow.
    for (int w = 0; w <= 45; w += 3) {
      for (int d = -1; d <= 12; ++d) {
        const std::string t = format_number(x, w, d, NumberEnd::terminated);
        const std::string u = format_number(x, w, d, NumberEnd::unterminated);
        // The caller's w + 2 bytes include the terminator, which leaves w + 1 for the text; the
        // unterminated form gets no extra character.
        ASSERT_LE(t.size(), static_cast<std::size_t>(w) + 1) << x << " " << w << " " << d;
        ASSERT_LE(u.size(), static_cast<std::size_t>(w));
        // Both results replace the number with a notice, so there is nothing to compare or read
        // back.
        if (t == "Too Long" || t.find('*') != std::string::npos) continue;
        ASSERT_EQ(u, t.substr(0, static_cast<std::size_t>(w)));
        // Only a text of exactly w characters is read back. One of w + 1 may have lost decimals to
        // the cut, and with d = -1 the number of decimals is not known here. Infinity has no
        // rounded value to compare.
        if (w > 0 && d >= 0 && t.size() == static_cast<std::size_t>(w) && std::isfinite(x)) {
          const double back = parse_number(t);
          // Half a unit of the last decimal is the most that rounding may move the value, 0.005 at
          // two decimals. The relative term allows for the limited precision of large doubles,
          // where 1e-15 of the value can exceed that half unit.
          ASSERT_LE(std::fabs(back - x), 0.5 * std::pow(10.0, -d) + std::fabs(x) * 1e-15)
              << x << " " << w << " " << d << " [" << t << "]";
        }
      }
    }
  }
}

// --- Display without an explicit format ------------------------------------------

TEST(DisplayNumber, StatementShape) {
  // An empty shape, or one of width 0, falls back to a field of 17. The statement's decimals hold
  // when given, so {0, 3} prints 2.000, and a negative count means free form. 123456 at width 5
  // keeps all six digits through the extra character of terminated output.
  const NumberSettings plain;
  EXPECT_EQ(format_number_for_display(3.14159, {}, plain), right("3.14159", 17));
  EXPECT_EQ(format_number_for_display(3.14159, {10, 2}, plain), "      3.14");
  EXPECT_EQ(format_number_for_display(2, {0, 3}, plain), right("2.000", 17));
  EXPECT_EQ(format_number_for_display(123456, {5, 0}, plain), "123456");
  EXPECT_EQ(format_number_for_display(1e20, {}, plain), "1.0000000000e+020");
  EXPECT_EQ(format_number_for_display(2.5, {8, -1}, {3, false}), "     2.5");
}

TEST(DisplayNumber, TrimmingSwitch) {
  struct Case {
    double x;
    NumberShape shape;
    int set_decimals;
    std::string text;
  };
  // With the switch on, the value is first rounded to set_decimals and then trimmed: 2.5 with 0
  // becomes 3, and 12.125 with 4 goes from 12.1250 to 12.125 and gets one zero back. The result is
  // right-aligned again, so the blanks left by trimming do not stay at the end.
  const Case cases[] = {
      {12.5, {}, 2, right("12.50", 17)},
      {12, {}, 2, right("12", 17)},
      {12.25, {}, 2, right("12.25", 17)},
      {0, {}, 2, right("0", 17)},
      {-0.5, {}, 2, right("-0.50", 17)},
      {12.5, {}, 4, right("12.5", 17)},
      {12.125, {}, 4, right("12.1250", 17)},
      {12.1234, {}, 4, right("12.1234", 17)},
      {100, {}, 0, right("100", 17)},
      {2.5, {}, 0, right("3", 17)},
      {1.5, {0, 5}, 2, right("1.50", 17)},  // the statement's decimals do not count
      {1234567, {8, 2}, 2, " 1234567"},     // "1234567.0" trimmed, last 8 kept
      {12345, {3, -1}, 2, "***"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_number_for_display(c.x, c.shape, {c.set_decimals, true}), c.text)
        << c.x << " " << c.set_decimals;
  }
}

TEST(TrimTrailingZeros, KeepsLengthAndIntegerZeros) {
  struct Case {
    const char* in;
    int set_decimals;
    const char* out;
  };
  // Removed characters become blanks, which keeps the length: "  12.5000" turns into "  12.50  ".
  // If no decimals remain the point is blanked too. Zeros of a whole number, as in 1200, and those
  // of an exponent, as in 1.0e+020, must stay because removing them would change the value.
  const Case cases[] = {
      {"  12.5000", 2, "  12.50  "}, {"  12.0000", 2, "  12     "}, {"  10.2500", 2, "  10.25  "},
      {"     1200", 2, "     1200"}, {"   0.0000", 2, "   0     "}, {"*****", 2, "*****"},
      {"1.0e+020", 2, "1.0e+020"},   {"  12.50", 2, "  12.50"},     {"", 2, ""},
  };
  for (const Case& c : cases) {
    // The trimming works in place, so the literal is copied into a string first.
    std::string text = c.in;
    trim_trailing_zeros(text, c.set_decimals);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

// --- Print routine ------------------------------------------------------------

TEST(PrintFixed, RoundingOfHalvesAndNearHalves) {
  struct Case {
    double x;
    int decimals;
    const char* text;
  };
  // Halves are judged on the stored binary value. Doubles just below 2^52 = 4503599627370496 are
  // still 0.5 apart, so 4503599627370495.5 is the largest that can be a half at all. Negative zero
  // keeps its sign here, unlike in format_str, where -0.0 prints as 0.
  const Case cases[] = {
      {0.5, 0, "1"},
      {1.5, 0, "2"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {9.5, 0, "10"},
      {-99.5, 0, "-100"},
      {999.5, 0, "1000"},
      {0.125, 2, "0.13"},
      {0.0625, 3, "0.063"},
      {0.25, 1, "0.3"},
      {-1.25, 1, "-1.3"},
      {4503599627370494.5, 0, "4503599627370495"},
      {4503599627370495.5, 0, "4503599627370496"},
      {2.5, 3, "2.500"},
      {0.05, 1, "0.1"},  // binary value just above the half
      {0.15, 1, "0.1"},  // just below
      {0.35, 1, "0.3"},
      {1.35, 1, "1.4"},
      {2.675, 2, "2.67"},
      {1.005, 2, "1.00"},
      {1e22, 0, "10000000000000000000000"},
      {0.0, 2, "0.00"},
      {123.456, -3, "123"},  // decimals below 0 count as 0
      // Whole numbers, each side of 2^53 and with many decimals.
      {-0.0, 0, "-0"},
      {-0.0, 2, "-0.00"},
      {-7.0, 3, "-7.000"},
      {12345678.0, 0, "12345678"},
      {9007199254740991.0, 0, "9007199254740991"},
      {-9007199254740991.0, 1, "-9007199254740991.0"},
      {9007199254740992.0, 0, "9007199254740992"},
      {18014398509481988.0, 0, "18014398509481988"},
      {3.0, 33, "3.000000000000000000000000000000000"},
      {3.0, 32, "3.00000000000000000000000000000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(print_fixed(c.x, c.decimals), c.text) << c.x << " " << c.decimals;
  }
}

// Values for comparing the integer-arithmetic print with the C print
// routine: random mantissas at many magnitudes, decimal fractions and their
// neighbours one unit in the last place away, exact binary halves, and each
// of them negated.
std::vector<double> print_sweep_values() {
  std::vector<double> values;
  Lcg lcg;
  for (int i = 0; i < 4000; ++i) {
    const double mantissa = static_cast<double>(lcg.next() >> 11) / 9007199254740992.0;  // [0, 1)
    // Magnitudes run from -10 to 19, so with enough decimals the larger values pass what
    // print_fixed_exact accepts.
    const int magnitude = static_cast<int>(lcg.next() % 30) - 10;
    values.push_back(mantissa * std::pow(10.0, magnitude));
  }
  for (int n = 0; n < 2000; ++n) {
    for (int d = 1; d <= 6; ++d) {
      // Some of these end in 5 one place beyond the decimals asked for: n = 3 and d = 4 give 115 /
      // 10000 = 0.0115, a near half at three decimals. The neighbours on both sides show that the
      // tiny binary difference decides the direction.
      const double x = (n * 37 + d) / std::pow(10.0, d);
      values.push_back(x);
      values.push_back(std::nextafter(x, 0.0));
      values.push_back(std::nextafter(x, 1e300));
    }
  }
  // An odd number over 2^j has exactly j decimals, the last of them 5, so it is a true half at j -
  // 1 decimals; 1/8 = 0.125 is one at two.
  for (int k = 0; k < 200; ++k) {
    for (int j = 1; j <= 12; ++j)
      values.push_back((2.0 * k + 1) / std::ldexp(1.0, j));  // halves of every place
  }
  for (int k = 1; k < 3000; k += 7) values.push_back(k);  // whole numbers
  for (double x : {9007199254740991.0, 9007199254740992.0, 4503599627370497.0, 1e-30, 4.9e-324, 1e15, 9.5e15,
                   1.8e19, 1.9e19, 1e20, 123456789012345678.0, 0.5, 1.5})
    values.push_back(x);
  // The size is taken before the loop because the loop appends to the same vector; testing against
  // values.size() would never end.
  const std::size_t n = values.size();
  for (std::size_t i = 0; i < n; ++i) values.push_back(-values[i]);
  return values;
}

TEST(PrintFixed, IntegerArithmeticMatchesThePrintRoutine) {
  // The counts guard the comparison itself: if print_fixed_exact declined nearly everything, the
  // loop would pass without having compared much.
  int exact = 0, declined = 0;
  for (double x : print_sweep_values()) {
    for (int d = 0; d <= max_exact_decimals; ++d) {
      char text[print_fixed_exact_room];
      const int n = print_fixed_exact(x, d, text);
      // A negative return means the value was declined and text holds no result; otherwise it is
      // the number of characters written, which is why the string is built from the length.
      if (n < 0) {
        ++declined;
        continue;
      }
      ++exact;
      ASSERT_EQ(std::string(text, static_cast<std::size_t>(n)), print_fixed_by_print(x, d))
          << std::hexfloat << x << " " << d;
    }
  }
  // Most of the sweep is taken; what reaches 2^64 units is left to the print routine.
  EXPECT_GT(exact, 400000);
  EXPECT_GT(declined, 1000);
}

TEST(PrintFixed, IntegerArithmeticDeclines) {
  char text[print_fixed_exact_room];
  // Zeros of either sign, infinity, NaN and decimals outside the accepted range all return -1,
  // which leaves the value to another routine.
  EXPECT_EQ(print_fixed_exact(0.0, 2, text), -1);
  EXPECT_EQ(print_fixed_exact(-0.0, 0, text), -1);
  EXPECT_EQ(print_fixed_exact(std::numeric_limits<double>::infinity(), 2, text), -1);
  EXPECT_EQ(print_fixed_exact(std::numeric_limits<double>::quiet_NaN(), 2, text), -1);
  EXPECT_EQ(print_fixed_exact(1.0, 28, text), -1);
  EXPECT_EQ(print_fixed_exact(1.0, -1, text), -1);
  EXPECT_EQ(print_fixed_exact(18446744073709551616.0, 0, text), -1);  // 2^64
  // The limit applies to the value counted in units of the last decimal: 1e19 at one decimal is
  // 10^20 units, above 2^64, though 1e19 itself lies below it.
  EXPECT_EQ(print_fixed_exact(1e19, 1, text), -1);
  // A negative value that rounds to zero is accepted and keeps its sign, which makes five
  // characters with "-0.00".
  ASSERT_EQ(print_fixed_exact(-0.004, 2, text), 5);
  EXPECT_EQ(std::string(text, 5), "-0.00");
  ASSERT_EQ(print_fixed_exact(-0.4, 0, text), 2);
  EXPECT_EQ(std::string(text, 2), "-0");
  // The length is "0." plus 27 decimals. In units of 10^-27 the value is 1000000000000000062, more
  // digits than a double can carry, so the final 62 appears only if the arithmetic works on the
  // exact binary value.
  ASSERT_EQ(print_fixed_exact(1e-9, 27, text), 29);
  // 1e-9 is 1.0000000000000000622815914577798564e-9.
  EXPECT_EQ(std::string(text, 29), "0.000000001000000000000000062");
}

// STR's buffer form gives format_str's text for every width, decimals and value.
TEST(FormatStr, BufferFormMatchesText) {
  const double values[] = {0.0,       -0.0,     1.0,    -1.0,    7.5,        -7.5,      0.125,    -0.125,
                           2.675,     99999.99, 1e8,    -1e8,    123456.789, 1e15,      -1e15,    1e20,
                           3.14159,   -0.004,   0.0005, 1e-12,   42.0,       1000000.0, 0.95,     -999.5,
                           1.0 / 3.0, 2.5e9,    1e300,  -1e-300, 12345678.0, 65535.0,   -32768.0, 0.5};
  for (double x : values) {
    for (int w = 0; w <= 42; ++w) {
      for (int d = -2; d <= 14; ++d) {
        // The room covers the widest field, 2045, with its extra character. The text is rebuilt
        // from the returned length, so the check does not depend on a terminator.
        char out[2100];
        const std::size_t n = format_str_to(out, x, w, d, 2);
        ASSERT_EQ(std::string(out, n), format_str(x, w, d, 2)) << x << " " << w << " " << d;
      }
    }
  }
  char out[2100];
  // The formatting call is an argument, so it has filled the buffer before the string constructor
  // reads from it. Width 2045 is the last that yields text; at 2046 the returned length is 0.
  EXPECT_EQ(std::string(out, format_str_to(out, 5.0, 2045, 0, 2)), format_str(5.0, 2045, 0, 2));
  EXPECT_EQ(format_str_to(out, 5.0, 2046, 0, 2), 0u);
}

// Away from exact halves the digits are the C library's correctly rounded
// ones: random values of every magnitude, against snprintf.
TEST(PrintFixed, AgreesWithTheCLibraryAwayFromHalves) {
  // The start value must not be zero: shifts and exclusive-ors turn zero into zero again, and the
  // sequence would never leave it.
  uint64_t state = 88172645463325252ull;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  // The largest doubles have 309 digits before the point; with a sign, the point and up to 19
  // decimals they stay well inside 512 bytes.
  char want[512], longer_text[512];
  int compared = 0;
  for (int i = 0; i < 200000; ++i) {
    double x;
    uint64_t bits = next();
    // The first kind takes the bits as they are, so infinities and NaNs occur and are skipped
    // below. In the next two the remainder is made signed before the subtraction, which would
    // otherwise wrap; they span about -100000 to 100000 in hundredths and -1000000 to 1000000 in
    // thousandths.
    switch (i % 4) {
      case 0: std::memcpy(&x, &bits, sizeof x); break;                            // any double
      case 1: x = double(int64_t(bits % 20000000) - 10000000) / 100; break;       // money
      case 2: x = double(int64_t(bits % 2000000001) - 1000000000) / 1000; break;  // three decimals
      default: x = std::ldexp(double(bits >> 11), int(bits % 120) - 100); break;  // around 1
    }
    if (!std::isfinite(x)) continue;
    const int decimals = int(next() % 19);
    if (std::fabs(x) >= 1e300 && decimals > 10) continue;
    std::snprintf(want, sizeof want, "%.*f", decimals, x);
    std::string got = print_fixed(x, decimals);
    // Exact halves round away from zero here (the C library rounds them to
    // even): those are the cases above.
    std::snprintf(longer_text, sizeof longer_text, "%.*f", decimals + 1, x);
    std::string longer = longer_text;
    // With one decimal more, a half ends in 5 and reads back as the same double: 0.125 at two
    // decimals gives "0.125". This also sets aside near halves such as 2.675, whose text reads
    // back as x although the stored value lies below the half.
    bool half = longer.back() == '5' && std::strtod(longer.c_str(), nullptr) == x;
    if (half) continue;
    ASSERT_EQ(got, want) << x << " " << decimals;
    ++compared;
  }
  // Enough of the 200000 values must survive the skips above, or the agreement would prove little.
  EXPECT_GT(compared, 150000);
}

TEST(PrintExponential, ThreeDigitExponentsAndHalves) {
  struct Case {
    double x;
    int width, digits;
    const char* text;
  };
  // The exponent has three digits, and the width is a minimum, so 0 adds no blanks. Rounding can
  // move the exponent: 9.5 with no decimals becomes 10 and prints as 1e+001. 125000000 is 1.25e8,
  // a true half at one decimal, and gives 1.3e+008. A negative digit count acts as 0.
  const Case cases[] = {
      {1.0, 17, 10, "1.0000000000e+000"}, {1e-300, 0, 2, "1.00e-300"}, {0.0, 9, 2, "0.00e+000"},
      {-1.5e100, 0, 3, "-1.500e+100"},    {9.5, 0, 0, "1e+001"},       {-9.5, 7, 0, "-1e+001"},
      {125000000, 8, 1, "1.3e+008"},      {0.125, 0, 1, "1.3e-001"},   {25000000000.0, 0, 0, "3e+010"},
      {1234.5, 12, 2, "   1.23e+003"},    {5.0, 8, -2, "  5e+000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(print_exponential(c.x, c.width, c.digits), c.text) << c.x;
  }
}

// --- ROUND ----------------------------------------------------------------------

TEST(RoundToDecimals, Cases) {
  struct Case {
    double x;
    int decimals;
    double result;
  };
  // Negative decimals round to the left of the point: -2 means hundreds, so 1250 is a half and
  // becomes 1300 while 1249 becomes 1200. At -400 the unit dwarfs any double and the result is 0;
  // 1e300 has no decimals to lose and must return unchanged rather than overflow.
  const Case cases[] = {
      {2.675, 2, 2.67}, {2.5, 0, 3},       {-2.5, 0, -3},    {1.005, 2, 1.0},  {1234.5678, 2, 1234.57},
      {0.125, 2, 0.13}, {123.456, 0, 123}, {1250, -2, 1300}, {1249, -2, 1200}, {-1250, -2, -1300},
      {5, -400, 0},     {1e300, 2, 1e300}, {-0.004, 2, 0},
  };
  for (const Case& c : cases) {
    // This comparison allows four units in the last place and treats both zeros as equal, so the
    // sign of the zero from -0.004 is not checked.
    EXPECT_DOUBLE_EQ(round_to_decimals(c.x, c.decimals), c.result) << c.x << " " << c.decimals;
  }
}

// --- Parser ---------------------------------------------------------------------

TEST(ParseNumber, Prefixes) {
  struct Case {
    const char* text;
    double value;
    std::size_t length;
  };
  // The length includes leading blanks and stops at the last character that belongs to the number:
  // "  -3.5e2xyz" gives 8. An exponent without digits is given back, so "1e+" has length 1.
  // Hexadecimal, inf and nan are not read, unlike with strtod. 9007199254740993 is 2^53 + 1,
  // midway between two doubles, and goes to the even one.
  const Case cases[] = {
      {"12.5", 12.5, 4},
      {"  -3.5e2xyz", -350, 8},
      {"+4", 4, 2},
      {".5", 0.5, 2},
      {"5.", 5, 2},
      {"1e", 1, 1},
      {"1e+", 1, 1},
      {"1.5E3", 1500, 5},
      {"2e-3", 0.002, 4},
      {"abc", 0, 0},
      {"", 0, 0},
      {"-", 0, 0},
      {".", 0, 0},
      {"-.e5", 0, 0},
      {"1,5", 1, 1},
      {"12 34", 12, 2},
      {"0x10", 0, 1},
      {"inf", 0, 0},
      {"nan", 0, 0},
      {"\t 7", 7, 3},
      {"00012", 12, 5},
      {"0.1", 0.1, 3},
      {"-0", -0.0, 2},
      {"12a", 12, 2},
      {"9007199254740993", 9007199254740992.0, 16},
  };
  for (const Case& c : cases) {
    const NumberPrefix p = read_number_prefix(c.text);
    EXPECT_EQ(p.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(p.length, c.length) << '"' << c.text << '"';
    EXPECT_EQ(parse_number(c.text), c.value) << '"' << c.text << '"';
  }
  // Equality holds between -0.0 and 0.0, so the table cannot show the sign and it needs its own
  // check.
  EXPECT_TRUE(std::signbit(parse_number("-0")));
}

TEST(ParseNumber, OutOfRange) {
  EXPECT_EQ(parse_number("1e400"), HUGE_VAL);
  EXPECT_EQ(parse_number("-1e400"), -HUGE_VAL);
  // The exponent alone is within range; the digits before it raise the value to about 1.2e310,
  // past the largest double.
  EXPECT_EQ(parse_number("123456e305"), HUGE_VAL);
  EXPECT_EQ(parse_number("1e-400"), 0.0);
  EXPECT_EQ(parse_number("0.000001e-320"), 0.0);
  // A zero stays zero however large its exponent, so the overflow answer must not be chosen from
  // the exponent alone.
  EXPECT_EQ(parse_number("0e99999"), 0.0);
}

// The parser reads every double's shortest round-trip text back exactly.
TEST(ParseNumber, ReadsPrintedDoublesExactly) {
  Lcg lcg;
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = lcg.next();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    // Infinities and NaNs would print as words, which the parser reads as 0.
    if (!std::isfinite(x)) continue;
    char text[40];
    // Seventeen significant digits are enough to tell any two doubles apart, so a correctly
    // rounding parser must return exactly x.
    std::snprintf(text, sizeof text, "%.17g", x);
    ASSERT_EQ(parse_number(text), x) << text;
  }
}

// Short plain decimals take a quick path; they read as the C library's
// reader reads them.
TEST(ParseNumber, ShortDecimalsMatchTheLibraryReader) {
  Lcg lcg;
  for (int i = 0; i < 100000; ++i) {
    std::string text;
    if (lcg.next() % 4 == 0) text += ' ';
    if (lcg.next() % 3 == 0) text += '-';
    const int digits = 1 + static_cast<int>(lcg.next() % 16);
    // With three digits the position runs from 0 to 4: 0 gives ".123", 3 puts the point after the
    // last digit, and 4 leaves it out.
    const int point = static_cast<int>(lcg.next() % (digits + 2));  // beyond the digits: none
    for (int k = 0; k < digits; ++k) {
      if (k == point) text += '.';
      text += static_cast<char>('0' + lcg.next() % 10);
    }
    if (point == digits) text += '.';
    ASSERT_EQ(parse_number(text), std::strtod(text.c_str(), nullptr)) << text;
  }
  EXPECT_EQ(parse_number("       1"), 1.0);
  EXPECT_EQ(parse_number("0.1"), 0.1);
  EXPECT_EQ(parse_number("999999999999999"), 999999999999999.0);
  EXPECT_EQ(parse_number("9007199254740993"), 9007199254740992.0);  // 16 digits: the general reader
  EXPECT_TRUE(std::signbit(parse_number("-0")));
  EXPECT_EQ(parse_number("12abc"), 12.0);
  EXPECT_EQ(parse_number("1.5e2"), 150.0);
}

// --- Math errors and text kinds -------------------------------------------------

TEST(MathErrorText, WithAndWithoutLine) {
  // The value is shown with two decimals, rounded, so 1234.5678 appears as 1234.57. Without a line
  // number the whole second line changes its wording.
  EXPECT_EQ(math_error_text("sqrt", -1.0, 12),
            "Value sqrt(-1.00) Out of Range \nLine 12. Return value Incorrect");
  EXPECT_EQ(math_error_text("log", 0.0, std::nullopt),
            "Value log(0.00) Out of Range \nResult returned is Incorrect");
  EXPECT_EQ(math_error_text("exp", 1234.5678, 7),
            "Value exp(1234.57) Out of Range \nLine 7. Return value Incorrect");
}

TEST(ClassifyText, Kinds) {
  struct Case {
    const char* text;
    int style;
    TextKind kind;
  };
  // A date needs at least eight characters, and text after the eighth does not spoil it. The
  // separator depends on the style: "05.01.90" is a date with 5 but numeric with 0. An impossible
  // date such as 13/45/90 falls back to numeric, since slashes between digits do not make a text
  // character. "-3e5" is character here although parse_number accepts an exponent.
  const Case cases[] = {
      {"T", 0, TextKind::logical},        {"y", 0, TextKind::logical},
      {"F", 0, TextKind::logical},        {"x", 0, TextKind::character},
      {"TT", 0, TextKind::character},     {"12.5", 0, TextKind::numeric},
      {"12a", 0, TextKind::character},    {"-3e5", 0, TextKind::character},
      {"", 0, TextKind::numeric},         {" 42 ", 0, TextKind::numeric},
      {"01/05/90", 0, TextKind::date},    {"01/05/1990", 0, TextKind::date},
      {"1/5/90", 0, TextKind::numeric},  // a valid date, but shorter than 8
      {"13/45/90", 0, TextKind::numeric}, {"19900105", 0, TextKind::date},
      {"12345678", 0, TextKind::numeric}, {"  /  /  ", 0, TextKind::date},
      {"05.01.90", 5, TextKind::date},    {"05.01.90", 0, TextKind::numeric},
      {"01/05/90xy", 0, TextKind::date},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(classify_text(c.text, {c.style, false}), c.kind) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace kor::expr
