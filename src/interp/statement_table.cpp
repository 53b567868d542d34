// The 130-entry statement table.  Every subsystem installs its own handlers
// (the host calls their registrations, host/run_state.cpp); the entries
// of statements that this build does not carry raise error 120 with a detail
// line naming the statement (its name in interp/instructions.h).
#include <string>

#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/memvar_statements.h"
#include "interp/set_options.h"

namespace kor::interp {

namespace {

template <int Op>
HandlerResult not_available() {
  statement_not_available(statement_name(Op));
}

template <int... Ops>
void fill_not_available(std::integer_sequence<int, Ops...>) {
  const StatementHandler handlers[] = {&not_available<Ops + kFirstOpcode>...};
  for (int k = 0; k < kStatementCount; ++k) g_statement_table[k] = handlers[k];
}

}  // namespace

void statement_not_available(const char* statement) {
  set_detail_line(std::string("Statement not available: ") + statement);
  raise_error(kNotAvailable);
}

void reset_statement_table() {
  fill_not_available(std::make_integer_sequence<int, kStatementCount>{});
}

void register_set_statement() {
  set_statement_handler(op::kSetOption, set_option_statement);
}

}  // namespace kor::interp
