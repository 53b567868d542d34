// Calls of functions in shared libraries that a program declared (the
// program file's library table); the clause that calls one runs this.
#pragma once

namespace kor::expr {

// Pops the argument count, the declaration's number (0x4000 + its index in
// the table) and the arguments, calls the function and pushes its result.
void call_declared_library_function();

}  // namespace kor::expr
