#include "expr/macro.h"

#include <cstring>
#include <string_view>

#include "expr/macro_compiler.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/value_stack.h"

namespace kor::expr {
namespace {

// A macro text may hold "&name" again, so runs nest; each run keeps its own
// code buffer on the native stack.  A text that names itself would nest
// without end: past this depth the run is refused as too long an expression.
constexpr int max_macro_depth = 32;
int macro_depth = 0;

struct DepthGuard {
  DepthGuard() { ++macro_depth; }
  ~DepthGuard() { --macro_depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

}  // namespace

void run_macro(const char* text) {
  if (macro_depth >= max_macro_depth) kor::interp::raise_error(kor::interp::kCodeFull);
  const DepthGuard guard;
  // The text usually lives in a string temporary, which the evaluation
  // may hand out again.
  char source[kor::interp::kMaxText + 1];
  const size_t n = text != nullptr ? strnlen(text, kor::interp::kMaxText) : 0;
  std::memcpy(source, text != nullptr ? text : "", n);
  source[n] = '\0';
  MacroCode code;
  compile_expression_text(std::string_view(source, n), code);
  kor::interp::evaluate_expression(code.block(), false);
}

}  // namespace kor::expr
