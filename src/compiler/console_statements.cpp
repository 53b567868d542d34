// Console statements that draw:
//
//   @ r1, c1 TO r2, c2 [DOUBLE]
//
// compiles, behind the positioning record's @ r1, c1, to r2, c2, the flag
// word (the number of frames: 1, or 2 for DOUBLE) and opcode 88.
#include "compiler/compiler_state.h"

namespace kor::compiler {

void Compiler::st_at_box() {
  compile_expression();
  expect_char(',', ",");
  compile_expression();
  const uint16_t frames = accept_word("DOUBLE") ? 2 : 1;
  emit(item::kFlagWord);
  emit(frames);
  emit(op::kBox);
}

}  // namespace kor::compiler
