// The steps that the statement loop and a leaf routine's run share, each
// as the loop runs it.
#pragma once
#include <cstdint>

#include "expr/function_dispatch.h"
#include "expr/function_ids.h"
#include "interp/decoded_code.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/memvar_statements.h"
#include "interp/operators.h"
#include "interp/program.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "interp/variables.h"

namespace kor::interp {

// Texts that a record's in-place reads pushed (pointing into a variable,
// neither a temporary nor a constant) are copied into temporaries.
void copy_variable_texts();
// A read of a record with in-place reads that is not a Character memory
// variable: a stored expression or a parameter standing for one runs code
// that may assign the variables already read.
void push_symbol_detached(SymbolEntry& row, uint16_t index);

// The running figures of a record take those of a Numeric read.
[[gnu::always_inline]] inline void take_figures(const VariableRecord* v) {
  InterpreterState& st = g_interp;
  if (v->width > st.width) st.width = v->width;
  if (v->decimals > st.decimals) st.decimals = v->decimals;
}

// What storing a number a fused step computed does: a Numeric takes the
// record's decimals (or SET DECIMALS when it read none); the variable is
// changed and the record's result is a number.
[[gnu::always_inline]] inline bool number_stored(VariableRecord* v, bool numeric) {
  if (numeric) {
    const int decimals = g_interp.decimals;
    v->decimals = static_cast<uint8_t>(decimals >= 0 ? decimals : set_value(kSetDecimals));
  }
  v->flags |= kFlagChanged;
  if (g_result_kind == -1) g_result_kind = kNumeric;
  return true;
}

[[gnu::always_inline]] inline void push_row_value(SymbolEntry& row, uint16_t index) {
  VariableRecord* rec = row.cached;
  if (!rec) rec = resolve_symbol(row, index);
  if (!rec) raise_variable_error(&row, nullptr, 1, kNoSuchVariable);
  // Numbers of memory variables, the most frequent operands, directly.
  if (rec->area == kMemoryArea) {
    if (rec->kind == kNumeric) {
      take_figures(rec);
      push_number(rec->v.num);
      return;
    }
    if (rec->kind == kInteger) {
      push_integer(rec->v.i);
      return;
    }
    // A by-reference parameter standing for a memory variable's number.
    if (rec->kind == kPointer && rec->target) {
      const VariableRecord* t = rec->target;
      if (t->area == kMemoryArea && t->kind == kNumeric) {
        take_figures(t);
        push_number(t->v.num);
        return;
      }
      if (t->area == kMemoryArea && t->kind == kInteger) {
        push_integer(t->v.i);
        return;
      }
    }
  }
  push_record_value(rec, &row, 0);
}

// A read marked as one of a record's own text reads (kSymbolText).
[[gnu::always_inline]] inline void push_text_read(const DecodedStep& d) {
  const VariableRecord* v = d.row->cached;
  if (v && v->area == kMemoryArea) {
    if (v->kind == kCharacter && v->text.size() <= size_t(kMaxText)) {
      push_string(v->text.c_str());
      return;
    }
    // A number, or a by-reference parameter standing for one: no code runs.
    if (v->kind == kNumeric || v->kind == kInteger ||
        (v->kind == kPointer && v->target && v->target->area == kMemoryArea &&
         (v->target->kind == kNumeric || v->target->kind == kInteger))) {
      push_row_value(*d.row, d.word);
      return;
    }
  }
  push_symbol_detached(*d.row, d.word);
}

[[gnu::always_inline]] inline void operator_step(uint16_t code) {
  if (run_fast_operator(code) || run_operator(code)) return;
  raise_error(kCorruptCode);
}

[[gnu::always_inline]] inline void call_step(uint16_t id) {
  if (id == kor::expr::fn::kMod && run_inline_mod()) return;
  kor::expr::call_function(id);
}

// kAddToSelf: what the steps after it do when x is a memory variable that
// keeps its kind.  True when it did the whole record.
[[gnu::always_inline]] inline bool add_to_self(const DecodedStep& d) {
  VariableRecord* v = d.row->cached;
  if (!v || v->area != kMemoryArea || g_stack.top + 3 > kStackCapacity) return false;
  const bool add = d.target == item::kAdd || d.target == item::kPlus;
  if (v->kind == kInteger && d.constant == kInteger) {
    const int32_t k = static_cast<int32_t>(d.k);
    const int32_t x = add ? v->v.i + k : v->v.i - k;
    if (x < -32768 || x > 32767) return false;  // becomes Numeric
    v->v.i = static_cast<int16_t>(x);
    return number_stored(v, false);
  }
  if (v->kind != kNumeric) return false;
  take_figures(v);
  const double a = v->v.num, b = d.k;
  v->v.num = add ? a + b : a == b ? 0.0 : a - b;
  return number_stored(v, true);
}

// kAddVariable: what the steps after it do when x and y are memory
// variables holding numbers and x keeps its kind.  True when it did the
// whole record.
[[gnu::always_inline]] inline bool add_variable(const DecodedStep& d) {
  VariableRecord* v = d.row->cached;
  const VariableRecord* w = (&d)[3].row->cached;
  if (!v || !w || v->area != kMemoryArea || w->area != kMemoryArea || g_stack.top + 3 > kStackCapacity)
    return false;
  const bool add = d.target == item::kAdd || d.target == item::kPlus;
  if (v->kind == kInteger && w->kind == kInteger) {
    const int32_t x = add ? int32_t{v->v.i} + w->v.i : int32_t{v->v.i} - w->v.i;
    if (x < -32768 || x > 32767) return false;  // becomes Numeric
    v->v.i = static_cast<int16_t>(x);
    return number_stored(v, false);
  }
  if (v->kind != kNumeric || (w->kind != kNumeric && w->kind != kInteger)) return false;
  // The reads' figures, as pushing x and then y takes them.
  take_figures(v);
  if (w->kind == kNumeric) take_figures(w);
  const double a = v->v.num, b = w->kind == kNumeric ? w->v.num : w->v.i;
  v->v.num = add ? a + b : a == b ? 0.0 : a - b;
  return number_stored(v, true);
}

// kOperatorAssign: what the operator and the assignment after it do for two
// numbers stored into a memory variable of the result's kind.  True when it
// did the whole record.
[[gnu::always_inline]] inline bool operator_assign(const DecodedStep& d) {
  const int top = g_stack.top;
  if (top < 3 || g_clauses.flag_word > 1) return false;
  const Value& ref = g_stack.slots[top - 3];
  const Value& l = g_stack.slots[top - 2];
  const Value& r = g_stack.slots[top - 1];
  if (ref.kind != kSymbolRef || static_cast<uint16_t>(ref.i) >= g_view.symbol_count) return false;
  VariableRecord* v = g_view.symbols[static_cast<uint16_t>(ref.i)].cached;
  if (!v || v->area != kMemoryArea) return false;
  const bool add = d.word == item::kAdd || d.word == item::kPlus;
  if (l.kind == kInteger && r.kind == kInteger) {
    if (d.word == item::kMultiply || v->kind != kInteger) return false;
    const int32_t x = add ? int32_t{l.i} + r.i : int32_t{l.i} - r.i;
    if (x < -32768 || x > 32767) return false;  // becomes Numeric
    v->v.i = static_cast<int16_t>(x);
  } else {
    if (v->kind != kNumeric || (l.kind != kInteger && l.kind != kNumeric) ||
        (r.kind != kInteger && r.kind != kNumeric))
      return false;
    const double a = l.kind == kInteger ? l.i : l.num, b = r.kind == kInteger ? r.i : r.num;
    v->v.num = d.word == item::kMultiply ? a * b : add ? a + b : a == b ? 0.0 : a - b;
  }
  g_stack.top = top - 3;
  return number_stored(v, v->kind == kNumeric);
}

// kLastStatement: the output list or the assignment that ends the record.
[[gnu::always_inline]] inline HandlerResult last_statement(const DecodedStep& d) {
  const StatementHandler h = g_statement_table[d.word - kFirstOpcode];
  if (d.word == op::kAssign && h == &assignment_statement && assign_number_quick()) return kHandlerNext;
  // The value may be a variable's own text: making the target can move the
  // variables (a squeeze of the area).
  if (d.target && g_stack.top > 0) {
    Value& value = g_stack.slots[g_stack.top - 1];
    if (value.kind == kCharacter && !is_string_temp(value.str)) copy_variable_texts();
  }
  return h();
}

// kLeafCall: the call after it, its arguments taken from its steps.
// 1 when it ran (a function: its value is on the stack), 2 when a DO ran
// (the record ends), 0 when the steps are to run.
int leaf_call(const DecodedStep& d);

}  // namespace kor::interp
