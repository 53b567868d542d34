// The function dispatch table: one body per function id.  A body pops its own
// arguments (the count first for functions with optional arguments) and
// pushes exactly one result.
#pragma once
#include <cstdint>

namespace kor::expr {

inline constexpr int kFunctionCount = 298;
using FunctionBody = void (*)();

// Calls the body of function id (error 44 for an id outside the table).
void call_function(uint16_t id);
// Installs a body; families call this from their registration functions.
void set_function_body(int id, FunctionBody body);
// Points every id at a body that raises "function not available"; the
// families then install theirs (register_function_families, called by the
// host).
void reset_function_table();

// CENTER with five arguments draws in the current output window: the console
// installs the body, which finds the five arguments on the stack (the count
// already taken).  Without one that form is not available.
extern FunctionBody g_center_in_window;

}  // namespace kor::expr
