/*
 * Carries out the operator items of compiled expressions on the value stack: operands come off
 * right first, then left, and the result goes back on top. run_operator sorts the codes; where a
 * Date or a generic plus, minus or comparison may be involved, it looks at the operand kinds while
 * they are still on the stack and then picks the helper that pops them. Pairs of texts or dates
 * reach the helpers through the shared g_ops slots. The helpers count on raise_error not coming
 * back, so no check is followed by a return.
 */
#include "interp/operators.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "interp/errors.h"
#include "interp/instructions.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "win/math_library.h"

namespace kor::interp {

namespace {

// Integer results that leave the 16-bit range become Numeric instead of
// wrapping around.
void push_int_or_number(int32_t r) {
  if (r >= -32768 && r <= 32767)
    push_integer(static_cast<int16_t>(r));
  else
    push_number(static_cast<double>(r));
}

bool is_number_kind(int k) {
  return k == kInteger || k == kNumeric;
}

// Pops right, then left, both Integer or Numeric (error 3).  Returns true
// when both are Integer.
bool pop_arith(int16_t& li, int16_t& ri, double& ld, double& rd) {
  Value r = pop_raw();
  Value l = pop_raw();
  if (!is_number_kind(r.kind) || !is_number_kind(l.kind)) raise_error(kNotANumber);
  // li and ri are set only here, ld and rd only in the mixed or Numeric case below; the caller
  // must look at the result before it reads either pair.
  if (r.kind == kInteger && l.kind == kInteger) {
    li = l.i;
    ri = r.i;
    return true;
  }
  ld = l.kind == kInteger ? l.i : l.num;
  rd = r.kind == kInteger ? r.i : r.num;
  return false;
}

void arithmetic(uint16_t code) {
  int16_t li = 0, ri = 0;
  double ld = 0, rd = 0;
  bool ints = pop_arith(li, ri, ld, rd);
  switch (code) {
    case item::kSubtract:  // subtraction
      if (ints) return push_int_or_number(int32_t(li) - ri);
      return push_number(ld == rd ? 0.0 : ld - rd);
    case item::kAdd:  // addition
      if (ints) return push_int_or_number(int32_t(li) + ri);
      return push_number(ld + rd);
    case item::kDivide:  // division
      if (ints) {
        if (ri == 0) raise_error(kDivisionByZero);
        // An exact quotient stays Integer, so 6 / 3 gives 2 and 7 / 2 gives Numeric 3.5. The
        // quotient still needs the range check: -32768 / -1 is 32768.
        if (li % ri == 0) return push_int_or_number(int32_t(li) / ri);
        return push_number(double(li) / double(ri));
      }
      if (rd == 0.0) raise_error(kDivisionByZero);
      return push_number(ld / rd);
    case item::kMultiply:  // multiplication
      if (ints) {
        if (li > -177 && li < 177 && ri > -177 && ri < 177)
          return push_integer(static_cast<int16_t>(li * ri));
        double p = double(li) * double(ri);
        // The limit is 32000, not the 16-bit range: 200 * 160 = 32000 becomes Numeric.
        // run_fast_operator uses the same limit, and the two must agree or the result kind would
        // depend on the path taken.
        if (p > -32000 && p < 32000) return push_integer(static_cast<int16_t>(p));
        return push_number(p);
      }
      return push_number(ld * rd);
    case item::kRemainder:  // remainder
      if (ints) {
        if (ri == 0) raise_error(kDivisionByZero);
        return push_int_or_number(int32_t(li) % int32_t(ri));
      }
      if (rd == 0.0) raise_error(kDivisionByZero);
      return push_number(float_remainder(ld, rd));
    case item::kPower:  // power
      if (ints) {
        ld = li;
        rd = ri;
      }
      return push_number(kor::win::libm::pow(ld, rd));
  }
}

void unary_minus() {
  // pop_number hands back a double and leaves the operand's kind and Integer value in g_ops. An
  // Integer is negated in 32 bits, so -32768 becomes Numeric 32768.
  double x = pop_number();
  if (g_ops.last_number_kind == kInteger)
    push_int_or_number(-int32_t(g_ops.right_int));
  else
    push_number(-x);
}

// Date + number, Date - number, Date - Date.
void date_plus() {
  Value r = pop_raw();
  Value l = pop_raw();
  if (l.kind == kDate && is_number_kind(r.kind)) {
    double n = r.kind == kInteger ? r.i : r.num;
    return push_date(date_moved(l.date, n));
  }
  if (r.kind == kDate) raise_error(kNotANumber);
  raise_error(kNotADate);
}

void date_minus() {
  Value r = pop_raw();
  Value l = pop_raw();
  if (l.kind != kDate) raise_error(kNotADate);
  if (r.kind == kDate) return push_number(double(l.date) - double(r.date));
  if (!is_number_kind(r.kind)) raise_error(kNotADate);
  double n = r.kind == kInteger ? r.i : r.num;
  push_date(date_moved(l.date, -n));
}

void concatenate(bool trim_left) {
  pop_two_strings();
  const char* l = g_ops.left_string;
  const char* r = g_ops.right_string;
  char* out = new_string_temp();
  size_t ln = std::strlen(l);
  // The cut comes first, so that ln is at most kMaxText and kMaxText - ln below cannot go under
  // zero. Blanks trimmed from the left text are not put back at the end: "AB  " and "CD" give
  // "ABCD".
  if (ln > kMaxText) ln = kMaxText;
  if (trim_left)
    while (ln > 0 && l[ln - 1] == ' ') --ln;
  std::memcpy(out, l, ln);
  size_t rn = std::strlen(r);
  if (ln + rn > kMaxText) rn = kMaxText - ln;
  std::memcpy(out + ln, r, rn);
  out[ln + rn] = '\0';
  push_string(out);
}

// Decides the operand kinds of a generic plus or minus at run time.
uint16_t generic_additive(uint16_t code) {
  const Value& r = g_stack.slots[g_stack.top - 1];
  const Value& l = g_stack.slots[g_stack.top - 2];
  bool plus = code == item::kPlus;
  if (r.kind == kDate || (l.kind == kDate && is_number_kind(r.kind)))
    return plus ? item::kDatePlus : item::kDateMinus;
  // The right operand alone chooses between text and number. A Character on the left with a number
  // on the right thus goes to arithmetic, where pop_arith raises the error.
  if (r.kind == kCharacter || r.kind == kMemo) return plus ? item::kConcat : item::kConcatTrimmed;
  return plus ? item::kAdd : item::kSubtract;
}

// group is the first code of a family and op the distance from it, 0 to 5. Each family reduces its
// operands to the sign c, and the switch at the end turns that sign into the answer.
void compare(int group, int op) {
  bool result = false;
  int c = 0;
  if (group == item::kCharGreater) {
    pop_two_strings();
    c = compare_texts(g_ops.left_string, g_ops.right_string, set_value(kSetExact) != 0);
  } else if (group == item::kDateGreater) {
    pop_two_dates();
    c = g_ops.left_date < g_ops.right_date ? -1 : g_ops.left_date > g_ops.right_date ? 1 : 0;
  } else {
    Value r = pop_raw();
    Value l = pop_raw();
    auto int_like = [](const Value& v) { return v.kind == kInteger || v.kind == kLogical; };
    if (int_like(r) && int_like(l)) {
      c = l.i < r.i ? -1 : l.i > r.i ? 1 : 0;
    } else {
      auto as_double = [](const Value& v) -> double {
        if (v.kind == kInteger || v.kind == kLogical) return v.i;
        if (v.kind == kNumeric) return v.num;
        raise_error(kNotANumber);
      };
      double ld = as_double(l), rd = as_double(r);
      c = ld < rd ? -1 : ld > rd ? 1 : 0;
    }
  }
  switch (op) {
    case 0: result = c > 0; break;
    case 1: result = c < 0; break;
    case 2: result = c >= 0; break;
    case 3: result = c <= 0; break;
    case 4: result = c == 0; break;
    case 5: result = c != 0; break;
  }
  push_logical(result);
}

void generic_compare(uint16_t code) {
  const Value& r = stack_top();
  // Works only while the six generic codes are consecutive and in the order of the switch in
  // compare: greater, less, greater or equal, less or equal, equal, not equal.
  int op = code - item::kGreater;
  switch (r.kind) {
    case kDate: return compare(item::kDateGreater, op);
    case kCharacter: return compare(item::kCharGreater, op);
    case kInteger:
    case kLogical:
    case kNumeric: return compare(item::kNumGreater, op);
    default: {
      static const int places[6] = {5, 6, 9, 8, 10, 7};
      raise_variable_error(nullptr, nullptr, places[op], kUnknownKind);
    }
  }
}

void logical(uint16_t code) {
  if (code == item::kNot) {
    Value v = pop_raw();
    if (v.kind != kLogical) raise_error(kLogicalExpected);
    return push_logical(v.i == 0);
  }
  Value r = pop_raw();
  Value l = pop_raw();
  if (r.kind != kLogical || l.kind != kLogical) raise_error(kLogicalExpected);
  push_logical(code == item::kAnd ? (l.i && r.i) : (l.i || r.i));
}

}  // namespace

int compare_texts(const char* left, const char* right, bool exact) {
  if (exact) {
    size_t ln = std::strlen(left), rn = std::strlen(right);
    if (ln != rn) return -1;
    return std::memcmp(left, right, ln) < 0 ? -1 : std::memcmp(left, right, ln) > 0 ? 1 : 0;
  }
  // Only the length of the right text counts: "ABC" equals "AB", and an empty right text equals
  // anything. If the left is shorter, its NUL differs from the right's character and ends the
  // loop, so "AB" against "ABC" gives -1.
  for (size_t k = 0; right[k]; ++k) {
    unsigned char a = static_cast<unsigned char>(left[k]);
    unsigned char b = static_cast<unsigned char>(right[k]);
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

bool wildcard_match(const char* t, const char* p, WildcardTail tail) {
  // Text and pattern are walked together until the text is used up.
  while (*t) {
    if (!*p) return false;
    if (*p == '*') {
      ++p;
      if (!*p) return true;  // "*" at the end matches the rest
      unsigned char c = static_cast<unsigned char>(*p);
      const char* hit = nullptr;
      if (std::isalpha(c)) {
        // An upper case hit wins even when a lower case one comes earlier: in "xbyB" the pattern
        // "*b" goes to the last character. Letters not preceded by "*" must match in case.
        hit = std::strchr(t, std::toupper(c));
        if (!hit) hit = std::strchr(t, std::tolower(c));
      } else {
        hit = std::strchr(t, c);
      }
      if (!hit) return false;
      // The first hit is final, with no second try further on: "ABAC" against "*AC" takes the
      // first A, then fails on B against C.
      t = hit + 1;
      ++p;
      continue;
    }
    if (*p != '?' && *p != *t) return false;
    ++p;
    ++t;
  }
  if (tail == WildcardTail::StarMatchesEmpty)
    while (*p == '*') ++p;
  return *p == '\0';
}

bool run_operator(uint16_t code) {
  switch (code) {
    case item::kSubtract:
    case item::kAdd:
    case item::kDivide:
    case item::kMultiply:
    case item::kRemainder:
    case item::kPower:
      if (code == item::kSubtract || code == item::kAdd) {
        // A Date operand turns them into the date operators.
        const Value& r = g_stack.top >= 1 ? g_stack.slots[g_stack.top - 1] : g_stack.slots[0];
        const Value& l = g_stack.top >= 2 ? g_stack.slots[g_stack.top - 2] : g_stack.slots[0];
        // The kinds are tested before popping because arithmetic would reject a Date. With fewer
        // than two values the item goes on to arithmetic.
        if (g_stack.top >= 2 && (r.kind == kDate || (l.kind == kDate && is_number_kind(r.kind)))) {
          if (code == item::kAdd)
            date_plus();
          else
            date_minus();
          return true;
        }
      }
      arithmetic(code);
      return true;
    case item::kNegate: unary_minus(); return true;
    case item::kPlus:
    case item::kMinus: {
      if (g_stack.top < 2) raise_error(kCorruptCode);
      uint16_t real = generic_additive(code);
      return run_operator(real);
    }
    case item::kGreater:
    case item::kLess:
    case item::kGreaterEqual:
    case item::kLessEqual:
    case item::kEqual:
    case item::kNotEqual: generic_compare(code); return true;
    case item::kNot:
    case item::kAnd:
    case item::kOr: logical(code); return true;
    case item::kIn: {
      pop_two_strings();
      push_logical(wildcard_match(g_ops.left_string, g_ops.right_string));
      return true;
    }
    case item::kContains: {
      pop_two_strings();
      // Left is searched for in right. The first test makes an empty left text give false, since
      // strstr would find it in any text.
      push_logical(g_ops.left_string[0] && std::strstr(g_ops.right_string, g_ops.left_string));
      return true;
    }
    case item::kConcat: concatenate(false); return true;
    case item::kConcatTrimmed: concatenate(true); return true;
    case item::kDatePlus: date_plus(); return true;
    case item::kDateMinus: date_minus(); return true;
    default:
      if (code >= item::kCharGreater && code <= item::kCharNotEqual) {
        compare(item::kCharGreater, code - item::kCharGreater);
        return true;
      }
      if (code >= item::kDateGreater && code <= item::kDateNotEqual) {
        compare(item::kDateGreater, code - item::kDateGreater);
        return true;
      }
      if (code >= item::kNumGreater && code <= item::kNumNotEqual) {
        // A Date on top sends a number comparison to the date family; op is still counted from
        // kNumGreater, the first code of the item's own family.
        if (stack_top().kind == kDate)
          compare(item::kDateGreater, code - item::kNumGreater);
        else
          compare(item::kNumGreater, code - item::kNumGreater);
        return true;
      }
      return false;
  }
}

}  // namespace kor::interp
