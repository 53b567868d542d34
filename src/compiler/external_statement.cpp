// Declarations of library functions and their calls.
//
//   EXTERNAL PFUNCTION name DLL library result
//   EXTERNAL CFUNCTION name DLL library result
//
// declare a function of a shared library that the program then calls by its
// name like a built-in function: name(arguments).  PFUNCTION is the
// convention of the Windows API (the exported name is used as written);
// CFUNCTION the C convention (the name gets its leading underscore when the
// library is searched).  The library is a file name as written or a quoted
// text; the result is STRING, DOUBLE, INTEGER or LONG.  Each keyword may be
// cut to four letters.  The declarations are read before the code, so a call
// may come before its declaration.  The exported name keeps its spelling;
// calls compare it without regard to case.
//
// The library table of the program file gets one row per declaration:
//   naming        1 for PFUNCTION, 0 for CFUNCTION
//   result kind   0 STRING, 1 DOUBLE, 2 INTEGER, 3 LONG
// A call compiles to its arguments, the Integer 0x4000 + row, the Integer
// argument count and clause 516.
#include <cctype>
#include <cstring>

#include "compiler/compiler_state.h"

namespace kor::compiler {

namespace {

std::string upper(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// A word as written, or its abbreviation of four letters or more.
bool is_keyword(const std::string& word, const char* keyword) {
  std::string w = upper(word);
  size_t n = std::strlen(keyword);
  if (w.size() == n) return w == keyword;
  return w.size() >= 4 && w.size() < n && std::strncmp(keyword, w.c_str(), w.size()) == 0;
}

// Splits the text after EXTERNAL into words; a quoted text (" ' or [ ])
// is one word without its quotes.
bool split_words(const std::string& text, std::vector<std::string>& words) {
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c == '"' || c == '\'' || c == '[') {
      char close = c == '[' ? ']' : c;
      size_t end = text.find(close, i + 1);
      if (end == std::string::npos) return false;
      words.push_back(text.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    words.push_back(text.substr(i, end - i));
    i = end;
  }
  return true;
}

bool is_identifier(const std::string& s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

}  // namespace

void Compiler::declare_external(const std::string& text) {
  const char* form = "EXTERNAL PFUNCTION or CFUNCTION name DLL library STRING, DOUBLE, INTEGER or LONG";
  size_t first = 0;
  while (first < text.size() && text[first] != ' ' && text[first] != '\t') ++first;  // EXTERNAL itself
  std::vector<std::string> w;
  if (!split_words(text.substr(first), w)) fail("Unterminated string in EXTERNAL");
  if (w.size() != 5) fail(std::string("EXTERNAL must read: ") + form);
  uint16_t naming;
  if (is_keyword(w[0], "PFUNCTION"))
    naming = 1;
  else if (is_keyword(w[0], "CFUNCTION"))
    naming = 0;
  else
    fail("EXTERNAL needs PFUNCTION or CFUNCTION: " + w[0]);
  const std::string& name = w[1];
  if (!is_identifier(name)) fail("EXTERNAL: not a function name: " + name);
  if (!is_keyword(w[2], "DLL")) fail("EXTERNAL: DLL expected before the library: " + w[2]);
  const std::string& library = w[3];
  if (library.empty()) fail("EXTERNAL: library name missing");
  uint16_t result;
  if (is_keyword(w[4], "STRING"))
    result = 0;
  else if (is_keyword(w[4], "DOUBLE"))
    result = 1;
  else if (is_keyword(w[4], "INTEGER"))
    result = 2;
  else if (is_keyword(w[4], "LONG"))
    result = 3;
  else
    fail("EXTERNAL needs the result: STRING, DOUBLE, INTEGER or LONG: " + w[4]);
  // A name the tokenizer reads as a built-in function could never be called.
  kor::expr::Tokenizer t;
  std::string call = name + "(";
  t.set_source(call);
  t.set_mode(kor::expr::KeywordMode::Functions);
  if (t.next_token().kind == TokenClass::Function)
    fail("EXTERNAL: " + upper(name) + " is a built-in function");
  std::string key = upper(name);
  if (libraries_.count(key)) fail("EXTERNAL: " + key + " is declared twice");
  libraries_[key] = static_cast<uint16_t>(0x4000 + b_.add_dll(name, library, naming, result));
}

int Compiler::library_function(std::string_view name) const {
  auto it = libraries_.find(std::string(name));
  return it == libraries_.end() ? -1 : it->second;
}

void Compiler::emit_library_call(int number, int arguments) {
  emit_integer(static_cast<uint16_t>(number));
  emit_integer(static_cast<uint16_t>(arguments));
  emit(clause::kCallDll);
}

}  // namespace kor::compiler
