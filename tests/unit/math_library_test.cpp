// The math functions loaded at their first call are the C library's own:
// bit for bit the same results as calling it directly, over a spread of
// arguments and the edges (zero, negative, huge, out of domain).
#include "win/math_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Comparing the bytes tells 0.0 from -0.0, which == would call equal. Two NaNs count as the same
// whatever their sign or payload bits, so out-of-domain arguments can still match.
bool same_bits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

std::vector<double> arguments() {
  // Among the edges, 1e-310 is subnormal, exp(710) overflows to infinity and exp(-745) lands in
  // the subnormals. The two neighbours of 1 sit on either side of the limit of asin and acos: the
  // upper one gives NaN.
  std::vector<double> xs = {0.0,
                            -0.0,
                            1e-310,
                            0.5,
                            1.0,
                            -1.0,
                            2.0,
                            0.1,
                            3.141592653589793,
                            1e10,
                            -1e10,
                            710.0,
                            -745.0,
                            1e300,
                            HUGE_VAL,
                            -HUGE_VAL,
                            1.0000000000000002,
                            0.9999999999999999};
  // The fixed seed makes a failing argument come up again on the next run.
  std::mt19937_64 random(7);
  // The wide range stays within 700 so that exp remains finite and above zero; the near one puts
  // about a quarter of its values inside [-1, 1] for asin and acos.
  std::uniform_real_distribution<double> near(-4.0, 4.0), wide(-700.0, 700.0);
  for (int i = 0; i < 2000; ++i) {
    xs.push_back(near(random));
    xs.push_back(wide(random));
  }
  return xs;
}

TEST(MathLibrary, GivesTheCLibrarysResults) {
  using F = double (*)(double);
  struct Pair {
    const char* name;
    F ours;
    F theirs;
  };
  const Pair pairs[] = {
      {"exp", kor::win::libm::exp, [](double x) { return std::exp(x); }},
      {"log", kor::win::libm::log, [](double x) { return std::log(x); }},
      {"log10", kor::win::libm::log10, [](double x) { return std::log10(x); }},
      {"sin", kor::win::libm::sin, [](double x) { return std::sin(x); }},
      {"cos", kor::win::libm::cos, [](double x) { return std::cos(x); }},
      {"tan", kor::win::libm::tan, [](double x) { return std::tan(x); }},
      {"asin", kor::win::libm::asin, [](double x) { return std::asin(x); }},
      {"acos", kor::win::libm::acos, [](double x) { return std::acos(x); }},
      {"atan", kor::win::libm::atan, [](double x) { return std::atan(x); }},
  };
  const std::vector<double> xs = arguments();
  for (const Pair& p : pairs) {
    // Counts every mismatch, but only the first three are printed.
    int differ = 0;
    for (double x : xs)
      if (!same_bits(p.ours(x), p.theirs(x)) && differ++ < 3) ADD_FAILURE() << p.name << "(" << x << ")";
    EXPECT_EQ(differ, 0) << p.name;
  }
  // Fractional powers of a negative base are NaN, so each pair is also tried with |x|: for x = -4
  // and y = 0.5 that compares 2 as well as NaN.
  int differ = 0;
  for (double x : xs)
    for (double y : {0.5, -1.0, 2.0, 1.37, -0.25, 30.0, 1e-3})
      if (!same_bits(kor::win::libm::pow(std::fabs(x), y), std::pow(std::fabs(x), y)) ||
          !same_bits(kor::win::libm::pow(x, y), std::pow(x, y)))
        ++differ;
  EXPECT_EQ(differ, 0) << "pow";
  // Values worked out by hand.
  EXPECT_EQ(kor::win::libm::pow(2.0, 10.0), 1024.0);
  EXPECT_EQ(kor::win::libm::exp(0.0), 1.0);
  EXPECT_EQ(kor::win::libm::log10(1000.0), 3.0);
  EXPECT_EQ(kor::win::libm::atan(0.0), 0.0);
}

}  // namespace
