// Day numbers, calendar dates, date texts in the SET DATE styles, and the
// pure pieces of the date and time functions.
//
// A Date value is a 32-bit signed day number; 0 is the empty (null) date.
// Consecutive days have consecutive numbers, so date arithmetic is integer
// arithmetic.  The calendar is simplified: every year divisible by 4 is a
// leap year (1900, 2100, ... have a 29 February), and a year below 100 means
// 1900 + year.  1 January 1900 is day 693610, 1 January 1970 is day 719178.
//
// Nothing here reads a setting or the clock: the date style, the century
// switch and the time of day are parameters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "interp/error_numbers.h"

namespace kor::expr {

using DayNumber = std::int32_t;

inline constexpr DayNumber null_date = 0;

// Result code of an invalid date (encoding or reading a text).
inline constexpr int invalid_date_error = kor::interp::kInvalidDate;

// --- Calendar -------------------------------------------------------------

// Every year divisible by 4 (no century rule).
constexpr bool is_leap_year(int year) {
  return year % 4 == 0;
}

// 31, 30 or 28/29; 0 for a month outside 1..12.
constexpr int days_in_month(int year, int month) {
  constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && is_leap_year(year)) return 29;
  return days[month - 1];
}

// Month 1..12, day 1..days of the month, year within the 16-bit range.
constexpr bool is_valid_date(int year, int month, int day) {
  return year >= -32768 && year <= 32767 && day >= 1 && day <= days_in_month(year, month);
}

// The day number of a calendar date, or nothing for an invalid date
// (result code invalid_date_error).  (0, 0, 0) gives the null date.
//   n = trunc(M * 30.57) + trunc(Y * 365.25 - 395.25) + D
//   minus 1 after February of a leap year, minus 2 after February otherwise.
constexpr std::optional<DayNumber> encode_date(int year, int month, int day) {
  if (year == 0 && month == 0 && day == 0) return null_date;
  if (!is_valid_date(year, month, day)) return std::nullopt;
  if (year < 100) year += 1900;
  long long n = static_cast<long long>(month * 30.57) + static_cast<long long>(year * 365.25 - 395.25) + day;
  if (month > 2) n -= is_leap_year(year) ? 1 : 2;
  return static_cast<DayNumber>(n);
}

// A decoded day number.  week counts 7-day steps of the decoding's day
// count (which starts between January and March); it is not a calendar week.
struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
  int week = 0;
};

// Reverses encode_date for every valid date of the years 100 to 3027.
// The null date decodes to year 1, month 0, day 30 (use date_fields for
// values to show).
CalendarDate decode_date(DayNumber n);

struct DateFields {
  int year = 0;
  int month = 0;
  int day = 0;
};

// Year, month and day for DAY, MONTH, YEAR: all 0 for the null date.
DateFields date_fields(DayNumber n);

// Day of week from the decoded date by Zeller's congruence (Gregorian):
// 1 = Sunday .. 7 = Saturday; 0 for the null date.
int day_of_week(DayNumber n);

// "Sunday" .. "Saturday" for 1..7; empty otherwise.
std::string_view day_name(int day_of_week);

// "Januar ", "Februar ", "Maerz", ... "Dezember" for 1..12 (the first two
// with one trailing blank); empty otherwise.
std::string_view month_name(int month);

// The first three letters of the month name in upper case ("JAN", "MAE",
// "OKT", "DEZ"); empty outside 1..12.
std::string month_abbreviation(int month);

// --- Date styles ------------------------------------------------------------

// SET DATE styles (the value of the date-style setting).  Layouts shown with
// the century switch off; with it on the year has four digits.
enum DateStyle : int {
  date_mdy_slash = 0,      // mm/dd/yy
  date_dmy_slash = 1,      // dd/mm/yy
  date_ymd_slash = 2,      // yy/mm/dd
  date_ymd_dot = 3,        // yy.mm.dd
  date_dmy_dash = 4,       // dd-mm-yy
  date_dmy_dot = 5,        // dd.mm.yy
  date_packed = 6,         // three packed-decimal bytes year, month, day
  date_ymd_digits = 7,     // yymmdd
  date_mdy_digits = 8,     // mmddyy
  date_mdy_dash = 9,       // mm-dd-yy
  date_mon_d_yyyy = 10,    // MON d, yyyy (always the full year)
  date_month_d_yyyy = 11,  // Month d, yyyy (full month name, full year)
  date_dd_mon_yy = 12,     // dd MON yy
  date_dd_mon_yyyy = 13,   // dd MON yyyy (always the full year)
};

inline constexpr int date_style_count = 14;

// The date style and the century switch, as the caller's settings hold them.
// A style outside 0..13 behaves as style 0.
struct DateFormat {
  int style = date_mdy_slash;
  bool century = false;
};

// The style named by a SET DATE keyword: AMERICAN 0, BRITISH 1, FRENCH 1,
// ANSI 3, ITALIAN 4, GERMAN 5 (upper or lower case); nothing for other names.
std::optional<int> date_style_named(std::string_view name);

// The text of a date in a style.  The null date gives the blank template.
// Style 6 gives three raw bytes (a zero byte ends the text where texts are
// NUL-terminated).
std::string date_to_text(DayNumber n, DateFormat format);

// The blank template: "  /  /  " ("  /  /    " with century) for the "/"
// styles and every style not named below, "  .  .  " for styles 3 and 5,
// "  -  -  " for style 4.
std::string blank_date_text(DateFormat format);

// Reads a date text; nothing for an invalid text.  Blank templates and the
// empty text read as the null date.
//  1. 5 to 10 characters: after the leading digits and blanks, a "." switches
//     to style 3 (unless the style is 5) and a "-" to style 4; three numbers
//     separated by the style's separator ("." for 3 and 5, "-" for 4, "/"
//     otherwise), in the order day-month-year (1, 4, 5), year-month-day
//     (2, 3) or month-day-year (all others).  A number is optional blanks
//     and digits; a field of blanks counts 0.  Characters after the third
//     number are ignored.
//  2. Otherwise, or when that is no valid date, the eight-digit form.
// A year below 100 is in the 1900s.  The century switch does not matter.
std::optional<DayNumber> text_to_date(std::string_view text, DateFormat format);

// text_to_date for internal callers: the null date and invalid_date_error
// for an invalid text, else the day number and 0.
struct DateReading {
  DayNumber day = null_date;
  int error = 0;
};
DateReading read_date_text(std::string_view text, DateFormat format);

// The eight-digit form (DTOS texts, DBF date fields): at most 8 characters,
// only digits and blanks; year from characters 1-4, month from 5-6, day
// from 7-8, each a number after optional blanks (blank fields count 0).
// Eight blanks give the null date.  Nothing when invalid.
std::optional<DayNumber> eight_digit_text_to_date(std::string_view text);

// DTOS/DTOK: "%04u%02u%02u" of year, month, day; eight blanks for the
// null date.
std::string date_to_dtos(DayNumber n);

// DMY: "%d %s %d" of day, month name, year; MDY: "%s %d, %d" of month
// name, day, year.  The year in full with the century switch on, otherwise
// modulo 100.  Empty for the null date.
std::string date_to_dmy(DayNumber n, bool century);
std::string date_to_mdy(DayNumber n, bool century);

// SAMEMONTH: the decoded month numbers are equal (years not compared).
bool same_month(DayNumber a, DayNumber b);

// SAMEWEEK: the decoding's week numbers are equal (years not compared).
bool same_week(DayNumber a, DayNumber b);

// WOY: |a - b| / 7, truncated, narrowed to a 16-bit Integer.
std::int16_t weeks_between(DayNumber a, DayNumber b);

// --- Times ------------------------------------------------------------------

// A time of day as the clock reports it.
struct TimeOfDay {
  int hour = 0;        // 0..23
  int minute = 0;      // 0..59
  int second = 0;      // 0..59
  int hundredths = 0;  // 0..99
};

// TIME layouts 0..7 (see time_to_text).
inline constexpr int default_time_layout = 2;

// TIME([layout]); the hundredths field is always printed as 00.
//   0  four packed-decimal bytes: hours, minutes, seconds, 0 (raw bytes)
//   1  hhmmss             2  hh:mm:ss              3  hhmmss00
//   4  hh:mm:ss.00        5  hh:mm
//   6  hh:mm:ss AM/PM     7  hh:mm AM/PM   (12-hour: 0 -> 12 AM, 12 -> 12 PM)
//   other layouts: the empty text.
std::string time_to_text(TimeOfDay time, int layout);

// SECONDS(): hours * 3600 + minutes * 60 + seconds + hundredths / 100.
double seconds_of_day(TimeOfDay time);

// Day number of 1 January 1970, the origin of TSTRING and DAYTOSEC.
inline constexpr DayNumber seconds_epoch = *encode_date(1970, 1, 1);
static_assert(seconds_epoch == 719178);

// TSTRING(seconds, switch): the date text of epoch + seconds / 86400 in the
// given format, a blank and "hh:mm:ss"; with twelve_hour, hours above 12 are
// reduced by 12 and marked " PM", hours 0 to 12 are marked " AM" unchanged.
// The seconds are truncated to 32 bits first (a value outside that range
// counts as -2^31).
std::string seconds_to_timestamp(double seconds, bool twelve_hour, DateFormat format);

// DAYTOSEC(date): (date - epoch) * 86400 in 32-bit signed (wrapping)
// arithmetic.
double date_to_seconds(DayNumber n);

// DAYS(seconds): seconds / 86400, not truncated.
double seconds_to_days(double seconds);

// TIMETOSEC(text): hours, minutes and optional seconds, each up to three
// digits, separated by colons and blanks; a group not followed by the end,
// a blank or a colon counts 0 and is not passed over; a following "P" or
// "p" adds 12 hours.  Reads back the time part of every TSTRING text made
// with the 12-hour switch.
double time_text_to_seconds(std::string_view text);

}  // namespace kor::expr
