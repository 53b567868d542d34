// COPY TO a table, APPEND FROM a table, JOIN, UPDATE, the copy of the
// current record's fields into another area, and the form-letter merge.
#pragma once
#include <string>

namespace kor::db {

// Installs the handlers into the statement table.
void register_move_statements();

// The work area (slot 0..25) whose table is the named file, or -1.
int slot_holding_table(const std::string& dos_name);

}  // namespace kor::db
