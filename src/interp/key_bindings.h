// Procedures bound by ON KEY, ON ESCAPE and SET FORMAT (entries, 0 = none).
#pragma once
#include <cstdint>

namespace kor::interp {

struct KeyBindings {
  uint16_t function_keys[10] = {};  // F1 .. F10
  uint16_t escape = 0;
  uint16_t format = 0;  // the global format procedure
};
extern KeyBindings g_bindings;

}  // namespace kor::interp
