// COPY TO a table, APPEND FROM a table, JOIN, UPDATE, the copy of the
// current record's fields into another area, and the form-letter merge.
#pragma once

namespace kor::db {

// Installs the handlers into the statement table.
void register_move_statements();

}  // namespace kor::db
