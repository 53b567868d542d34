// The value stack, the string temporaries, the operand slots, and the push
// and pop operations through which every operator, statement handler and
// built-in function exchanges values.
#pragma once
#include <cstddef>
#include <cstdint>

#include "interp/value.h"

namespace kor::interp {

// Compiled code keeps within a few dozen entries; the capacity leaves a wide
// margin and an overflow is reported as corrupt code instead of running over.
inline constexpr int kStackCapacity = 512;

struct ValueStack {
  Value slots[kStackCapacity];
  int top = 0;  // index of the first free entry
  // One past the highest entry a text may have been pushed to since the
  // string temporaries last looked at the stack (see new_string_temp).
  int text_top = kStackCapacity;
};
extern ValueStack g_stack;

// Longest text a value may hold (the temporaries have room for it and a NUL).
inline constexpr int kMaxText = 2046;
inline constexpr int kStringTempSize = 2048;
inline constexpr int kStringTempCount = 8;

// Hands out the eight 2048-byte temporaries in rotation; a temporary stays
// valid until seven further ones have been taken.
char* new_string_temp();
// Whether p points into one of the string temporaries.
bool is_string_temp(const char* p);

// Where pops deliver their values.  "Right" is the operand that was on top.
struct OperandSlots {
  int16_t right_int = 0, left_int = 0;
  double right_double = 0, left_double = 0;
  int32_t right_date = 0, left_date = 0;
  const char* right_string = nullptr;
  const char* left_string = nullptr;
  int last_number_kind = kInteger;  // kInteger or kNumeric
  char text[kMaxText + 2] = {};     // the buffer of pop_as_text
};
extern OperandSlots g_ops;

// result_kind: -1 at the start of every statement record; pushes of numbers
// set it to 8 when still -1, Logical pushes set 6, Date pushes set 7.
extern int g_result_kind;

void reset_stack();  // top back to the base
// A fresh value layer: empty stack, operand slots, string temporaries and
// the result kind.
void reset_value_state();
inline int stack_depth() {
  return g_stack.top;
}
void set_stack_depth(int depth);

[[noreturn]] void stack_fault();  // corrupt code: error 44

// Pushes.  The common ones are inline: the statement loop runs them for
// nearly every item.  Texts are pushed through push_string, push_memo or
// push_value only, which keep text_top.
inline Value& new_stack_entry() {
  if (g_stack.top >= kStackCapacity) stack_fault();
  return g_stack.slots[g_stack.top++];
}
inline void note_text_pushed() {
  if (g_stack.top > g_stack.text_top) g_stack.text_top = g_stack.top;
}
inline void push_value(const Value& v) {
  new_stack_entry() = v;
  note_text_pushed();
}
inline void push_integer(int16_t v) {
  Value& e = new_stack_entry();
  e.kind = kInteger;
  e.num = 0;
  e.i = v;
  if (g_result_kind == -1) g_result_kind = kNumeric;
}
void push_logical(bool v);
void push_date(int32_t v);
inline void push_number(double v) {  // sets result_kind 8 when still -1
  Value& e = new_stack_entry();
  e.kind = kNumeric;
  e.num = v;
  if (g_result_kind == -1) g_result_kind = kNumeric;
}
void push_number_keep_kind(double v);  // leaves result_kind alone
inline void push_string(const char* s) {
  Value& e = new_stack_entry();
  e.kind = kCharacter;
  e.str = s;
  note_text_pushed();
}
void push_memo(const char* s);
void push_name_ref(const char* name);
void push_symbol_ref(uint16_t symbol_index);
void push_pointer(VariableRecord* rec);
void push_expression(const uint16_t* block);

// Pops.  A wrong kind is the run-time error named beside each.
inline Value& stack_top() {  // the entry on top (error 44 when empty)
  if (g_stack.top <= 0) stack_fault();
  return g_stack.slots[g_stack.top - 1];
}
inline Value pop_raw() {  // any kind (error 44 when empty)
  if (g_stack.top <= 0) stack_fault();
  return g_stack.slots[--g_stack.top];
}
double pop_number();       // 5, 8 or numeric text; sets right slot (3)
int16_t pop_integer();     // as pop_number, truncated (3, 179)
void pop_two_numbers();    // right and left doubles or integers (3)
void pop_two_integers();   // truncated integers (3)
double pop_double();       // payload of a Numeric, 0.0 on an empty stack
int32_t pop_date();        // (4)
void pop_two_dates();      // (4)
const char* pop_string();  // 9 or 11 (111; 75 for null)
void pop_two_strings();    // (111, 75)
bool pop_logical();        // 6 (5)
// The value as text in g_ops.text; the popped kind goes to the clause
// registers' kind word.  Error 76 for kinds that have no text.
const char* pop_as_text();
// Copies the top n entries, deepest first, into the argument area and removes
// them (error 44 for impossible kinds).
const Value* pop_values(int n);

// pop_integer with an Integer on top taken inline (the same operand slots).
inline int16_t pop_integer_quick() {
  if (g_stack.top > 0 && g_stack.slots[g_stack.top - 1].kind == kInteger) {
    const int16_t i = g_stack.slots[--g_stack.top].i;
    g_ops.right_int = i;
    g_ops.right_double = i;
    g_ops.last_number_kind = kInteger;
    return i;
  }
  return pop_integer();
}

// Conversion of text that stands where a number or a yes/no answer is
// expected: 6 Logical, 7 Date, 9 Character, 8 Numeric.
int classify_text(const char* text);

// Text of a popped value in a new string temporary (Integer as digits, Numeric
// in the output width with the current decimals, Date in the date style).
const char* value_to_text(const Value& v);

}  // namespace kor::interp
