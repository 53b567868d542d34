/*
 * Splits a source text into tokens, one per call. next_token() either hands back the last token,
 * when push_back() asked for that, or runs scan(), which skips blanks, clears the token and picks
 * a scanner or a fixed operator by the first character. The scanners share token_ and position_:
 * they fill the one and leave the other where the next scan starts. Plain names are looked up in
 * the table chosen by mode_, and a command changes that mode, so what a word means depends on the
 * tokens scanned before it.
 */
#include "expr/tokenizer.h"

namespace kor::expr {
namespace {

// Compares plain ASCII ranges, so the locale has no influence; a byte of 128 or more is neither
// letter nor digit and ends up as a token of class Other.
bool is_letter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(unsigned char c) {
  return c >= '0' && c <= '9';
}
bool is_name_char(unsigned char c) {
  return is_letter(c) || is_digit(c) || c == '_';
}
char to_upper(unsigned char c) {
  return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// The words that may stand between two points, with their token class and
// value.
struct DotWord {
  std::string_view word;
  TokenClass kind;
  int value;
};
// Stored in upper case without the points, because scan_dot_word() compares its upper-cased
// letters with the whole entry.
constexpr DotWord dot_words[] = {
    {"T", TokenClass::Logical, 1},
    {"Y", TokenClass::Logical, 1},
    {"F", TokenClass::Logical, 0},
    {"N", TokenClass::Logical, 0},
    {"AND", TokenClass::LogicalOperator, logical_operator::and_op},
    {"OR", TokenClass::LogicalOperator, logical_operator::or_op},
    {"NOT", TokenClass::LogicalOperator, logical_operator::not_op},
};

}  // namespace

void Tokenizer::set_source(std::string_view text) {
  source_ = text;
  position_ = 0;
  reread_ = false;
  token_ = Token{};
}

// Reading past the end gives 0, the same as a NUL byte. The scanners can therefore look one or two
// characters ahead without a bounds check, and their loops stop at the end of the text.
unsigned char Tokenizer::at(std::size_t offset) const {
  return offset < source_.size() ? static_cast<unsigned char>(source_[offset]) : 0;
}

std::size_t Tokenizer::skip_blanks(std::size_t offset) const {
  while (at(offset) == ' ' || at(offset) == '\t') ++offset;
  return offset;
}

// The reference is to the one shared token, which the next scan overwrites; a caller that needs an
// earlier token must copy it. Two push_back() calls in a row still repeat the token only once.
const Token& Tokenizer::next_token() {
  if (reread_) {
    reread_ = false;
    return token_;
  }
  scan();
  return token_;
}

void Tokenizer::push_back() {
  reread_ = true;
}

bool Tokenizer::lookup_keyword(std::string_view upper_word) {
  // Qualified to reach the free function that searches the tables; the bare name would find this
  // member instead.
  const KeywordRow* row = kor::expr::lookup_keyword(mode_, upper_word);
  if (row == nullptr) return false;
  switch (mode_) {
    case KeywordMode::Commands:
      token_.kind = TokenClass::Command;
      token_.value = row->value;
      mode_ = KeywordMode::Clauses;
      break;
    case KeywordMode::Clauses:
      token_.kind = TokenClass::Clause;
      token_.value = row->value;
      break;
    case KeywordMode::Functions:
      // A row of the function table packs both the token class and the id into its value, so the
      // two are taken apart here.
      token_.kind = static_cast<TokenClass>(function_row_class(row->value));
      token_.value = function_row_id(row->value);
      break;
  }
  return true;
}

int Tokenizer::lookup_any(std::string_view upper_word) {
  const KeywordMode saved = mode_;
  for (KeywordMode mode : {KeywordMode::Commands, KeywordMode::Clauses, KeywordMode::Functions}) {
    // lookup_keyword() reads the mode from the member, so each table is selected by setting it.
    // Restoring the saved mode on both exits also undoes the switch to Clauses that a command hit
    // makes.
    mode_ = mode;
    if (lookup_keyword(upper_word)) {
      mode_ = saved;
      return static_cast<int>(mode);
    }
  }
  mode_ = saved;
  return -1;
}

// Sets the current token to the source characters from its start on.
void Tokenizer::set(TokenClass kind, int value, std::size_t length) {
  // Relies on scan() having set the start. A length of 0 leaves the position on the token itself,
  // so an end of text is returned again on every further call.
  token_.kind = kind;
  token_.value = value;
  token_.text.assign(source_.substr(token_.start, length));
  position_ = token_.start + length;
}

void Tokenizer::scan() {
  std::size_t p = position_;
  for (;;) {
    p = skip_blanks(p);
    // After a triple, blanks are skipped again and the test repeats. "&&&&X" thus loses three
    // characters and gives a macro token, while "&&&&&" leaves "&&", the end of the text.
    if (at(p) == '&' && at(p + 1) == '&' && at(p + 2) == '&') {
      p += 3;
      continue;
    }
    break;
  }
  // The reset must precede the scanners: scan_name() appends to the text, and the error and
  // subscript flag are only ever set, not cleared, further on.
  token_ = Token{};
  token_.start = p;
  position_ = p;

  const unsigned char c = at(p);
  const unsigned char next = at(p + 1);
  // Tested before the switch so that ".5" becomes a number; a point followed by anything else goes
  // on to the dot words.
  if (is_digit(c) || (c == '.' && is_digit(next))) return scan_number();
  if (is_letter(c)) return scan_name();
  switch (c) {
    case '"':
    case '\'': return scan_string(static_cast<char>(c));
    case '[': return scan_string(']');
    case '{': return scan_date();
    case '+': return set(TokenClass::Arithmetic, arithmetic::plus, 1);
    case '-': return set(TokenClass::Arithmetic, arithmetic::minus, 1);
    case '*': return set(TokenClass::Arithmetic, arithmetic::times, 1);
    case '/': return set(TokenClass::Arithmetic, arithmetic::divide, 1);
    case '(': return set(TokenClass::Arithmetic, arithmetic::open_paren, 1);
    case ')': return set(TokenClass::Arithmetic, arithmetic::close_paren, 1);
    case '\\': return set(TokenClass::Arithmetic, arithmetic::backslash, 1);
    case '^': return set(TokenClass::Arithmetic, arithmetic::power, 1);
    case '$': return set(TokenClass::Arithmetic, arithmetic::contains, 1);
    case '>':
      if (next == '=') return set(TokenClass::Relational, relational::greater_equal, 2);
      return set(TokenClass::Relational, relational::greater, 1);
    case '<':
      if (next == '>') return set(TokenClass::Relational, relational::not_equal, 2);
      if (next == '=') return set(TokenClass::Relational, relational::less_equal, 2);
      return set(TokenClass::Relational, relational::less, 1);
    case '=': return set(TokenClass::Relational, relational::equal, 1);
    case '#': return set(TokenClass::Relational, relational::not_equal, 1);
    case '.':
      if (scan_dot_word()) return;
      return set(TokenClass::Other, '.', 1);
    case '&':
      if (next == '&') return set(TokenClass::EndOfText, 255, 0);
      return set(TokenClass::Macro, 12, 1);
    case 0:
    case '\r':
    case '\n':
    case '|': return set(TokenClass::EndOfText, 255, 0);
    case 26: return set(TokenClass::EndOfFile, 253, 1);
    case '!':
    case ':':
    case '@':
    case '?': {
      // These symbols are commands in any keyword mode, and like a command word they make the
      // following words be looked up as clauses.
      mode_ = KeywordMode::Clauses;
      if (c == '?' && next == '?') return set(TokenClass::Command, 56, 2);
      const int value = c == '!' ? 71 : c == ':' ? 117 : c == '@' ? 35 : 42;
      return set(TokenClass::Command, value, 1);
    }
    default: return set(TokenClass::Other, c, 1);
  }
}

// Digits with at most one decimal point; the point belongs to the number only
// when the character after it is not a letter (so "1.AND." is 1, then .AND.).
void Tokenizer::scan_number() {
  std::size_t p = token_.start;
  bool point_seen = false;
  for (;;) {
    const unsigned char c = at(p);
    if (is_digit(c)) {
      ++p;
    } else if (c == '.' && !point_seen && !is_letter(at(p + 1))) {
      // A second point ends the number: "1.2.3" gives "1.2" with value 3, then ".3" with value 2.
      point_seen = true;
      ++p;
    } else {
      break;
    }
  }
  const std::size_t length = p - token_.start;
  set(TokenClass::Number, static_cast<int>(length), length);
}

// ".T.", ".AND." and the like, in either case.  Returns false, leaving the
// token untouched, when the point does not begin one of them.
bool Tokenizer::scan_dot_word() {
  std::size_t p = token_.start + 1;
  // Collected in a local, so a failed match changes nothing and scan() can still return the point
  // alone. On a match the text is rebuilt in upper case: ".and." becomes ".AND.".
  std::string word;
  while (is_letter(at(p))) word += to_upper(at(p++));
  if (word.empty() || at(p) != '.') return false;
  for (const DotWord& entry : dot_words) {
    if (entry.word == word) {
      token_.kind = entry.kind;
      token_.value = entry.value;
      token_.text = "." + word + ".";
      position_ = p + 1;
      return true;
    }
  }
  return false;
}

// The characters between the delimiters, copied unchanged.
void Tokenizer::scan_string(char closing) {
  // There is no escape character, and line ends are taken in like other characters. For "ab" in
  // quotes at offset 0, first is 1, p stops at 3, the value is 2 and scanning resumes at 4.
  const std::size_t first = token_.start + 1;
  std::size_t p = first;
  while (at(p) != 0 && at(p) != static_cast<unsigned char>(closing)) ++p;
  token_.text.assign(source_.substr(first, p - first));
  if (at(p) == 0) {
    token_.kind = TokenClass::Malformed;
    token_.value = 254;
    token_.error = unterminated_string_error;
    // Stays on the terminating zero, so the token after the malformed one is the end of the text.
    position_ = p;
    return;
  }
  token_.kind = TokenClass::String;
  token_.value = static_cast<int>(p - first);
  position_ = p + 1;
}

// "{...}": the text between the braces.  Unterminated, the token is malformed
// with no error number; the compiler reports it.
void Tokenizer::scan_date() {
  // The content is not checked here; even "{}" gives a date token, with empty text.
  const std::size_t first = token_.start + 1;
  std::size_t p = first;
  while (at(p) != 0 && at(p) != '}') ++p;
  token_.text.assign(source_.substr(first, p - first));
  if (at(p) == 0) {
    token_.kind = TokenClass::Malformed;
    token_.value = 254;
    position_ = p;
    return;
  }
  token_.kind = TokenClass::Date;
  token_.value = 10;
  position_ = p + 1;
}

void Tokenizer::scan_name() {
  std::size_t p = token_.start;
  std::string& text = token_.text;
  bool compound = false;
  for (;;) {
    const unsigned char c = at(p);
    if (is_name_char(c)) {
      text += to_upper(c);
      ++p;
    } else if (c == '-' && at(p + 1) == '>') {
      // Needs both characters: "A->B" is one compound name, whereas "A-B" is a name, a minus and a
      // name.
      text += "->";
      p += 2;
      compound = true;
    } else if (c == ':' || (c == '\\' && !logical_letters_)) {
      // With the logical letters off, "C:\DATA.DBF" gives the compound name "C:\DATA"; the point
      // ends it.
      text += static_cast<char>(c);
      ++p;
      compound = true;
    } else {
      break;
    }
  }
  position_ = p;
  token_.kind = TokenClass::Name;
  token_.value = 7;
  // Leaves before the checks on the following character, so a bracket after a compound name is not
  // consumed.
  if (compound) return;

  const std::size_t after = skip_blanks(p);
  const unsigned char follower = at(after);
  // Remembered because a command hit switches mode_ inside lookup_keyword(), and the array case
  // below has to know the earlier mode and put it back.
  const KeywordMode looked_up_in = mode_;
  if (lookup_keyword(text)) {
    if (token_.kind == TokenClass::Function && follower != '(') {
      // A function word without "(" is a name, and one followed by "[" an
      // element of an array of that name (DATE[1]).
      token_.kind = TokenClass::Name;
      token_.value = 7;
      if (follower == '[') {
        token_.subscript_consumed = true;
        // Counts from after the blanks, so "DATE [1]" is treated like "DATE[1]".
        position_ = after + 1;
      }
    } else if (token_.kind == TokenClass::Command && looked_up_in == KeywordMode::Commands && at(p) == '[') {
      // A statement word directly followed by "[" where a statement starts
      // is an array element (TOTAL[1] = 5), not the statement.
      token_.kind = TokenClass::Name;
      token_.value = 7;
      token_.subscript_consumed = true;
      // Only a "[" with no blank before it counts here. In "TOTAL [1]" a statement word stays a
      // command, and "[1]" is then scanned as a string.
      position_ = p + 1;
      mode_ = looked_up_in;
    }
    return;
  }
  // Reached only when the current table does not know the word, so a keyword spelled Y or N would
  // win over the logical literal.
  if (logical_letters_ && (text == "Y" || text == "N")) {
    token_.kind = TokenClass::Logical;
    token_.value = text == "Y" ? 1 : 0;
    return;
  }
  if (follower == '[') {
    token_.subscript_consumed = true;
    position_ = after + 1;
  } else if (follower == '(') {
    // Outside function mode "(" opens a subscript just as "[" does. In function mode it is left as
    // the next token, whether the name is accepted or malformed, and the malformed token keeps
    // error 0 and the name as its text.
    if (mode_ != KeywordMode::Functions) {
      token_.subscript_consumed = true;
      position_ = after + 1;
    } else if (!user_functions_allowed_) {
      token_.kind = TokenClass::Malformed;
      token_.value = 254;
    }
  }
}

}  // namespace kor::expr
