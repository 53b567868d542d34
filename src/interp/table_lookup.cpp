/*
 * Forwards lookups through a pointer that is never null: passing null to the setter restores stubs
 * that find nothing, so callers need no check. The installed struct is kept by address and must
 * outlive its use.
 */
#include "interp/table_lookup.h"

namespace kor::interp {

namespace {

int no_area(const char*) {
  return -1;
}
VariableRecord* no_field(int, const char*) {
  return nullptr;
}
void no_tables() {}

constexpr TableLookup kNoTables{no_area, no_field, no_tables};
const TableLookup* g_lookup = &kNoTables;

}  // namespace

void set_table_lookup(const TableLookup* lookup) {
  g_lookup = lookup ? lookup : &kNoTables;
}

int area_of_name(const char* upper_name) {
  return g_lookup->area_of_name(upper_name);
}

VariableRecord* find_field(int slot, const char* upper_name) {
  return g_lookup->find_field(slot, upper_name);
}

void close_all_tables() {
  g_lookup->close_all_tables();
}

}  // namespace kor::interp
