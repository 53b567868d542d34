/*
 * Turns program source into numbered statements. A first pass cuts the bytes into physical lines
 * and evens out blanks; a second drops comments and joins lines continued by ";". Lines inside a
 * text block bypass both steps and keep their blanks. A joined statement carries the number of its
 * first physical line, counted from 1.
 */
#include "compiler/source_reader.h"

#include <cctype>

namespace kor::compiler {

namespace {

std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return s.substr(a, b - a);
}

// Removes an "&&" comment that is not inside a string literal.
std::string strip_comment(const std::string& s) {
  char quote = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // Inside a string just its own closing mark matters, so "a && b" in quotes is kept whole.
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'')
      quote = c;
    else if (c == '[') {
      // "[" opens a string only where a value may start; subscripts follow a name.
      size_t j = i;
      while (j > 0 && s[j - 1] == ' ') --j;
      // In A[1] the bracket follows a name and is a subscript; in x = [a && b] it follows "=" and
      // opens a string, so the "&&" stays.
      bool after_value = j > 0 && (std::isalnum(static_cast<unsigned char>(s[j - 1])) || s[j - 1] == ']' ||
                                   s[j - 1] == ')' || s[j - 1] == '_');
      if (!after_value) quote = ']';
    } else if (c == '&' && i + 1 < s.size() && s[i + 1] == '&') {
      return s.substr(0, i);
    }
  }
  return s;
}

// The whole run of letters is compared, so a line starting with NOTES is not a comment.
bool is_comment_line(const std::string& t) {
  if (t.empty()) return false;
  if (t[0] == '*') return true;
  if (t.size() >= 4) {
    std::string w;
    for (size_t i = 0; i < t.size() && std::isalpha(static_cast<unsigned char>(t[i])); ++i)
      w += static_cast<char>(std::toupper(static_cast<unsigned char>(t[i])));
    if (w == "NOTE") return true;
  }
  return t.size() >= 2 && t[0] == '&' && t[1] == '&';
}

// The first word of a line, upper case, and whether only blanks or a
// comment follow it.
std::string first_word(const std::string& t, bool* alone) {
  size_t i = 0;
  std::string w;
  while (i < t.size() && std::isalpha(static_cast<unsigned char>(t[i])))
    w += static_cast<char>(std::toupper(static_cast<unsigned char>(t[i++])));
  while (i < t.size() && t[i] == ' ') ++i;
  *alone = i == t.size() || t.compare(i, 2, "&&") == 0;
  return w;
}

// A line such as TEXT = 1 has more after the word and stays an ordinary statement.
bool opens_text_block(const std::string& t) {
  bool alone = false;
  return first_word(t, &alone) == "TEXT" && alone;
}

bool closes_text_block(const std::string& t) {
  bool alone = false;
  std::string w = first_word(t, &alone);
  // Accepts ENDTEXT cut to four letters or more: ENDT matches, END and ENDIF do not.
  return w.size() >= 4 && w.size() <= 7 && std::string("ENDTEXT").compare(0, w.size(), w) == 0;
}

}  // namespace

std::vector<SourceLine> read_source_lines(const std::string& source) {
  std::vector<std::string> physical;
  std::string cur;
  for (size_t i = 0; i < source.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(source[i]);
    // Byte 0x1A ends the source; what stands before it on the same line is still kept.
    if (c == 0x1A) break;
    if (c == '\n') {
      physical.push_back(cur);
      cur.clear();
      continue;
    }
    // Dropped so that CR LF ends a line once; a CR alone does not end one.
    if (c == '\r') continue;
    if (c == '\t' || c == 0x8D) c = ' ';
    cur.push_back(static_cast<char>(c));
  }
  if (!cur.empty()) physical.push_back(cur);

  std::vector<SourceLine> lines;
  SourceLine pending;
  bool continuing = false;
  bool in_text = false;
  for (size_t n = 0; n < physical.size(); ++n) {
    std::string t = trim(physical[n]);
    if (in_text) {
      if (!closes_text_block(t)) {
        lines.push_back(SourceLine{static_cast<int>(n + 1), physical[n], true});
        continue;
      }
      // The closing line goes on below and is stored as a statement of its own.
      in_text = false;
    }
    if (!continuing && opens_text_block(t)) {
      lines.push_back(SourceLine{static_cast<int>(n + 1), "TEXT", false});
      in_text = true;
      continue;
    }
    // Within a continued statement a leading "*" can be a multiplication, so the line is not
    // skipped there.
    if (!continuing && is_comment_line(t)) continue;
    // The comment goes first, so a ";" before "&&" still continues the line and one inside the
    // comment does not.
    t = trim(strip_comment(t));
    if (!continuing) {
      pending = SourceLine{};
      pending.number = static_cast<int>(n + 1);
    }
    bool more = !t.empty() && t.back() == ';';
    if (more) t = trim(t.substr(0, t.size() - 1));
    // "? a, ;" followed by "b" becomes "? a, b". The added blank also means a word cannot be split
    // over two lines.
    if (continuing && !pending.text.empty() && !t.empty()) pending.text += ' ';
    pending.text += t;
    continuing = more;
    // An empty line after a continued one ends the statement; blank lines elsewhere store nothing.
    if (!continuing && !pending.text.empty()) lines.push_back(pending);
  }
  // A source whose last line ends in ";" still delivers what was gathered.
  if (continuing && !pending.text.empty()) lines.push_back(pending);
  return lines;
}

}  // namespace kor::compiler
