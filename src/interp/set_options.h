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

}  // namespace kor::interp
