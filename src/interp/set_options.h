// The SET option table: numbered switches and values that SET statements
// change and every subsystem reads.
#pragma once
#include <cstdint>

#include "interp/interpreter.h"
#include "interp/set_option_numbers.h"

namespace kor::interp {

struct SetOptionTable {
  int16_t value[kSetOptionCount] = {};
  void reset();
  bool has_variable(int k) const;
};
extern SetOptionTable g_set;

inline int16_t set_value(int k) {
  return g_set.value[k];
}

// SET option statement (opcode 147).
HandlerResult set_option_statement();

// The console's part of SET COLOR (5), the standard colour (11) and SET
// INTENSITY (34): called with the option number, the values in the clause
// registers.  Without one those options are not available.
using ColourOptionHandler = void (*)(int option);
void set_colour_option_handler(ColourOptionHandler handler);
// SET option 48 (the IBMFONT setting) stores its value and calls this (the
// host draws the console in the font the setting names).
extern void (*g_console_font_option)();

}  // namespace kor::interp
