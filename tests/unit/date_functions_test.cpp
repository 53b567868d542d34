/*
 * Calls the date and time functions of the expression language through the typed helpers of
 * FunctionBodyTest and compares the integer, text, date, number or logical results. Date arguments
 * are built by encoding a calendar date, and CountArg tells a function with optional arguments how
 * many were given. Two pieces of process-wide state steer the results: the SET values choose date
 * style and century, and KOR_FIXED_TIME replaces the clock. A test must set these before the calls
 * that depend on them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "expr/clock.h"
#include "expr/date_math.h"
#include "expr/function_signatures.h"
#include "function_call_support.h"
#include "interp/set_options.h"

namespace {

using kor::test::CountArg;
using kor::test::DateArg;
using kor::test::FunctionArg;

using namespace kor::expr::fn;

// The optional is dereferenced without a check, so pass only dates that encode_date accepts. 29
// February 1900 is one of them.
DateArg on(int y, int m, int d) {
  return DateArg{*kor::expr::encode_date(y, m, d)};
}

class DateFunctionsTest : public kor::test::FunctionBodyTest {
 protected:
  // The variable belongs to the whole process; removing it keeps a fixed clock from leaking into
  // later tests.
  void TearDown() override { unsetenv("KOR_FIXED_TIME"); }
  // The final 1 lets a second call in the same test replace the earlier time.
  static void fix_time(const char* when) { setenv("KOR_FIXED_TIME", when, 1); }
};

TEST_F(DateFunctionsTest, DayOfWeekOfKnownDates) {
  struct Case {
    DateArg day;
    int dow;
    const char* name;
  };
  const std::vector<Case> cases = {
      {on(2000, 1, 1), 7, "Saturday"}, {on(1990, 1, 1), 2, "Monday"},    {on(1776, 7, 4), 5, "Thursday"},
      {on(1969, 7, 20), 1, "Sunday"},  {on(2024, 2, 29), 5, "Thursday"}, {on(1989, 11, 9), 5, "Thursday"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(integer(kDow, {c.day}), c.dow) << c.name;
    EXPECT_EQ(text(kCdow, {c.day}), c.name);
  }
}

TEST_F(DateFunctionsTest, Fields) {
  EXPECT_EQ(integer(kDay, {on(1991, 3, 17)}), 17);
  EXPECT_EQ(integer(kMonth, {on(1991, 3, 17)}), 3);
  EXPECT_EQ(integer(kYear, {on(1991, 3, 17)}), 1991);
  // The trailing blank is part of the month name, which is why the day-month-year text further
  // down has two blanks after "Januar".
  EXPECT_EQ(text(kCmonth, {on(1990, 1, 5)}), "Januar ");
  EXPECT_EQ(text(kCmonth, {on(1990, 3, 5)}), "Maerz");
  EXPECT_EQ(text(kDtos, {on(1990, 1, 5)}), "19900105");
}

TEST_F(DateFunctionsTest, TextsFollowStyleAndCentury) {
  EXPECT_EQ(text(kDtoc, {on(1990, 1, 5)}), "01/05/90");
  EXPECT_EQ(text(kDtoc, {DateArg{0}}), "  /  /  ");
  kor::interp::g_set.value[kor::interp::kSetDateStyle] = 5;
  kor::interp::g_set.value[kor::interp::kSetCentury] = 1;
  EXPECT_EQ(text(kDtoc, {on(1990, 1, 5)}), "05.01.1990");
  // The blank date keeps the style's separators and widens with the century switch, leaving four
  // blanks for the year.
  EXPECT_EQ(text(kDtoc, {DateArg{0}}), "  .  .    ");
  EXPECT_EQ(text(kDmy, {on(1990, 1, 5)}), "5 Januar  1990");
  EXPECT_EQ(text(kMdy, {on(1990, 4, 5)}), "April 5, 1990");
}

TEST_F(DateFunctionsTest, Ctod) {
  EXPECT_EQ(date(kCtod, {"02/29/1900"}), on(1900, 2, 29).day);
  EXPECT_EQ(date(kCtod, {"02/29/1901"}), 0);
  // Dots are read as year, month, day here, so the day would be 90. CTOD returns 0, the null date,
  // both for such invalid text and for blank text.
  EXPECT_EQ(date(kCtod, {"5.1.90"}), 0);
  EXPECT_EQ(date(kCtod, {"05-01-90"}), on(1990, 1, 5).day);
  EXPECT_EQ(date(kCtod, {"19900105"}), on(1990, 1, 5).day);
  EXPECT_EQ(date(kCtod, {"  /  /  "}), 0);
  EXPECT_EQ(date(kCtod, {""}), 0);
  EXPECT_EQ(on(1900, 1, 1).day, 693610);
}

TEST_F(DateFunctionsTest, Comparisons) {
  EXPECT_TRUE(logical(kSamemonth, {on(1990, 1, 5), on(1995, 1, 9)}));
  EXPECT_FALSE(logical(kSamemonth, {on(1990, 1, 5), on(1990, 2, 5)}));
  // The week spans new year, so a differing year does not separate the two days.
  EXPECT_TRUE(logical(kSameweek, {on(1990, 12, 31), on(1991, 1, 1)}));
  // Whole weeks between the dates are counted in either order: 14 days give 2, and 6 days give 0.
  EXPECT_EQ(integer(kWoy, {on(1990, 1, 1), on(1990, 1, 15)}), 2);
  EXPECT_EQ(integer(kWoy, {on(1990, 1, 15), on(1990, 1, 1)}), 2);
  EXPECT_EQ(integer(kWoy, {on(1990, 1, 1), on(1990, 1, 7)}), 0);
  EXPECT_EQ(date(kIifd, {true, on(1990, 1, 1), on(1991, 1, 1)}), on(1990, 1, 1).day);
  EXPECT_EQ(date(kIifd, {false, on(1990, 1, 1), on(1991, 1, 1)}), on(1991, 1, 1).day);
}

TEST_F(DateFunctionsTest, LongyearReturnsPreviousSwitch) {
  // The result is the switch as it stood before the call. A count of 0 reads it without changing
  // it, as the stored value of 1 confirms.
  EXPECT_FALSE(logical(kLongyear, {true, CountArg{1}}));
  EXPECT_TRUE(logical(kLongyear, {CountArg{0}}));
  EXPECT_EQ(kor::interp::set_value(kor::interp::kSetCentury), 1);
  EXPECT_TRUE(logical(kLongyear, {false, CountArg{1}}));
  EXPECT_EQ(kor::interp::set_value(kor::interp::kSetCentury), 0);
}

TEST_F(DateFunctionsTest, FixedClock) {
  fix_time("1991-03-17 00:15:07");
  EXPECT_EQ(date(kDate, {}), on(1991, 3, 17).day);
  EXPECT_EQ(text(kTime, {CountArg{0}}), "00:15:07");
  EXPECT_EQ(text(kTime, {6, CountArg{1}}), "12:15:07 AM");
  // An unknown layout number gives an empty text, not the default layout.
  EXPECT_EQ(text(kTime, {9, CountArg{1}}), "");
  EXPECT_DOUBLE_EQ(number(kSeconds, {}), 15 * 60 + 7);
  fix_time("2001-12-24 12:15:00");
  EXPECT_EQ(text(kTime, {6, CountArg{1}}), "12:15:00 PM");
  EXPECT_EQ(text(kTime, {7, CountArg{1}}), "12:15 PM");
  EXPECT_EQ(text(kTime, {1, CountArg{1}}), "121500");
  kor::expr::ClockReading r = kor::expr::clock_now();
  EXPECT_EQ(r.time.hour, 12);
  EXPECT_EQ(r.date, on(2001, 12, 24).day);
}

TEST_F(DateFunctionsTest, Seconds) {
  EXPECT_EQ(text(kTstring, {45000.0, 1}), "01/01/70 12:30:00 AM");
  EXPECT_EQ(text(kTstring, {45000.0 + 86400, 0}), "01/02/70 12:30:00");
  EXPECT_EQ(text(kTstring, {45000.0 + 3600, true}), "01/01/70 01:30:00 PM");
  EXPECT_DOUBLE_EQ(number(kTimetosec, {"12:30:00 AM"}), 45000.0);
  EXPECT_DOUBLE_EQ(number(kTimetosec, {"01:30:00 PM"}), 13.5 * 3600);
  EXPECT_DOUBLE_EQ(number(kDaytosec, {on(1970, 1, 1)}), 0.0);
  EXPECT_DOUBLE_EQ(number(kDaytosec, {on(1970, 1, 2)}), 86400.0);
  // 129600 seconds divided by 86400 is one and a half days.
  EXPECT_DOUBLE_EQ(number(kDays, {129600.0}), 1.5);
}

}  // namespace
