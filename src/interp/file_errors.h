// The run-time error number of a failed file operation, from the DOS code
// that the file interface reports (win/file_io.h).  The one mapping of the
// system: the file functions of the language, the buffered file slots of
// the database engine and the index files all report through it.
//
//   DOS code                                      error
//   2 file, 3 path not found, 15 invalid drive    79
//   4 too many open files                         38
//   5 access denied                               10
//   6 invalid handle                              160
//   25 seek error                                 83
//   32 sharing, 33 lock violation,
//   65 network access denied                      29
//   other network errors (50..72)                 98
//   anything else                                 101, for a write 26 (disk full)
//
// A failed open reports 79, 38 or 29 as above and 10 for every other cause;
// a failed read reports 43 whatever the cause (a read that comes up short
// is 39 where the caller treats it as an error).
#pragma once
#include "win/file_io.h"

namespace kor::interp {

int file_error_number(int dos_code, kor::win::FileOperation operation);

}  // namespace kor::interp
