/*
 * Turns the reference on top of the value stack into the record of the variable it names.
 * pop_character_variable adds a type check to what pop_variable_reference finds; both raise an
 * error instead of handing back null.
 */
#include "expr/variable_arguments.h"

#include <cstdint>

#include "interp/errors.h"
#include "interp/program.h"
#include "interp/value_stack.h"
#include "interp/variables.h"

namespace kor::expr {

using namespace kor::interp;

VariableRecord* pop_variable_reference(PointerVariables pointers) {
  Value ref = pop_raw();
  VariableRecord* rec = nullptr;
  switch (ref.kind) {
    case kSymbolRef: {
      int index = static_cast<uint16_t>(ref.i);
      if (!g_program || index >= g_program->symbol_count()) raise_error(kNotAVariable);
      rec = resolve_symbol(g_program->symbols[index], index);
      break;
    }
    case kNameRef: rec = ref.str ? resolve_name(ref.str) : nullptr; break;
    case kPointer: rec = ref.rec; break;
    default: raise_error(kSymbolRefExpected);
  }
  // The limit of 16 hops ends a chain that leads back to itself. A pointer without a target is
  // returned as it stands.
  if (pointers == PointerVariables::Follow)
    for (int hops = 0; rec && rec->kind == kPointer && rec->target && hops < 16; ++hops) rec = rec->target;
  if (!rec) raise_error(kNotAVariable);
  return rec;
}

VariableRecord* pop_character_variable() {
  VariableRecord* rec = pop_variable_reference(PointerVariables::Follow);
  if (rec->kind != kCharacter) raise_error(kNotAString);
  return rec;
}

}  // namespace kor::expr
