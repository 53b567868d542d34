// Bodies of the numeric built-in functions: conversion to and from text,
// rounding and remainders, the mathematical library with its out-of-range
// warning, the pseudo-random generator, the 16-bit bit functions and the
// conversions between Integer, Numeric, Date and Logical.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "expr/clock.h"
#include "expr/function_dispatch.h"
#include "expr/function_families.h"
#include "expr/function_signatures.h"
#include "expr/number_format.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/operators.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "win/math_library.h"
#include "win/message_box.h"

namespace kor::expr {

void register_number_functions();

namespace {

using namespace kor::interp;

// Five decimals only, and both conversions depend on this exact value: fn_dtor of 180 gives 180 /
// 57.29579, about 3.1415921, which differs from kPi in the seventh decimal.
constexpr double kDegreesPerRadian = 57.29579;
constexpr double kE = 2.718281828459045;
constexpr double kPi = 3.141592653589793;

// State of the generator, kept between calls of fn_random. It is unsigned so that the
// multiplication there wraps modulo 2^32 instead of overflowing.
uint32_t g_seed = 1;

// Cuts the text to kMaxText bytes and copies it into a string temporary, so the caller's
// std::string may go away afterwards. The temporary must have room for kMaxText characters and the
// NUL.
void push_text(const std::string& s) {
  char* out = new_string_temp();
  size_t n = s.size() < static_cast<size_t>(kMaxText) ? s.size() : kMaxText;
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
  push_string(out);
}

// The argument count lies on top of the stack and the arguments below it, last one first. Popping
// in another order would mix up width, decimals and value.
void fn_str() {
  int count = pop_integer();
  int decimals = count >= 3 ? pop_integer() : str_default_decimals;
  int width = count >= 2 ? pop_integer() : str_default_width;
  double x = pop_number();
  char* out = new_string_temp();
  // format_str_to writes no NUL, so the length it returns is used as the index for one. At the
  // largest width, 2045, that is up to 2046 characters plus the NUL.
  out[format_str_to(out, x, width, decimals, set_value(kSetDecimals))] = '\0';
  push_string(out);
}

void fn_val() {
  push_number(parse_number(pop_string()));
}

// Truncates toward zero, so -2.7 gives -2 where fn_floor gives -3. last_number_kind describes the
// operand just popped, so it must be read before anything else is popped.
void fn_int() {
  double x = pop_number();
  push_number(g_ops.last_number_kind == kInteger ? x : std::trunc(x));
}

// The fraction keeps the sign of the number: -2.75 gives -0.75.
void fn_frac() {
  double x = pop_number();
  push_number(g_ops.last_number_kind == kInteger ? 0.0 : x - std::trunc(x));
}

void fn_round() {
  int count = pop_integer();
  int decimals = count >= 2 ? pop_integer() : set_value(kSetDecimals);
  push_number(round_to_decimals(pop_number(), decimals));
}

void fn_mod() {
  pop_two_numbers();
  double a = g_ops.left_double, b = g_ops.right_double;
  double r = kor::interp::float_remainder(a, b);
  // Moves a remainder with the dividend's sign over to the divisor's sign: for -7 and 3, a
  // remainder of -1 becomes 2. The zero test keeps an exact division at 0; without it -6 and 3
  // would give 3.
  if ((a < 0) != (b < 0) && r != 0.0) r += b;
  push_number(r);
}

void fn_abs() {
  push_number(std::fabs(pop_number()));
}
// There is no result for zero of its own: 0 gives 1, like the positive numbers.
void fn_sign() {
  push_integer(pop_number() < 0 ? -1 : 1);
}
void fn_floor() {
  push_number(std::floor(pop_number()));
}
void fn_ceiling() {
  push_number(std::ceil(pop_number()));
}

// When the popped pair counts as Integer the comparison and the result stay Integer; otherwise
// both operands are compared as doubles and the result is a Numeric.
void min_max(bool want_max) {
  pop_two_numbers();
  if (g_ops.last_number_kind == kInteger) {
    int16_t a = g_ops.left_int, b = g_ops.right_int;
    push_integer(want_max ? (a > b ? a : b) : (a < b ? a : b));
  } else {
    double a = g_ops.left_double, b = g_ops.right_double;
    push_number(want_max ? (a > b ? a : b) : (a < b ? a : b));
  }
}
void fn_min() {
  min_max(false);
}
void fn_max() {
  min_max(true);
}

// Pops the bounds before the value, as they were pushed last. Both bounds belong to the range, and
// a low bound above the high one is false for every value.
void fn_nrange() {
  double high = pop_number();
  double low = pop_number();
  double x = pop_number();
  push_logical(low <= x && x <= high);
}

// The warning of a math function met outside its domain or range; the
// function then yields 0.0.
void math_error(const char* name, double argument) {
  std::optional<int> line;
  // A line number of 0 or less means none is known; the empty optional then selects the other
  // wording in math_error_text.
  if (g_interp.line_number > 0) line = g_interp.line_number;
  kor::win::message_box(math_error_text(name, argument, line), kor::win::kErrorCaption,
                        kor::win::kMbOk | kor::win::kMbIconExclamation);
  // Pushed after the message box returns, so the function leaves one result on the stack even on
  // failure and the expression can go on.
  push_number(0.0);
}

// Pushes f(x), or warns when the domain check fails or the result is not finite.
template <double (*F)(double)>
void math_function(const char* name, bool in_domain, double x) {
  // Tested before the call, so F never sees an argument outside its domain. The value reported is
  // the argument in both failures, not the result.
  if (!in_domain) return math_error(name, x);
  double r = F(x);
  // Catches what the domain test lets through, such as exp(1000), which overflows to infinity.
  if (!std::isfinite(r)) return math_error(name, x);
  push_number(r);
}

// This wrapper and those below give the functions the plain double(double) form that math_function
// takes as its template argument.
double c_sqrt(double x) {
  return std::sqrt(x);
}
double c_log(double x) {
  return kor::win::libm::log(x);
}
double c_log10(double x) {
  return kor::win::libm::log10(x);
}
double c_exp(double x) {
  return kor::win::libm::exp(x);
}
double c_sin(double x) {
  return kor::win::libm::sin(x);
}
double c_cos(double x) {
  return kor::win::libm::cos(x);
}
double c_tan(double x) {
  return kor::win::libm::tan(x);
}
double c_asin(double x) {
  return kor::win::libm::asin(x);
}
double c_acos(double x) {
  return kor::win::libm::acos(x);
}
double c_atan(double x) {
  return kor::win::libm::atan(x);
}

// A NaN fails the comparison and so warns like a negative number; zero is accepted.
void fn_sqrt() {
  double x = pop_number();
  math_function<c_sqrt>("sqrt", x >= 0, x);
}
// Zero is excluded as well, since the logarithm has no finite value there.
void fn_log() {
  double x = pop_number();
  math_function<c_log>("log", x > 0, x);
}
void fn_log10() {
  double x = pop_number();
  math_function<c_log10>("log10", x > 0, x);
}
// Has no domain limit. Arguments above about 709.78 overflow and warn through the finiteness test,
// while very negative ones give 0 or nearly 0 without a warning.
void fn_exp() {
  double x = pop_number();
  math_function<c_exp>("exp", true, x);
}
void fn_sin() {
  double x = pop_number();
  math_function<c_sin>("sin", std::isfinite(x), x);
}
void fn_cos() {
  double x = pop_number();
  math_function<c_cos>("cos", std::isfinite(x), x);
}
void fn_tan() {
  double x = pop_number();
  math_function<c_tan>("tan", std::isfinite(x), x);
}
void fn_asin() {
  double x = pop_number();
  math_function<c_asin>("asin", x >= -1 && x <= 1, x);
}
void fn_acos() {
  double x = pop_number();
  math_function<c_acos>("acos", x >= -1 && x <= 1, x);
}
// Infinities are allowed, as the arc tangent has the limits of plus and minus half of pi there;
// only NaN is refused.
void fn_atan() {
  double x = pop_number();
  math_function<c_atan>("atan", !std::isnan(x), x);
}
void fn_nate() {
  push_number(kE);
}
void fn_pi() {
  push_number(kPi);
}
void fn_dtor() {
  push_number(pop_number() / kDegreesPerRadian);
}
void fn_rtod() {
  // Rounding to 4 decimals hides the shortness of the constant: kPi * 57.29579 is about 180.000033
  // and comes out as 180.
  push_number(round_to_decimals(pop_number() * kDegreesPerRadian, 4));
}

void fn_random() {
  int count = pop_integer();
  if (count >= 1) {
    double n = pop_number();
    // A nonzero argument seeds from the seconds of the clock, zero seeds with 0 and so starts a
    // repeatable sequence whose first number is 38. Without an argument the sequence simply goes
    // on.
    g_seed = n != 0.0 ? static_cast<uint32_t>(clock_now().time.second) : 0u;
  }
  g_seed = g_seed * 214013u + 2531011u;
  // Takes bits 16 to 30 of the state, so the result lies in 0..32767 and never turns negative as a
  // 16-bit Integer.
  push_integer(static_cast<int16_t>((g_seed >> 16) & 0x7FFF));
}

void fn_bitand() {
  pop_two_integers();
  push_integer(static_cast<int16_t>(g_ops.left_int & g_ops.right_int));
}
void fn_bitor() {
  pop_two_integers();
  push_integer(static_cast<int16_t>(g_ops.left_int | g_ops.right_int));
}
void fn_bitnot() {
  push_integer(static_cast<int16_t>(~pop_integer()));
}
// True only when the operands share a set bit: 1 and 2 are both nonzero but give false, whereas
// fn_testor gives true.
void fn_testand() {
  pop_two_integers();
  push_logical((g_ops.left_int & g_ops.right_int) != 0);
}
void fn_testor() {
  pop_two_integers();
  push_logical(g_ops.left_int != 0 || g_ops.right_int != 0);
}

// Bit numbers 1..16, the lowest bit is 1; below 1 counts as 1, above 16
// changes nothing.
void change_bit(bool set) {
  pop_two_integers();
  int bit = g_ops.right_int < 1 ? 1 : g_ops.right_int;
  // Worked on as unsigned so that bit 16, the sign bit, is handled like the others: setting it in
  // 0 gives -32768.
  uint16_t a = static_cast<uint16_t>(g_ops.left_int);
  if (bit <= 16) {
    // Bit 3, for example, has the mask 1 << 2 = 4.
    uint16_t mask = static_cast<uint16_t>(1u << (bit - 1));
    a = set ? static_cast<uint16_t>(a | mask) : static_cast<uint16_t>(a & ~mask);
  }
  push_integer(static_cast<int16_t>(a));
}
void fn_setbit() {
  change_bit(true);
}
void fn_bitreset() {
  change_bit(false);
}

// Integer, Numeric or Date as a real (error 99 for other kinds).
double convertible_number() {
  // No value follows the switch, so the default case relies on raise_error not returning.
  Value v = pop_raw();
  switch (v.kind) {
    case kInteger: return v.i;
    case kNumeric: return v.num;
    case kDate: return v.date;
    default: raise_error(kor::interp::kUnsupportedKind);
  }
}

void fn_toint() {
  double x = std::trunc(convertible_number());
  // Converting a double outside the int64_t range is undefined, so NaN, infinities and magnitudes
  // from 9.0e18 up become 0 first.
  int64_t n = std::isfinite(x) && std::fabs(x) < 9.0e18 ? static_cast<int64_t>(x) : 0;
  // Keeps the low 16 bits, so large values wrap rather than stop at the limit: 70000 gives 4464.
  push_integer(static_cast<int16_t>(static_cast<uint16_t>(n & 0xFFFF)));
}
void fn_tonum() {
  push_number(convertible_number());
}
// Works like fn_toint but keeps the low 32 bits as the day number, so 4294967297 gives 1.
void fn_todate() {
  double x = std::trunc(convertible_number());
  int64_t n = std::isfinite(x) && std::fabs(x) < 9.0e18 ? static_cast<int64_t>(x) : 0;
  push_date(static_cast<int32_t>(static_cast<uint32_t>(n & 0xFFFFFFFF)));
}

void fn_tostring() {
  Value v = pop_raw();
  if (v.kind == kNumeric) {
    // The width is fixed at 17 here; only the decimals come from what the statement has collected.
    NumberShape shape{default_display_width, g_interp.decimals};
    NumberSettings settings{set_value(kSetDecimals), set_value(kSetTrimZeros) != 0};
    return push_text(format_number_for_display(v.num, shape, settings));
  }
  if (v.kind == kInteger) {
    char* out = new_string_temp();
    std::snprintf(out, kStringTempSize, "%*d", default_display_width, v.i);
    return push_string(out);
  }
  push_string(value_to_text(v));
}

void fn_ntol() {
  push_logical(pop_integer() != 0);
}
void fn_lton() {
  push_number(pop_logical() ? 1.0 : 0.0);
}

// Both values have been evaluated and pushed before the condition is looked at, and both are
// popped whichever one is chosen.
void fn_iifn() {
  double b = pop_number();
  double a = pop_number();
  push_number(pop_logical() ? a : b);
}

}  // namespace

// Puts the generator back to its starting state, after which fn_random without an argument begins
// with 41.
void reset_number_functions() {
  g_seed = 1;
}

// The bodies above are local to this file, so a new one can be reached by the dispatcher only
// after it gets a line here.
void register_number_functions() {
  set_function_body(fn::kStr, fn_str);
  set_function_body(fn::kVal, fn_val);
  set_function_body(fn::kInt, fn_int);
  set_function_body(fn::kFrac, fn_frac);
  set_function_body(fn::kRound, fn_round);
  set_function_body(fn::kMod, fn_mod);
  set_function_body(fn::kAbs, fn_abs);
  set_function_body(fn::kSign, fn_sign);
  set_function_body(fn::kFloor, fn_floor);
  set_function_body(fn::kCeiling, fn_ceiling);
  set_function_body(fn::kMin, fn_min);
  set_function_body(fn::kMax, fn_max);
  set_function_body(fn::kNrange, fn_nrange);
  set_function_body(fn::kLog, fn_log);
  set_function_body(fn::kLog10, fn_log10);
  set_function_body(fn::kExp, fn_exp);
  set_function_body(fn::kNate, fn_nate);
  set_function_body(fn::kSqrt, fn_sqrt);
  set_function_body(fn::kPi, fn_pi);
  set_function_body(fn::kSin, fn_sin);
  set_function_body(fn::kCos, fn_cos);
  set_function_body(fn::kTan, fn_tan);
  set_function_body(fn::kAsin, fn_asin);
  set_function_body(fn::kAcos, fn_acos);
  set_function_body(fn::kAtan, fn_atan);
  set_function_body(fn::kDtor, fn_dtor);
  set_function_body(fn::kRtod, fn_rtod);
  set_function_body(fn::kRandom, fn_random);
  set_function_body(fn::kBitand, fn_bitand);
  set_function_body(fn::kBitor, fn_bitor);
  set_function_body(fn::kBitnot, fn_bitnot);
  set_function_body(fn::kTestand, fn_testand);
  set_function_body(fn::kTestor, fn_testor);
  set_function_body(fn::kSetbit, fn_setbit);
  set_function_body(fn::kBitreset, fn_bitreset);
  set_function_body(fn::kToint, fn_toint);
  set_function_body(fn::kTonum, fn_tonum);
  set_function_body(fn::kTodate, fn_todate);
  set_function_body(fn::kTostring, fn_tostring);
  set_function_body(fn::kNtol, fn_ntol);
  set_function_body(fn::kLton, fn_lton);
  set_function_body(fn::kIifn, fn_iifn);
}

}  // namespace kor::expr
