// The platform's clock and environment: the fixed moment of KOR_FIXED_TIME,
// the fall-back to the real clock, the tick count, and variables read
// through one function.
#include "win/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "win/environment.h"

namespace {

using kor::win::LocalDateTime;

// The variable belongs to the whole process, so it is removed after each test of this fixture, a
// failed one too. Otherwise a later test would read the frozen moment.
class ClockTest : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("KOR_FIXED_TIME"); }
};

TEST_F(ClockTest, FixedMomentTexts) {
  struct Case {
    const char* text;
    bool valid;
    LocalDateTime t;
  };
  const Case cases[] = {
      {"1991-03-17 00:15:07", true, {1991, 3, 17, 0, 15, 7, 0}},
      {"2001-12-24 23:59:59", true, {2001, 12, 24, 23, 59, 59, 0}},
      {"1991-03-17", false, {}},
      {"1991/03/17 00:15:07", false, {}},
      {"", false, {}},
      {"now", false, {}},
  };
  for (const Case& c : cases) {
    auto t = kor::win::parse_fixed_moment(c.text);
    // A failed ASSERT ends the test here, before t-> could read an empty optional. The rejected
    // texts have no fields to compare and are skipped.
    ASSERT_EQ(t.has_value(), c.valid) << c.text;
    if (!t) continue;
    EXPECT_EQ(t->year, c.t.year) << c.text;
    EXPECT_EQ(t->month, c.t.month) << c.text;
    EXPECT_EQ(t->day, c.t.day) << c.text;
    EXPECT_EQ(t->hour, c.t.hour) << c.text;
    EXPECT_EQ(t->minute, c.t.minute) << c.text;
    EXPECT_EQ(t->second, c.t.second) << c.text;
    // The text stops at whole seconds, so the hundredths must be zero rather than taken from the
    // real clock.
    EXPECT_EQ(t->hundredths, 0) << c.text;
  }
}

TEST_F(ClockTest, TheFixedMomentStandsUntilItIsRemoved) {
  setenv("KOR_FIXED_TIME", "1999-12-31 23:59:58", 1);
  // Two readings show that the moment stands still between calls.
  for (int i = 0; i < 2; ++i) {
    LocalDateTime t = kor::win::local_date_time();
    EXPECT_EQ(t.year, 1999);
    EXPECT_EQ(t.month, 12);
    EXPECT_EQ(t.day, 31);
    EXPECT_EQ(t.second, 58);
    EXPECT_EQ(t.hundredths, 0);
  }
  // A text that is no moment leaves the real clock running.
  setenv("KOR_FIXED_TIME", "tomorrow", 1);
  LocalDateTime t = kor::win::local_date_time();
  // The earlier fixed year 1999 would fail this bound.
  EXPECT_GE(t.year, 2020);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12);
  EXPECT_TRUE(t.day >= 1 && t.day <= 31);
  EXPECT_TRUE(t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59);
  EXPECT_TRUE(t.second >= 0 && t.second <= 59 && t.hundredths >= 0 && t.hundredths <= 99);
}

TEST_F(ClockTest, TickCountDoesNotRunBackwards) {
  uint32_t a = kor::win::tick_count();
  uint32_t b = kor::win::tick_count();
  // Equality is allowed because both calls can fall within one tick.
  EXPECT_LE(a, b);
}

TEST(Environment, SetEmptyAndMissingVariables) {
  // The value holds an equals sign itself and must come back whole.
  setenv("KOR_ENV_TEST", "D=/tmp", 1);
  EXPECT_EQ(kor::win::environment_variable("KOR_ENV_TEST"), "D=/tmp");
  setenv("KOR_ENV_TEST", "", 1);
  // A variable set to nothing gives an empty string, while a missing one gives no value.
  EXPECT_EQ(kor::win::environment_variable("KOR_ENV_TEST"), "");
  unsetenv("KOR_ENV_TEST");
  EXPECT_FALSE(kor::win::environment_variable("KOR_ENV_TEST").has_value());
}

}  // namespace
