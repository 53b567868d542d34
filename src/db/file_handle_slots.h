// The low-level file functions' handles kept in the buffered file slots:
// handle n is slot n - 1 of file_slots(), so handles and database files
// share the configured number of files.
#pragma once

namespace kor::db {

// Makes the file functions use the file slots (the run-time system's start).
void install_file_handle_slots();

}  // namespace kor::db
