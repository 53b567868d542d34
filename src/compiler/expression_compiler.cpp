// Expressions in a program file: the expression grammar of
// expr/expression_parser.h writing into the program's code.  Variables
// become symbol items, Character and real constants pool constants, a
// reference (@name, or a lone variable as an argument) item 3; date literals
// are read in the default style (month/day/year); a fault is a source error
// of the current line.
#include <string>

#include "compiler/compiler_state.h"

namespace kor::compiler {

using kor::expr::ExpressionFault;

namespace {

// The text of a token in a message.
std::string shown(const Token& t) {
  return t.text.empty() ? std::string(1, static_cast<char>(t.value)) : t.text;
}

bool is_end(const Token& t) {
  return t.kind == TokenClass::EndOfText || t.kind == TokenClass::EndOfFile;
}

}  // namespace

void Compiler::fail(ExpressionFault fault, const Token& at) {
  switch (fault) {
    case ExpressionFault::missing: fail("Expression missing");
    case ExpressionFault::unexpected:
      if (is_end(at)) fail("Expression missing");
      if (at.kind == TokenClass::Command && at.text == "!") not_this_language("The operator !");  // .NOT. is
      fail("Unexpected " + shown(at));
    case ExpressionFault::close_paren: fail(") expected");
    case ExpressionFault::close_bracket: fail("] expected");
    case ExpressionFault::type_conflict: fail("Type conflict");
    case ExpressionFault::invalid_date: fail("Invalid date {" + at.text + "}");
    case ExpressionFault::number_too_long: fail("Number too long");
    case ExpressionFault::malformed:
      if (at.error == kor::expr::unterminated_string_error) fail("Unterminated string");
      fail("Malformed expression near " + at.text);
    case ExpressionFault::unknown_function: fail("Unknown function");
    case ExpressionFault::argument_missing:
    case ExpressionFault::arguments_short: fail("Argument missing");
    case ExpressionFault::separator:
      if (is_end(at)) fail(") expected");
      fail("Arguments must be separated by ,");
    case ExpressionFault::too_many_arguments: fail("Too many arguments, ) expected");
    case ExpressionFault::call_close: fail(") expected");
    case ExpressionFault::reference_name: fail("Variable name expected after @");
    case ExpressionFault::too_deep: fail("Expression nested too deeply");
  }
  fail("Malformed expression near " + at.text);
}

void Compiler::emit_real(double value) {
  emit(item::kPoolDouble);
  emit(b_.pool_double(value));
}

void Compiler::emit_text(std::string_view text) {
  emit_string(std::string(text));
}

void Compiler::emit_string(const std::string& s) {
  emit(item::kPoolString);
  emit(b_.pool_text(s));
}

void Compiler::emit_variable(std::string_view name) {
  emit(item::kSymbol);
  emit(symbol_of(std::string(name)));
}

// An element read: the variable must hold an array when it runs, else the
// subscripts would stay behind and the variable's own value be taken.
void Compiler::emit_element(std::string_view name) {
  emit_element_check(std::string(name));
  emit_variable(name);
}

void Compiler::emit_reference(std::string_view name) {
  emit(item::kRef);
  emit(symbol_of(std::string(name)));
}

void Compiler::emit_user_call(std::string_view name, int arguments) {
  emit(clause::kArgumentCount);
  emit(static_cast<uint16_t>(arguments));
  emit_entry(std::string(name));
  emit(clause::kUserFunction);
}

// N&CENTENA: the value of the variable whose name is built when the code
// runs.
bool Compiler::emit_built_name(const Token& t) {
  if (!name_continues_with_macro(t)) return false;
  std::string_view s = tok_.source();
  size_t e = built_name_end(t.start);
  compile_macro_text(std::string(s.substr(t.start, e - t.start)));
  emit(clause::kMacro);
  tok_.set_source(s.substr(e));
  return true;
}

bool Compiler::is_array(std::string_view name) const {
  return arrays_.count(std::string(name)) != 0;
}

kor::expr::DateFormat Compiler::date_literal_format() const {
  return kor::expr::DateFormat{};
}

// Compiles an expression as an inline expression block.
void Compiler::emit_block() {
  emit(item::kBlock);
  uint16_t start = b_.position();
  emit(kBlockMark);
  emit(0);
  compile_expression();
  emit(kEndItem);
  b_.patch(start + 1, static_cast<uint16_t>(b_.position() - start - 1));
}

uint16_t Compiler::symbol_of(const std::string& name) {
  auto arrow = name.find("->");
  if (arrow != std::string::npos) {
    std::string alias = name.substr(0, arrow);
    std::string field = name.substr(arrow + 2);
    // Letters too go by name: an open area's alias is found before the
    // area letter when the code runs.
    return b_.symbol(field.substr(0, 10), 0xFFFF, alias.substr(0, 10));
  }
  return b_.symbol(name.substr(0, 10));
}

void Compiler::emit_entry(const std::string& name) {
  // Routine names count to their tenth character, as their definitions do;
  // a name with a directory or an extension names a program file.
  const std::string key = name.find_first_of(".\\:/") == std::string::npos ? name.substr(0, 10) : name;
  auto it = routines_.find(key);
  if (it != routines_.end()) {
    emit_integer(it->second);
    return;
  }
  // A routine defined later in this file gets its entry when it is known;
  // anything else is looked up by name when the code runs.
  emit(item::kPoolString);
  emit(b_.pool_text(name));
  emit(clause::kKindWord);
  emit(0);
  emit(clause::kDoTarget);
  entry_fixups_[key].push_back(static_cast<uint16_t>(b_.position() - 5));
}

}  // namespace kor::compiler
