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
// Fills the table: every id first raises "function not available", then the
// families install their bodies.
void install_function_table();

}  // namespace kor::expr
