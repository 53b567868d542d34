/*
 * Converts between day numbers, calendar fields and texts, and does the arithmetic for times of
 * day and epoch seconds. To print a date, decode_date splits the day number into fields, which are
 * then formatted by style. Reading runs the other way: digits become three numbers, and
 * encode_date checks them and builds the day number. Day 0 is the null date and would decode to
 * meaningless fields, so the functions that print dates test for it first. No state is kept
 * between calls.
 */
#include "expr/date_math.h"

#include <cstdio>
#include <cstdlib>

namespace kor::expr {

namespace {

constexpr std::string_view day_names[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};

// The trailing blanks are part of the results: style 11 and date_to_mdy give "Januar  1, 1970"
// with two blanks. The abbreviations are cut from the first three letters, so a changed name
// changes them as well.
constexpr std::string_view month_names[12] = {"Januar ",   "Februar ", "Maerz",    "April",
                                              "Mai",       "Juni",     "Juli",     "August",
                                              "September", "Oktober",  "November", "Dezember"};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Floor division and its non-negative remainder.
int floor_div(int a, int b) {
  // C++ division truncates toward zero, so 1 is taken off when there is a remainder and the signs
  // differ: -1 by 100 gives -1, and floor_mod then gives 99.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
int floor_mod(int a, int b) {
  return a - floor_div(a, b) * b;
}

// One byte of packed decimal: tens * 16 + units.
char packed_decimal(int value) {
  // 45 becomes 4 * 16 + 5 = 69, which is 0x45. Hundreds are dropped, so the tens always fit their
  // half of the byte.
  return static_cast<char>(((value / 10) % 10) * 16 + value % 10);
}

// Both reading and writing pass the style through here, so the switches below see only 0 to 13.
int normalized_style(int style) {
  return style >= 0 && style < date_style_count ? style : date_mdy_slash;
}

char style_separator(int style) {
  switch (style) {
    case date_ymd_dot:
    case date_dmy_dot: return '.';
    case date_dmy_dash: return '-';
    default: return '/';
  }
}

// A number of a date text: optional blanks, then digits.  No digits counts 0.
// Large values stop growing (they are invalid as dates anyway).
int read_date_number(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  long value = 0;
  while (pos < text.size() && is_digit(text[pos])) {
    // The digits are still consumed once the value stops growing, so pos ends behind the whole
    // number. The value stays below 10000000, which fits an int and is far above any year
    // encode_date accepts.
    if (value < 1000000) value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  return static_cast<int>(value);
}

// The field [start, start + length) of an eight-digit text as a number.
int eight_digit_field(std::string_view text, std::size_t start, std::size_t length) {
  // Needed for short texts, because substr throws when the start lies beyond the end. A missing
  // field thus counts 0.
  if (start >= text.size()) return 0;
  std::string_view field = text.substr(start, length);
  std::size_t pos = 0;
  return read_date_number(field, pos);
}

// The first character that is neither digit nor blank can override the style. With style 5,
// "24.12.99" is 24 December 1999. With style 0 the dot selects year-month-day, and the text fails
// because 99 is no day.
std::optional<DayNumber> separated_text_to_date(std::string_view text, int style) {
  std::size_t pos = 0;
  while (pos < text.size() && (is_digit(text[pos]) || text[pos] == ' ')) ++pos;
  if (pos < text.size()) {
    if (text[pos] == '.' && style != date_dmy_dot)
      style = date_ymd_dot;
    else if (text[pos] == '-')
      style = date_dmy_dash;
  }
  const char separator = style_separator(style);

  int numbers[3];
  pos = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      // Both separators must match the style chosen above, so mixed ones such as "24.12/99" are
      // rejected.
      if (pos >= text.size() || text[pos] != separator) return std::nullopt;
      ++pos;
    }
    numbers[i] = read_date_number(text, pos);
  }

  // Only the order of the numbers differs here. Ranges, the 1900s rule for short years and the
  // all-zero null date are left to encode_date.
  switch (style) {
    case date_dmy_slash:
    case date_dmy_dash:
    case date_dmy_dot: return encode_date(numbers[2], numbers[1], numbers[0]);
    case date_ymd_slash:
    case date_ymd_dot: return encode_date(numbers[0], numbers[1], numbers[2]);
    default: return encode_date(numbers[2], numbers[0], numbers[1]);
  }
}

// hh:mm[:ss] with the 12-hour marks of the TIME layouts 6 and 7.
void twelve_hour(int hour, int& shown, const char*& mark) {
  // The mark depends on the 24-hour value, while hours 0 and 12 both have remainder 0 and must
  // show as 12.
  mark = hour >= 12 ? "PM" : "AM";
  shown = hour % 12 == 0 ? 12 : hour % 12;
}

}  // namespace

// Estimates the year, then inverts the month formula of encode_date. For day 719178 the estimate
// is 1969 and d is 396, raised to 398. That is month 13, day 398 - 397 = 1, and week 57, and the
// last step turns it into 1 January 1970.
CalendarDate decode_date(DayNumber n) {
  CalendarDate c;
  c.year = static_cast<int>(static_cast<long long>(n / 365.26)) + 1;
  auto d = static_cast<std::int16_t>(n - static_cast<long long>(c.year * 365.25 - 395.25));
  const int k = is_leap_year(c.year) ? 1 : 2;
  // Gives back the 1 or 2 days that encode_date takes off after February. In 1999, 28 February has
  // d = 89 and stays, while 1 March has d = 90 and becomes 92, which is month 3, day 1.
  if (d > 91 - k) d = static_cast<std::int16_t>(d + k);
  c.week = d / 7 + 1;
  c.month = static_cast<int>(static_cast<long long>(d / 30.57));
  c.day = d - static_cast<int>(static_cast<long long>(c.month * 30.57));
  // The year estimate can lag in January, where the formula then yields month 13 of the year
  // before.
  if (c.month > 12) {
    c.month = 1;
    c.year += 1;
  }
  return c;
}

DateFields date_fields(DayNumber n) {
  if (n == null_date) return {};
  const CalendarDate c = decode_date(n);
  return {c.year, c.month, c.day};
}

// January and February count as months 11 and 12 of the previous year, which puts the leap day at
// the end. For 1 January 1970, m = 11, century = 19 and y = 69, so w = 4 + 17 - 38 + 28 + 1 + 69 =
// 81; 81 modulo 7 is 4, and the result is 5, Thursday.
int day_of_week(DayNumber n) {
  if (n == null_date) return 0;
  const CalendarDate c = decode_date(n);
  int year = c.year;
  int m = c.month - 2;  // March is 1
  if (m < 1) {
    m += 12;
    year -= 1;
  }
  const int century = floor_div(year, 100);
  const int y = floor_mod(year, 100);
  const int w = floor_div(century, 4) + floor_div(y, 4) - 2 * century + floor_div(13 * m - 1, 5) + c.day + y;
  // w can be negative because of the term -2 * century. For 1 March 2000 it is -32; floor_mod
  // gives 3, so the result is 4, Wednesday, where plain % would give -4.
  return floor_mod(w, 7) + 1;
}

std::string_view day_name(int dow) {
  return dow >= 1 && dow <= 7 ? day_names[dow - 1] : std::string_view{};
}

std::string_view month_name(int month) {
  return month >= 1 && month <= 12 ? month_names[month - 1] : std::string_view{};
}

std::string month_abbreviation(int month) {
  // A month outside 1..12 has an empty name, and substr from position 0 is valid on that too.
  std::string text(month_name(month).substr(0, 3));
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return text;
}

std::optional<int> date_style_named(std::string_view name) {
  struct Named {
    std::string_view name;
    int style;
  };
  static constexpr Named names[] = {
      {"AMERICAN", date_mdy_slash}, {"BRITISH", date_dmy_slash}, {"FRENCH", date_dmy_slash},
      {"ANSI", date_ymd_dot},       {"ITALIAN", date_dmy_dash},  {"GERMAN", date_dmy_dot},
  };
  for (const Named& entry : names) {
    // Equal lengths are required before the loop, which keeps entry.name[i] in range and rules out
    // abbreviated keywords. Only the argument is raised to upper case, so table names must be in
    // capitals.
    if (entry.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      char ch = name[i];
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
      same = ch == entry.name[i];
    }
    if (same) return entry.style;
  }
  return std::nullopt;
}

std::string blank_date_text(DateFormat format) {
  const char sep = style_separator(normalized_style(format.style));
  std::string text = "  ?  ?  ";
  // Positions 2 and 5 are the separators. The text has 8 characters, or 10 with century, matching
  // the width of filled dates in styles 0 to 5.
  text[2] = text[5] = sep;
  if (format.century) text += "  ";
  return text;
}

std::string date_to_text(DayNumber n, DateFormat format) {
  const int style = normalized_style(format.style);
  if (n == null_date) return blank_date_text(format);

  const CalendarDate c = decode_date(n);
  const int short_year = floor_mod(c.year, 100);
  const int year = format.century ? c.year : short_year;
  const std::string abbreviation = month_abbreviation(c.month);
  char buf[64];

  switch (style) {
    case date_mdy_slash:
      std::snprintf(buf, sizeof buf, format.century ? "%02d/%02d/%04d" : "%02d/%02d/%02d", c.month, c.day,
                    year);
      break;
    case date_dmy_slash:
      std::snprintf(buf, sizeof buf, format.century ? "%02d/%02d/%04d" : "%02d/%02d/%02d", c.day, c.month,
                    year);
      break;
    case date_ymd_slash:
      std::snprintf(buf, sizeof buf, format.century ? "%04d/%02d/%02d" : "%02d/%02d/%02d", year, c.month,
                    c.day);
      break;
    case date_ymd_dot:
      std::snprintf(buf, sizeof buf, format.century ? "%04d.%02d.%02d" : "%02d.%02d.%02d", year, c.month,
                    c.day);
      break;
    case date_dmy_dash:
      std::snprintf(buf, sizeof buf, format.century ? "%02d-%02d-%04d" : "%02d-%02d-%02d", c.day, c.month,
                    year);
      break;
    case date_dmy_dot:
      std::snprintf(buf, sizeof buf, format.century ? "%02d.%02d.%04d" : "%02d.%02d.%02d", c.day, c.month,
                    year);
      break;
    case date_packed:
      // A byte holds two digits, so the year is always taken modulo 100.
      return {packed_decimal(short_year), packed_decimal(c.month), packed_decimal(c.day)};
    // %02d is only a minimum width, so with century on the year still prints in full: 19991224
    // instead of 991224.
    case date_ymd_digits: std::snprintf(buf, sizeof buf, "%02d%02d%02d", year, c.month, c.day); break;
    case date_mdy_digits: std::snprintf(buf, sizeof buf, "%02d%02d%02d", c.month, c.day, year); break;
    case date_mdy_dash: std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", c.month, c.day, year); break;
    case date_mon_d_yyyy:
      // Uses c.year instead of year, so the century switch has no effect on this style.
      std::snprintf(buf, sizeof buf, "%s %d, %d", abbreviation.c_str(), c.day, c.year);
      break;
    case date_month_d_yyyy:
      std::snprintf(buf, sizeof buf, "%s %d, %d", std::string(month_name(c.month)).c_str(), c.day, c.year);
      break;
    case date_dd_mon_yy:
      std::snprintf(buf, sizeof buf, "%02d %s %02d", c.day, abbreviation.c_str(), year);
      break;
    default:  // date_dd_mon_yyyy
      std::snprintf(buf, sizeof buf, "%02d %s %d", c.day, abbreviation.c_str(), c.year);
      break;
  }
  return buf;
}

std::optional<DayNumber> text_to_date(std::string_view text, DateFormat format) {
  // A failed separated reading is not final. "19991224" has no separator and fails there, then
  // succeeds as an eight-digit text.
  if (text.size() >= 5 && text.size() <= 10) {
    if (auto day = separated_text_to_date(text, normalized_style(format.style))) return day;
  }
  return eight_digit_text_to_date(text);
}

DateReading read_date_text(std::string_view text, DateFormat format) {
  if (auto day = text_to_date(text, format)) return {*day, 0};
  return {null_date, invalid_date_error};
}

std::optional<DayNumber> eight_digit_text_to_date(std::string_view text) {
  // Allowing only digits and blanks keeps a separated text that failed before from being misread
  // by position.
  if (text.size() > 8) return std::nullopt;
  for (char ch : text)
    if (!is_digit(ch) && ch != ' ') return std::nullopt;
  return encode_date(eight_digit_field(text, 0, 4), eight_digit_field(text, 4, 2),
                     eight_digit_field(text, 6, 2));
}

std::string date_to_dtos(DayNumber n) {
  // Eight blanks are what eight_digit_text_to_date reads back as the null date.
  if (n == null_date) return std::string(8, ' ');
  const CalendarDate c = decode_date(n);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", c.year, c.month, c.day);
  return buf;
}

std::string date_to_dmy(DayNumber n, bool century) {
  if (n == null_date) return {};
  const CalendarDate c = decode_date(n);
  char buf[64];
  // %s needs a closing NUL, which a string_view does not promise, so the name is copied into a
  // std::string that lives until snprintf returns.
  std::snprintf(buf, sizeof buf, "%d %s %d", c.day, std::string(month_name(c.month)).c_str(),
                century ? c.year : floor_mod(c.year, 100));
  return buf;
}

std::string date_to_mdy(DayNumber n, bool century) {
  if (n == null_date) return {};
  const CalendarDate c = decode_date(n);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s %d, %d", std::string(month_name(c.month)).c_str(), c.day,
                century ? c.year : floor_mod(c.year, 100));
  return buf;
}

bool same_month(DayNumber a, DayNumber b) {
  // The null date decodes to month 0, so two null dates compare as equal.
  return decode_date(a).month == decode_date(b).month;
}

bool same_week(DayNumber a, DayNumber b) {
  return decode_date(a).week == decode_date(b).week;
}

std::int16_t weeks_between(DayNumber a, DayNumber b) {
  // Widened to 64 bits before subtracting, because the difference of two day numbers can exceed 32
  // bits. 13 days apart gives 1.
  const long long difference = std::llabs(static_cast<long long>(a) - b);
  return static_cast<std::int16_t>(difference / 7);
}

std::string time_to_text(TimeOfDay t, int layout) {
  char buf[64];
  int shown = 0;
  const char* mark = "";
  switch (layout) {
    // The list of characters builds a string of length 4, final zero byte included; a C string
    // constructor would stop at the first zero.
    case 0: return {packed_decimal(t.hour), packed_decimal(t.minute), packed_decimal(t.second), '\0'};
    case 1: std::snprintf(buf, sizeof buf, "%02d%02d%02d", t.hour, t.minute, t.second); break;
    case 2: std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second); break;
    case 3: std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d", t.hour, t.minute, t.second, 0); break;
    case 4: std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%02d", t.hour, t.minute, t.second, 0); break;
    case 5: std::snprintf(buf, sizeof buf, "%02d:%02d", t.hour, t.minute); break;
    case 6:
      twelve_hour(t.hour, shown, mark);
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d %s", shown, t.minute, t.second, mark);
      break;
    case 7:
      twelve_hour(t.hour, shown, mark);
      std::snprintf(buf, sizeof buf, "%02d:%02d %s", shown, t.minute, mark);
      break;
    default: return {};
  }
  return buf;
}

double seconds_of_day(TimeOfDay t) {
  return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.hundredths / 100.0;
}

std::string seconds_to_timestamp(double seconds, bool twelve_hour_clock, DateFormat format) {
  // Out of range (and NaN) converts the way the x87 store does: to -2^31.
  std::int32_t s = INT32_MIN;
  // Truncation brings -2147483648.5 back into range, hence the open lower bound one below the
  // minimum. The test precedes the cast because converting an out-of-range double is undefined;
  // NaN fails both comparisons.
  if (seconds > -2147483649.0 && seconds < 2147483648.0) s = static_cast<std::int32_t>(seconds);
  // 90061 seconds give 1 day and a rest of 3661, so the text shows 2 January 1970, 01:01:01.
  const std::int32_t days = s / 86400;
  const std::int32_t rest = s - days * 86400;
  int hours = rest / 3600;
  const int minutes = rest % 3600 / 60;
  const int secs = rest % 60;

  const std::string date = date_to_text(seconds_epoch + days, format);
  char buf[96];
  if (!twelve_hour_clock) {
    std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d", date.c_str(), hours, minutes, secs);
  } else {
    const char* mark = "AM";
    // Hour 12 keeps its AM mark because time_text_to_seconds adds 12 for every P: 12 marked PM
    // would read back as 24, whereas 13 becomes 1 PM and reads back as 13.
    if (hours > 12) {
      hours -= 12;
      mark = "PM";
    }
    std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d %s", date.c_str(), hours, minutes, secs, mark);
  }
  return buf;
}

double date_to_seconds(DayNumber n) {
  // The product is formed in 64 bits and then cut to 32. Day 24855 after the epoch gives
  // 2147472000 and still fits; the next day wraps to -2147408896.
  const long long product = (static_cast<long long>(n) - seconds_epoch) * 86400;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(product));
}

double seconds_to_days(double seconds) {
  return seconds / 86400.0;
}

double time_text_to_seconds(std::string_view text) {
  std::size_t pos = 0;
  // Gives a zero character past the end, so the scans below stop there without their own bounds
  // checks.
  auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
  auto group = [&]() {
    std::size_t end = pos;
    int value = 0;
    while (end - pos < 3 && is_digit(at(end))) value = value * 10 + (at(end++) - '0');
    // The character after the digits decides whether the group counts. In "1234" the fourth digit
    // follows the three taken, so the group returns 0 and pos stays put.
    const char next = at(end);
    if (next != '\0' && next != ' ' && next != ':') return 0;
    pos = end;
    return value;
  };
  auto skip_separators = [&]() {
    while (at(pos) == ':' || at(pos) == ' ') ++pos;
  };

  int hours = group();
  skip_separators();
  const int minutes = group();
  skip_separators();
  int secs = 0;
  // Seconds are optional: in "10:30 P" the next character is the mark, so they stay 0 and the
  // result is 22 * 3600 + 30 * 60 = 81000.
  if (is_digit(at(pos))) {
    secs = group();
    skip_separators();
  }
  // Looks only at the character where scanning stopped. "01:30:15 PM" gives 13 hours, hence 46800
  // + 1800 + 15 = 48615.
  if (at(pos) == 'P' || at(pos) == 'p') hours += 12;
  return hours * 3600.0 + minutes * 60.0 + secs;
}

}  // namespace kor::expr
