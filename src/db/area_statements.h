// The statements and built-in functions of the work areas.
#pragma once

namespace kor::db {

// Installs the handlers into the statement table.
void register_area_statements();
// Installs the database functions (RECNO, EOF, ...) into the function table.
void register_area_functions();
// RLOCK, LOCK, FLOCK, RELOCK, SLOCK, NETERR, RETRYCNT, WAITCNT, STATION,
// USERNAME and NETNAME.
void register_lock_functions();
// The SET-option form 44: fills arrays from the records of the scope.
void fill_arrays_from_records();

}  // namespace kor::db
