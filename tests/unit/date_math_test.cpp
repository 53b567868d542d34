/*
 * Checks the conversions between calendar dates, day numbers, date texts, times of day and
 * seconds. The calendar under test makes every fourth year a leap year, so the sweeps compare it
 * with independent Julian and Gregorian day formulas, each over the range where it applies. Most
 * tests build their day numbers with day(), which reports a failure if encoding does not succeed.
 * Tables of worked cases cover the text styles and invalid input, and round trips tie writers and
 * readers together. Nothing here depends on settings or the clock, since style and century are
 * passed with each call.
 */
#include "expr/date_math.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kor::expr {
namespace {

// Julian Day Numbers by the Fliegel and Van Flandern formulas, as oracles.
// The Julian calendar has exactly our leap rule (every fourth year).
long julian_calendar_jdn(int y, int m, int d) {
  // a is 1 for January and February and 0 otherwise, which counts those months with the previous
  // year. The year then starts in March and a leap day falls at its end. 1 January 2000 has a = 1,
  // yy = 6799 and mm = 10.
  const int a = (14 - m) / 12;
  const long yy = y + 4800 - a;
  const long mm = m + 12 * a - 3;
  // (153 * mm + 2) / 5 is the number of days in the months since March; for mm = 10 it is 306. So
  // 1 January 2000 becomes 1 + 306 + 2481635 + 1699 - 32083 = 2451558.
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - 32083;
}

long gregorian_jdn(int y, int m, int d) {
  const int a = (14 - m) / 12;
  const long yy = y + 4800 - a;
  const long mm = m + 12 * a - 3;
  // The century terms remove every hundredth leap year and restore every four-hundredth. For 1
  // January 2000 they are -67 and +16, and the result is 2451545.
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

bool gregorian_leap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Indexes the table with m - 1, so m must be 1 to 12.
int gregorian_days_in_month(int y, int m) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && gregorian_leap(y) ? 29 : days[m - 1];
}

// EXPECT does not stop the test, so a date that fails to encode is reported and the null date
// stands in for it.
DayNumber day(int y, int m, int d) {
  auto n = encode_date(y, m, d);
  EXPECT_TRUE(n.has_value()) << y << "-" << m << "-" << d;
  return n.value_or(null_date);
}

// --- Encoding and decoding -------------------------------------------------

TEST(DateEncoding, KnownDayNumbers) {
  struct Case {
    int y, m, d;
    DayNumber n;
  };
  const Case cases[] = {
      {1900, 1, 1, 693610},  {1900, 3, 1, 693670},  // 29 February 1900 lies in between
      {1900, 2, 28, 693668}, {1900, 2, 29, 693669}, {1970, 1, 1, 719178},
      {2000, 1, 1, 730135},  {0, 0, 0, null_date},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encode_date(c.y, c.m, c.d), std::optional<DayNumber>(c.n)) << c.y << "-" << c.m << "-" << c.d;
  }
  // Timestamps count from 1 January 1970, whose day number is in the table above.
  EXPECT_EQ(seconds_epoch, 719178);
}

TEST(DateEncoding, InvalidDates) {
  struct Case {
    int y, m, d;
  };
  // 0-0-1 and 0-1-0 are rejected although 0-0-0 encodes as the null date. 1901-2-29 fails because
  // 1901 is not divisible by four.
  const Case cases[] = {
      {1901, 2, 29}, {1990, 4, 31},  {1990, 13, 1}, {1990, 0, 1}, {1990, 1, 0},  {1990, 1, 32}, {1990, 6, 31},
      {1990, 9, 31}, {1990, 11, 31}, {0, 0, 1},     {0, 1, 0},    {40000, 1, 1}, {1990, -1, 5}, {1990, 2, 30},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encode_date(c.y, c.m, c.d), std::nullopt) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_FALSE(is_valid_date(c.y, c.m, c.d));
  }
}

TEST(DateEncoding, LeapRuleHasNoCenturyException) {
  // 1900 and 2100 are common years in the Gregorian calendar but leap years here.
  EXPECT_TRUE(is_leap_year(1900));
  EXPECT_TRUE(is_leap_year(2000));
  EXPECT_TRUE(is_leap_year(2100));
  EXPECT_TRUE(is_leap_year(1996));
  EXPECT_FALSE(is_leap_year(1901));
  EXPECT_FALSE(is_leap_year(1999));
  EXPECT_EQ(days_in_month(1900, 2), 29);
  EXPECT_EQ(days_in_month(2000, 2), 29);
  EXPECT_EQ(days_in_month(2001, 2), 28);
  const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(days_in_month(1999, m), month_days[m - 1]) << m;
  // A month outside 1 to 12 has 0 days; it is not an error.
  EXPECT_EQ(days_in_month(1999, 0), 0);
  EXPECT_EQ(days_in_month(1999, 13), 0);
}

TEST(DateEncoding, YearsBelowHundredAreNineteenHundreds) {
  EXPECT_EQ(encode_date(90, 1, 5), encode_date(1990, 1, 5));
  // Year 0 becomes 1900, which is a leap year here, so 29 February is valid. The shift ends at 99:
  // year 100 stands for itself.
  EXPECT_EQ(encode_date(0, 2, 29), encode_date(1900, 2, 29));
  EXPECT_EQ(encode_date(99, 12, 31), encode_date(1999, 12, 31));
  EXPECT_NE(encode_date(100, 1, 1), encode_date(2000, 1, 1));
}

// Every valid date of the years 100 to 3027 gets the Julian-calendar JDN
// minus a constant (so consecutive days have consecutive numbers), and
// decodes back to itself.
TEST(DateEncoding, AgreesWithJulianCalendarAndRoundTrips) {
  constexpr long offset = 1721423;  // JDN of Julian 2000-01-01 minus 730135
  int failures = 0;
  DayNumber previous = 0;
  // Starts at 100 because smaller years are moved into the 1900s, and ends at 3027, the last year
  // before decoding stops reversing. The failure limit is tested once a year, so the year that
  // reaches it is still finished.
  for (int y = 100; y <= 3027 && failures < 10; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= days_in_month(y, m); ++d) {
        const auto n = encode_date(y, m, d);
        ASSERT_TRUE(n.has_value());
        if (*n != julian_calendar_jdn(y, m, d) - offset) {
          ADD_FAILURE() << "encode " << y << "-" << m << "-" << d << " = " << *n;
          ++failures;
        }
        // previous is 0 only before the first date, which has no predecessor to compare with.
        if (previous != 0 && *n != previous + 1) {
          ADD_FAILURE() << "not consecutive at " << y << "-" << m << "-" << d;
          ++failures;
        }
        previous = *n;
        // Checks the reverse direction separately, because encoding can be right while decoding is
        // not.
        const CalendarDate c = decode_date(*n);
        if (c.year != y || c.month != m || c.day != d) {
          ADD_FAILURE() << y << "-" << m << "-" << d << " decodes as " << c.year << "-" << c.month << "-"
                        << c.day;
          ++failures;
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

// Between 1 March 1900 and 28 February 2100 the calendar is the Gregorian
// one, so day numbers are Julian Day Numbers minus 1721410.
TEST(DateEncoding, GregorianJdnBetweenCenturyLeapDays) {
  // 730135 + 1721410 is 2451545, the value the Gregorian formula gives for this date.
  EXPECT_EQ(day(2000, 1, 1) + 1721410, 2451545);
  EXPECT_EQ(day(1970, 1, 1) + 1721410, 2440588);
  // Goes from number to date: each sampled number is decoded and the fields are handed to the
  // independent formula, so a decoding error shows up as a different day number.
  for (DayNumber n = day(1900, 3, 1); n <= day(2100, 2, 28); n += 17) {
    const CalendarDate c = decode_date(n);
    ASSERT_EQ(n + 1721410, gregorian_jdn(c.year, c.month, c.day)) << n;
  }
  // Before 29 February 1900 the extra leap day shifts numbers by one.
  EXPECT_EQ(day(1900, 1, 1) + 1721410, gregorian_jdn(1900, 1, 1) - 1);
}

// Pins the upper limit of the round trip: encoding still works, but at least one date from 3028 to
// 3100 decodes to something else. The search stops after the year in which it finds one, and the
// test does not fix which date that is.
TEST(DateEncoding, DecodingStopsReversingFrom3028) {
  bool some_date_fails = false;
  for (int y = 3028; y <= 3100 && !some_date_fails; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= days_in_month(y, m); ++d) {
        const CalendarDate c = decode_date(day(y, m, d));
        if (c.year != y || c.month != m || c.day != d) some_date_fails = true;
      }
    }
  }
  EXPECT_TRUE(some_date_fails);
}

TEST(DateDecoding, NullDateAndFields) {
  const CalendarDate c = decode_date(null_date);
  // Raw decoding of the null date gives 1-0-30, which is no real date. date_fields is the call
  // that turns it into three zeros.
  EXPECT_EQ(c.year, 1);
  EXPECT_EQ(c.month, 0);
  EXPECT_EQ(c.day, 30);
  const DateFields empty = date_fields(null_date);
  EXPECT_EQ(empty.year, 0);
  EXPECT_EQ(empty.month, 0);
  EXPECT_EQ(empty.day, 0);
  const DateFields f = date_fields(day(1990, 1, 5));
  EXPECT_EQ(f.year, 1990);
  EXPECT_EQ(f.month, 1);
  EXPECT_EQ(f.day, 5);
}

TEST(DateDecoding, WeekNumbers) {
  EXPECT_EQ(decode_date(day(1990, 3, 1)).week, 14);
  // Week values are not limited to 52 or 53, and they may continue over new year: 31 December 1990
  // and 1 January 1991 both give 57. same_week relies on that to join the two days.
  EXPECT_EQ(decode_date(day(1990, 12, 31)).week, 57);
  EXPECT_EQ(decode_date(day(1991, 1, 1)).week, 57);
  EXPECT_TRUE(same_week(day(1990, 12, 31), day(1991, 1, 1)));
  EXPECT_FALSE(same_week(day(1990, 3, 1), day(1990, 3, 8)));
  // Years are not compared.
  EXPECT_TRUE(same_week(day(1990, 3, 1), day(1991, 3, 1)));
}

// --- Day of week and names -------------------------------------------------

TEST(DayOfWeek, KnownDates) {
  struct Case {
    int y, m, d, dow;
  };
  // Days count from 1 for Sunday to 7 for Saturday. From 1 January to 1 March 1900 the day numbers
  // grow by 60, but the weekday moves on by the real 59 days, from Monday to Thursday. The weekday
  // is therefore not a plain remainder of the day number over the whole range.
  const Case cases[] = {
      {1900, 1, 1, 2},    // Monday
      {2000, 2, 29, 3},   // Tuesday
      {1999, 12, 31, 6},  // Friday
      {1970, 1, 1, 5},    // Thursday
      {2000, 1, 1, 7},    // Saturday
      {1990, 1, 1, 2},    // Monday
      {1900, 3, 1, 5},    // Thursday
      {2024, 12, 25, 4},  // Wednesday
      {1600, 1, 1, 7},    // Saturday
  };
  for (const Case& c : cases) {
    EXPECT_EQ(day_of_week(day(c.y, c.m, c.d)), c.dow) << c.y << "-" << c.m << "-" << c.d;
  }
  // 0 marks the null date and lies outside the weekday range.
  EXPECT_EQ(day_of_week(null_date), 0);
}

// Every real Gregorian date gets the weekday of its Julian Day Number.
TEST(DayOfWeek, AgreesWithGregorianJdn) {
  for (int y = 1583; y <= 3000; ++y) {
    for (int m = 1; m <= 12; ++m) {
      // Uses the Gregorian month lengths, since a day such as 29 February 1900 exists in the
      // tested calendar but has no Gregorian weekday. The step of 3 only shortens the run.
      for (int d = 1; d <= gregorian_days_in_month(y, m); d += 3) {
        // A Julian Day Number plus 1, modulo 7, is 0 on a Sunday; the outer 1 shifts that to the 1
        // to 7 range. For 2451545 the remainder is 6, giving 7, a Saturday.
        const int expected = static_cast<int>((gregorian_jdn(y, m, d) + 1) % 7) + 1;
        ASSERT_EQ(day_of_week(day(y, m, d)), expected) << y << "-" << m << "-" << d;
      }
    }
  }
}

TEST(DateNames, DayAndMonthNames) {
  const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(day_name(i), days[i - 1]);
  // "Januar " and "Februar " include a trailing blank, which appears in every text built from
  // them.
  const char* months[] = {"Januar ", "Februar ", "Maerz",     "April",   "Mai",      "Juni",
                          "Juli",    "August",   "September", "Oktober", "November", "Dezember"};
  const char* short_months[] = {"JAN", "FEB", "MAE", "APR", "MAI", "JUN",
                                "JUL", "AUG", "SEP", "OKT", "NOV", "DEZ"};
  for (int i = 1; i <= 12; ++i) {
    EXPECT_EQ(month_name(i), months[i - 1]);
    EXPECT_EQ(month_abbreviation(i), short_months[i - 1]);
  }
  // Numbers outside the valid range give an empty name, so callers get no error to react to.
  EXPECT_EQ(day_name(0), "");
  EXPECT_EQ(day_name(8), "");
  EXPECT_EQ(month_name(0), "");
  EXPECT_EQ(month_name(13), "");
  EXPECT_EQ(month_abbreviation(0), "");
}

TEST(DateNames, SameMonthIgnoresYear) {
  EXPECT_TRUE(same_month(day(1990, 1, 5), day(1995, 1, 9)));
  EXPECT_FALSE(same_month(day(1990, 1, 31), day(1990, 2, 1)));
}

TEST(DateNames, StyleNames) {
  // Names match regardless of case but must be complete: "GERMA" is refused. BRITISH and FRENCH
  // share style 1.
  EXPECT_EQ(date_style_named("AMERICAN"), 0);
  EXPECT_EQ(date_style_named("british"), 1);
  EXPECT_EQ(date_style_named("French"), 1);
  EXPECT_EQ(date_style_named("ANSI"), 3);
  EXPECT_EQ(date_style_named("ITALIAN"), 4);
  EXPECT_EQ(date_style_named("GERMAN"), 5);
  EXPECT_EQ(date_style_named("GERMA"), std::nullopt);
  EXPECT_EQ(date_style_named("KLINGON"), std::nullopt);
}

// --- Date texts --------------------------------------------------------------

TEST(DateToText, EveryStyle) {
  struct Case {
    int style;
    const char* without_century;
    const char* with_century;
  };
  // The century switch has no effect on styles 10, 11 and 13, which show four digits either way,
  // while style 12 follows it. Styles 10 and 11 also leave the day unpadded, and the numbers 14
  // and -1 fall back to style 0.
  const Case cases[] = {
      {0, "01/05/90", "01/05/1990"},
      {1, "05/01/90", "05/01/1990"},
      {2, "90/01/05", "1990/01/05"},
      {3, "90.01.05", "1990.01.05"},
      {4, "05-01-90", "05-01-1990"},
      {5, "05.01.90", "05.01.1990"},
      {7, "900105", "19900105"},
      {8, "010590", "01051990"},
      {9, "01-05-90", "01-05-1990"},
      {10, "JAN 5, 1990", "JAN 5, 1990"},
      {11, "Januar  5, 1990", "Januar  5, 1990"},
      {12, "05 JAN 90", "05 JAN 1990"},
      {13, "05 JAN 1990", "05 JAN 1990"},
      {14, "01/05/90", "01/05/1990"},  // unknown styles behave as style 0
      {-1, "01/05/90", "01/05/1990"},
  };
  const DayNumber n = day(1990, 1, 5);
  for (const Case& c : cases) {
    EXPECT_EQ(date_to_text(n, {c.style, false}), c.without_century) << c.style;
    EXPECT_EQ(date_to_text(n, {c.style, true}), c.with_century) << c.style;
  }
}

TEST(DateToText, OtherDates) {
  // Two digits drop the century: 2000 prints as 00, the same as 1900 would.
  EXPECT_EQ(date_to_text(day(2000, 12, 31), {0, false}), "12/31/00");
  EXPECT_EQ(date_to_text(day(2000, 12, 31), {3, true}), "2000.12.31");
  EXPECT_EQ(date_to_text(day(2024, 3, 17), {10, false}), "MAE 17, 2024");
  EXPECT_EQ(date_to_text(day(2024, 2, 17), {11, false}), "Februar  17, 2024");
  EXPECT_EQ(date_to_text(day(2024, 12, 25), {12, false}), "25 DEZ 24");
  // A year below 1000 is padded to four digits.
  EXPECT_EQ(date_to_text(day(150, 7, 4), {0, true}), "07/04/0150");
  EXPECT_EQ(date_to_text(day(1900, 2, 29), {1, true}), "29/02/1900");
}

TEST(DateToText, PackedStyle) {
  // The packed form has three bytes holding two decimal digits each, for year, month and day: 90,
  // 12 and 25. The century switch does not widen it.
  EXPECT_EQ(date_to_text(day(1990, 12, 25), {6, false}), std::string("\x90\x12\x25", 3));
  EXPECT_EQ(date_to_text(day(1990, 12, 25), {6, true}), std::string("\x90\x12\x25", 3));
  EXPECT_EQ(date_to_text(day(2005, 1, 9), {6, false}), std::string("\x05\x01\x09", 3));
}

TEST(DateToText, NullDateGivesBlankTemplate) {
  struct Case {
    int style;
    const char* without_century;
    const char* with_century;
  };
  // Only the separators of styles 3, 4 and 5 carry over to the blank form. Style 9 shows slashes
  // here although it writes real dates with dashes, and styles 6 and 13 also use slashes. The
  // century switch adds two blanks.
  const Case cases[] = {
      {0, "  /  /  ", "  /  /    "}, {1, "  /  /  ", "  /  /    "}, {2, "  /  /  ", "  /  /    "},
      {3, "  .  .  ", "  .  .    "}, {4, "  -  -  ", "  -  -    "}, {5, "  .  .  ", "  .  .    "},
      {6, "  /  /  ", "  /  /    "}, {9, "  /  /  ", "  /  /    "}, {13, "  /  /  ", "  /  /    "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(date_to_text(null_date, {c.style, false}), c.without_century) << c.style;
    EXPECT_EQ(date_to_text(null_date, {c.style, true}), c.with_century) << c.style;
    EXPECT_EQ(blank_date_text({c.style, true}), c.with_century) << c.style;
  }
}

TEST(TextToDate, Cases) {
  struct Case {
    const char* text;
    int style;
    int y, m, d;  // 0, 0, 0: the null date; -1: invalid
  };
  // The separator helps to choose the field order. Slashes follow the style, dashes mean
  // day-month-year, and dots mean year.month.day except in style 5. So "05.01.90" is 5 January in
  // style 5 but asks for day 90 in style 0 and fails. Eight digits are read as year, month, day in
  // any of the styles tried. A two-digit year is in the 1900s: 24 becomes 1924.
  const Case cases[] = {
      {"02/29/1900", 0, 1900, 2, 29}, {"02/29/1901", 0, -1, 0, 0},
      {"5.1.90", 0, -1, 0, 0},  // read as yy.mm.dd: day 90
      {"05-01-90", 0, 1990, 1, 5},    {"01/05/90", 0, 1990, 1, 5},
      {"1/5/90", 0, 1990, 1, 5},      {"1/2/3", 0, 1903, 1, 2},
      {" 1/ 5/90", 0, 1990, 1, 5},    {"01/05/2024", 0, 2024, 1, 5},
      {"01/05/24", 0, 1924, 1, 5},    {"01/05/0150", 0, 150, 1, 5},
      {"01/05/90xy", 0, 1990, 1, 5},  // after the third number nothing counts
      {"05/01/90", 1, 1990, 1, 5},    {"90/01/05", 2, 1990, 1, 5},
      {"90.01.05", 3, 1990, 1, 5},    {"90.01.05", 0, 1990, 1, 5},
      {"05-01-90", 4, 1990, 1, 5},    {"05.01.90", 5, 1990, 1, 5},
      {"05-01-90", 5, 1990, 1, 5},    {"05.01.90", 0, -1, 0, 0},
      {"01-05-90", 9, 1990, 5, 1},  // a dash always means day-month-year
      {"01/05/90", 9, 1990, 1, 5},    {"01/05/90", 12, 1990, 1, 5},
      {"19900105", 0, 1990, 1, 5},    {"19900105", 1, 1990, 1, 5},
      {"19900105", 5, 1990, 1, 5},    {"19900105", 13, 1990, 1, 5},
      {"1990 1 5", 0, 1990, 1, 5},    {"  /  /  ", 0, 0, 0, 0},
      {"  /  /    ", 0, 0, 0, 0},     {"  .  .  ", 5, 0, 0, 0},
      {"  -  -  ", 4, 0, 0, 0},       {"", 0, 0, 0, 0},
      {"        ", 0, 0, 0, 0},       {"13/01/90", 0, -1, 0, 0},
      {"01/32/90", 0, -1, 0, 0},      {"01/05", 0, -1, 0, 0},
      {"01 /05/90", 0, -1, 0, 0},     {"ab/cd/ef", 0, -1, 0, 0},
      {"1/5", 0, -1, 0, 0},          // too short, and not digits only
      {"01/05/1990 ", 0, -1, 0, 0},  // eleven characters
      {"1990010", 0, -1, 0, 0},      // day field "0"
      {"199001051", 0, -1, 0, 0},     {"19900230", 0, -1, 0, 0},
      {"12/  /90", 0, -1, 0, 0},
  };
  for (const Case& c : cases) {
    const auto n = text_to_date(c.text, {c.style, false});
    if (c.y == -1) {
      EXPECT_EQ(n, std::nullopt) << '"' << c.text << "\" style " << c.style;
    } else {
      // The blank rows need no branch of their own, because encode_date(0, 0, 0) returns the null
      // date.
      EXPECT_EQ(n, encode_date(c.y, c.m, c.d)) << '"' << c.text << "\" style " << c.style;
    }
    // The century switch does not change how a text is read.
    EXPECT_EQ(text_to_date(c.text, {c.style, true}), n) << c.text;
  }
}

TEST(TextToDate, ReadingForInternalCallers) {
  const DateReading bad = read_date_text("02/30/90", {});
  // Invalid and blank text both give the null date here, so a caller has to look at error to tell
  // them apart.
  EXPECT_EQ(bad.day, null_date);
  EXPECT_EQ(bad.error, invalid_date_error);
  const DateReading good = read_date_text("02/28/90", {});
  EXPECT_EQ(good.day, day(1990, 2, 28));
  EXPECT_EQ(good.error, 0);
  const DateReading blank = read_date_text("  /  /  ", {});
  EXPECT_EQ(blank.day, null_date);
  EXPECT_EQ(blank.error, 0);
}

// Texts written in a style read back in the same style.
TEST(TextToDate, RoundTripsThroughEveryReadableStyle) {
  for (int style : {0, 1, 2, 3, 4, 5}) {
    // Without the century only 1900 to 1999 can be recovered, since two-digit years read back as
    // 19xx.
    for (DayNumber n = day(1900, 1, 1); n <= day(1999, 12, 31); n += 7) {
      ASSERT_EQ(text_to_date(date_to_text(n, {style, false}), {style, false}), n)
          << style << " " << date_to_text(n, {style, false});
    }
    // With four digits the range can start at 100. Lower years would be moved into the 1900s.
    for (DayNumber n = day(100, 1, 1); n <= day(3027, 12, 31); n += 97) {
      ASSERT_EQ(text_to_date(date_to_text(n, {style, true}), {style, true}), n)
          << style << " " << date_to_text(n, {style, true});
    }
  }
  for (DayNumber n = day(1000, 1, 1); n <= day(3027, 12, 31); n += 89) {
    ASSERT_EQ(text_to_date(date_to_text(n, {7, true}), {7, true}), n);
    // The eight-digit text needs no matching style to be read back, so the default one is enough.
    ASSERT_EQ(text_to_date(date_to_dtos(n), {}), n);
  }
}

TEST(EightDigitText, Cases) {
  EXPECT_EQ(eight_digit_text_to_date("19900105"), encode_date(1990, 1, 5));
  // The year 0090 is below 100 and becomes 1990, as in encode_date.
  EXPECT_EQ(eight_digit_text_to_date("00900105"), encode_date(1990, 1, 5));
  EXPECT_EQ(eight_digit_text_to_date("        "), null_date);
  EXPECT_EQ(eight_digit_text_to_date(""), null_date);
  // Blanks inside the month and day fields count like leading zeros.
  EXPECT_EQ(eight_digit_text_to_date("1990 1 5"), encode_date(1990, 1, 5));
  EXPECT_EQ(eight_digit_text_to_date("199001051"), std::nullopt);
  EXPECT_EQ(eight_digit_text_to_date("1990-1-5"), std::nullopt);
  EXPECT_EQ(eight_digit_text_to_date("19901305"), std::nullopt);
}

TEST(DateTexts, DtosDmyMdy) {
  EXPECT_EQ(date_to_dtos(day(1990, 1, 5)), "19900105");
  EXPECT_EQ(date_to_dtos(day(150, 12, 31)), "01501231");
  // The null date keeps the eight-character width here, while the spelled-out forms below return
  // an empty text.
  EXPECT_EQ(date_to_dtos(null_date), "        ");
  EXPECT_EQ(date_to_dmy(day(1990, 1, 5), false), "5 Januar  90");
  EXPECT_EQ(date_to_dmy(day(1990, 1, 5), true), "5 Januar  1990");
  // Without the century the year is its remainder by 100 with no padding, so 2003 prints as 3.
  EXPECT_EQ(date_to_dmy(day(2003, 3, 15), false), "15 Maerz 3");
  EXPECT_EQ(date_to_mdy(day(1990, 1, 5), false), "Januar  5, 90");
  EXPECT_EQ(date_to_mdy(day(1990, 10, 25), true), "Oktober 25, 1990");
  EXPECT_EQ(date_to_dmy(null_date, true), "");
  EXPECT_EQ(date_to_mdy(null_date, false), "");
}

TEST(DateTexts, WeeksBetween) {
  const DayNumber a = day(1990, 1, 5);
  EXPECT_EQ(weeks_between(a, a), 0);
  EXPECT_EQ(weeks_between(a, a + 6), 0);
  EXPECT_EQ(weeks_between(a, a + 7), 1);
  // 13 days hold one whole week, and the order of the two dates does not matter.
  EXPECT_EQ(weeks_between(a + 13, a), 1);
  EXPECT_EQ(weeks_between(a + 14, a), 2);
  // 365 days are 52 weeks and one day; the spare day is dropped.
  EXPECT_EQ(weeks_between(day(1990, 1, 1), day(1991, 1, 1)), 52);
}

// --- Times -------------------------------------------------------------------

TEST(TimeText, Layouts) {
  struct Case {
    TimeOfDay time;
    int layout;
    std::string text;
  };
  // Layout 0 packs the fields into four bytes, and the last is zero, so the expected string needs
  // its explicit length. On the 12-hour clock hour 0 prints as 12 AM and hour 12 as 12 PM. Layouts
  // outside 0 to 7 give an empty text.
  const Case cases[] = {
      {{13, 5, 9, 47}, 1, "130509"},
      {{13, 5, 9, 47}, 2, "13:05:09"},
      {{13, 5, 9, 47}, 3, "13050900"},
      {{13, 5, 9, 47}, 4, "13:05:09.00"},
      {{13, 5, 9, 47}, 5, "13:05"},
      {{13, 5, 9, 47}, 6, "01:05:09 PM"},
      {{13, 5, 9, 47}, 7, "01:05 PM"},
      {{0, 15, 0, 0}, 6, "12:15:00 AM"},
      {{12, 15, 0, 0}, 6, "12:15:00 PM"},
      {{11, 59, 59, 0}, 6, "11:59:59 AM"},
      {{23, 59, 59, 0}, 7, "11:59 PM"},
      {{0, 0, 0, 0}, 7, "12:00 AM"},
      {{12, 34, 56, 0}, 0, std::string("\x12\x34\x56\x00", 4)},
      {{13, 5, 9, 47}, 8, ""},
      {{13, 5, 9, 47}, -1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(time_to_text(c.time, c.layout), c.text) << c.layout;
  EXPECT_EQ(default_time_layout, 2);
}

TEST(TimeText, SecondsOfDay) {
  // 13 hours, 5 minutes and 9 seconds make 46800 + 300 + 9 = 47109, and the last field adds
  // hundredths.
  EXPECT_DOUBLE_EQ(seconds_of_day({13, 5, 9, 25}), 47109.25);
  EXPECT_DOUBLE_EQ(seconds_of_day({0, 0, 0, 0}), 0.0);
  EXPECT_DOUBLE_EQ(seconds_of_day({23, 59, 59, 99}), 86399.99);
}

TEST(Timestamps, Tstring) {
  EXPECT_EQ(seconds_to_timestamp(45000, true, {}), "01/01/70 12:30:00 AM");
  EXPECT_EQ(seconds_to_timestamp(45000, false, {}), "01/01/70 12:30:00");
  // The fraction is cut off, not rounded, so 45000.9 still shows second 0.
  EXPECT_EQ(seconds_to_timestamp(45000.9, false, {}), "01/01/70 12:30:00");
  // Two full days lead to 3 January, and the remaining 13 hours and 61 seconds to 01:01:01 PM.
  EXPECT_EQ(seconds_to_timestamp(2 * 86400 + 13 * 3600 + 61, true, {}), "01/03/70 01:01:01 PM");
  EXPECT_EQ(seconds_to_timestamp(2 * 86400 + 13 * 3600 + 61, false, {5, true}), "03.01.1970 13:01:01");
  EXPECT_EQ(seconds_to_timestamp(946684800, false, {}), "01/01/00 00:00:00");
  EXPECT_EQ(seconds_to_timestamp(1e9, false, {2, true}), "2001/09/09 01:46:40");
}

TEST(Timestamps, DaytosecAndDays) {
  EXPECT_DOUBLE_EQ(date_to_seconds(day(1970, 1, 1)), 0.0);
  // 1 January 2000 is 730135 - 719178 = 10957 days after the epoch, times 86400 seconds.
  EXPECT_DOUBLE_EQ(date_to_seconds(day(2000, 1, 1)), 946684800.0);
  EXPECT_DOUBLE_EQ(date_to_seconds(day(2001, 9, 9)), 999993600.0);
  EXPECT_DOUBLE_EQ(date_to_seconds(day(1969, 12, 31)), -86400.0);
  // 24855 days come to 2147472000 seconds, just below the signed 32-bit limit of 2147483647.
  EXPECT_DOUBLE_EQ(date_to_seconds(day(2038, 1, 19)), 2147472000.0);
  // One day later the 32-bit product wraps.
  EXPECT_DOUBLE_EQ(date_to_seconds(day(2038, 1, 20)), 2147558400.0 - 4294967296.0);
  EXPECT_DOUBLE_EQ(seconds_to_days(129600), 1.5);
  EXPECT_DOUBLE_EQ(seconds_to_days(-43200), -0.5);
}

TEST(Timestamps, Timetosec) {
  struct Case {
    const char* text;
    double seconds;
  };
  // Blanks separate fields as well as colons, and missing or unreadable parts count 0: "08:15:xx"
  // is 28800 + 900. Hours are not limited to a day, as 100:00:00 shows. A separate P adds 43200
  // seconds whatever the hour, so "0:30 pm" is 1800 + 43200 = 45000.
  const Case cases[] = {
      {"12:30:00 AM", 45000},
      {"01:00:00 PM", 46800},
      {"12:30", 45000},
      {"1:2:3", 3723},
      {"0:30 pm", 45000},
      {"10 20 30", 37230},
      {"100:00:00", 360000},
      {"12a", 0},
      {"", 0},
      {"08:15:xx", 29700},
      {"1234:00", 0},
      {"12:30:15 P", 45015 + 43200},
      {"12:30:15P", 45000},  // "15" runs into the P and counts 0
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(time_text_to_seconds(c.text), c.seconds) << '"' << c.text << '"';
}

TEST(Timestamps, TimetosecReadsBackTstring) {
  for (int s = 0; s < 86400; s += 7) {
    // The date part "01/01/70" and its blank take nine characters, so substr(9) leaves only the
    // time. This relies on the two-digit year of the default format and on s staying within the
    // first day.
    const std::string stamp = seconds_to_timestamp(s, true, {});
    ASSERT_EQ(time_text_to_seconds(stamp.substr(9)), s) << stamp;
  }
}

}  // namespace
}  // namespace kor::expr
