// The 130-entry statement table.  Every subsystem installs its own handlers;
// the entries of statements that this build does not carry raise error 120
// with a detail line naming the statement (its name in interp/instructions.h).
#include <string>

#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/memvar_statements.h"
#include "interp/set_options.h"
#include "ui/console.h"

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

void install_statement_table() {
  fill_not_available(std::make_integer_sequence<int, kStatementCount>{});
  register_memvar_statements();
  register_memory_file_statements();
  register_flow_statements();
  register_error_statements();
  set_statement_handler(op::kSetOption, set_option_statement);
  kor::ui::register_console_statements();
}

}  // namespace kor::interp
