// The 130-entry statement table.  Every subsystem installs its own handlers;
// the entries of statements that this build does not carry raise error 120
// with a detail line naming the statement.
#include <string>

#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/memvar_statements.h"
#include "interp/set_options.h"
#include "ui/console.h"

namespace kor::interp {

namespace {

// Statement of each opcode, 69 to 198.
const char* const kStatementNames[kStatementCount] = {"? output list",
                                                      "assignment",
                                                      "@ row, column",
                                                      "AVERAGE",
                                                      "RELEASE ALL",
                                                      "@ ... SAY",
                                                      "@ ... GET",
                                                      "TYPE",
                                                      "READ",
                                                      "RETURN",
                                                      "index numbering",
                                                      "SEEK",
                                                      "beep",
                                                      "CLEAR screen",
                                                      "LIST/DISPLAY",
                                                      "CLEAR screen",
                                                      "statistics",
                                                      "@ ... clear to end of row",
                                                      "@ ... CLEAR TO",
                                                      "@ ... TO box",
                                                      "PACK",
                                                      "APPEND",
                                                      "evaluate",
                                                      "CLEAR",
                                                      "CONTINUE",
                                                      "DEC",
                                                      "INC",
                                                      "COPY STRUCTURE",
                                                      "CREATE FROM",
                                                      "LOCATE",
                                                      "REPLACE",
                                                      "RESTORE FROM",
                                                      "no operation",
                                                      "SAVE TO",
                                                      "no operation",
                                                      "statistics",
                                                      "SET FILTER",
                                                      "REPORT FORM",
                                                      "SET RELATION",
                                                      "form-letter merge",
                                                      "SET DELIMITERS",
                                                      "SKIP",
                                                      "SORT",
                                                      "SUM",
                                                      "USE",
                                                      "no operation",
                                                      "RENAME",
                                                      "ZAP",
                                                      "DO",
                                                      "RELEASE",
                                                      "COPY STRUCTURE EXTENDED",
                                                      "SELECT",
                                                      "PUBLIC",
                                                      "PRIVATE",
                                                      "PARAMETERS",
                                                      "COPY TO SDF/DELIMITED",
                                                      "COPY TO",
                                                      "COPY FILE",
                                                      "copy fields",
                                                      "LIST/DISPLAY STRUCTURE",
                                                      "DELETE/RECALL",
                                                      "ERASE",
                                                      "UPDATE",
                                                      "JOIN",
                                                      "DEFINE POPUP",
                                                      "? new line",
                                                      "APPEND FROM SDF/DELIMITED",
                                                      "no operation",
                                                      "QUIT",
                                                      "CLEAR GETS",
                                                      "ACCEPT/INPUT/WAIT",
                                                      "INPUT",
                                                      "SET DEFAULT",
                                                      "EJECT",
                                                      "INDEX ON",
                                                      "DEFINE MENU",
                                                      "APPEND FROM",
                                                      "directory",
                                                      "SET",
                                                      "DIR",
                                                      "CANCEL",
                                                      "COUNT",
                                                      "cancel append",
                                                      "open index",
                                                      "SET ALTERNATE TO",
                                                      "ACTIVATE MENU",
                                                      "USE",
                                                      "SET RELATION TO",
                                                      "no operation",
                                                      "GO",
                                                      "CLOSE DATABASES",
                                                      "close indexes",
                                                      "REINDEX",
                                                      "INSERT",
                                                      "COMMIT",
                                                      "CLEAR ALL",
                                                      "ON ... DO",
                                                      "continue after an error",
                                                      "TOTAL",
                                                      "RUN",
                                                      "DEACTIVATE MENU",
                                                      "DECLARE",
                                                      "SET ORDER TO",
                                                      "LABEL FORM",
                                                      "EDIT/CHANGE",
                                                      "RETRY",
                                                      "no operation",
                                                      "BROWSE",
                                                      "DISPLAY MEMORY",
                                                      "SET FONT slot",
                                                      "DEFINE WINDOW",
                                                      "ACTIVATE WINDOW",
                                                      "DEACTIVATE WINDOW",
                                                      "index key",
                                                      "chart",
                                                      "push button",
                                                      "line",
                                                      "PLAY",
                                                      "load picture",
                                                      "DO program file",
                                                      "INSERT",
                                                      "@ ... CLEAR",
                                                      "CD",
                                                      "no-operation trap",
                                                      "DDE watch",
                                                      "DDE stop watching",
                                                      "DDE connect",
                                                      "DDE execute",
                                                      "DDE terminate",
                                                      "no operation"};


template <int Op>
int not_available() {
  statement_not_available(kStatementNames[Op - kFirstOpcode]);
}

template <int... Ops>
void fill_not_available(std::integer_sequence<int, Ops...>) {
  const StatementHandler handlers[] = {&not_available<Ops + kFirstOpcode>...};
  for (int k = 0; k < kStatementCount; ++k) g_statement_table[k] = handlers[k];
}

}  // namespace

void statement_not_available(const char* statement) {
  set_detail_line(std::string("Statement not available: ") + statement);
  raise_error(120);
}

void install_statement_table() {
  fill_not_available(std::make_integer_sequence<int, kStatementCount>{});
  register_memvar_statements();
  register_memory_file_statements();
  register_flow_statements();
  register_error_statements();
  set_statement_handler(147, set_option_statement);
  kor::ui::register_console_statements();
}

}  // namespace kor::interp
