// COPY TO and APPEND FROM text files (SDF and DELIMITED), and TOTAL.
#pragma once

namespace kor::db {

// Installs the handlers into the statement table.
void register_copy_statements();

}  // namespace kor::db
