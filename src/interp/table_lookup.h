// How the interpreter reaches the tables open in the work areas.
//
// The database owns the work areas and their tables; it sits above the
// interpreter and installs this lookup when the handlers are registered
// (the pattern of the message-box presenter).  Without it no work area has a
// name or a table: every name resolves to a memory variable.
#pragma once

namespace kor::interp {

struct VariableRecord;

struct TableLookup {
  // Slot named by an alias, an area letter A-Z or a number 1-26 (upper
  // case); -1 for none.
  int (*area_of_name)(const char* upper_name);
  // The field of that name (upper case) in the table open in a slot, or
  // null: no such field, or no table open there.
  VariableRecord* (*find_field)(int slot, const char* upper_name);
  // Closes every table (CLEAR ALL and the end of a run).
  void (*close_all_tables)();
};

// Replaces the lookup; nullptr brings back the one without tables.
void set_table_lookup(const TableLookup* lookup);

// Through the lookup.
int area_of_name(const char* upper_name);
VariableRecord* find_field(int slot, const char* upper_name);
void close_all_tables();

}  // namespace kor::interp
