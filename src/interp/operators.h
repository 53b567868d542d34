// The operator items of compiled expressions (codes 21 to 66).
#pragma once
#include <cmath>
#include <cstdint>

#include "interp/instructions.h"
#include "interp/value_stack.h"

namespace kor::interp {

// Runs operator item code (21..66 except 30, 40, 45, 46); false for a code
// that is no operator.
bool run_operator(uint16_t code);

// The common cases without a call: addition, subtraction and comparison of
// two Integers or two Numerics.  Returns false to leave the item to
// run_operator (which also raises the errors).
[[gnu::always_inline]] inline bool run_fast_operator(uint16_t code) {
  if (g_stack.top < 2) return false;
  Value& l = g_stack.slots[g_stack.top - 2];
  const Value& r = g_stack.slots[g_stack.top - 1];
  if (l.kind == kInteger && r.kind == kInteger) {
    int32_t a = l.i, b = r.i, x;
    switch (code) {
      case item::kSubtract:
      case item::kMinus: x = a - b; break;
      case item::kAdd:
      case item::kPlus: x = a + b; break;
      case item::kMultiply:
        // An Integer while the product stays inside +-32000, as
        // multiplication gives it.
        x = a * b;
        if (x <= -32000 || x >= 32000) {
          --g_stack.top;
          l.kind = kNumeric;
          l.num = static_cast<double>(x);
          if (g_result_kind == -1) g_result_kind = kNumeric;
          return true;
        }
        --g_stack.top;
        l.i = static_cast<int16_t>(x);
        if (g_result_kind == -1) g_result_kind = kNumeric;
        return true;
      case item::kGreater:
      case item::kNumGreater: x = a > b; goto logical;
      case item::kLess:
      case item::kNumLess: x = a < b; goto logical;
      case item::kGreaterEqual:
      case item::kNumGreaterEqual: x = a >= b; goto logical;
      case item::kLessEqual:
      case item::kNumLessEqual: x = a <= b; goto logical;
      case item::kEqual:
      case item::kNumEqual: x = a == b; goto logical;
      case item::kNotEqual:
      case item::kNumNotEqual: x = a != b; goto logical;
      default: return false;
    }
    if (x < -32768 || x > 32767) return false;  // becomes Numeric
    --g_stack.top;
    l.i = static_cast<int16_t>(x);
    if (g_result_kind == -1) g_result_kind = kNumeric;
    return true;
  logical:
    --g_stack.top;
    l.kind = kLogical;
    l.num = 0;
    l.i = static_cast<int16_t>(x);
    g_result_kind = kLogical;
    return true;
  }
  bool ln = l.kind == kNumeric || l.kind == kInteger, rn = r.kind == kNumeric || r.kind == kInteger;
  if (!ln || !rn) return false;
  double a = l.kind == kInteger ? l.i : l.num, b = r.kind == kInteger ? r.i : r.num;
  int x;
  switch (code) {
    case item::kSubtract:
    case item::kMinus: l.num = a == b ? 0.0 : a - b; goto number;
    case item::kAdd:
    case item::kPlus: l.num = a + b; goto number;
    case item::kMultiply: l.num = a * b; goto number;
    case item::kGreater:
    case item::kNumGreater: x = a > b; break;
    case item::kLess:
    case item::kNumLess: x = a < b; break;
    case item::kGreaterEqual:
    case item::kNumGreaterEqual: x = a >= b; break;
    case item::kLessEqual:
    case item::kNumLessEqual: x = a <= b; break;
    case item::kEqual:
    case item::kNumEqual: x = a == b; break;
    case item::kNotEqual:
    case item::kNumNotEqual: x = a != b; break;
    default: return false;
  }
  --g_stack.top;
  l.kind = kLogical;
  l.num = 0;
  l.i = static_cast<int16_t>(x);
  g_result_kind = kLogical;
  return true;
number:
  --g_stack.top;
  l.kind = kNumeric;
  if (g_result_kind == -1) g_result_kind = kNumeric;
  return true;
}

// The floating remainder with the sign of the dividend (as fmod), exact and
// quick for whole numbers.
inline double float_remainder(double a, double b) {
  if (a > -9e15 && a < 9e15 && b > -9e15 && b < 9e15 && b != 0.0 &&
      a == static_cast<double>(static_cast<int64_t>(a)) && b == static_cast<double>(static_cast<int64_t>(b)))
    return static_cast<double>(static_cast<int64_t>(a) % static_cast<int64_t>(b));
  return std::fmod(a, b);
}

// MOD of two numbers on top of the stack, run inline by the statement loop:
// the same operand slots, result and kinds as the built-in function (which
// takes every other operand).  False, with nothing changed, for other kinds.
[[gnu::always_inline]] inline bool run_inline_mod() {
  if (g_stack.top < 2) return false;
  const Value& l = g_stack.slots[g_stack.top - 2];
  const Value& r = g_stack.slots[g_stack.top - 1];
  if ((l.kind != kInteger && l.kind != kNumeric) || (r.kind != kInteger && r.kind != kNumeric)) return false;
  OperandSlots& ops = g_ops;
  double a, b;
  int left_kind;
  if (l.kind == kInteger) {
    ops.right_int = l.i;
    a = l.i;
    left_kind = kInteger;
  } else {
    a = l.num;
    left_kind = kNumeric;
  }
  const int16_t left_int = ops.right_int;
  int right_kind;
  if (r.kind == kInteger) {
    ops.right_int = r.i;
    b = r.i;
    right_kind = kInteger;
  } else {
    b = r.num;
    right_kind = kNumeric;
  }
  ops.right_double = b;
  ops.left_int = left_int;
  ops.left_double = a;
  ops.last_number_kind = left_kind != right_kind ? kNumeric : right_kind;
  double x = float_remainder(a, b);
  if ((a < 0) != (b < 0) && x != 0.0) x += b;
  g_stack.top -= 2;
  push_number(x);
  return true;
}

// A day number moved by a number of days: the days are truncated (and held
// to the 32-bit range), the sum wraps as 32-bit day numbers do.
inline int32_t date_moved(int32_t date, double days) {
  double t = std::trunc(days);
  int64_t d = !(t > -2147483648.0) ? INT32_MIN : !(t < 2147483647.0) ? INT32_MAX : static_cast<int64_t>(t);
  if (days != days) d = 0;  // NaN
  return static_cast<int32_t>(static_cast<uint32_t>(date) + static_cast<uint32_t>(d));
}

// The wildcard match of IN: "?" any one character, "*" searches forward for
// the next pattern character (upper case first, then lower case); the match
// succeeds when text and pattern are used up together, so for IN "AB*" does
// not match "AB".  Name patterns (RELEASE and SAVE ... LIKE/EXCEPT) let a
// trailing "*" match nothing as well, so "N*" selects the variable N.
enum class WildcardTail { Strict, StarMatchesEmpty };
bool wildcard_match(const char* text, const char* pattern, WildcardTail tail = WildcardTail::Strict);

// Character comparison under SET EXACT: <0, 0, >0.
int compare_texts(const char* left, const char* right, bool exact);

}  // namespace kor::interp
