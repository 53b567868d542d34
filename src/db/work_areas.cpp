/*
 * Answers the interpreter's questions about work areas from the name alone, with no tables behind
 * them: no slot is in use and no field is found. install_table_lookup registers these functions.
 */
#include "db/work_areas.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "interp/table_lookup.h"
#include "interp/variables.h"

namespace kor::db {

namespace {

// The field of that name in the table of a slot, or null.
kor::interp::VariableRecord* find_field(int, const char*) {
  return nullptr;
}

}  // namespace

int area_of_name(const char* name) {
  if (!name || !name[0]) return -1;
  if (!name[1] && name[0] >= 'A' && name[0] <= 'Z') return name[0] - 'A';
  if (std::isdigit(static_cast<unsigned char>(name[0]))) {
    char* end = nullptr;
    long n = std::strtol(name, &end, 10);
    // The number must fill the whole name: "3" gives slot 2, "3X" gives -1.
    if (*end == '\0' && n >= 1 && n <= 26) return static_cast<int>(n - 1);
  }
  return -1;
}

bool area_in_use(int) {
  return false;
}

void close_all_tables() {}

void install_table_lookup() {
  static constexpr kor::interp::TableLookup lookup{area_of_name, find_field, close_all_tables};
  kor::interp::set_table_lookup(&lookup);
}

}  // namespace kor::db
