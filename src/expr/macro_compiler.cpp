// The run-time expression compiler: the expression grammar of
// expression_parser.h writing a self-contained block.  Variables are name
// items and constants are written inline, so the block needs no constant
// pool and no symbol table; a reference (@name) is read as the variable,
// since no reference is formed in run-time code.  Date literals are read in
// the current SET DATE style.  Faults are run-time errors.
#include "expr/macro_compiler.h"

#include <cstring>
#include <string>

#include "expr/expression_parser.h"
#include "expr/tokenizer.h"
#include "interp/errors.h"
#include "interp/instructions.h"
#include "interp/set_options.h"

namespace kor::expr {
namespace {

using kor::interp::kCloseExpected;
using kor::interp::kCodeFull;
using kor::interp::kExpressionIncomplete;
using kor::interp::kInvalidDate;
using kor::interp::kMalformedExpression;
using kor::interp::kNotAField;
using kor::interp::kNumberOutOfRange;
using kor::interp::kTypeConflict;
using kor::interp::kUnexpectedToken;
using kor::interp::raise_error;
namespace item = kor::interp::item;
namespace clause = kor::interp::clause;

// The last word of the buffer is kept for the end item.
constexpr std::size_t end_word = macro_code_words - 1;

// The run-time error of each fault.
int error_of(ExpressionFault fault, const Token& at) {
  switch (fault) {
    case ExpressionFault::missing: return kExpressionIncomplete;
    case ExpressionFault::unexpected: return kUnexpectedToken;
    case ExpressionFault::close_paren: return kTypeConflict;
    case ExpressionFault::close_bracket: return kTypeConflict;
    case ExpressionFault::type_conflict: return kTypeConflict;
    case ExpressionFault::invalid_date: return kInvalidDate;
    case ExpressionFault::number_too_long: return kNumberOutOfRange;
    case ExpressionFault::malformed: return at.error != 0 ? at.error : kMalformedExpression;
    case ExpressionFault::unknown_function: return kMalformedExpression;
    // A ")" where an argument must stand is the unexpected token.
    case ExpressionFault::argument_missing: return kUnexpectedToken;
    case ExpressionFault::arguments_short: return kExpressionIncomplete;
    case ExpressionFault::separator: return kExpressionIncomplete;
    case ExpressionFault::too_many_arguments: return kCloseExpected;
    case ExpressionFault::call_close: return kCloseExpected;
    case ExpressionFault::reference_name: return kUnexpectedToken;
    case ExpressionFault::too_deep: return kCodeFull;
  }
  return kMalformedExpression;
}

class MacroEmitter final : public ExpressionEmitter {
 public:
  MacroEmitter(MacroCode& out, const KeyCompileOptions* options) : out_(out), options_(options) {}

  void compile(std::string_view text) {
    out_.words[0] = 0;
    position_ = 2;
    names_used_ = 0;
    Tokenizer tokens;
    tokens.set_mode(KeywordMode::Functions);
    tokens.set_logical_letters(false);
    tokens.set_user_functions_allowed(false);
    tokens.set_source(text);
    ExpressionParser(tokens, *this).parse();
    out_.words[position_] = kor::interp::kEndItem;
    out_.words[1] = static_cast<std::uint16_t>(position_ + 1);
    out_.words[0] = kor::interp::kBlockMark;
  }

  void emit(std::uint16_t word) override { *reserve(1) = word; }
  void emit_real(double value) override {
    std::uint16_t* at = reserve(5);
    at[0] = item::kInlineDouble;
    std::memcpy(at + 1, &value, sizeof value);
  }
  void emit_text(std::string_view text) override { emit_text_item(item::kInlineString, text); }
  // A variable read by name; index keys collect and check the name.
  void emit_variable(std::string_view name) override {
    if (options_ != nullptr) {
      const std::string upper(name);
      if (options_->is_field && !options_->is_field(upper.c_str())) raise_error(kNotAField);
      collect_name(upper);
    }
    emit_text_item(item::kName, name);
  }
  // An element read: the variable must hold an array when the code runs,
  // else its subscripts would stay behind on the stack.
  void emit_element(std::string_view name) override {
    emit_text_item(item::kNameRef, name);
    emit(clause::kArrayCheck);
    emit_variable(name);
  }
  void emit_reference(std::string_view name) override { emit_variable(name); }
  // The tokenizer leaves no user-defined function call to a macro: a name
  // followed by "(" is a malformed token.
  void emit_user_call(std::string_view, int) override { raise_error(kMalformedExpression); }
  bool is_array(std::string_view) const override { return false; }
  DateFormat date_literal_format() const override {
    return DateFormat{kor::interp::set_value(kor::interp::kSetDateStyle),
                      kor::interp::set_value(kor::interp::kSetCentury) != 0};
  }
  [[noreturn]] void fail(ExpressionFault fault, const Token& at) override {
    raise_error(error_of(fault, at));
  }

 private:
  // Room for an item of n words, or error 112.
  std::uint16_t* reserve(std::size_t n) {
    if (position_ + n > end_word) raise_error(kCodeFull);
    std::uint16_t* at = &out_.words[position_];
    position_ += n;
    return at;
  }
  // An item followed by a NUL-terminated text padded to a whole word.
  void emit_text_item(std::uint16_t item, std::string_view text) {
    const std::size_t text_words = (text.size() + 2) / 2;
    std::uint16_t* at = reserve(1 + text_words);
    at[0] = item;
    char* bytes = reinterpret_cast<char*>(at + 1);
    std::memset(bytes, 0, text_words * 2);
    std::memcpy(bytes, text.data(), text.size());
  }
  void collect_name(const std::string& name) {
    if (options_->names == nullptr) return;
    // The name, its NUL, and one byte left for the caller's closing NUL.
    if (names_used_ + name.size() + 2 > options_->names_size) return;
    std::memcpy(options_->names + names_used_, name.data(), name.size());
    names_used_ += name.size();
    options_->names[names_used_++] = '\0';
  }

  MacroCode& out_;
  const KeyCompileOptions* options_;
  std::size_t position_ = 2;  // next free word of the code buffer
  std::size_t names_used_ = 0;
};

}  // namespace

void compile_expression_text(std::string_view text, MacroCode& out) {
  MacroEmitter(out, nullptr).compile(text);
}

void compile_expression_text(std::string_view text, MacroCode& out, const KeyCompileOptions& options) {
  MacroEmitter(out, &options).compile(text);
}

}  // namespace kor::expr
