// Statements: each source line becomes one or more statement records.
#include <cctype>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "compiler/compiler_state.h"
#include "expr/date_math.h"

namespace kor::compiler {

namespace arith = kor::expr::arithmetic;
namespace rel = kor::expr::relational;

Compiler::Compiler(const std::string& source, const std::string& program_name, ProcedureFileReader reader,
                   LayoutFileReader read_layout)
    : source_(source),
      program_name_(program_name),
      routine_(program_name),
      read_procedure_file_(std::move(reader)),
      read_layout_(std::move(read_layout)) {
  tok_.set_user_functions_allowed(true);
}

void Compiler::fail(const std::string& message) {
  throw CompileError(line_, message, file_);
}

// --- records -------------------------------------------------------------

void Compiler::begin_record() {
  record_start_ = b_.position();
  emit(0);  // the length, patched by end_record
  emit(item::kPoolString);
  emit(b_.pool_text(routine_));
  emit(clause::kRoutineName);
  emit(clause::kLineNumber);
  emit(static_cast<uint16_t>(line_));
  if (!trailing_area_.empty()) {
    // The statement's IN clause comes first, so that the names of the
    // record are looked up in that area.
    std::string area = std::move(trailing_area_);
    trailing_area_.clear();
    emit_area_operand(area);
  }
}

// "IN name" closing a database statement is its area clause, not the IN
// operator of an expression before it: the words are cut from the text
// and the area goes into the statement's first record.
void Compiler::take_trailing_in_clause() {
  const size_t resume = tok_.has_pushed_back() ? tok_.current().start : tok_.peek_position();
  std::string_view s = tok_.source();
  size_t end = s.size();
  while (end > resume && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
  size_t word = end;
  auto name_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  while (word > resume && name_char(s[word - 1])) --word;
  if (word == end || word == resume) return;
  size_t gap = word;
  while (gap > resume && (s[gap - 1] == ' ' || s[gap - 1] == '\t')) --gap;
  if (gap == word || gap < resume + 2) return;
  size_t in = gap - 2;
  if (std::toupper(static_cast<unsigned char>(s[in])) != 'I' ||
      std::toupper(static_cast<unsigned char>(s[in + 1])) != 'N')
    return;
  if (in > resume && s[in - 1] != ' ' && s[in - 1] != '\t') return;
  std::string area(s.substr(word, end - word));
  for (char& c : area) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  text_ = std::string(s.substr(0, in));
  tok_.set_source(text_);
  tok_.rewind(std::min(resume, text_.size()));
  trailing_area_ = area;
}

void Compiler::end_record() {
  emit(kEndItem);
  // Word offsets into the code are 16 bits, and its size in bytes too.
  if (b_.code().size() * 2 > 0xFFFF) fail("program code is larger than 65535 bytes");
  b_.patch(record_start_, static_cast<uint16_t>(b_.position() - record_start_));
}

uint16_t Compiler::emit_target_placeholder() {
  emit(item::kInteger);
  uint16_t at = b_.position();
  emit(0);
  return at;
}

void Compiler::emit_jump_record(uint16_t target) {
  begin_record();
  emit_integer(target);
  emit(item::kJump);
  end_record();
}

uint16_t Compiler::emit_forward_jump_record() {
  begin_record();
  uint16_t at = emit_target_placeholder();
  emit(item::kJump);
  end_record();
  return at;
}

std::vector<uint16_t> Compiler::cut_code(uint16_t from) {
  std::vector<uint16_t> words(b_.code().begin() + from, b_.code().end());
  b_.code().resize(from);
  return words;
}

Compiler::CodePiece Compiler::cut_piece(uint16_t from) {
  CodePiece piece;
  const uint16_t to = b_.position();
  for (auto& [name, places] : entry_fixups_)
    for (size_t k = 0; k < places.size();)
      if (places[k] >= from && places[k] < to) {
        piece.fixups.emplace_back(name, static_cast<uint16_t>(places[k] - from));
        places.erase(places.begin() + static_cast<std::ptrdiff_t>(k));
      } else {
        ++k;
      }
  piece.words = cut_code(from);
  return piece;
}

void Compiler::paste_piece(const CodePiece& piece) {
  const uint16_t to = b_.position();
  for (const auto& [name, offset] : piece.fixups)
    entry_fixups_[name].push_back(static_cast<uint16_t>(to + offset));
  for (uint16_t w : piece.words) emit(w);
}

void Compiler::paste_code(const std::vector<uint16_t>& words, uint16_t cut_from) {
  uint16_t to = b_.position();
  for (auto& [name, places] : entry_fixups_)
    for (uint16_t& at : places)
      if (at >= cut_from && at < cut_from + words.size()) at = static_cast<uint16_t>(at - cut_from + to);
  for (uint16_t w : words) emit(w);
}

// A record that jumps forward when the expression that follows is false;
// returns the fix-up position of the target.
uint16_t Compiler::emit_condition_record() {
  begin_record();
  uint16_t at = emit_target_placeholder();
  compile_expression();
  emit(item::kJumpIfFalse);
  end_record();
  return at;
}

// --- tokens ----------------------------------------------------------------

const Token& Compiler::next() {
  return tok_.next_token();
}

const Token& Compiler::peek() {
  const Token& t = tok_.next_token();
  tok_.push_back();
  return t;
}

bool Compiler::at_end() {
  TokenClass k = peek().kind;
  return k == TokenClass::EndOfText || k == TokenClass::EndOfFile;
}

// A word of the source against a keyword: the whole keyword, or its first
// four or more letters.
static bool word_matches(const std::string& w, const char* keyword) {
  size_t n = std::strlen(keyword);
  if (w.size() == n) return w == keyword;
  return w.size() >= 4 && w.size() < n && std::strncmp(keyword, w.c_str(), w.size()) == 0;
}

bool Compiler::is_word(const Token& t, const char* keyword) const {
  if (t.kind != TokenClass::Name && t.kind != TokenClass::Clause && t.kind != TokenClass::Command &&
      t.kind != TokenClass::Function && t.kind != TokenClass::LogicalOperator)
    return false;
  return word_matches(t.text, keyword);
}

bool Compiler::accept_word(const char* keyword) {
  const Token& t = next();
  if (is_word(t, keyword)) return true;
  back();
  return false;
}

void Compiler::expect_word(const char* keyword) {
  if (!accept_word(keyword)) fail(std::string(keyword) + " expected");
}

bool Compiler::accept_char(int ch) {
  const Token& t = next();
  bool hit = false;
  switch (ch) {
    case '(': hit = t.kind == TokenClass::Arithmetic && t.value == arith::open_paren; break;
    case ')': hit = t.kind == TokenClass::Arithmetic && t.value == arith::close_paren; break;
    case '=': hit = t.kind == TokenClass::Relational && t.value == rel::equal; break;
    default: hit = t.kind == TokenClass::Other && t.value == ch; break;
  }
  if (!hit) back();
  return hit;
}

void Compiler::expect_char(int ch, const char* what) {
  if (!accept_char(ch)) fail(std::string(what) + " expected");
}

std::string Compiler::rest_of_line() {
  // From the start of the next token (which may have been looked at already).
  size_t p = peek().start;
  std::string_view s = tok_.source();
  std::string r(p < s.size() ? s.substr(p) : std::string_view());
  while (!r.empty() && r.front() == ' ') r.erase(0, 1);
  while (!r.empty() && r.back() == ' ') r.pop_back();
  tok_.set_source("");
  return r;
}

// A file or directory name operand, pushed as a text: a name as written up
// to the next blank, a quoted text, "&name" pieces substituted when the code
// runs, or a parenthesised expression whose value is the name.
void Compiler::push_name_operand() {
  const Token& t = peek();
  if (t.kind == TokenClass::Arithmetic && t.value == arith::open_paren) {
    compile_expression();
    return;
  }
  if (t.kind == TokenClass::String) {
    next();
    emit_string(t.text);
    return;
  }
  if (t.kind == TokenClass::EndOfText) fail("File name expected");
  size_t p = t.start;
  std::string_view s = tok_.source();
  while (p < s.size() && s[p] == ' ') ++p;
  size_t e = p;
  while (e < s.size() && s[e] != ' ') ++e;
  std::string name(s.substr(p, e - p));
  tok_.set_source(s.substr(e));
  if (name.find('&') != std::string::npos)
    compile_macro_text(name);
  else
    emit_string(name);
}

// Ends a statement whose rest is a comment (text after ENDIF and the like).
static void drop_rest(kor::expr::Tokenizer& t) {
  t.set_source("");
}

// --- the program -----------------------------------------------------------

// The file name of "SET PROCEDURE TO name" (empty when the line is none).
static std::string procedure_file_of(const std::string& line) {
  kor::expr::Tokenizer t;
  t.set_source(line);
  t.set_mode(kor::expr::KeywordMode::Commands);
  const Token& set = t.next_token();
  if (set.kind != TokenClass::Command || set.value != 50) return {};
  t.set_mode(kor::expr::KeywordMode::Functions);
  auto word = [&](const char* keyword) {
    const Token& w = t.next_token();
    return w.kind != TokenClass::EndOfText && word_matches(w.text, keyword);
  };
  if (!word("PROCEDURE") || !word("TO")) return {};
  std::string name(t.source().substr(t.peek_position()));
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
    name = name.substr(1, name.size() - 2);
  return name;
}

void Compiler::add_procedure_file(const std::string& written) {
  std::string name = written;
  size_t base = name.find_last_of("\\/:");
  base = base == std::string::npos ? 0 : base + 1;
  if (name.find('.', base) == std::string::npos) name += ".PRG";
  for (const ProcedureFile& f : procedure_files_)
    if (f.name == name) return;
  std::optional<std::string> text = read_procedure_file_ ? read_procedure_file_(name) : std::nullopt;
  if (!text) fail("Procedure file " + name + " not found");
  procedure_files_.push_back({name, read_source_lines(*text)});
}

// Names declared as arrays anywhere in the lines (name(i) is then an
// element), and the library functions that EXTERNAL declares.
void Compiler::scan_declarations(const std::vector<SourceLine>& lines) {
  for (const SourceLine& l : lines) {
    if (l.text_block) continue;
    kor::expr::Tokenizer t;
    t.set_source(l.text);
    t.set_mode(kor::expr::KeywordMode::Commands);
    const Token& first = t.next_token();
    if (first.kind == TokenClass::Command && first.value == 109) {
      line_ = l.number;
      declare_external(l.text);  // library functions are known to every line
      continue;
    }
    bool declare = first.kind == TokenClass::Command && first.value == 85;
    bool dimension = first.kind == TokenClass::Name && is_word(first, "DIMENSION");
    if (!declare && !dimension) continue;
    std::string rest = l.text.substr(std::min(l.text.size(), first.text.size()));
    size_t i = 0;
    while (i < rest.size()) {
      while (i < rest.size() && !std::isalpha(static_cast<unsigned char>(rest[i])) && rest[i] != '_') ++i;
      std::string name;
      while (i < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[i])) || rest[i] == '_'))
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(rest[i++])));
      if (!name.empty()) arrays_.insert(name.substr(0, 10));
      int depth = 0;
      while (i < rest.size() && !(depth == 0 && rest[i] == ',')) {
        if (rest[i] == '[' || rest[i] == '(') ++depth;
        if (rest[i] == ']' || rest[i] == ')') --depth;
        ++i;
      }
      ++i;
    }
  }
}

std::vector<uint8_t> Compiler::run() {
  std::vector<SourceLine> lines = read_source_lines(source_);
  // SET PROCEDURE TO: the files are read before anything is compiled, so
  // that their routines and arrays are known to the calls.
  for (const SourceLine& l : lines) {
    if (l.text_block) continue;
    std::string name = procedure_file_of(l.text);
    if (name.empty()) continue;
    line_ = l.number;
    add_procedure_file(name);
  }
  scan_declarations(lines);
  for (const ProcedureFile& f : procedure_files_) scan_declarations(f.lines);
  for (const SourceLine& l : lines) compile_line(l);
  if (!blocks_.empty()) {
    line_ = blocks_.back().line;
    fail("Structure not closed (missing ENDIF, ENDDO, ENDCASE or NEXT)");
  }
  if (in_routine_) close_routine();
  if (!main_closed_) close_main();
  // The routines of the procedure files; lines before the first routine
  // of a file are not part of it.
  for (const ProcedureFile& f : procedure_files_) {
    file_ = f.name;
    for (const SourceLine& l : f.lines) {
      if (!in_routine_) {
        if (l.text_block) continue;
        kor::expr::Tokenizer t;
        t.set_source(l.text);
        t.set_mode(kor::expr::KeywordMode::Commands);
        const Token& first = t.next_token();
        if (!(first.kind == TokenClass::Command && (first.value == 92 || first.value == 87))) continue;
      }
      compile_line(l);
    }
    if (!blocks_.empty()) {
      line_ = blocks_.back().line;
      fail("Structure not closed (missing ENDIF, ENDDO, ENDCASE or NEXT)");
    }
    if (in_routine_) close_routine();
  }
  file_.clear();
  emit_forms();
  // Routines called before their definition, or not defined here.
  for (auto& [name, places] : entry_fixups_) {
    auto it = routines_.find(name);
    if (it == routines_.end()) continue;
    for (uint16_t at : places) {
      // Replace "9 name, 502 0, 577" by "5 entry" and no-operation clauses.
      b_.patch(at, item::kInteger);
      b_.patch(at + 1, it->second);
      b_.patch(at + 2, clause::kFiller);
      b_.patch(at + 3, clause::kFiller);
      b_.patch(at + 4, clause::kFiller);
    }
  }
  return b_.image();
}

void Compiler::close_main() {
  // The main code ends with a RETURN, so that a program file called by DO
  // goes back to its caller when it runs off its end.
  begin_record();
  emit(op::kReturn);
  end_record();
  uint16_t end = b_.position();
  emit(2);
  emit(kEndProgram);
  for (uint16_t at : end_fixups_) b_.patch(at, end);
  end_fixups_.clear();
  main_closed_ = true;
}

void Compiler::close_routine() {
  begin_record();
  if (in_function_) {
    emit(item::kLogical);
    emit(1);
  }
  emit(op::kReturn);
  end_record();
  in_routine_ = false;
}

void Compiler::compile_line(const SourceLine& line) {
  line_ = line.number;
  if (line.text_block) {
    // A line of a TEXT block: written as a ? line.
    begin_record();
    emit(op::kNewLine);
    emit_integer(-1);
    emit_integer(0);
    emit_integer(-1);
    emit(item::kBlock);
    uint16_t start = b_.position();
    emit(10);
    emit(0);
    emit_string(line.text);
    emit(kEndItem);
    b_.patch(start + 1, static_cast<uint16_t>(b_.position() - start - 1));
    emit(item::kFlagWord);
    emit(1);
    emit(op::kOutputList);
    end_record();
    return;
  }
  text_ = line.text;
  trailing_area_.clear();
  tok_.set_source(text_);
  tok_.set_mode(kor::expr::KeywordMode::Commands);
  Token first = next();
  if (first.kind == TokenClass::EndOfText) return;
  // The rest of the line is read with the function keywords: clause words
  // such as TO and WITH then come as names and are compared by their text.
  tok_.set_mode(kor::expr::KeywordMode::Functions);
  try {
    statement(first);
  } catch (const std::length_error& e) {
    fail(e.what());  // the constant pool ran full on this line
  }
  if (!at_end()) {
    const Token& t = peek();
    if (t.kind == TokenClass::Command && t.text == "!") not_this_language("The operator !");
    fail("Unexpected text: " + (t.text.empty() ? std::string(1, static_cast<char>(t.value)) : t.text));
  }
}

// A construct of other languages of this family: the source error says so.
void Compiler::not_this_language(const std::string& construct) {
  fail(construct + " is not part of this language");
}

Compiler::Block& Compiler::innermost(Block::Kind kind, const char* statement) {
  if (blocks_.empty() || blocks_.back().kind != kind)
    fail(std::string(statement) + " without its opening statement");
  return blocks_.back();
}

void Compiler::simple(int opcode) {
  begin_record();
  emit(static_cast<uint16_t>(opcode));
  end_record();
}

// A macro where a variable name stands: the text after "&" up to a blank
// or "=" is built when the code runs and turned into a name reference.
void Compiler::macro_name_reference() {
  size_t p = tok_.peek_position();
  std::string_view src = tok_.source();
  size_t e = p;
  while (e < src.size() && src[e] != ' ' && src[e] != '=' && src[e] != ',') ++e;
  compile_macro_text("&" + std::string(src.substr(p, e - p)));
  emit(clause::kNameOfText);
  tok_.set_source(src.substr(e));
}

// Whether the name token is directly followed by "&": the name is built from
// it and the macro when the statement runs (N&CENTENA).
bool Compiler::name_continues_with_macro(const Token& t) const {
  if (t.kind != TokenClass::Name || t.subscript_consumed) return false;
  std::string_view s = tok_.source();
  size_t p = t.start + t.text.size();
  return p + 1 < s.size() && s[p] == '&' &&
         (std::isalpha(static_cast<unsigned char>(s[p + 1])) || s[p + 1] == '_');
}

// The end of a name built with macros from p on: name characters, "&name"
// and the "." that ends a macro name.
size_t Compiler::built_name_end(size_t p) const {
  std::string_view s = tok_.source();
  auto name_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  while (p < s.size()) {
    if (name_char(s[p])) {
      ++p;
    } else if (s[p] == '&' && p + 1 < s.size() &&
               (std::isalpha(static_cast<unsigned char>(s[p + 1])) || s[p + 1] == '_')) {
      ++p;
      while (p < s.size() && name_char(s[p])) ++p;
      if (p < s.size() && s[p] == '.') ++p;
    } else {
      break;
    }
  }
  return p;
}

// A reference to the variable named by a built name starting with the token.
void Compiler::built_name_reference(const Token& t) {
  std::string_view s = tok_.source();
  size_t e = built_name_end(t.start);
  compile_macro_text(std::string(s.substr(t.start, e - t.start)));
  emit(clause::kNameOfText);
  tok_.set_source(s.substr(e));
}

void Compiler::statement(const Token& first) {
  if (name_continues_with_macro(first)) {
    // v&c = expression
    begin_record();
    built_name_reference(first);
    expect_char('=', "=");
    compile_expression();
    emit(op::kAssign);
    end_record();
    return;
  }
  if (first.kind == TokenClass::Macro) {
    // &name = expression
    begin_record();
    macro_name_reference();
    expect_char('=', "=");
    compile_expression();
    emit(op::kAssign);
    end_record();
    return;
  }
  if (first.kind == TokenClass::Name && first.text == "CD" &&
      !(first.subscript_consumed ? arrays_.count("CD") > 0
                                 : peek().kind == TokenClass::Relational && peek().value == rel::equal)) {
    // CD as CHDIR; "CD (d)" took its "(" as a subscript: the operand starts there.
    if (first.subscript_consumed) {
      std::string_view s = tok_.source();
      size_t p = first.start + first.text.size();
      while (p < s.size() && s[p] == ' ') ++p;
      tok_.set_source(s.substr(p));
    }
    st_cd();
    return;
  }
  if (first.kind == TokenClass::Name && first.subscript_consumed && consumed_bracket(first) == '(' &&
      !arrays_.count(first.text) && !call_is_assigned(first)) {
    // A function called for its effect (INKEY(0), a user-defined function):
    // the call, then its value is dropped.
    tok_.set_source(tok_.source().substr(first.start));
    begin_record();
    compile_expression();
    emit(op::kEvaluate);
    end_record();
    return;
  }
  // name = expression, name[i] = expression: assignment, whatever the name.
  if (first.kind == TokenClass::Name || first.kind == TokenClass::Command ||
      first.kind == TokenClass::Function) {
    if (first.subscript_consumed ||
        (first.kind == TokenClass::Name && peek().kind == TokenClass::Relational &&
         peek().value == rel::equal) ||
        (first.kind != TokenClass::Name && peek().kind == TokenClass::Relational &&
         peek().value == rel::equal)) {
      assignment(first);
      return;
    }
  }
  if (first.kind == TokenClass::Command && arrays_.count(first.text)) {
    // A statement word that names an array, directly followed by "(": an
    // element assignment (TOTAL(1) = 5).
    std::string_view s = tok_.source();
    size_t p = first.start + first.text.size();
    if (p < s.size() && s[p] == '(') {
      assignment(first);
      return;
    }
  }
  if (first.kind == TokenClass::Name && (first.text == "LOCAL" || first.text == "STATIC") &&
      peek().kind == TokenClass::Name)
    not_this_language(first.text);
  if (first.kind == TokenClass::Name && is_word(first, "DIMENSION")) {
    st_declare();
    return;
  }
  if (first.kind == TokenClass::Name) {
    // name(i) = expression where name is an array.
    if (arrays_.count(first.text) && peek().kind == TokenClass::Arithmetic &&
        peek().value == arith::open_paren) {
      assignment(first);
      return;
    }
    fail("Unknown command " + first.text);
  }
  if (first.kind != TokenClass::Command) fail("Unknown command " + first.text);
  const std::string& w = first.text;
  switch (first.value) {
    case 2:  // APPEND BLANK (APPEND FROM names a file, which may be called "in")
      if (is_word(peek(), "BLANK")) take_trailing_in_clause();
      break;
    case 1:   // DISPLAY
    case 11:  // REPLACE
    case 14:  // DELETE
    case 15:  // GO, GOTO
    case 16:  // RECALL
    case 19:  // SUM
    case 26:  // SKIP
    case 30:  // LOCATE
    case 51:  // COUNT
    case 55:  // LIST
    case 65:  // COMMIT, FLUSH
    case 81:  // AVERAGE
    case 94:  // CALCULATE
      take_trailing_in_clause();
      break;
    default: break;
  }
  switch (first.value) {
    case 42: st_output(true); return;   // ?
    case 56: st_output(false); return;  // ??
    case 35: st_at(); return;           // @
    case 90: st_type(); return;
    case 77: st_dir(); return;
    case 20: st_if(); return;
    case 111: st_elseif(); return;
    case 21: st_else(); return;
    case 22: st_endif(); return;
    case 23: st_do(); return;
    case 25: st_enddo(); return;
    case 32: st_case(); return;
    case 33: st_otherwise(); return;
    case 34: st_endcase(); return;
    case 114: st_for(); return;
    case 118: st_next(); return;
    case 58: st_exit(); return;
    case 27: st_loop(); return;
    case 92: st_routine(false); return;
    case 87: st_routine(true); return;
    case 24: st_return(); return;
    case 73: st_scope(op::kPublic); return;
    case 74: st_scope(op::kPrivate); return;
    case 76: st_parameters(); return;
    case 85: st_declare(); return;
    case 46: st_release(); return;
    case 13: st_store(); return;
    case 60: st_step(op::kInc); return;
    case 61: st_step(op::kDec); return;
    case 47: st_save(); return;
    case 48: st_restore(); return;
    case 38: st_clear(); return;
    case 1: st_list(true); return;
    case 55: st_list(false); return;
    case 4: st_use(); return;
    case 3: st_select(); return;
    case 5:
      if (w == "CLOSE") {
        st_close();
        return;
      }
      break;
    case 15: st_go(); return;
    case 26: st_skip(); return;
    case 2: st_append(); return;
    case 98: st_insert(); return;
    case 11: st_replace(); return;
    case 14: st_delete_recall(true); return;
    case 16: st_delete_recall(false); return;
    case 30: st_locate(); return;
    case 31: simple(op::kContinueLocate); return;
    case 51: st_count(); return;
    case 19: st_statistics(op::kSum); return;
    case 94:  // CALCULATE, COMPUTE: [DEVIATION] expressions [scope] TO variables
      st_statistics(accept_deviation_word() ? op::kDeviation : op::kStatistics);
      return;
    case 81: st_statistics(op::kAverage); return;
    case 65: st_commit(); return;  // COMMIT, FLUSH
    case 0: st_create(); return;
    case 121: st_scan(); return;
    case 68: st_total(); return;
    case 18: st_join(); return;
    case 6: st_update(); return;
    case 72: st_merge(); return;
    case 120: st_fill(); return;
    case 122: st_endscan(); return;
    case 91: st_on(); return;
    case 50: st_set(); return;
    case 71: st_run(); return;
    case 28: st_file_pair(op::kRename); return;
    case 8:
      if (accept_word("STRUCTURE")) {
        st_copy_structure();
        return;
      }
      if (accept_word("RECORD")) {
        st_copy_record();
        return;
      }
      if (accept_word("TO")) {
        st_copy_to();
        return;
      }
      st_file_pair(op::kCopyFile);
      return;
    case 37: st_erase(); return;
    case 100: st_cd(); return;
    case 63: simple(op::kRetry); return;
    case 64: simple(op::kContinueAfterError); return;
    case 115: st_keyboard(); return;
    case 9: simple(op::kQuit); return;
    case 82: simple(op::kCancel); return;
    case 57: simple(op::kBeep); return;
    case 109: drop_rest(tok_); return;  // EXTERNAL: read before the code
    case 62: st_unlock(); return;
    case 70:                           // TEXT: its lines follow as ? lines
    case 86: drop_rest(tok_); return;  // ENDTEXT
    case 67: st_form(true); return;    // REPORT FORM
    case 88: st_form(false); return;   // LABEL FORM
    case 39: st_prompt(0); return;     // ACCEPT
    case 40: st_prompt(1); return;     // INPUT
    case 41: st_prompt(2); return;     // WAIT
    case 36: st_read(); return;        // READ
    case 110: fail("END is not a statement here");
    case 89:  // MENU
      if (accept_word("TO")) not_this_language("MENU TO");
      break;
    default: break;
  }
  if (index_statement(first)) return;
  fail("Statement not supported by this compiler: " + w);
}

// --- assignment and output -----------------------------------------------

// The bracket the tokenizer took with a name: "[" or "(".
char Compiler::consumed_bracket(const Token& t) const {
  return parser_.consumed_bracket(t);
}

// The reference to an element: the variable must hold an array when the
// statement runs (clause 530), else its value would be replaced.
void Compiler::emit_element_check(const std::string& name) {
  emit(item::kRef);
  emit(symbol_of(name));
  emit(clause::kArrayCheck);
}

// Whether "name(...)" at the start of a statement is followed by "=": then
// it is an element of an array declared elsewhere, being assigned.
bool Compiler::call_is_assigned(const Token& name) const {
  std::string_view s = tok_.source();
  size_t p = name.start + name.text.size();
  while (p < s.size() && s[p] == ' ') ++p;
  int depth = 0;
  char quote = 0;
  for (; p < s.size(); ++p) {
    char c = s[p];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      ++p;
      break;
    }
  }
  while (p < s.size() && s[p] == ' ') ++p;
  return p < s.size() && s[p] == '=';
}

void Compiler::assignment(const Token& name) {
  begin_record();
  std::string n = name.text;
  bool element = false;
  if (name.subscript_consumed) {
    compile_subscripts(consumed_bracket(name) == '(' ? ')' : ']');
    element = true;
  } else if (arrays_.count(n) && accept_char('(')) {
    compile_subscripts(')');
    element = true;
  }
  if (element) emit_element_check(n);
  emit(item::kRef);
  emit(symbol_of(n));
  expect_char('=', "=");
  compile_expression();
  emit(op::kAssign);
  end_record();
}

void Compiler::st_store() {
  begin_record();
  // The value first in the source, but the targets must lie below it.
  uint16_t value_start = b_.position();
  compile_expression();
  std::vector<uint16_t> value = cut_code(value_start);
  expect_word("TO");
  int targets = 0;
  do {
    const Token& t = next();
    if (t.kind == TokenClass::Macro) {
      macro_name_reference();
      ++targets;
      continue;
    }
    if (t.kind != TokenClass::Name && t.kind != TokenClass::Command && t.kind != TokenClass::Function)
      fail("Variable name expected");
    if (name_continues_with_macro(t)) {
      built_name_reference(t);
      ++targets;
      continue;
    }
    std::string n = t.text;
    if (t.subscript_consumed) {
      compile_subscripts(consumed_bracket(t) == '(' ? ')' : ']');
      emit_element_check(n);
    }
    emit(item::kRef);
    emit(symbol_of(n));
    ++targets;
  } while (accept_char(','));
  paste_code(value, value_start);
  emit(item::kFlagWord);
  emit(static_cast<uint16_t>(targets));
  emit(op::kAssign);
  end_record();
}

void Compiler::st_output(bool new_line) {
  begin_record();
  if (new_line) emit(op::kNewLine);
  int items = 0;
  tok_.set_mode(kor::expr::KeywordMode::Functions);
  if (!at_end()) {
    do {
      // The item's block is compiled first, then moved behind its column,
      // width and decimals.
      uint16_t item_start = b_.position();
      emit_block();
      std::vector<uint16_t> block = cut_code(item_start);
      if (accept_word("AT")) {
        compile_expression();
      } else {
        emit_integer(-1);
      }
      emit_integer(0);
      emit_integer(-1);
      paste_code(block, item_start);
      ++items;
    } while (accept_char(','));
  }
  emit(item::kFlagWord);
  emit(static_cast<uint16_t>(items));
  emit(op::kOutputList);
  end_record();
}

void Compiler::st_at() {
  begin_record();
  compile_expression();
  expect_char(',', ",");
  compile_expression();
  emit(op::kAtPosition);
  if (at_end()) {
    emit(op::kClearToEndOfRow);
  } else if (accept_word("SAY")) {
    compile_expression();
    if (accept_word("PICTURE")) {
      compile_expression();
      emit(clause::kTextA);
      emit(item::kFlagWord);
      emit(1);
    }
    emit(op::kSay);
    if (accept_word("GET")) st_get_clauses();
  } else if (accept_word("GET")) {
    st_get_clauses();
  } else if (accept_word("CLEAR")) {
    if (accept_word("TO")) {
      compile_expression();
      expect_char(',', ",");
      compile_expression();
      emit(op::kClearTo);
    } else {
      emit(op::kClearToEnd);
    }
  } else if (accept_word("TO")) {
    st_at_box();
  } else if (accept_word("LINE")) {
    st_at_line();
  } else if (accept_word("PROMPT")) {
    not_this_language("@ ... PROMPT");
  } else {
    fail("SAY, GET, CLEAR or TO expected");
  }
  end_record();
}

// --- structured statements -------------------------------------------------

void Compiler::st_if() {
  Block b{Block::If, line_, {}, 0, {}, -1, false, {}, {}};
  uint16_t at = emit_condition_record();
  b.pending_false = at;
  blocks_.push_back(b);
}

void Compiler::st_elseif() {
  Block& b = innermost(Block::If, "ELSEIF");
  if (b.seen_else) fail("ELSEIF after ELSE");
  b.exit_fixups.push_back(emit_forward_jump_record());
  patch_here(static_cast<uint16_t>(b.pending_false));
  uint16_t at = emit_condition_record();
  b.pending_false = at;
}

void Compiler::st_else() {
  Block& b = innermost(Block::If, "ELSE");
  if (b.seen_else) fail("Second ELSE");
  b.exit_fixups.push_back(emit_forward_jump_record());
  patch_here(static_cast<uint16_t>(b.pending_false));
  b.pending_false = -1;
  b.seen_else = true;
  drop_rest(tok_);
}

void Compiler::st_endif() {
  drop_rest(tok_);  // text after the closing word is a comment
  Block& b = innermost(Block::If, "ENDIF");
  if (b.pending_false >= 0) patch_here(static_cast<uint16_t>(b.pending_false));
  for (uint16_t at : b.exit_fixups) patch_here(at);
  blocks_.pop_back();
}

void Compiler::st_do() {
  if (accept_word("WHILE")) {
    st_do_while();
    return;
  }
  if (accept_word("CASE")) {
    st_do_case();
    return;
  }
  // DO name [WITH arguments]: variables by reference, other values by value.
  const Token& t = next();
  std::string name;
  bool by_expression = false;
  if ((t.kind == TokenClass::Arithmetic && t.value == arith::open_paren) || t.kind == TokenClass::Macro) {
    by_expression = true;
  } else if (t.kind == TokenClass::Name || t.kind == TokenClass::Command || t.kind == TokenClass::Function ||
             t.kind == TokenClass::Clause) {
    name = t.text;
    // A file name may carry an extension or a path.
    while (true) {
      size_t p = tok_.peek_position();
      std::string_view s = tok_.source();
      if (p < s.size() && (s[p] == '.' || s[p] == '\\')) {
        size_t e = p;
        while (e < s.size() && s[e] != ' ') ++e;
        name += std::string(s.substr(p, e - p));
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        tok_.set_source(s.substr(e));
      }
      break;
    }
  } else {
    fail("Procedure name expected after DO");
  }
  begin_record();
  if (by_expression) {
    // DO (expression): the name is computed when the statement runs.
    back();
  }
  uint16_t args_start = b_.position();
  std::vector<uint16_t> name_code;
  if (by_expression && peek().kind == TokenClass::Macro) {
    // DO &name: the text of the variable names the routine.
    next();
    size_t p = tok_.peek_position();
    std::string_view src = tok_.source();
    size_t e = p;
    while (e < src.size() && src[e] != ' ') ++e;
    compile_macro_text("&" + std::string(src.substr(p, e - p)));
    tok_.set_source(src.substr(e));
    name_code = cut_code(args_start);
  } else if (by_expression) {
    compile_expression();
    name_code = cut_code(args_start);
  }
  int arguments = 0;
  if (accept_word("WITH")) {
    // A lone variable (or array) by reference, anything else by value.
    do {
      ++arguments;
      parser_.parse_argument();
    } while (accept_char(','));
  }
  emit(clause::kArgumentCount);
  emit(static_cast<uint16_t>(arguments));
  if (by_expression) {
    paste_code(name_code, args_start);
    emit(clause::kKindWord);
    emit(0);
    emit(clause::kDoTarget);
  } else {
    emit_entry(name);
  }
  emit(op::kDoProcedure);
  end_record();
}

void Compiler::st_do_while() {
  Block b{Block::While, line_, {}, b_.position(), {}, -1, false, {}, {}};
  b.exit_fixups.push_back(emit_condition_record());
  blocks_.push_back(b);
}

void Compiler::st_enddo() {
  drop_rest(tok_);  // text after the closing word is a comment
  Block& b = innermost(Block::While, "ENDDO");
  emit_jump_record(b.top);
  for (uint16_t at : b.exit_fixups) patch_here(at);
  blocks_.pop_back();
}

void Compiler::st_do_case() {
  Block b{Block::Case, line_, {}, 0, {}, -1, false, {}, {}};
  blocks_.push_back(b);
}

void Compiler::st_case() {
  Block& b = innermost(Block::Case, "CASE");
  if (b.seen_else) fail("CASE after OTHERWISE");
  if (b.pending_false >= 0) {
    b.exit_fixups.push_back(emit_forward_jump_record());
    patch_here(static_cast<uint16_t>(b.pending_false));
  }
  uint16_t at = emit_condition_record();
  b.pending_false = at;
}

void Compiler::st_otherwise() {
  Block& b = innermost(Block::Case, "OTHERWISE");
  if (b.pending_false >= 0) {
    b.exit_fixups.push_back(emit_forward_jump_record());
    patch_here(static_cast<uint16_t>(b.pending_false));
    b.pending_false = -1;
  }
  b.seen_else = true;
}

void Compiler::st_endcase() {
  drop_rest(tok_);  // text after the closing word is a comment
  Block& b = innermost(Block::Case, "ENDCASE");
  if (b.pending_false >= 0) patch_here(static_cast<uint16_t>(b.pending_false));
  for (uint16_t at : b.exit_fixups) patch_here(at);
  blocks_.pop_back();
}

// FOR var = start TO limit [STEP step] ... NEXT: the limit and the step are
// evaluated on every pass.
void Compiler::st_for() {
  const Token& v = next();
  if (v.kind != TokenClass::Name && v.kind != TokenClass::Command && v.kind != TokenClass::Function)
    fail("Loop variable expected");
  std::string var = v.text;
  begin_record();
  emit(item::kRef);
  emit(symbol_of(var));
  expect_char('=', "=");
  compile_expression();
  emit(op::kAssign);
  end_record();
  expect_word("TO");
  // The rest of the line: limit [STEP step], kept as text for the test.
  std::string rest = rest_of_line();
  std::string limit = rest, step = "1";
  {
    // Find STEP outside strings and parentheses.
    std::string up;
    for (char c : rest) up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i + 4 <= up.size(); ++i) {
      char c = up[i];
      if (quote) {
        if (c == quote) quote = 0;
        continue;
      }
      if (c == '"' || c == '\'') {
        quote = c;
        continue;
      }
      if (c == '(' || c == '[') ++depth;  // [ ] is a text or a subscript
      if (c == ')' || c == ']') --depth;
      if (depth == 0 && up.compare(i, 4, "STEP") == 0 && (i == 0 || up[i - 1] == ' ') &&
          (i + 4 == up.size() || up[i + 4] == ' ')) {
        limit = rest.substr(0, i);
        step = rest.substr(i + 4);
        break;
      }
    }
  }
  Block b{Block::For, line_, {}, b_.position(), {}, -1, false, var, step};
  // Test: (step >= 0 and var <= limit) or (step < 0 and var >= limit); with a
  // constant step only the matching half.
  bool negative_constant = false, constant = true;
  {
    std::string s = step;
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t k = 0;
    if (k < s.size() && (s[k] == '-' || s[k] == '+')) {
      negative_constant = s[k] == '-';
      ++k;
    }
    if (k == s.size()) constant = false;
    for (; k < s.size(); ++k)
      if (!std::isdigit(static_cast<unsigned char>(s[k])) && s[k] != '.') constant = false;
  }
  std::string test = constant ? (var + (negative_constant ? " >= (" : " <= (") + limit + ")")
                              : ("((" + step + ") >= 0 .AND. " + var + " <= (" + limit + ")) .OR. ((" + step +
                                 ") < 0 .AND. " + var + " >= (" + limit + "))");
  begin_record();
  b.exit_fixups.push_back(emit_target_placeholder());
  tok_.set_source(test);
  compile_expression();
  if (!at_end()) fail("Malformed FOR statement");
  emit(item::kJumpIfFalse);
  end_record();
  blocks_.push_back(b);
  tok_.set_source("");
}

void Compiler::st_next() {
  // Text after NEXT (the loop variable or anything else) is a comment; the
  // line is replaced by the increment below.
  Block& b = innermost(Block::For, "NEXT");
  for (uint16_t at : b.loop_fixups) patch_here(at);
  std::string saved = text_;
  std::string inc = b.for_var + " = " + b.for_var + " + (" + b.for_step + ")";
  text_ = inc;
  tok_.set_source(text_);
  tok_.set_mode(kor::expr::KeywordMode::Functions);
  Token name = next();
  assignment(name);
  emit_jump_record(b.top);
  for (uint16_t at : b.exit_fixups) patch_here(at);
  blocks_.pop_back();
  text_ = saved;
  tok_.set_source("");
}

void Compiler::st_exit() {
  for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) {
    if (it->kind == Block::While || it->kind == Block::For || it->kind == Block::Scan) {
      it->exit_fixups.push_back(emit_forward_jump_record());
      return;
    }
  }
  fail("EXIT outside a loop");
}

void Compiler::st_loop() {
  for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) {
    if (it->kind == Block::While) {
      emit_jump_record(it->top);
      return;
    }
    if (it->kind == Block::For || it->kind == Block::Scan) {
      it->loop_fixups.push_back(emit_forward_jump_record());
      return;
    }
  }
  fail("LOOP outside a loop");
}

// --- routines ----------------------------------------------------------------

void Compiler::st_routine(bool function) {
  if (!blocks_.empty()) fail("PROCEDURE or FUNCTION inside an open structure");
  const Token& t = next();
  if (t.kind == TokenClass::EndOfText) fail("Routine name expected");
  std::string name = t.text;
  if (name.size() > 10) name.resize(10);
  if (in_routine_) close_routine();
  if (!main_closed_) close_main();
  if (routines_.count(name)) fail("Routine " + name + " defined twice");
  routines_[name] = b_.position();
  b_.add_procedure(name, b_.position(), 0);
  routine_ = name;
  in_routine_ = true;
  in_function_ = function;
  tok_.set_source("");
}

void Compiler::st_return() {
  begin_record();
  if (accept_word("TO")) {
    expect_word("MASTER");
    emit(item::kFlagWord);
    emit(16);
  } else if (!at_end()) {
    compile_expression();
  } else if (in_function_) {
    // A function always leaves a value: RETURN alone returns .T.
    emit(item::kLogical);
    emit(1);
  }
  emit(op::kReturn);
  end_record();
  if (!in_routine_) {
    // At the outermost level the run goes on to the end-of-program record.
    begin_record();
    end_fixups_.push_back(emit_target_placeholder());
    emit(item::kJump);
    end_record();
  }
}

// --- memory variables --------------------------------------------------------

void Compiler::compile_reference() {
  const Token& t = next();
  if (t.kind != TokenClass::Name && t.kind != TokenClass::Command && t.kind != TokenClass::Function &&
      t.kind != TokenClass::Clause)
    fail("Variable name expected");
  emit(item::kRef);
  emit(symbol_of(t.text));
}

void Compiler::st_scope(int opcode) {
  begin_record();
  tok_.set_mode(kor::expr::KeywordMode::Functions);
  int n = 0;
  do {
    compile_reference();
    ++n;
  } while (accept_char(','));
  emit_integer(n);
  emit(static_cast<uint16_t>(opcode));
  end_record();
}

void Compiler::st_parameters() {
  std::vector<std::string> names;
  tok_.set_mode(kor::expr::KeywordMode::Functions);
  do {
    const Token& t = next();
    if (t.kind != TokenClass::Name && t.kind != TokenClass::Command && t.kind != TokenClass::Function)
      fail("Parameter name expected");
    names.push_back(t.text);
  } while (accept_char(','));
  begin_record();
  // In the order written: each takes the argument at its position.
  for (const std::string& name : names) {
    emit(item::kRef);
    emit(symbol_of(name));
    emit(op::kParameters);
  }
  end_record();
}

void Compiler::st_declare() {
  begin_record();
  tok_.set_mode(kor::expr::KeywordMode::Functions);
  do {
    const Token& t = next();
    if (t.kind != TokenClass::Name && t.kind != TokenClass::Command && t.kind != TokenClass::Function)
      fail("Array name expected");
    std::string name = t.text;
    char closing = ']';
    if (!t.subscript_consumed) {
      if (!accept_char('(')) fail("[ or ( expected after the array name");
      closing = ')';
    }
    uint16_t sym = symbol_of(name);
    compile_expression();
    bool two = false;
    if (accept_char(',')) {
      compile_expression();
      two = true;
    }
    expect_char(closing, closing == ']' ? "]" : ")");
    emit(item::kRef);
    emit(sym);
    emit(item::kFlagWord);
    emit(two ? 1 : 0);
    emit(op::kDeclare);
    arrays_.insert(name);
  } while (accept_char(','));
  end_record();
}

void Compiler::st_release() {
  begin_record();
  tok_.set_mode(kor::expr::KeywordMode::Functions);
  if (accept_word("ALL")) {
    int mode = 1;
    if (accept_word("LIKE"))
      mode = 2;
    else if (accept_word("EXCEPT"))
      mode = 3;
    if (mode != 1) {
      std::string pattern = rest_of_line();
      if (pattern.empty()) fail(std::string("Pattern expected after ") + (mode == 2 ? "LIKE" : "EXCEPT"));
      emit_string(pattern);
    }
    emit(item::kFlagWord);
    emit(static_cast<uint16_t>(mode));
    emit(op::kReleaseAll);
  } else {
    int n = 0;
    do {
      compile_reference();
      ++n;
    } while (accept_char(','));
    emit_integer(n);
    emit(op::kRelease);
  }
  end_record();
}

void Compiler::st_step(int opcode) {
  begin_record();
  tok_.set_mode(kor::expr::KeywordMode::Functions);
  int n = 0;
  do {
    compile_reference();
    ++n;
  } while (accept_char(','));
  emit(item::kFlagWord);
  emit(static_cast<uint16_t>(n));
  emit(static_cast<uint16_t>(opcode));
  end_record();
}

void Compiler::st_save() {
  if (accept_word("SCREEN")) not_this_language("SAVE SCREEN");
  begin_record();
  expect_word("TO");
  push_name_operand();
  emit(clause::kFileMem);
  int mode = 0;
  if (accept_word("ALL")) {
    if (accept_word("LIKE"))
      mode = 2;
    else if (accept_word("EXCEPT"))
      mode = 3;
    else
      fail("LIKE or EXCEPT expected");
    std::string pattern = rest_of_line();
    if (pattern.empty()) fail(std::string("Pattern expected after ") + (mode == 2 ? "LIKE" : "EXCEPT"));
    emit_string(pattern);
  }
  emit(item::kFlagWord);
  emit(static_cast<uint16_t>(mode));
  emit(op::kSave);
  end_record();
}

void Compiler::st_restore() {
  if (accept_word("SCREEN")) not_this_language("RESTORE SCREEN");
  begin_record();
  expect_word("FROM");
  push_name_operand();
  emit(clause::kFileMem);
  bool additive = accept_word("ADDITIVE");
  emit(item::kFlagWord);
  emit(additive ? 1 : 0);
  emit(op::kRestore);
  end_record();
}

void Compiler::st_clear() {
  begin_record();
  if (at_end()) {
    emit(item::kFlagWord);
    emit(3);
    emit(op::kClear);
  } else if (accept_word("MEMORY")) {
    emit(item::kFlagWord);
    emit(4);
    emit(op::kClear);
  } else if (accept_word("ALL")) {
    emit(op::kClearAll);
  } else if (accept_word("GETS")) {
    emit(item::kFlagWord);
    emit(0);
    emit(op::kClear);
  } else if (accept_word("SCREEN")) {
    emit(item::kFlagWord);
    emit(1);
    emit(op::kClear);
  } else if (accept_word("TYPEAHEAD")) {
    emit(item::kFlagWord);
    emit(34);
    emit(op::kOn);
  } else {
    fail("CLEAR: MEMORY, ALL, GETS, TYPEAHEAD or nothing expected");
  }
  end_record();
}

// KEYBOARD text: the settings statement that posts the text's characters.
void Compiler::st_keyboard() {
  begin_record();
  if (at_end()) fail("KEYBOARD: text expected");
  compile_expression();
  emit(item::kFlagWord);
  emit(36);
  emit(op::kOn);
  end_record();
}

// ON ERROR / ON ESCAPE / ON KEY Fn [DO name].
void Compiler::st_on() {
  int slot = -1;
  const Token& t = next();
  if (is_word(t, "ERROR"))
    slot = 10;
  else if (is_word(t, "ESCAPE"))
    slot = 11;
  else if (is_word(t, "KEY")) {
    const Token& k = next();
    std::string f = k.text;
    if (f.size() >= 2 && f[0] == 'F') {
      int n = std::atoi(f.c_str() + 1);
      if (n >= 1 && n <= 10) slot = n - 1;
    }
    if (slot < 0) fail("ON KEY F1 to F10 expected");
  } else {
    fail("ON ERROR, ON ESCAPE or ON KEY expected");
  }
  begin_record();
  if (accept_word("DO")) {
    const Token& n = next();
    if (n.kind == TokenClass::EndOfText) fail("Procedure name expected");
    std::string name = n.text;
    emit_entry(name);
    emit(item::kSecondWord);
    emit(1);
  }
  emit(item::kFlagWord);
  emit(static_cast<uint16_t>(slot));
  emit(op::kOn);
  end_record();
}

void Compiler::st_set() {
  const Token& t = next();
  std::string word = t.text;
  if (is_word(t, "PROCEDURE")) {
    // The file's routines were compiled into the program: nothing runs.
    expect_word("TO");
    tok_.set_source("");
    return;
  }
  if (is_word(t, "FORMAT")) {
    // SET FORMAT TO [procedure]: the format procedure READ runs on an
    // empty GET list (ON ... DO's slot 14).
    expect_word("TO");
    begin_record();
    if (!at_end()) {
      const Token& n = next();
      emit_entry(n.text);
      emit(item::kSecondWord);
      emit(1);
    }
    emit(item::kFlagWord);
    emit(14);
    emit(op::kOn);
    end_record();
    return;
  }
  if (is_word(t, "DEFAULT")) {
    begin_record();
    expect_word("TO");
    if (at_end())
      emit_string("");
    else
      push_name_operand();
    emit(clause::kTextA);
    emit(op::kSetDefault);
    end_record();
    return;
  }
  if (is_word(t, "ALTERNATE") && peek().kind != TokenClass::EndOfText && is_word(peek(), "TO")) {
    next();
    begin_record();
    if (at_end()) {
      emit(item::kFlagWord);
      emit(15);
      emit(op::kOn);
    } else {
      push_name_operand();
      emit(clause::kFileTxt);
      emit(op::kSetAlternateTo);
    }
    end_record();
    return;
  }
  if (is_word(t, "FILTER")) {
    st_set_filter();
    return;
  }
  if (is_word(t, "RELATION")) {
    st_set_relation();
    return;
  }
  if (set_index_statement(t)) return;
  if (is_word(t, "FONT")) {
    st_set_font();
    return;
  }
  if (is_word(t, "MOUSE")) {
    st_set_mouse();
    return;
  }
  if (is_word(t, "SCROLL")) {
    st_set_scroll();
    return;
  }
  int option = set_option_number(word);
  if (option < 0) fail("Unknown SET option " + word);
  if (option == kor::interp::kSetDelimiters && !at_end() && is_word(peek(), "TO")) {
    next();
    st_set_delimiters();
    return;
  }
  if (option == kor::interp::kSetColor) {
    st_set_color(option);
    return;
  }
  if (option == kor::interp::kSetMessageRow) {
    st_set_message();
    return;
  }
  if (option == kor::interp::kSetDateStyle && !at_end() && !is_word(peek(), "TO")) {
    // SET DATE AMERICAN, BRITISH, ...: the style by its name.
    const Token& style = next();
    std::optional<int> n;
    for (const char* name : {"AMERICAN", "ANSI", "BRITISH", "FRENCH", "GERMAN", "ITALIAN", "JAPAN", "USA"}) {
      if (!word_matches(style.text, name)) continue;
      n = kor::expr::date_style_named(name);
      if (!n) n = std::strcmp(name, "JAPAN") == 0 ? 2 : 9;
      break;
    }
    if (!n) fail("Unknown date style " + style.text);
    begin_record();
    emit_integer(option);
    emit(item::kFlagWord);
    emit(static_cast<uint16_t>(*n));
    emit(op::kSetOption);
    end_record();
    return;
  }
  if (option == kor::interp::kSetOpenMode && !at_end() && (is_word(peek(), "ON") || is_word(peek(), "OFF"))) {
    // SET EXCLUSIVE ON|OFF: files are always opened for reading and writing
    // without a sharing restriction; SET EXCLUSIVE TO n gives the mode word.
    next();
    begin_record();
    emit_integer(option);
    emit(item::kFlagWord);
    emit(3);
    emit(op::kSetOption);
    end_record();
    return;
  }
  begin_record();
  if (accept_word("ON")) {
    emit_integer(option);
    emit(item::kFlagWord);
    emit(1);
  } else if (accept_word("OFF")) {
    emit_integer(option);
    emit(item::kFlagWord);
    emit(0);
  } else if (accept_word("TO")) {
    if (at_end()) {
      emit_integer(option);
      emit(item::kFlagWord);
      emit(0);
    } else {
      compile_expression();
      emit(clause::kPopFlag);
      emit_integer(option);
    }
  } else {
    fail("ON, OFF or TO expected");
  }
  emit(op::kSetOption);
  end_record();
}

void Compiler::st_run() {
  begin_record();
  std::string command = rest_of_line();
  emit_string(command);
  emit(item::kFlagWord);
  emit(0);
  emit(op::kRun);
  end_record();
}

// RENAME a TO b, COPY FILE a TO b: the first name goes to file name 2.
void Compiler::st_file_pair(int opcode) {
  if (opcode == op::kCopyFile) expect_word("FILE");
  begin_record();
  push_name_operand();
  emit(clause::kFileAny);
  emit(clause::kCopyName);
  expect_word("TO");
  push_name_operand();
  emit(clause::kFileAny);
  emit(static_cast<uint16_t>(opcode));
  end_record();
}

void Compiler::st_erase() {
  begin_record();
  push_name_operand();
  emit(clause::kFileAny);
  emit(op::kErase);
  end_record();
}

void Compiler::st_cd() {
  begin_record();
  push_name_operand();
  emit(op::kCd);
  end_record();
}

// ACCEPT, INPUT and WAIT: [prompt] [TO var] (TO is required but for WAIT).
// The flag word says which (0, 1, 2); second word bit 0x01: a prompt in
// text buffer B, bit 0x02: a variable to store into.
void Compiler::st_prompt(int kind) {
  begin_record();
  tok_.set_mode(kor::expr::KeywordMode::Functions);
  int second = 0;
  if (!at_end() && !is_word(peek(), "TO")) {
    compile_expression();
    emit(clause::kTextB);
    second |= 0x01;
  }
  if (accept_word("TO")) {
    if (peek().kind == TokenClass::Macro) {
      next();
      macro_name_reference();
    } else {
      compile_reference();
    }
    emit(clause::kCreateVars);
    emit(1);
    second |= 0x02;
  } else if (kind != 2) {
    fail("TO expected");
  }
  emit(item::kFlagWord);
  emit(static_cast<uint16_t>(kind));
  emit(item::kSecondWord);
  emit(static_cast<uint16_t>(second));
  emit(op::kAccept);
  end_record();
}

std::vector<uint8_t> compile_program(const std::string& source, const std::string& program_name,
                                     const ProcedureFileReader& read_procedure_file,
                                     const LayoutFileReader& read_layout) {
  Compiler c(source, program_name, read_procedure_file, read_layout);
  return c.run();
}

}  // namespace kor::compiler
