// Registration of the built-in function families.
#pragma once

namespace kor::expr {

// Installs the bodies of every family built so far.
void register_function_families();

void register_trap_functions();  // ids that enter the no-operation trap

// The state of the families for a new run (the random seed).
void reset_number_functions();

}  // namespace kor::expr
