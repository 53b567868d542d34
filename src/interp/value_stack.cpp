#include "interp/value_stack.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "interp/display.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/variables.h"

namespace kor::interp {

ValueStack g_stack;
OperandSlots g_ops;
int g_result_kind = -1;

namespace {
// The temporaries: the first kStringTempCount rotate; more are taken into
// the rotation while texts on the stack hold some of them.
constexpr int kPoppedWindow = 32;  // entries just above the top an operation may still read
constexpr int kMaxStringTemps = kStackCapacity + kPoppedWindow + kStringTempCount;
char g_temps[kMaxStringTemps][kStringTempSize];
uint32_t g_temp_stamp[kMaxStringTemps];
uint32_t g_stamp = 0;
int g_temp_count = kStringTempCount;
int g_next_temp = 0;
Value g_argument_area[64];

inline Value& take_top() {
  if (g_stack.top <= 0) stack_fault();
  return g_stack.slots[--g_stack.top];
}

inline Value& new_entry() {
  return new_stack_entry();
}

// The text of a value with a text form into out (room for kMaxText + 1);
// false for a kind without one.  Integers use integer_format.
bool write_value_text(char* out, const Value& v, const char* integer_format) {
  switch (v.kind) {
    case kInteger: std::snprintf(out, kMaxText + 1, integer_format, v.i); return true;
    case kLogical: std::strcpy(out, v.i ? ".T." : ".F."); return true;
    case kDate: format_date_text(out, v.date); return true;
    case kNumeric: format_number_for_display(out, v.num); return true;
    case kCharacter:
    case kMemo:
      if (!v.str) raise_error(kNoText);
      std::strncpy(out, v.str, kMaxText);
      out[kMaxText] = '\0';
      return true;
    default: return false;
  }
}
}  // namespace

void stack_fault() {
  raise_error(kCorruptCode);
}

char* new_string_temp() {
  // A temporary that a text on the stack still points into belongs to an
  // unfinished expression (a caller of a user-defined function, the left
  // operand of a long chain of calls) and is not handed out.  The entries
  // just above the top are counted too: an operation reads the operands it
  // has popped while it writes its result.  Above the top only entries below
  // text_top can hold such a text: the highest one this look found, or one
  // that a text was pushed to since.
  if (++g_stamp == 0) {
    std::memset(g_temp_stamp, 0, sizeof g_temp_stamp);
    g_stamp = 1;
  }
  const char* first = g_temps[0];
  const size_t room = static_cast<size_t>(g_temp_count) * kStringTempSize;
  int held = 0;
  const int end = std::min(g_stack.top + kPoppedWindow, std::max(g_stack.top, g_stack.text_top));
  int last = 0;
  for (int k = 0; k < end; ++k) {
    const Value& v = g_stack.slots[k];
    if ((v.kind != kCharacter && v.kind != kMemo) || !v.str) continue;
    auto at = static_cast<size_t>(reinterpret_cast<uintptr_t>(v.str) - reinterpret_cast<uintptr_t>(first));
    if (at >= room) continue;
    last = k + 1;
    uint32_t& stamp = g_temp_stamp[at / kStringTempSize];
    if (stamp != g_stamp) {
      stamp = g_stamp;
      ++held;
    }
  }
  g_stack.text_top = last;
  // Keep kStringTempCount free ones in the rotation, so that a new
  // temporary stays valid until that many further ones have been taken.
  while (g_temp_count - held < kStringTempCount && g_temp_count < kMaxStringTemps) ++g_temp_count;
  for (int tries = 0; tries < g_temp_count; ++tries) {
    const int k = g_next_temp;
    if (++g_next_temp >= g_temp_count) g_next_temp = 0;
    if (g_temp_stamp[k] == g_stamp) continue;
    char* t = g_temps[k];
    t[0] = '\0';
    return t;
  }
  stack_fault();  // cannot happen: the stack holds fewer texts than there are temporaries
}

bool is_string_temp(const char* p) {
  const auto at = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(g_temps[0]);
  return at < static_cast<uintptr_t>(kMaxStringTemps) * kStringTempSize;
}

void reset_stack() {
  g_stack.top = 0;
  g_stack.text_top = kStackCapacity;
}

void reset_value_state() {
  reset_stack();
  g_ops = {};
  g_result_kind = -1;
  // Those beyond the rotation were never handed out and are empty still.
  for (int k = 0; k < g_temp_count; ++k) g_temps[k][0] = '\0';
  // A fresh run starts with the rotation of a fresh process, however far
  // the last one grew it.
  g_temp_count = kStringTempCount;
  g_next_temp = 0;
  for (Value& v : g_argument_area) v = {};
}

void set_stack_depth(int depth) {
  if (depth < 0 || depth > kStackCapacity) stack_fault();
  g_stack.top = depth;
}

void push_logical(bool v) {
  Value& e = new_entry();
  e.kind = kLogical;
  e.num = 0;
  e.i = v ? 1 : 0;
  g_result_kind = kLogical;
}

void push_date(int32_t v) {
  Value& e = new_entry();
  e.kind = kDate;
  e.num = 0;
  e.date = v;
  g_result_kind = kDate;
}

void push_number_keep_kind(double v) {
  Value& e = new_entry();
  e.kind = kNumeric;
  e.num = v;
}

void push_memo(const char* s) {
  Value& e = new_entry();
  e.kind = kMemo;
  e.str = s;
  note_text_pushed();
}

void push_name_ref(const char* name) {
  Value& e = new_entry();
  e.kind = kNameRef;
  e.str = name;
}

void push_symbol_ref(uint16_t symbol_index) {
  Value& e = new_entry();
  e.kind = kSymbolRef;
  e.num = 0;
  e.i = static_cast<int16_t>(symbol_index);
}

void push_pointer(VariableRecord* rec) {
  Value& e = new_entry();
  e.kind = kPointer;
  e.rec = rec;
}

void push_expression(const uint16_t* block) {
  Value& e = new_entry();
  e.kind = kExpression;
  e.block = block;
}

namespace {
// Number from a popped entry into the right slots; error 3 for non-numbers.
void number_of(const Value& v) {
  switch (v.kind) {
    case kInteger:
      g_ops.right_int = v.i;
      g_ops.right_double = v.i;
      g_ops.last_number_kind = kInteger;
      return;
    case kNumeric:
      g_ops.right_double = v.num;
      g_ops.last_number_kind = kNumeric;
      return;
    case kCharacter:
      if (v.str && classify_text(v.str) == kNumeric) {
        g_ops.right_double = parse_number_text(v.str);
        g_ops.last_number_kind = kNumeric;
        return;
      }
      break;
    default: break;
  }
  raise_error(kNotANumber);
}

int16_t truncate_to_integer(double x) {
  if (!(x >= -32768.0 && x < 32768.0)) raise_error(kNumberOutOfRange);
  return static_cast<int16_t>(std::trunc(x));
}
}  // namespace

double pop_number() {
  Value v = take_top();
  number_of(v);
  return g_ops.right_double;
}

int16_t pop_integer() {
  Value v = take_top();
  number_of(v);
  if (g_ops.last_number_kind == kNumeric) g_ops.right_int = truncate_to_integer(g_ops.right_double);
  g_ops.last_number_kind = kInteger;
  return g_ops.right_int;
}

void pop_two_numbers() {
  Value r = take_top();
  Value l = take_top();
  number_of(l);
  int lk = g_ops.last_number_kind;
  int16_t li = g_ops.right_int;
  double ld = g_ops.right_double;
  number_of(r);
  g_ops.left_int = li;
  g_ops.left_double = ld;
  if (lk != g_ops.last_number_kind) g_ops.last_number_kind = kNumeric;
}

void pop_two_integers() {
  pop_two_numbers();
  if (g_ops.last_number_kind == kNumeric) {
    g_ops.right_int = truncate_to_integer(g_ops.right_double);
    g_ops.left_int = truncate_to_integer(g_ops.left_double);
  }
  g_ops.last_number_kind = kInteger;
}

double pop_double() {
  if (g_stack.top <= 0) return 0.0;
  return g_stack.slots[--g_stack.top].num;
}

int32_t pop_date() {
  Value v = take_top();
  if (v.kind != kDate) raise_error(kNotADate);
  g_ops.right_date = v.date;
  return v.date;
}

void pop_two_dates() {
  Value r = take_top();
  Value l = take_top();
  if (r.kind != kDate || l.kind != kDate) raise_error(kNotADate);
  g_ops.right_date = r.date;
  g_ops.left_date = l.date;
}

const char* pop_string() {
  Value v = take_top();
  if (v.kind != kCharacter && v.kind != kMemo) raise_error(kNotAString);
  if (!v.str) raise_error(kNoText);
  g_ops.right_string = v.str;
  return v.str;
}

void pop_two_strings() {
  Value r = take_top();
  Value l = take_top();
  if ((r.kind != kCharacter && r.kind != kMemo) || (l.kind != kCharacter && l.kind != kMemo))
    raise_error(kNotAString);
  if (!r.str || !l.str) raise_error(kNoText);
  g_ops.right_string = r.str;
  g_ops.left_string = l.str;
}

bool pop_logical() {
  Value v = take_top();
  if (v.kind != kLogical) raise_error(kNotALogical);
  g_ops.right_int = v.i;
  return v.i != 0;
}

const char* pop_as_text() {
  Value v = take_top();
  char* out = g_ops.text;
  if (v.kind == kEmptySlot) {
    // The pointer held by the current entry of the expression list.
    out[0] = '\0';
  } else if (!write_value_text(out, v, "%17d")) {
    raise_variable_error(nullptr, nullptr, 23, kUnknownKind);
  }
  g_clauses.kind_word = static_cast<int16_t>(v.kind);
  return out;
}

const Value* pop_values(int n) {
  if (n < 0 || n > 64 || n > g_stack.top) stack_fault();
  int base = g_stack.top - n;
  for (int k = 0; k < n; ++k) {
    const Value& v = g_stack.slots[base + k];
    if (v.kind < kSymbolRef || v.kind > kPicture) {
      char msg[40];
      std::snprintf(msg, sizeof msg, "\nGetop error %d.", v.kind);
      show_console_text(msg);
      raise_error(kCorruptCode);
    }
    g_argument_area[k] = v;
  }
  g_stack.top = base;
  return g_argument_area;
}

int classify_text(const char* text) {
  size_t n = std::strlen(text);
  if (n == 1 && std::strchr("YNTFyntf", text[0])) return kLogical;
  if (n >= 8 && n <= 10 && is_valid_date_text(text)) return kDate;
  for (size_t k = 0; k < n; ++k)
    if (std::isalpha(static_cast<unsigned char>(text[k]))) return kCharacter;
  return kNumeric;
}

const char* value_to_text(const Value& v) {
  char* out = new_string_temp();
  if (v.kind == kSymbolRef) return out;
  if (!write_value_text(out, v, "%d")) raise_error(kNoText);
  return out;
}

}  // namespace kor::interp
