// Bodies of the date and time built-in functions, and the clock they read.
#include <cstdio>
#include <cstring>
#include <string>

#include "expr/clock.h"
#include "expr/date_math.h"
#include "expr/function_dispatch.h"
#include "expr/function_signatures.h"
#include "interp/errors.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "win/clock.h"

namespace kor::expr {

void register_date_functions();

// An impossible platform date becomes the null date through value_or. All fields come from a
// single call to local_date_time, so the date and the time within one reading belong to the same
// moment.
ClockReading clock_now() {
  const kor::win::LocalDateTime now = kor::win::local_date_time();
  ClockReading r;
  r.date = encode_date(now.year, now.month, now.day).value_or(null_date);
  r.time.hour = now.hour;
  r.time.minute = now.minute;
  r.time.second = now.second;
  r.time.hundredths = now.hundredths;
  return r;
}

namespace {

using namespace kor::interp;

// Reads both settings afresh on each call, so a changed style or century switch applies from the
// next conversion on.
DateFormat current_format() {
  return DateFormat{set_value(kSetDateStyle), set_value(kSetCentury) != 0};
}

// Copies the text at once, because the std::string behind the view lives only until the end of the
// caller's statement. Text beyond kMaxText bytes is cut. The copy goes by length, so zero bytes of
// the packed layouts are copied too, and the closing NUL is added because a view need not have
// one.
void push_text(std::string_view s) {
  char* out = new_string_temp();
  size_t n = s.size() < static_cast<size_t>(kMaxText) ? s.size() : kMaxText;
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
  push_string(out);
}

void fn_date() {
  push_date(clock_now().date);
}

void fn_time() {
  // The argument count lies on top of the stack and must come off before the optional layout.
  int count = pop_integer();
  int layout = count >= 1 ? pop_integer() : default_time_layout;
  push_text(time_to_text(clock_now().time, layout));
}

void fn_dtoc() {
  push_text(date_to_text(pop_date(), current_format()));
}
void fn_dtos() {
  push_text(date_to_dtos(pop_date()));
}
void fn_ctod() {
  // The error code is dropped, so a text that is no valid date yields the null date.
  push_date(read_date_text(pop_string(), current_format()).day);
}

void fn_day() {
  // date_fields is used instead of decode_date because the null date must give 0, not the day 30
  // that decoding produces.
  push_integer(static_cast<int16_t>(date_fields(pop_date()).day));
}
void fn_month() {
  push_integer(static_cast<int16_t>(date_fields(pop_date()).month));
}
void fn_year() {
  push_integer(static_cast<int16_t>(date_fields(pop_date()).year));
}
void fn_dow() {
  push_integer(static_cast<int16_t>(day_of_week(pop_date())));
}
void fn_cdow() {
  // The null date has weekday 0, for which day_name gives an empty text.
  push_text(day_name(day_of_week(pop_date())));
}
void fn_cmonth() {
  push_text(month_name(date_fields(pop_date()).month));
}
void fn_dmy() {
  push_text(date_to_dmy(pop_date(), set_value(kSetCentury) != 0));
}
void fn_mdy() {
  push_text(date_to_mdy(pop_date(), set_value(kSetCentury) != 0));
}

void fn_samemonth() {
  // The two operands are handed over in the shared g_ops, so they are read right after the pop.
  pop_two_dates();
  push_logical(same_month(g_ops.left_date, g_ops.right_date));
}
void fn_sameweek() {
  pop_two_dates();
  push_logical(same_week(g_ops.left_date, g_ops.right_date));
}
void fn_woy() {
  pop_two_dates();
  push_integer(weeks_between(g_ops.left_date, g_ops.right_date));
}

void fn_longyear() {
  int count = pop_integer();
  // Must be read before the switch changes, since the result is the old state. Without an argument
  // the call only reports it.
  bool previous = set_value(kSetCentury) != 0;
  if (count >= 1) g_set.value[kSetCentury] = pop_logical() ? 1 : 0;
  push_logical(previous);
}

void fn_iifd() {
  // Arguments come off in reverse order: the date for false, the date for true, then the
  // condition.
  int32_t b = pop_date();
  int32_t a = pop_date();
  push_date(pop_logical() ? a : b);
}

void fn_seconds() {
  push_number(seconds_of_day(clock_now().time));
}

void fn_tstring() {
  // The switch may be written as a number or as a Logical.
  Value flag = pop_raw();
  bool twelve_hour;
  if (flag.kind == kLogical || flag.kind == kInteger) {
    twelve_hour = flag.i != 0;
  } else if (flag.kind == kNumeric) {
    twelve_hour = flag.num != 0.0;
  } else {
    // Any other kind goes back on the stack so that pop_number treats it like every other number
    // argument.
    push_value(flag);
    twelve_hour = pop_number() != 0.0;
  }
  double seconds = pop_number();
  push_text(seconds_to_timestamp(seconds, twelve_hour, current_format()));
}

void fn_days() {
  // The fraction is kept: 129600 seconds give 1.5 days.
  push_number(seconds_to_days(pop_number()));
}
void fn_timetosec() {
  push_number(time_text_to_seconds(pop_string()));
}
void fn_daytosec() {
  push_number(date_to_seconds(pop_date()));
}

}  // namespace

// The bodies have internal linkage, so this list is their only way out of the file; a new function
// needs its entry here.
void register_date_functions() {
  set_function_body(fn::kDate, fn_date);
  set_function_body(fn::kTime, fn_time);
  set_function_body(fn::kDtoc, fn_dtoc);
  set_function_body(fn::kDtos, fn_dtos);
  set_function_body(fn::kCtod, fn_ctod);
  set_function_body(fn::kDay, fn_day);
  set_function_body(fn::kMonth, fn_month);
  set_function_body(fn::kYear, fn_year);
  set_function_body(fn::kDow, fn_dow);
  set_function_body(fn::kCdow, fn_cdow);
  set_function_body(fn::kCmonth, fn_cmonth);
  set_function_body(fn::kDmy, fn_dmy);
  set_function_body(fn::kMdy, fn_mdy);
  set_function_body(fn::kSamemonth, fn_samemonth);
  set_function_body(fn::kSameweek, fn_sameweek);
  set_function_body(fn::kWoy, fn_woy);
  set_function_body(fn::kLongyear, fn_longyear);
  set_function_body(fn::kIifd, fn_iifd);
  set_function_body(fn::kSeconds, fn_seconds);
  set_function_body(fn::kTstring, fn_tstring);
  set_function_body(fn::kDays, fn_days);
  set_function_body(fn::kTimetosec, fn_timetosec);
  set_function_body(fn::kDaytosec, fn_daytosec);
}

}  // namespace kor::expr
