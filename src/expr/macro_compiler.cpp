// Recursive descent over the tokenizer, emitting items while parsing; one
// token of look-ahead.  Grammar, lowest precedence first:
//
//   expression  := term { (.AND. | .OR.) term }        same precedence, left to right
//   term        := [.NOT.] comparison
//   comparison  := contains [ relop contains ]         no chaining
//   contains    := sum { $ sum }
//   sum         := product { (+ | -) product }
//   product     := power { (* | / | \) power }
//   power       := unary [ ^ power ]                   right-associative
//   unary       := [+ | -] primary
//   primary     := ( expression ) | constant | name | @name | call | &macro
//
// The established type is what the operands compiled so far say about the
// current expression: unknown, Character, Numeric, Logical or Date.  It picks
// the typed operator items where it is known and rejects constants that
// cannot fit.
#include "expr/macro_compiler.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "expr/date_math.h"
#include "expr/function_signatures.h"
#include "expr/tokenizer.h"
#include "interp/errors.h"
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

// Established types.
constexpr int type_unknown = -1;
constexpr int type_character = 0;
constexpr int type_numeric = 1;
constexpr int type_logical = 2;
constexpr int type_date = 10;

namespace item = kor::interp::item;
namespace clause = kor::interp::clause;

// The last word of the buffer is kept for the end item.
constexpr std::size_t end_word = macro_code_words - 1;

// Function 84 is called without an argument list.
constexpr int bare_function_id = fn::kUnnamed84;

// The "@" command token.
constexpr int at_sign_command = 35;

// Longest number literal, and most digits after its point.
constexpr std::size_t max_number_length = 15;
constexpr std::size_t max_number_decimals = 10;

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_name_char(char c) {
  return is_letter(c) || (c >= '0' && c <= '9') || c == '_';
}
char to_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_arithmetic(const Token& t, int value) {
  return t.kind == TokenClass::Arithmetic && t.value == value;
}
bool is_comma(const Token& t) {
  return t.kind == TokenClass::Other && t.value == ',';
}
bool is_close(const Token& t) {
  return is_arithmetic(t, arithmetic::close_paren);
}
bool at_end(const Token& t) {
  return t.kind == TokenClass::EndOfText || t.kind == TokenClass::EndOfFile;
}

// A text holds a macro reference when an "&" is followed by a letter.
bool has_macro_reference(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '&' && is_letter(text[i + 1])) return true;
  return false;
}

class MacroCompiler {
 public:
  MacroCompiler(MacroCode& out, const KeyCompileOptions* options) : out_(out), options_(options) {}

  void compile(std::string_view text) {
    out_.words[0] = 0;
    position_ = 2;
    type_ = type_unknown;
    names_used_ = 0;
    tokens_.set_mode(KeywordMode::Functions);
    tokens_.set_logical_letters(false);
    tokens_.set_user_functions_allowed(false);
    tokens_.set_source(text);
    expression();
    out_.words[position_] = kor::interp::kEndItem;
    out_.words[1] = static_cast<std::uint16_t>(position_ + 1);
    out_.words[0] = 10;
  }

 private:
  // --- emission ---------------------------------------------------------

  // Room for an item of n words, or error 112.
  std::uint16_t* reserve(std::size_t n) {
    if (position_ + n > end_word) raise_error(kCodeFull);
    std::uint16_t* at = &out_.words[position_];
    position_ += n;
    return at;
  }
  void emit(std::uint16_t item) { *reserve(1) = item; }
  void emit(std::uint16_t item, std::uint16_t operand) {
    std::uint16_t* at = reserve(2);
    at[0] = item;
    at[1] = operand;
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
  void emit_integer(int value) { emit(item::kInteger, static_cast<std::uint16_t>(value)); }
  void emit_real(double value) {
    std::uint16_t* at = reserve(5);
    at[0] = item::kInlineDouble;
    std::memcpy(at + 1, &value, sizeof value);
  }
  void emit_date(DayNumber day) {
    std::uint16_t* at = reserve(3);
    const auto bits = static_cast<std::uint32_t>(day);
    at[0] = item::kDate;
    at[1] = static_cast<std::uint16_t>(bits & 0xFFFF);
    at[2] = static_cast<std::uint16_t>(bits >> 16);
  }
  // A variable read by name; index keys collect and check the name.
  void emit_variable(const std::string& upper_name) {
    if (options_ != nullptr) {
      if (options_->is_field && !options_->is_field(upper_name.c_str())) raise_error(kNotAField);
      collect_name(upper_name);
    }
    emit_text_item(item::kName, upper_name);
  }
  void collect_name(const std::string& name) {
    if (options_->names == nullptr) return;
    // The name, its NUL, and one byte left for the caller's closing NUL.
    if (names_used_ + name.size() + 2 > options_->names_size) return;
    std::memcpy(options_->names + names_used_, name.data(), name.size());
    names_used_ += name.size();
    options_->names[names_used_++] = '\0';
  }

  // --- tokens -----------------------------------------------------------

  const Token& next() { return tokens_.next_token(); }
  void back() { tokens_.push_back(); }

  // --- grammar ----------------------------------------------------------

  void expression() {
    if (at_end(next())) raise_error(kExpressionIncomplete);
    back();
    logical_term();
    for (;;) {
      const Token& t = next();
      if (t.kind != TokenClass::LogicalOperator || t.value == logical_operator::not_op) {
        back();
        return;
      }
      const std::uint16_t code = t.value == logical_operator::and_op ? item::kAnd : item::kOr;
      type_ = type_unknown;
      logical_term();
      emit(code);
    }
  }

  void logical_term() {
    const Token& t = next();
    if (t.kind == TokenClass::LogicalOperator && t.value == logical_operator::not_op) {
      comparison();
      emit(item::kNot);
      return;
    }
    back();
    comparison();
  }

  void comparison() {
    containment();
    const Token& t = next();
    if (t.kind != TokenClass::Relational) {
      back();
      return;
    }
    int base = comparison_item(t.value);
    containment();
    if (base == item::kIn) {
      emit(item::kIn);
      return;
    }
    if (type_ == type_character)
      base += kor::interp::kCharComparison;
    else if (type_ == type_numeric)
      base += kor::interp::kNumComparison;
    else if (type_ == type_date)
      base += kor::interp::kDateComparison;
    emit(static_cast<std::uint16_t>(base));
  }

  void containment() {
    sum();
    while (is_arithmetic(next(), arithmetic::contains)) {
      sum();
      emit(item::kContains);
    }
    back();
  }

  void sum() {
    product();
    for (;;) {
      const Token& t = next();
      if (!is_arithmetic(t, arithmetic::plus) && !is_arithmetic(t, arithmetic::minus)) {
        back();
        return;
      }
      const bool plus = t.value == arithmetic::plus;
      product();
      switch (type_) {
        case type_numeric: emit(plus ? item::kAdd : item::kSubtract); break;
        case type_character: emit(plus ? item::kConcat : item::kConcatTrimmed); break;
        case type_date:
          emit(plus ? item::kDatePlus : item::kDateMinus);
          if (!plus) type_ = type_numeric;
          break;
        default: emit(plus ? item::kPlus : item::kMinus); break;
      }
    }
  }

  void product() {
    power();
    for (;;) {
      const Token& t = next();
      std::uint16_t code = 0;
      if (is_arithmetic(t, arithmetic::times))
        code = item::kMultiply;
      else if (is_arithmetic(t, arithmetic::divide))
        code = item::kDivide;
      else if (is_arithmetic(t, arithmetic::backslash))
        code = item::kRemainder;
      if (code == 0) {
        back();
        return;
      }
      power();
      emit(code);
    }
  }

  void power() {
    unary();
    if (is_arithmetic(next(), arithmetic::power)) {
      power();
      emit(item::kPower);
      return;
    }
    back();
  }

  void unary() {
    const Token& t = next();
    if (is_arithmetic(t, arithmetic::minus)) {
      const Token& operand = next();
      if (operand.kind == TokenClass::Number) {
        number_literal(operand.text, true);
        return;
      }
      back();
      primary();
      emit(item::kNegate);
      return;
    }
    if (!is_arithmetic(t, arithmetic::plus)) back();
    primary();
  }

  void primary() {
    const Token t = next();
    switch (t.kind) {
      case TokenClass::Arithmetic:
        if (t.value != arithmetic::open_paren) raise_error(kUnexpectedToken);
        expression();
        if (!is_close(next())) raise_error(kTypeConflict);
        return;
      case TokenClass::String:
        require_type(type_character);
        type_ = type_character;
        if (has_macro_reference(t.text))
          macro_string(t.text);
        else
          emit_text_item(item::kInlineString, t.text);
        return;
      case TokenClass::Number: number_literal(t.text, false); return;
      case TokenClass::Logical:
        require_type(type_logical);
        emit(item::kLogical, t.value != 0 ? 1 : 0);
        type_ = type_logical;
        return;
      case TokenClass::Date: date_literal(t.text); return;
      case TokenClass::Name: variable(t); return;
      case TokenClass::Command: {
        if (t.value != at_sign_command) raise_error(kUnexpectedToken);
        // "@" switched the tokenizer to clause keywords; a reference
        // is not formed in run-time code, the name is read as such.
        tokens_.set_mode(KeywordMode::Functions);
        const Token name = next();
        if (name.kind != TokenClass::Name) raise_error(kUnexpectedToken);
        variable(name);
        return;
      }
      case TokenClass::Function: function_call(t.value); return;
      case TokenClass::Clause: area_name(t.text); return;
      case TokenClass::Macro: macro_operator(); return;
      case TokenClass::Malformed: raise_error(t.error != 0 ? t.error : kMalformedExpression);
      default: raise_error(kUnexpectedToken);
    }
  }

  // Constants of a type may stand where the established type is unknown
  // or that type.
  void require_type(int type) const {
    if (type_ != type_unknown && type_ != type) raise_error(kTypeConflict);
  }

  // A number literal (negative: a "-" stood directly before it).  Without
  // a decimal point and strictly between -32000 and 32000 it is an Integer,
  // otherwise a real.  Numbers may join Date arithmetic.
  void number_literal(const std::string& text, bool negative) {
    if (type_ != type_unknown && type_ != type_numeric && type_ != type_date) raise_error(kTypeConflict);
    const std::size_t point = text.find('.');
    if (text.size() > max_number_length) raise_error(kNumberOutOfRange);
    if (point != std::string::npos && text.size() - point - 1 > max_number_decimals)
      raise_error(kNumberOutOfRange);
    double value = std::strtod(text.c_str(), nullptr);
    if (negative) value = -value;
    if (point == std::string::npos && value > -32000 && value < 32000)
      emit_integer(static_cast<int>(value));
    else
      emit_real(value);
    if (type_ != type_date) type_ = type_numeric;
  }

  // A date literal, read in the current SET DATE style.
  void date_literal(const std::string& text) {
    if (type_ != type_unknown && type_ != type_date && type_ != type_numeric) raise_error(kTypeConflict);
    const DateFormat format{kor::interp::set_value(kor::interp::kSetDateStyle),
                            kor::interp::set_value(kor::interp::kSetCentury) != 0};
    const std::optional<DayNumber> day = text_to_date(text, format);
    if (!day) raise_error(kInvalidDate);
    emit_date(*day);
    type_ = type_date;
  }

  // A variable; "name[...]" reads an array element, its subscripts pushed
  // before the name (row first, then column).
  void variable(const Token& t) {
    const std::string name = t.text;
    if (t.subscript_consumed) {
      const int saved = type_;
      type_ = type_unknown;
      expression();
      if (is_comma(next())) {
        type_ = type_unknown;
        expression();
      } else {
        back();
      }
      const Token& closing = next();
      if (closing.kind != TokenClass::Other || closing.value != ']') raise_error(kTypeConflict);
      type_ = saved;
    }
    emit_variable(name);
  }

  // A clause keyword standing as an operand names a work area: a letter
  // A to Z is area 0 to 25, a number 1 to 100 is 0 to 99.
  void area_name(const std::string& text) {
    if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z') {
      emit_integer(text[0] - 'A');
      return;
    }
    if (!text.empty() && text.size() <= 3 && text.find_first_not_of("0123456789") == std::string::npos) {
      const int number = std::atoi(text.c_str());
      if (number >= 1 && number <= 100) {
        emit_integer(number - 1);
        return;
      }
    }
    raise_error(kUnexpectedToken);
  }

  // A built-in function call: the required arguments, any optional ones
  // with their count pushed after them, then the call item.  Arguments are
  // not type-checked; the result type must agree with the established one,
  // which the call leaves as it was.
  void function_call(int id) {
    const FunctionSignature* row = function_signature(id);
    if (row == nullptr) raise_error(kMalformedExpression);
    if (id == bare_function_id) {
      emit(item::kCall, static_cast<std::uint16_t>(row->id));
      return;
    }
    const int established = type_;
    if (established != type_unknown && row->result_type != result_type::any &&
        established != row->result_type)
      raise_error(kTypeConflict);
    next();  // "("
    int written = 0;
    for (int k = 0; k < row->required; ++k) {
      type_ = type_unknown;
      expression();
      ++written;
      const Token& t = next();
      if (k + 1 == row->required && is_close(t)) break;
      if (!is_comma(t)) raise_error(kExpressionIncomplete);
    }
    if (row->optional > 0) {
      written += optional_arguments(row->required == 0);
      emit_integer(written);
    }
    type_ = established;
    if (written == 0) next();  // the ")" of an empty list
    emit(item::kCall, static_cast<std::uint16_t>(row->id));
    if (!is_close(tokens_.current())) raise_error(kCloseExpected);
  }

  // The optional arguments after the required ones; the current token is
  // the "(" (no required arguments), or what followed the last required
  // one.  Leaves the closing ")" current (or, for an empty list, next) and
  // returns how many were compiled.
  int optional_arguments(bool after_open) {
    if (is_close(tokens_.current())) return 0;
    if (after_open) {
      const bool empty = is_close(next());
      back();
      if (empty) return 0;
    } else if (!is_comma(tokens_.current())) {
      raise_error(kExpressionIncomplete);
    }
    int counted = 0;
    for (;;) {
      type_ = type_unknown;
      expression();
      ++counted;
      const Token& t = next();
      if (is_close(t)) return counted;
      if (!is_comma(t)) raise_error(kExpressionIncomplete);
    }
  }

  // "&": the text from the "&" up to a blank, tab, "(", ")", "+", ",", "|"
  // or the end is built as a macro string when the code runs, and clause 574
  // compiles and runs what it built.
  void macro_operator() {
    const std::string_view source = tokens_.source();
    const std::size_t first = tokens_.peek_position();
    std::size_t last = first;
    while (last < source.size() && source[last] != '\0' && std::strchr(" \t()+,|", source[last]) == nullptr)
      ++last;
    if (last == first) raise_error(kUnexpectedToken);
    macro_string("&" + std::string(source.substr(first, last - first)));
    emit(clause::kMacro);
    tokens_.set_source(source.substr(last));
  }

  // A text with "&name" references: literal pieces as string constants,
  // each reference as the variable (a "." right after the name ends it and
  // is dropped), consecutive pieces joined by concatenation.
  void macro_string(std::string_view text) {
    bool first = true;
    const auto join = [&] {
      if (!first) emit(item::kConcat);
      first = false;
    };
    std::string piece;
    std::size_t i = 0;
    while (i < text.size()) {
      if (text[i] != '&' || i + 1 >= text.size() || !is_letter(text[i + 1])) {
        piece += text[i++];
        continue;
      }
      if (!piece.empty()) {
        emit_text_item(item::kInlineString, piece);
        join();
        piece.clear();
      }
      std::string name;
      for (++i; i < text.size() && is_name_char(text[i]); ++i) name += to_upper(text[i]);
      if (i < text.size() && text[i] == '.') ++i;
      emit_variable(name);
      join();
    }
    if (!piece.empty() || first) {
      emit_text_item(item::kInlineString, piece);
      join();
    }
  }

  MacroCode& out_;
  const KeyCompileOptions* options_;
  Tokenizer tokens_;
  std::size_t position_ = 2;  // next free word of the code buffer
  int type_ = type_unknown;
  std::size_t names_used_ = 0;
};

}  // namespace

void compile_expression_text(std::string_view text, MacroCode& out) {
  MacroCompiler(out, nullptr).compile(text);
}

void compile_expression_text(std::string_view text, MacroCode& out, const KeyCompileOptions& options) {
  MacroCompiler(out, &options).compile(text);
}

}  // namespace kor::expr
