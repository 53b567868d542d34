// The expression grammar, once: a recursive-descent parser over the
// tokenizer that emits postfix items while it parses, for both compilers of
// the language.  The program compiler writes the items into a program file,
// the run-time macro compiler into a self-contained expression block; an
// ExpressionEmitter decides how names and constants are written there and
// how a fault is reported.
//
// Grammar, lowest precedence first:
//
//   expression  := term { (.AND. | .OR.) term }        same precedence, left to right
//   term        := [.NOT.] comparison
//   comparison  := contains [ relop contains ]         no chaining
//   contains    := sum { $ sum }
//   sum         := product { (+ | -) product }
//   product     := power { (* | / | \) power }
//   power       := unary [ ^ power ]                   right-associative
//   unary       := [+ | -] primary                     "-" before a number is its sign
//   primary     := ( expression ) | constant | name | name[...] | @name
//                | function( arguments ) | user( arguments ) | area keyword | &macro
//
// The parser itself writes the operator items of interp/instructions.h
// (typed where the established type is known, Plus, Minus and the generic
// comparisons where it is not), Call, the Integer, Logical and Date
// constants and the Macro item; names, texts and reals go through the
// emitter.
//
// The established type (expr_type) is what the operands compiled so far say
// about the current expression; a constant must agree with it, and it picks
// the typed operator items where it is known.  It is reset at the start of
// every expression, argument and subscript, and inside parentheses (the
// parenthesised expression's own type then joins the outer one as a
// constant's would).  A comparison, $, .NOT., .AND. and .OR. establish
// Logical; after Date minus anything nothing is known (the result is a Date
// or a number); a built-in call checks its result type against it and
// leaves it as it was.
//
// Arguments of a user-defined function (and of DO ... WITH): a variable or
// array standing alone goes by reference, anything else is an expression
// passed by value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "expr/date_math.h"
#include "expr/expression_type.h"
#include "expr/tokenizer.h"

namespace kor::expr {

// What went wrong; each compiler reports it in its own terms.
enum class ExpressionFault {
  missing,             // the text ends where an expression must start
  unexpected,          // a token that cannot stand here (also the end of the text)
  close_paren,         // no ")" after a parenthesised expression or name(subscripts)
  close_bracket,       // no "]" after name[subscripts
  type_conflict,       // a constant or result type against the established type
  invalid_date,        // a date literal that is no date
  number_too_long,     // more than 15 characters, or 10 decimals
  malformed,           // a malformed token (its error, when it has one)
  unknown_function,    // a function id without a signature row
  argument_missing,    // ")" where a required argument must stand
  arguments_short,     // ")" before the last required argument
  separator,           // arguments not separated by ","
  too_many_arguments,  // "," after the last argument of a function without optional ones
  call_close,          // no ")" after the arguments
  reference_name,      // "@" not followed by a variable name
  too_deep,            // expressions nested deeper than max_expression_nesting
};

// Parentheses, arguments, subscripts and powers nested deeper than this are
// refused: the parser recurses once per level.
inline constexpr int max_expression_nesting = 128;

class ExpressionEmitter {
 public:
  virtual ~ExpressionEmitter() = default;
  // One word of an item (item codes and their operand words).
  virtual void emit(std::uint16_t word) = 0;
  // Constants that need more than a word.
  virtual void emit_real(double value) = 0;
  virtual void emit_text(std::string_view text) = 0;
  // A variable read, and a variable passed by reference (@name, or a lone
  // variable as an argument of a user-defined function); names upper case.
  virtual void emit_variable(std::string_view name) = 0;
  // The read of an element, its subscripts emitted.
  virtual void emit_element(std::string_view name) { emit_variable(name); }
  virtual void emit_reference(std::string_view name) = 0;
  // A user-defined function call, its arguments (that many) emitted.
  virtual void emit_user_call(std::string_view name, int arguments) = 0;
  // A name that the emitter writes itself (a name built with a macro, such
  // as N&CENTENA, in the program compiler); false leaves it to the parser.
  virtual bool emit_built_name(const Token&) { return false; }
  // Whether name( ... ) is an array element rather than a call.
  virtual bool is_array(std::string_view name) const = 0;
  // The number of a declared library function of that name, or -1; its call
  // passes every argument by value (only @name by reference) and ends with
  // emit_library_call.
  virtual int library_function(std::string_view) const { return -1; }
  virtual void emit_library_call(int /*number*/, int /*arguments*/) {}
  // How date literals are read.
  virtual DateFormat date_literal_format() const = 0;
  // Reports a fault at a token; does not return.
  [[noreturn]] virtual void fail(ExpressionFault fault, const Token& at) = 0;
};

class ExpressionParser {
 public:
  ExpressionParser(Tokenizer& tokens, ExpressionEmitter& out) : tokens_(tokens), out_(out) {}

  // One expression from the tokenizer's position (in function keyword mode;
  // a token pushed back is read again in that mode).  Leaves the token after
  // the expression next and returns the established type.
  int parse();
  // Subscripts after an array name: one or two expressions and the closing
  // bracket (']' or ')').
  void parse_subscripts(char closing);
  // One argument of a DO ... WITH list: a lone variable (or array) by
  // reference, anything else an expression by value.
  void parse_argument();
  // A text with "&name" references: literal pieces as Character constants,
  // each reference as the variable ("." right after the name ends it and is
  // dropped), joined by concatenation.
  void macro_string(std::string_view text);
  // The bracket that the tokenizer took with a name: '[' or '('.
  char consumed_bracket(const Token& name) const;

 private:
  class Nesting;

  const Token& next() { return tokens_.next_token(); }
  const Token& peek();
  void back() { tokens_.push_back(); }
  bool accept_close();
  [[noreturn]] void fault(ExpressionFault fault, const Token& at);
  void start();

  void expression();
  void logical_term();
  void comparison();
  void containment();
  void sum();
  void product();
  void power();
  void unary();
  void primary();
  void require_type(int type, const Token& at);
  void join_type(int outer, const Token& at);
  void number_literal(const Token& t, bool negative);
  void date_literal(const Token& t);
  void name(const Token& t);
  void subscripts(char closing);
  void reference();
  void area_name(const Token& t);
  void function_call(const Token& t);
  void user_call(const std::string& name);
  void library_call(int number);
  void argument();
  void macro_operator(const Token& t);
  void emit_integer(int value);

  Tokenizer& tokens_;
  ExpressionEmitter& out_;
  int type_ = expr_type::any;
  int depth_ = 0;
};

}  // namespace kor::expr
