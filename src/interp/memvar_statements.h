// Registration of the statement handlers of each interpreter concern.
#pragma once
#include <cstdint>

namespace kor::interp {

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
