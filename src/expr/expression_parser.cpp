#include "expr/expression_parser.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "expr/function_signatures.h"
#include "interp/instructions.h"

namespace kor::expr {
namespace {

namespace item = kor::interp::item;
namespace clause = kor::interp::clause;

// Function 84 is called without an argument list.
constexpr int bare_function_id = fn::kUnnamed84;

// The "@" command token.
constexpr int at_sign_command = 35;
// NOTE is a comment only where a statement starts; in an expression it is a
// name (a field or variable called NOTE).
constexpr int note_command = 49;

// Longest number literal, and most digits after its point.
constexpr std::size_t max_number_length = 15;
constexpr std::size_t max_number_decimals = 10;

// The characters that end the raw text of an & macro operator.
constexpr const char* macro_delimiters = " \t()+,|";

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
bool is_end(const Token& t) {
  return t.kind == TokenClass::EndOfText || t.kind == TokenClass::EndOfFile;
}

// A text holds a macro reference when an "&" is followed by a letter.
bool has_macro_reference(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '&' && is_letter(text[i + 1])) return true;
  return false;
}

}  // namespace

// One level of recursion; too many are refused before the native stack
// runs out.
class ExpressionParser::Nesting {
 public:
  explicit Nesting(ExpressionParser& parser) : parser_(parser) {
    if (parser_.depth_ >= max_expression_nesting) parser_.fault(ExpressionFault::too_deep, parser_.peek());
    ++parser_.depth_;
  }
  ~Nesting() { --parser_.depth_; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  ExpressionParser& parser_;
};

// --- entry points ------------------------------------------------------------

void ExpressionParser::start() {
  tokens_.set_mode(KeywordMode::Functions);
  // A token looked at in another keyword mode is read again in this one.
  if (tokens_.has_pushed_back()) tokens_.rewind(tokens_.current().start);
  type_ = expr_type::any;
}

int ExpressionParser::parse() {
  start();
  expression();
  return type_;
}

void ExpressionParser::parse_subscripts(char closing) {
  start();
  subscripts(closing);
}

void ExpressionParser::subscripts(char closing) {
  const int saved = type_;
  type_ = expr_type::any;
  expression();
  if (is_comma(next())) {
    type_ = expr_type::any;
    expression();
  } else {
    back();
  }
  const Token& t = next();
  if (closing == ')') {
    if (!is_close(t)) fault(ExpressionFault::close_paren, t);
  } else if (t.kind != TokenClass::Other || t.value != closing) {
    fault(ExpressionFault::close_bracket, t);
  }
  type_ = saved;
}

void ExpressionParser::parse_argument() {
  start();
  argument();
}

char ExpressionParser::consumed_bracket(const Token& name) const {
  const std::string_view s = tokens_.source();
  std::size_t p = name.start + name.text.size();
  while (p < s.size() && s[p] == ' ') ++p;
  return p < s.size() ? s[p] : '[';
}

// --- tokens ------------------------------------------------------------------

const Token& ExpressionParser::peek() {
  const Token& t = next();
  back();
  return t;
}

bool ExpressionParser::accept_close() {
  if (is_close(next())) return true;
  back();
  return false;
}

void ExpressionParser::fault(ExpressionFault fault, const Token& at) {
  out_.fail(fault, at);
  throw std::logic_error("expression emitter returned from a fault");
}

void ExpressionParser::emit_integer(int value) {
  out_.emit(item::kInteger);
  out_.emit(static_cast<std::uint16_t>(value));
}

// --- grammar -----------------------------------------------------------------

void ExpressionParser::expression() {
  if (is_end(peek())) fault(ExpressionFault::missing, peek());
  logical_term();
  for (;;) {
    const Token& t = next();
    if (t.kind != TokenClass::LogicalOperator || t.value == logical_operator::not_op) {
      back();
      return;
    }
    const std::uint16_t item = t.value == logical_operator::and_op ? item::kAnd : item::kOr;
    type_ = expr_type::any;
    logical_term();
    out_.emit(item);
    type_ = expr_type::logical;
  }
}

void ExpressionParser::logical_term() {
  const Token& t = next();
  if (t.kind == TokenClass::LogicalOperator && t.value == logical_operator::not_op) {
    comparison();
    out_.emit(item::kNot);
    type_ = expr_type::logical;
    return;
  }
  back();
  comparison();
}

void ExpressionParser::comparison() {
  containment();
  const Token& t = next();
  if (t.kind != TokenClass::Relational) {
    back();
    return;
  }
  int item = comparison_item(t.value);
  containment();
  if (item != item::kIn) {
    if (type_ == expr_type::character)
      item += kor::interp::kCharComparison;
    else if (type_ == expr_type::numeric)
      item += kor::interp::kNumComparison;
    else if (type_ == expr_type::date)
      item += kor::interp::kDateComparison;
  }
  out_.emit(static_cast<std::uint16_t>(item));
  type_ = expr_type::logical;
}

void ExpressionParser::containment() {
  sum();
  while (is_arithmetic(next(), arithmetic::contains)) {
    sum();
    out_.emit(item::kContains);
    type_ = expr_type::logical;
  }
  back();
}

void ExpressionParser::sum() {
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
      case expr_type::numeric: out_.emit(plus ? item::kAdd : item::kSubtract); break;
      case expr_type::character: out_.emit(plus ? item::kConcat : item::kConcatTrimmed); break;
      case expr_type::date:
        out_.emit(plus ? item::kDatePlus : item::kDateMinus);
        // Date minus Date is a number, Date minus a number a Date: what
        // follows may be either.
        if (!plus) type_ = expr_type::any;
        break;
      default: out_.emit(plus ? item::kPlus : item::kMinus); break;
    }
  }
}

void ExpressionParser::product() {
  power();
  for (;;) {
    const Token t = next();
    std::uint16_t item = 0;
    if (is_arithmetic(t, arithmetic::times))
      item = item::kMultiply;
    else if (is_arithmetic(t, arithmetic::divide))
      item = item::kDivide;
    else if (is_arithmetic(t, arithmetic::backslash))
      item = item::kRemainder;
    if (item == 0) {
      back();
      return;
    }
    power();
    out_.emit(item);
    // No product of texts.
    if (type_ == expr_type::character) fault(ExpressionFault::type_conflict, t);
  }
}

void ExpressionParser::power() {
  const Nesting level(*this);
  unary();
  if (is_arithmetic(next(), arithmetic::power)) {
    power();
    out_.emit(item::kPower);
    return;
  }
  back();
}

void ExpressionParser::unary() {
  const Token& t = next();
  if (is_arithmetic(t, arithmetic::minus)) {
    const Token& operand = next();
    if (operand.kind == TokenClass::Number) {
      number_literal(operand, true);
      return;
    }
    back();
    primary();
    out_.emit(item::kNegate);
    return;
  }
  if (!is_arithmetic(t, arithmetic::plus)) back();
  primary();
}

void ExpressionParser::primary() {
  const Token t = next();
  switch (t.kind) {
    case TokenClass::Arithmetic: {
      if (t.value != arithmetic::open_paren) fault(ExpressionFault::unexpected, t);
      const int outer = type_;
      type_ = expr_type::any;
      expression();
      if (!accept_close()) fault(ExpressionFault::close_paren, peek());
      join_type(outer, tokens_.current());
      return;
    }
    case TokenClass::String:
      require_type(expr_type::character, t);
      type_ = expr_type::character;
      if (has_macro_reference(t.text))
        macro_string(t.text);
      else
        out_.emit_text(t.text);
      return;
    case TokenClass::Number: number_literal(t, false); return;
    case TokenClass::Logical:
      require_type(expr_type::logical, t);
      out_.emit(item::kLogical);
      out_.emit(t.value != 0 ? 1 : 0);
      type_ = expr_type::logical;
      return;
    case TokenClass::Date: date_literal(t); return;
    case TokenClass::Name: name(t); return;
    case TokenClass::Command:
      if (t.value == note_command) {
        name(t);
        return;
      }
      if (t.value != at_sign_command) fault(ExpressionFault::unexpected, t);
      reference();
      return;
    case TokenClass::Function: function_call(t); return;
    case TokenClass::Clause: area_name(t); return;
    case TokenClass::Macro: macro_operator(t); return;
    case TokenClass::Malformed: fault(ExpressionFault::malformed, t);
    default: fault(ExpressionFault::unexpected, t);
  }
}

// A parenthesised expression establishes its own type, which then joins the
// type established outside it as a constant of that type would.
void ExpressionParser::join_type(int outer, const Token& at) {
  const int inner = type_;
  if (outer == expr_type::any || inner == outer) return;
  if (inner == expr_type::any) {
    type_ = outer;
    return;
  }
  // Numbers and Dates may meet in Date arithmetic.
  const bool date_and_number = (outer == expr_type::date && inner == expr_type::numeric) ||
                               (outer == expr_type::numeric && inner == expr_type::date);
  if (!date_and_number) fault(ExpressionFault::type_conflict, at);
  type_ = expr_type::date;
}

// Constants of a type may stand where the established type is unknown or
// that type.
void ExpressionParser::require_type(int type, const Token& at) {
  if (type_ != expr_type::any && type_ != type) fault(ExpressionFault::type_conflict, at);
}

// A number literal (negative: a "-" stood directly before it).  Without a
// decimal point and strictly between -32000 and 32000 it is an Integer,
// otherwise a real.  Numbers may join Date arithmetic.
void ExpressionParser::number_literal(const Token& t, bool negative) {
  if (type_ != expr_type::any && type_ != expr_type::numeric && type_ != expr_type::date)
    fault(ExpressionFault::type_conflict, t);
  const std::string& text = t.text;
  const std::size_t point = text.find('.');
  if (text.size() > max_number_length) fault(ExpressionFault::number_too_long, t);
  if (point != std::string::npos && text.size() - point - 1 > max_number_decimals)
    fault(ExpressionFault::number_too_long, t);
  double value = std::strtod(text.c_str(), nullptr);
  if (negative) value = -value;
  if (point == std::string::npos && value > -32000 && value < 32000)
    emit_integer(static_cast<int>(value));
  else
    out_.emit_real(value);
  if (type_ != expr_type::date) type_ = expr_type::numeric;
}

void ExpressionParser::date_literal(const Token& t) {
  if (type_ != expr_type::any && type_ != expr_type::date && type_ != expr_type::numeric)
    fault(ExpressionFault::type_conflict, t);
  const std::optional<DayNumber> day = text_to_date(t.text, out_.date_literal_format());
  if (!day) fault(ExpressionFault::invalid_date, t);
  const auto bits = static_cast<std::uint32_t>(*day);
  out_.emit(item::kDate);
  out_.emit(static_cast<std::uint16_t>(bits & 0xFFFF));
  out_.emit(static_cast<std::uint16_t>(bits >> 16));
  type_ = expr_type::date;
}

// A variable; "name[...]" (and "name(...)" of an array) reads an element, its
// subscripts pushed before the name (row first, then column); "name(...)" of
// anything else calls a user-defined function.
void ExpressionParser::name(const Token& t) {
  if (out_.emit_built_name(t)) return;
  const std::string upper = t.text;
  if (t.subscript_consumed) {
    subscripts(consumed_bracket(t) == '(' ? ')' : ']');
    out_.emit_element(upper);
    return;
  }
  if (!is_arithmetic(peek(), arithmetic::open_paren)) {
    out_.emit_variable(upper);
    return;
  }
  next();
  if (out_.is_array(upper)) {
    subscripts(')');
    out_.emit_element(upper);
    return;
  }
  if (int number = out_.library_function(upper); number >= 0) return library_call(number);
  user_call(upper);
}

// "@name": the variable by reference.  "@" switched the tokenizer to clause
// keywords.
void ExpressionParser::reference() {
  tokens_.set_mode(KeywordMode::Functions);
  const Token& n = next();
  if (n.kind != TokenClass::Name) fault(ExpressionFault::reference_name, n);
  out_.emit_reference(n.text);
}

// A clause keyword standing as an operand names a work area: a letter A to
// Z is area 0 to 25, a number 1 to 100 is 0 to 99.
void ExpressionParser::area_name(const Token& t) {
  const std::string& text = t.text;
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
  fault(ExpressionFault::unexpected, t);
}

// A built-in function call: the required arguments, any optional ones with
// their count pushed after them, then the call item.  Arguments are not
// type-checked; the result type must agree with the established type, which
// the call leaves as it was.
void ExpressionParser::function_call(const Token& t) {
  const FunctionSignature* row = function_signature(t.value);
  if (row == nullptr) fault(ExpressionFault::unknown_function, t);
  if (t.value == bare_function_id) {
    out_.emit(item::kCall);
    out_.emit(static_cast<std::uint16_t>(row->id));
    return;
  }
  const int established = type_;
  if (established != expr_type::any && row->result_type != expr_type::any && established != row->result_type)
    fault(ExpressionFault::type_conflict, t);
  if (!is_arithmetic(next(), arithmetic::open_paren)) fault(ExpressionFault::unexpected, tokens_.current());
  int written = 0;
  bool closed = false;
  if (row->required == 0) {
    closed = accept_close();
    if (!closed && row->optional == 0) fault(ExpressionFault::call_close, peek());
  }
  for (int k = 0; k < row->required; ++k) {
    if (is_close(peek())) fault(ExpressionFault::argument_missing, peek());
    type_ = expr_type::any;
    expression();
    ++written;
    const Token& after = next();
    if (is_close(after)) {
      if (k + 1 < row->required) fault(ExpressionFault::arguments_short, after);
      closed = true;
      break;
    }
    if (!is_comma(after)) fault(ExpressionFault::separator, after);
    if (k + 1 == row->required && row->optional == 0) fault(ExpressionFault::too_many_arguments, after);
  }
  // Optional arguments, up to the ")"; their number is not bounded here.
  while (!closed) {
    type_ = expr_type::any;
    expression();
    ++written;
    const Token& after = next();
    if (is_close(after)) break;
    if (!is_comma(after)) fault(ExpressionFault::separator, after);
  }
  if (row->optional > 0) emit_integer(written);
  type_ = established;
  out_.emit(item::kCall);
  out_.emit(static_cast<std::uint16_t>(row->id));
}

// A user-defined function call; the "(" is read.
void ExpressionParser::user_call(const std::string& name) {
  const int saved = type_;
  int arguments = 0;
  if (!accept_close()) {
    for (;;) {
      type_ = expr_type::any;
      argument();
      ++arguments;
      const Token& after = next();
      if (is_close(after)) break;
      if (!is_comma(after)) fault(ExpressionFault::call_close, after);
    }
  }
  type_ = saved;
  out_.emit_user_call(name, arguments);
}

// An argument of a routine: a variable (or array) standing alone, up to the
// "," or ")" after it or the end of the text, goes by reference; anything
// else is an expression, passed by value.
// A declared library function's call; the "(" is read.
void ExpressionParser::library_call(int number) {
  const int saved = type_;
  int count = 0;
  if (!accept_close()) {
    for (;;) {
      type_ = expr_type::any;
      expression();
      ++count;
      const Token& after = next();
      if (is_close(after)) break;
      if (!is_comma(after)) fault(ExpressionFault::call_close, after);
    }
  }
  type_ = saved;
  out_.emit_library_call(number, count);
}

void ExpressionParser::argument() {
  // The token after the name may switch the keyword mode ("?", "@"); the
  // name is read again in the mode it was read in.
  const KeywordMode mode = tokens_.mode();
  const Token& t = next();
  if (t.kind == TokenClass::Name && !t.subscript_consumed) {
    const std::string upper = t.text;
    const std::size_t start = t.start;
    const Token& after = peek();
    if (is_comma(after) || is_close(after) || is_end(after)) {
      out_.emit_reference(upper);
      return;
    }
    tokens_.rewind(start);
    tokens_.set_mode(mode);
  } else {
    back();
  }
  type_ = expr_type::any;
  expression();
}

// "&": the raw text after it up to a blank, tab, "(", ")", "+", ",", "|" or
// the end is built as a macro string when the code runs, and the macro item
// compiles and runs what was built.
void ExpressionParser::macro_operator(const Token& t) {
  const std::string_view source = tokens_.source();
  const std::size_t first = tokens_.peek_position();
  std::size_t last = first;
  while (last < source.size() && source[last] != '\0' &&
         std::strchr(macro_delimiters, source[last]) == nullptr)
    ++last;
  if (last == first) fault(ExpressionFault::unexpected, t);
  macro_string("&" + std::string(source.substr(first, last - first)));
  out_.emit(clause::kMacro);
  tokens_.set_source(source.substr(last));
}

void ExpressionParser::macro_string(std::string_view text) {
  bool first = true;
  const auto join = [&] {
    if (!first) out_.emit(item::kConcat);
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
      out_.emit_text(piece);
      join();
      piece.clear();
    }
    std::string upper;
    for (++i; i < text.size() && is_name_char(text[i]); ++i) upper += to_upper(text[i]);
    if (i < text.size() && text[i] == '.') ++i;
    out_.emit_variable(upper);
    join();
  }
  if (!piece.empty() || first) {
    out_.emit_text(piece);
    join();
  }
}

}  // namespace kor::expr
