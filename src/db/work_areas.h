// The work-area table: 27 slots; areas 1 to 26 are slots 0 to 25, slot 12
// holds the memory variables, slot 26 is the scratch area of COPY and APPEND.
// Tables are not opened yet in this build; the table answers the questions
// the interpreter asks (names of areas, fields of an area) through the
// lookup it installs (interp/table_lookup.h).
#pragma once

namespace kor::db {

inline constexpr int kAreaSlots = 27;

// Slot named by an alias, an area letter A-Z or a number 1-26; -1 for none.
int area_of_name(const char* upper_name);
// True when the slot has a table open.
bool area_in_use(int slot);
// Closes every table.
void close_all_tables();

// Makes the work areas the interpreter's table lookup.
void install_table_lookup();

}  // namespace kor::db
