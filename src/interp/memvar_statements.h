// Registration of the statement handlers of each interpreter concern.
#pragma once
#include <cstdint>

#include "interp/interpreter.h"
#include "interp/program.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "interp/variables.h"

namespace kor::interp {

// The common case of the assignment statement: one number stored into a
// memory variable of the same kind that the symbol already found (through a
// by-reference parameter to the caller's variable).  False, with nothing
// changed, for every other case.
inline bool assign_number_quick() {
  if (g_clauses.flag_word > 1 || g_stack.top < 2) return false;
  const Value& v = g_stack.slots[g_stack.top - 1];
  const Value& ref = g_stack.slots[g_stack.top - 2];
  if (ref.kind != kSymbolRef || (v.kind != kNumeric && v.kind != kInteger) ||
      static_cast<uint16_t>(ref.i) >= g_view.symbol_count)
    return false;
  VariableRecord* rec = g_view.symbols[static_cast<uint16_t>(ref.i)].cached;
  if (rec && rec->kind == kPointer && rec->target && rec->target != rec) rec = rec->target;
  if (!rec || rec->kind != v.kind || rec->area != kMemoryArea) return false;
  if (v.kind == kNumeric) {
    rec->v.num = v.num;
    rec->decimals =
        static_cast<uint8_t>(g_interp.decimals >= 0 ? g_interp.decimals : set_value(kSetDecimals));
  } else {
    rec->v.i = v.i;
  }
  rec->flags |= kFlagChanged;
  g_stack.top -= 2;
  return true;
}
// The assignment statement (opcode 70), as register_memvar_statements
// installs it.
HandlerResult assignment_statement();

// PARAMETERS for one formal parameter (its symbol index): a new variable
// holding the argument at the same position of the call.
void bind_parameter(uint16_t formal_index);

void register_memvar_statements();       // assignment, PUBLIC, PRIVATE, PARAMETERS, ...
void register_memory_file_statements();  // SAVE TO, RESTORE FROM
void register_flow_statements();
// The database's action for ON ... form 44 (fill arrays from records).
void set_fill_arrays_action(void (*action)());  // RETURN, DO, QUIT, ON ... DO, files, RUN, ...
void register_error_statements();               // RETRY, continue after an error
void register_set_statement();                  // SET option
// Points every table entry at a handler that raises an error naming the
// statement as not available in this build; the subsystems then install
// their handlers over it (host::install_tables, host/run_state.h).
void reset_statement_table();

}  // namespace kor::interp
