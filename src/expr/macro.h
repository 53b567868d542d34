// The & macro: text compiled into expression code at run time.
#pragma once

namespace kor::expr {

// Compiles the text as an expression and evaluates it, leaving its value on
// the value stack (the macro item 574).
void run_macro(const char* text);

}  // namespace kor::expr
