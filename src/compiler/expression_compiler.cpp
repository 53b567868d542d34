// Expressions: recursive descent over the tokenizer, emitting postfix items
// while parsing.  Variables become symbol items, literals pool constants;
// where the operand types are unknown the generic operators are emitted and
// the run-time system decides.
#include <cmath>
#include <cstring>

#include "compiler/compiler_state.h"
#include "expr/date_math.h"
#include "expr/function_signatures.h"

namespace kor::compiler {

namespace arith = kor::expr::arithmetic;
namespace rel = kor::expr::relational;

void Compiler::check_type(int type) {
  if (type_ != kTypeUnknown && type_ != type) fail("Type conflict");
}

void Compiler::set_type(int type) {
  type_ = type;
}

int Compiler::compile_expression() {
  type_ = kTypeUnknown;
  tok_.set_mode(kor::expr::KeywordMode::Functions);
  if (at_end()) fail("Expression missing");
  expr_or();
  return type_;
}

void Compiler::expr_or() {
  expr_not();
  for (;;) {
    const Token& t = next();
    if (t.kind == TokenClass::LogicalOperator && (t.value == 0 || t.value == 1)) {
      int code = t.value == 0 ? item::kAnd : item::kOr;
      type_ = kTypeUnknown;
      expr_not();
      emit(static_cast<uint16_t>(code));
      type_ = kTypeLogical;
      continue;
    }
    back();
    return;
  }
}

void Compiler::expr_not() {
  const Token& t = next();
  if (t.kind == TokenClass::LogicalOperator && t.value == 2) {
    expr_compare();
    emit(item::kNot);
    type_ = kTypeLogical;
    return;
  }
  back();
  expr_compare();
}

void Compiler::expr_compare() {
  expr_contains();
  const Token& t = next();
  if (t.kind != TokenClass::Relational) {
    back();
    return;
  }
  const int base = kor::expr::comparison_item(t.value);
  expr_contains();
  if (base == item::kIn) {
    emit(item::kIn);
  } else {
    int code = base;
    if (type_ == kTypeChar)
      code += kor::interp::kCharComparison;
    else if (type_ == kTypeNum)
      code += kor::interp::kNumComparison;
    else if (type_ == kTypeDate)
      code += kor::interp::kDateComparison;
    emit(static_cast<uint16_t>(code));
  }
  type_ = kTypeLogical;
}

void Compiler::expr_contains() {
  expr_sum();
  for (;;) {
    const Token& t = next();
    if (t.kind == TokenClass::Arithmetic && t.value == arith::contains) {
      expr_sum();
      emit(item::kContains);
      type_ = kTypeLogical;
      continue;
    }
    back();
    return;
  }
}

void Compiler::expr_sum() {
  expr_product();
  for (;;) {
    const Token& t = next();
    if (t.kind == TokenClass::Arithmetic && (t.value == arith::plus || t.value == arith::minus)) {
      bool plus = t.value == arith::plus;
      int before = type_;
      expr_product();
      int type = type_ != kTypeUnknown ? type_ : before;
      if (type == kTypeNum)
        emit(plus ? item::kAdd : item::kSubtract);
      else if (type == kTypeChar)
        emit(plus ? item::kConcat : item::kConcatTrimmed);
      else if (type == kTypeDate) {
        emit(plus ? item::kDatePlus : item::kDateMinus);
        if (!plus) type_ = kTypeUnknown;  // date - date is a number, date - n a date
      } else {
        emit(plus ? item::kPlus : item::kMinus);
      }
      continue;
    }
    back();
    return;
  }
}

void Compiler::expr_product() {
  expr_power();
  for (;;) {
    const Token& t = next();
    if (t.kind == TokenClass::Arithmetic &&
        (t.value == arith::times || t.value == arith::divide || t.value == arith::backslash)) {
      int code = t.value == arith::times    ? item::kMultiply
                 : t.value == arith::divide ? item::kDivide
                                            : item::kRemainder;
      expr_power();
      emit(static_cast<uint16_t>(code));
      if (type_ == kTypeChar) fail("Type conflict");
      continue;
    }
    back();
    return;
  }
}

void Compiler::expr_power() {
  expr_unary();
  const Token& t = next();
  if (t.kind == TokenClass::Arithmetic && t.value == arith::power) {
    expr_power();
    emit(item::kPower);
    return;
  }
  back();
}

void Compiler::expr_unary() {
  const Token& t = next();
  if (t.kind == TokenClass::Arithmetic && (t.value == arith::plus || t.value == arith::minus)) {
    bool minus = t.value == arith::minus;
    const Token& n = next();
    if (n.kind == TokenClass::Number) {
      if (type_ != kTypeUnknown && type_ != kTypeNum && type_ != kTypeDate) fail("Type conflict");
      emit_number(n.text, minus);
      if (type_ != kTypeDate) type_ = kTypeNum;
      return;
    }
    back();
    expr_primary();
    if (minus) emit(item::kNegate);
    return;
  }
  back();
  expr_primary();
}

void Compiler::emit_number(const std::string& text, bool negative) {
  if (text.size() > 15) fail("Number too long");
  auto point = text.find('.');
  if (point != std::string::npos && text.size() - point - 1 > 10) fail("Number too long");
  double v = std::strtod(text.c_str(), nullptr);
  if (negative) v = -v;
  if (point == std::string::npos && v > -32000 && v < 32000) {
    emit_integer(static_cast<int>(v));
  } else {
    emit(item::kPoolDouble);
    emit(b_.pool_double(v));
  }
}

void Compiler::emit_string(const std::string& s) {
  emit(item::kPoolString);
  emit(b_.pool_text(s));
}

// A string literal: "&name" pieces are substituted when the code runs.
void Compiler::compile_string_literal(const std::string& text) {
  bool macro = false;
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '&' && std::isalpha(static_cast<unsigned char>(text[i + 1]))) macro = true;
  if (!macro) {
    emit_string(text);
    return;
  }
  compile_macro_text(text);
}

// The pieces of a macro string joined by concatenation.
void Compiler::compile_macro_text(const std::string& text) {
  bool first = true;
  std::string piece;
  auto join = [&]() {
    if (!first) emit(item::kConcat);
    first = false;
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '&' && i + 1 < text.size() && std::isalpha(static_cast<unsigned char>(text[i + 1]))) {
      if (!piece.empty()) {
        emit_string(piece);
        join();
        piece.clear();
      }
      size_t j = i + 1;
      std::string name;
      while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_'))
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(text[j++])));
      if (j < text.size() && text[j] == '.') ++j;
      emit(item::kSymbol);
      emit(symbol_of(name));
      join();
      i = j;
      continue;
    }
    piece += text[i++];
  }
  if (!piece.empty() || first) {
    emit_string(piece);
    join();
  }
}

uint16_t Compiler::symbol_of(const std::string& name) {
  auto arrow = name.find("->");
  if (arrow != std::string::npos) {
    std::string alias = name.substr(0, arrow);
    std::string field = name.substr(arrow + 2);
    if (alias.size() == 1 && alias[0] >= 'A' && alias[0] <= 'Z')
      return b_.symbol(field.substr(0, 10), static_cast<uint16_t>(alias[0] - 'A'));
    return b_.symbol(field.substr(0, 10), 0xFFFF, alias.substr(0, 10));
  }
  return b_.symbol(name.substr(0, 10));
}

void Compiler::compile_subscripts(char closing) {
  int saved = type_;
  type_ = kTypeUnknown;
  expr_or();
  if (accept_char(',')) {
    type_ = kTypeUnknown;
    expr_or();
  }
  expect_char(closing, closing == ']' ? "]" : ")");
  type_ = saved;
}

void Compiler::emit_entry(const std::string& name) {
  auto it = routines_.find(name);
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
  entry_fixups_[name].push_back(static_cast<uint16_t>(b_.position() - 5));
}

void Compiler::compile_user_call(const std::string& name) {
  // Arguments by value; @name passes a variable by reference.
  int saved = type_;
  if (!accept_char(')')) {
    for (;;) {
      type_ = kTypeUnknown;
      expr_or();
      if (accept_char(',')) continue;
      expect_char(')', ")");
      break;
    }
  }
  type_ = saved;
  emit_entry(name);
  emit(clause::kUserFunction);
}

void Compiler::compile_function(int id) {
  const kor::expr::FunctionSignature* sig = kor::expr::function_signature(id);
  if (!sig) fail("Unknown function");
  int call_id = sig->id;
  if (id == kor::expr::fn::kUnnamed84) {
    emit(item::kCall);
    emit(kor::expr::fn::kUnnamed84);
    return;
  }
  if (sig->result_type != -1) check_type(sig->result_type);
  int saved = type_;
  expect_char('(', "(");
  int written = 0;
  bool closed = false;
  for (int k = 0; k < sig->required; ++k) {
    type_ = kTypeUnknown;
    if (peek().kind == TokenClass::Arithmetic && peek().value == arith::close_paren) fail("Argument missing");
    expr_or();
    ++written;
    if (accept_char(')')) {
      closed = true;
      if (k + 1 < sig->required) fail("Argument missing");
      break;
    }
    if (k + 1 < sig->required || sig->optional) {
      if (!accept_char(',')) fail("Arguments must be separated by ,");
    } else {
      fail("Too many arguments, ) expected");
    }
  }
  if (!closed && sig->required == 0 && accept_char(')')) closed = true;
  if (!closed && sig->optional) {
    for (;;) {
      type_ = kTypeUnknown;
      expr_or();
      ++written;
      if (accept_char(',')) continue;
      expect_char(')', ")");
      break;
    }
    closed = true;
  }
  if (!closed) expect_char(')', ")");
  if (sig->optional) emit_integer(written);
  type_ = saved;
  emit(item::kCall);
  emit(static_cast<uint16_t>(call_id));
}

void Compiler::compile_name(const Token& t) {
  std::string name = t.text;
  if (t.subscript_consumed) {
    compile_subscripts(consumed_bracket(t) == '(' ? ')' : ']');
    emit(item::kSymbol);
    emit(symbol_of(name));
    return;
  }
  const Token& n = next();
  if (n.kind == TokenClass::Arithmetic && n.value == arith::open_paren) {
    if (arrays_.count(name)) {
      compile_subscripts(')');
      emit(item::kSymbol);
      emit(symbol_of(name));
    } else {
      compile_user_call(name);
    }
    return;
  }
  back();
  emit(item::kSymbol);
  emit(symbol_of(name));
}

void Compiler::expr_primary() {
  Token t = next();
  switch (t.kind) {
    case TokenClass::Arithmetic:
      if (t.value == arith::open_paren) {
        expr_or();
        expect_char(')', ")");
        return;
      }
      fail("Unexpected " + t.text);
    case TokenClass::String:
      check_type(kTypeChar);
      set_type(kTypeChar);
      compile_string_literal(t.text);
      return;
    case TokenClass::Number:
      if (type_ != kTypeUnknown && type_ != kTypeNum && type_ != kTypeDate) fail("Type conflict");
      emit_number(t.text, false);
      if (type_ != kTypeDate) type_ = kTypeNum;
      return;
    case TokenClass::Logical:
      check_type(kTypeLogical);
      emit(item::kLogical);
      emit(static_cast<uint16_t>(t.value));
      type_ = kTypeLogical;
      return;
    case TokenClass::Date: {
      if (type_ != kTypeUnknown && type_ != kTypeDate && type_ != kTypeNum) fail("Type conflict");
      // Date literals are read in the default style (month/day/year).
      auto parsed = kor::expr::text_to_date(t.text, kor::expr::DateFormat{});
      if (!parsed) fail("Invalid date {" + t.text + "}");
      int32_t day = *parsed;
      emit(item::kDate);
      emit(static_cast<uint16_t>(day & 0xFFFF));
      emit(static_cast<uint16_t>((static_cast<uint32_t>(day) >> 16) & 0xFFFF));
      type_ = kTypeDate;
      return;
    }
    case TokenClass::Name: compile_name(t); return;
    case TokenClass::Function: compile_function(t.value); return;
    case TokenClass::Command:
      if (t.value == 35) {                                 // @name: a reference to the variable
        tok_.set_mode(kor::expr::KeywordMode::Functions);  // "@" switched it to clauses
        const Token& n = next();
        if (n.kind != TokenClass::Name && n.kind != TokenClass::Clause && n.kind != TokenClass::Function)
          fail("Variable name expected after @");
        emit(item::kRef);
        emit(symbol_of(n.text));
        return;
      }
      fail("Unexpected " + t.text);
    case TokenClass::Macro: {
      // The raw text after & up to a delimiter is built, compiled and
      // evaluated when the code runs.
      size_t p = tok_.peek_position();
      const std::string_view src = tok_.source();
      size_t e = p;
      while (e < src.size() && !std::strchr(" \t()+,|", src[e])) ++e;
      std::string raw(src.substr(p, e - p));
      compile_macro_text("&" + raw);
      emit(clause::kMacro);
      tok_.set_source(src.substr(e));
      return;
    }
    case TokenClass::Malformed:
      if (t.error == kor::interp::kUnterminatedString) fail("Unterminated string");
      fail("Malformed expression near " + t.text);
    default:
      if (t.kind == TokenClass::EndOfText || t.kind == TokenClass::EndOfFile) fail("Expression missing");
      fail("Unexpected " + (t.text.empty() ? std::string(1, static_cast<char>(t.value)) : t.text));
  }
}

}  // namespace kor::compiler
