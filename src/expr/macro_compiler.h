// The run-time expression compiler: turns expression text (& macros, index
// keys, expressions received from outside the program) into a self-contained
// expression block that evaluate_expression runs.
//
// Code buffer (MacroCode::words), 16-bit words:
//   word   meaning
//   0      10, the Expression value kind (written last, so a block whose
//          compilation failed is never a valid block)
//   1      number of words from word 0 through the end item
//   2..    items; none may reach word 255, which is kept for the end item
//   last   the end item 0xFFFE
//
// The items are written inline, so the block needs no constant pool and no
// symbol table:
//   item  operand words                          meaning
//   2     name text, NUL, padded to a word       variable looked up by name
//   5     1                                      Integer constant
//   6     1 (0 or 1)                             Logical constant
//   7     2 (low word, high word)                Date constant
//   14    text, NUL, padded to a word            Character constant
//   18    4 (the 8 bytes of the double)          Numeric constant
//   30    1 (function id)                        built-in function call
//   574   -                                      & macro: run the popped text
// and the operator items 21-66 of the evaluator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "interp/program.h"

namespace kor::expr {

inline constexpr int macro_code_words = 256;

struct MacroCode {
  // One spare word past the 256: the evaluator takes word 1 plus the
  // count in word 1 as the end of the block, one word past a full buffer.
  std::array<std::uint16_t, macro_code_words + 1 + kor::interp::kCodePadding> words{};
  const std::uint16_t* block() const { return words.data(); }
};

// What an index key compilation adds to a plain compilation.  Both parts
// are optional; the options hold for one compilation only.
struct KeyCompileOptions {
  // Zero-filled buffer that receives every variable name met (upper case,
  // NUL-separated, in the order met); a name that would leave no room for
  // the caller's closing NUL is not collected.
  char* names = nullptr;
  std::size_t names_size = 0;
  // When set, every variable name met must be a field of the table in the
  // current work area: false from the hook is error 64.
  std::function<bool(const char* upper_name)> is_field;
};

// Compiles one expression from the start of text into out.  Text after a
// complete expression is not examined.  Malformed text raises a run-time
// error: 74 invalid date, 104 unexpected token, 106 missing ")" after
// function arguments, 109 missing expression or argument, 112 code buffer
// full or expressions nested too deeply, 113 type conflict or missing ")",
// 115 unterminated string, 156 unknown function or malformed token, 179
// number literal too long; with a field check, 64 for a name that is no
// field.
void compile_expression_text(std::string_view text, MacroCode& out);
void compile_expression_text(std::string_view text, MacroCode& out, const KeyCompileOptions& options);

}  // namespace kor::expr
