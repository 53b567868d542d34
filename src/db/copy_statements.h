// COPY TO and APPEND FROM text files (SDF and DELIMITED), and TOTAL.
#pragma once

namespace kor::db {

// Installs the handlers into the statement table.
void register_copy_statements();

// APPEND FROM a text file writes each item's bytes into its field directly
// (the same bytes the field assignment of the item as a Character value
// gives).  With this on, every item goes through the field assignment
// instead: the unit test of the two runs both.
void set_append_items_by_assignment(bool on);

}  // namespace kor::db
