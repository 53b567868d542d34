// REPORT FORM and LABEL FORM: the statements that print the records of the
// current area through a report or label definition of the program's code.
#pragma once

namespace kor::db {

// Installs the handlers into the statement table.
void register_report_statements();

}  // namespace kor::db
