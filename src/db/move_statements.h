// COPY TO a table, APPEND FROM a table, JOIN, UPDATE, the copy of the
// current record's fields into another area, and the form-letter merge.
#pragma once
#include <string>
#include <vector>

namespace kor::db {

// Installs the handlers into the statement table.
void register_move_statements();

// The work area (slot 0..25) whose table is the named file, or -1.
int slot_holding_table(const std::string& dos_name);

class WorkArea;
// The fields of the statement's FIELDS list in the area by number, in the
// list's order (error 2 for a name that is not a field); every field of
// the area when the statement has no list.
std::vector<int> listed_fields(WorkArea& a);

}  // namespace kor::db
