// Arguments that name a variable itself (written @name): the reference is
// popped and resolved to the variable record.
#pragma once

namespace kor::interp {
struct VariableRecord;
}

namespace kor::expr {

enum class PointerVariables { Follow, Keep };

// Pops a reference and returns its variable: 139 for a plain value, 178 when
// the name is no variable.  With Follow, a pointer variable (a by-reference
// parameter) leads to its target.
kor::interp::VariableRecord* pop_variable_reference(PointerVariables pointers);

// As above, but the variable must be Character (error 111).
kor::interp::VariableRecord* pop_character_variable();

}  // namespace kor::expr
