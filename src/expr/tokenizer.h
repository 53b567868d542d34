// The tokenizer: splits source text into tokens for the macro and expression
// compiler, the program compiler, and every subsystem that scans a text it
// receives (index keys, filters, configuration lines, DDE commands).
//
// Token classes and values, by the first character of the token:
//
//   text                                class             value
//   digit, or "." followed by a digit   1 number          length of the text
//   letter                              name or keyword   see below
//   " ' [                               0 string          length; runs to the
//                                                         matching " ' or ]
//   {                                   10 date           10; text up to }
//   + - * / ( ) \ ^ $                   3 arithmetic      0 .. 8
//   > < = <> # >= <=                    4 relational      0 1 2 3 3 4 5
//   .T. .Y. / .F. .N.                   2 logical         1 / 0
//   .AND. .OR. .NOT.                    5 logical op      0 1 2
//   & not followed by &                 12 macro          12
//   && NUL CR LF |                      255 end of text   255
//   character 26                        253 end of file   253
//   ! : @ ? ??                          9 command         71 117 35 42 56
//                                                         (keyword mode -> 2)
//   anything else                       8 other           the character code
//
// Blanks, tabs and any "&&&" triple are skipped before a token.
//
// Names are letters, digits and "_", upper-cased.  "->", ":" and (unless the
// logical-letter switch is on) "\" are taken into the name and make it a
// compound name, which is never looked up as a keyword.  A plain name is
// looked up in the current keyword mode: a command hit is class 9 (and the
// mode becomes Clauses), a clause hit class 6, a function-table hit takes the
// class of the row, except that a function name (class 11) not followed by
// "(" is a name (class 7).  A name that is no keyword is class 7; followed by
// "[" the "[" is consumed; followed by "(" the "(" is consumed in command and
// clause mode, and in function mode the token is class 254 unless user
// function calls are allowed, in which case it is class 7 and "(" is the next
// token.  With the logical-letter switch on, the single letters Y and N are
// logical literals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "expr/keyword_tables.h"
#include "interp/error_numbers.h"
#include "interp/instructions.h"

namespace kor::expr {

enum class TokenClass : uint8_t {
  String = 0,
  Number = 1,
  Logical = 2,
  Arithmetic = 3,
  Relational = 4,
  LogicalOperator = 5,
  Clause = 6,
  Name = 7,
  Other = 8,
  Command = 9,
  Date = 10,
  Function = 11,
  Macro = 12,
  EndOfFile = 253,
  Malformed = 254,
  EndOfText = 255,
};

// Values of arithmetic-operator tokens.
namespace arithmetic {
inline constexpr int plus = 0, minus = 1, times = 2, divide = 3, open_paren = 4, close_paren = 5,
                     backslash = 6, power = 7, contains = 8;
}
// Values of relational-operator tokens (IN comes from the function table).
namespace relational {
inline constexpr int greater = 0, less = 1, equal = 2, not_equal = 3, greater_equal = 4, less_equal = 5,
                     in = 6;
}
// The comparison item of a relational token: the generic comparisons 31 to
// 36 (greater, less, greater or equal, less or equal, equal, not equal), 41
// for IN.
constexpr int comparison_item(int relational_value) {
  switch (relational_value) {
    case relational::greater: return kor::interp::item::kGreater;
    case relational::less: return kor::interp::item::kLess;
    case relational::greater_equal: return kor::interp::item::kGreaterEqual;
    case relational::less_equal: return kor::interp::item::kLessEqual;
    case relational::equal: return kor::interp::item::kEqual;
    case relational::not_equal: return kor::interp::item::kNotEqual;
    default: return kor::interp::item::kIn;
  }
}
// Values of logical-operator tokens.
namespace logical_operator {
inline constexpr int and_op = 0, or_op = 1, not_op = 2;
}

// Run-time error recorded in a token for an unterminated string literal.
constexpr int unterminated_string_error = kor::interp::kUnterminatedString;

struct Token {
  TokenClass kind = TokenClass::EndOfText;
  int value = 255;
  // Names upper-cased, string and date literals without their delimiters,
  // numbers and operators as written.
  std::string text;
  std::size_t start = 0;  // offset of the token's first character in the source
  int error = 0;          // error to raise for a malformed token; 0 when none
  // The "[" (or, in command and clause mode, "(") after a name that the
  // tokenizer consumed with the name.
  bool subscript_consumed = false;
};

class Tokenizer {
 public:
  // Points the tokenizer at a text and clears the look-ahead.  The text must
  // stay alive while it is scanned; a NUL byte in it ends the text.  The
  // keyword mode is left as it is.
  void set_source(std::string_view text);
  std::string_view source() const { return source_; }

  // Scans and returns the next token; after push_back() returns the last
  // token again without rescanning.
  const Token& next_token();
  // Makes the last token the next one again (one token of look-ahead).
  void push_back();
  // The token last returned.
  const Token& current() const { return token_; }
  // The text position after the current token.
  std::size_t peek_position() const { return position_; }
  // Whether push_back() left the current token to be returned again.
  bool has_pushed_back() const { return reread_; }
  // Scans on from a position of the current text (the start of a token met
  // earlier), dropping the look-ahead.
  void rewind(std::size_t position) {
    position_ = position;
    reread_ = false;
  }

  KeywordMode mode() const { return mode_; }
  void set_mode(KeywordMode mode) { mode_ = mode; }

  // Looks an upper-case word up in the current keyword mode.  On a hit the
  // current token gets the class and value of the row and true is returned;
  // a hit in command mode switches the mode to clauses.
  bool lookup_keyword(std::string_view upper_word);
  // Tries the command, clause and function tables in that order.  On a hit
  // the current token gets its class and value and the mode of the table is
  // returned; -1 when no table knows the word.  The keyword mode is kept.
  int lookup_any(std::string_view upper_word);

  // The switch for scanning a user's yes/no reply: Y and N are logical
  // literals and "\" is not part of a name.
  void set_logical_letters(bool on) { logical_letters_ = on; }
  bool logical_letters() const { return logical_letters_; }

  // With this on, a name that is no keyword and is followed by "(" is
  // returned as a name, leaving "(" as the next token (calls of user
  // functions in compiled source).  Off, such a name is malformed.
  void set_user_functions_allowed(bool on) { user_functions_allowed_ = on; }
  bool user_functions_allowed() const { return user_functions_allowed_; }

 private:
  unsigned char at(std::size_t offset) const;
  std::size_t skip_blanks(std::size_t offset) const;
  void set(TokenClass kind, int value, std::size_t length);
  void scan();
  void scan_number();
  void scan_name();
  void scan_string(char closing);
  void scan_date();
  bool scan_dot_word();

  std::string_view source_;
  std::size_t position_ = 0;  // scan position: just after the current token
  Token token_;
  bool reread_ = false;  // push_back() was called
  KeywordMode mode_ = KeywordMode::Functions;
  bool logical_letters_ = false;
  bool user_functions_allowed_ = false;
};

}  // namespace kor::expr
