#include "db/work_areas.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace kor::db {

int area_of_name(const char* name) {
  if (!name || !name[0]) return -1;
  if (!name[1] && name[0] >= 'A' && name[0] <= 'Z') return name[0] - 'A';
  if (std::isdigit(static_cast<unsigned char>(name[0]))) {
    char* end = nullptr;
    long n = std::strtol(name, &end, 10);
    if (*end == '\0' && n >= 1 && n <= 26) return static_cast<int>(n - 1);
  }
  return -1;
}

kor::interp::VariableRecord* find_field(int, const char*) {
  return nullptr;
}

bool area_in_use(int) {
  return false;
}

void close_all_tables() {}

}  // namespace kor::db
