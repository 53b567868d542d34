#include "compiler/compile_tables.h"

#include <cstring>

namespace kor::compiler {

namespace {

// SET options by name.  The numbers the run-time system reads are fixed; the
// others are ours (options without a variable have no effect).
struct SetName {
  const char* name;
  int number;
};
const SetName kSetOptionNames[] = {
    {"ALTERNATE", 2},  {"BELL", 43},      {"CENTURY", 22},   {"CONFIRM", 16},   {"CONSOLE", 17},
    {"DATE", 30},      {"DECIMALS", 25},  {"DELETED", 26},   {"DELIMITERS", 6}, {"DEVICE", 31},
    {"ESCAPE", 24},    {"EXACT", 12},     {"EXCLUSIVE", 0},  {"FIXED", 27},     {"HEADING", 28},
    {"INTENSITY", 34}, {"MARGIN", 1},     {"MEMOWIDTH", 32}, {"MESSAGE", 42},   {"ODOMETER", 13},
    {"PRINTER", 35},   {"SAFETY", 29},    {"SOFTSEEK", 39},  {"STATUS", 36},    {"STEP", 40},
    {"TALK", 53},      {"UNIQUE", 18},    {"CURSOR", 49},    {"ECHO", 57},      {"SCOREBOARD", 59},
    {"MENUS", 58},     {"TYPEAHEAD", 24}, {"DEBUG", 57},
};

}  // namespace

int set_option_number(const std::string& w) {
  if (w.empty()) return -1;
  for (const SetName& s : kSetOptionNames) {
    size_t n = std::strlen(s.name);
    if (w.size() == n ? w == s.name
                      : (w.size() >= 4 && w.size() < n && std::strncmp(s.name, w.c_str(), w.size()) == 0))
      return s.number;
  }
  return -1;
}

}  // namespace kor::compiler
