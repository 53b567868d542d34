// The statements of the work areas: USE, SELECT, CLOSE, GO, SKIP, APPEND,
// INSERT, REPLACE, DELETE, RECALL, LOCATE, CONTINUE, COUNT, SUM, AVERAGE,
// LIST, DISPLAY, SET FILTER, SET RELATION, COMMIT, COPY STRUCTURE, CREATE
// FROM and SCAN ... ENDSCAN.  The records they compile to are listed in
// compiler.h.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "compiler/compiler_state.h"
#include "expr/function_signatures.h"

namespace kor::compiler {

namespace {

bool is_scope_word(const std::string& w) {
  static const char* const words[] = {"ALL", "NEXT", "RECORD", "REST", "FOR", "WHILE", "IN", "OFF", "TO"};
  for (const char* k : words)
    if (w == k) return true;
  return false;
}

}  // namespace

// An area operand written as a letter A-Z or a number 1-26: its slot; -1
// for anything else (an alias, resolved when the code runs).
static int area_slot_of(const std::string& w) {
  if (w.size() == 1 && w[0] >= 'A' && w[0] <= 'Z') return w[0] - 'A';
  if (!w.empty() && w.size() <= 2 && std::isdigit(static_cast<unsigned char>(w[0])) &&
      std::isdigit(static_cast<unsigned char>(w.back()))) {
    int n = std::atoi(w.c_str());
    if (n >= 1 && n <= 26) return n - 1;
  }
  return -1;
}

// Reads the trailing clauses of a record loop: scope, FOR, WHILE, IN, and
// the words the statement names itself (handled by extra; it returns true
// when it took the word).  Emits the scope kind, defaulting as given.
void Compiler::record_loop_clauses(int default_kind, const std::function<bool(const Token&)>& extra,
                                   bool* scoped, std::vector<uint16_t>* area_code) {
  int kind = -1;
  bool has_for = false, has_while = false;
  while (!at_end()) {
    const Token& t = next();
    if (is_word(t, "ALL")) {
      kind = 0;
    } else if (is_word(t, "NEXT")) {
      compile_expression();
      emit(clause::kPopScopeNumber);
      kind = 1;
    } else if (is_word(t, "RECORD")) {
      compile_expression();
      emit(clause::kPopScopeNumber);
      kind = 4;
    } else if (is_word(t, "REST")) {
      kind = 5;
    } else if (is_word(t, "FOR")) {
      emit(clause::kCondition);
      emit_inline_block();
      has_for = true;
    } else if (is_word(t, "WHILE")) {
      emit(clause::kSecondCondition);
      emit_inline_block();
      has_while = true;
    } else if (t.text == "IN") {
      const uint16_t at = b_.position();
      in_area_clause();
      if (area_code) area_code->assign(b_.code().begin() + at, b_.code().end());
    } else if (!extra || !extra(t)) {
      fail("Unexpected " + t.text);
    }
  }
  if (scoped) *scoped = kind >= 0 || has_for || has_while;
  if (kind < 0) {
    kind = default_kind;
    if (kind == 90 && has_while) kind = 15;
    if (kind == 90 && has_for) kind = 0;
  }
  emit(clause::kScopeKind);
  emit(static_cast<uint16_t>(kind));
}

// An IN clause that may end the statement; anything else there is the
// error text given, or "Unexpected" and the word.
void Compiler::final_in_clause(const char* otherwise) {
  if (at_end()) return;
  if (peek().text != "IN") fail(otherwise ? std::string(otherwise) : "Unexpected " + peek().text);
  next();
  in_area_clause();
}

// IN area: a number names the area at once; a name (an alias or an area
// letter) is looked up when the statement runs, aliases of open areas
// first, as SELECT looks it up (error 53 when it names no area).
void Compiler::in_area_clause() {
  const Token& a = next();
  if (a.kind == TokenClass::EndOfText) fail("IN: an area expected");
  if (a.kind != TokenClass::Number && a.kind != TokenClass::Name && a.kind != TokenClass::Command &&
      a.kind != TokenClass::Function)
    fail("IN: an area letter, number or alias expected");
  emit_area_operand(a.text);
}

void Compiler::emit_area_operand(const std::string& area) {
  if (!area.empty() && std::isdigit(static_cast<unsigned char>(area[0]))) {
    int slot = area_slot_of(area);
    if (slot < 0) fail("IN: an area number 1 to 26 expected");
    emit(clause::kTargetArea);
    emit(static_cast<uint16_t>(slot));
    return;
  }
  emit_string(area);
  emit(clause::kAliasTarget);
}

// A file name of a comma-separated list (USE ... INDEX a, b; SET INDEX TO
// a, b): as a name operand, but a comma ends it too.
void Compiler::push_listed_name_operand() {
  const Token& t = peek();
  if (t.kind == TokenClass::Arithmetic || t.kind == TokenClass::String || t.kind == TokenClass::EndOfText) {
    push_name_operand();
    return;
  }
  size_t p = t.start;
  std::string_view s = tok_.source();
  while (p < s.size() && s[p] == ' ') ++p;
  size_t e = p;
  while (e < s.size() && s[e] != ' ' && s[e] != ',') ++e;
  std::string name(s.substr(p, e - p));
  tok_.set_source(s.substr(e));
  if (name.find('&') != std::string::npos)
    compile_macro_text(name);
  else
    emit_string(name);
}

void Compiler::st_use() {
  begin_record();
  if (at_end() || peek().text == "IN") {
    if (!at_end()) {
      next();
      in_area_clause();
    }
    emit(op::kCloseTable);
    end_record();
    return;
  }
  push_name_operand();
  emit(clause::kFileDbf);
  std::vector<std::vector<uint16_t>> indexes;
  std::vector<uint16_t> in_area;  // the IN clause, again in every record
  while (!at_end()) {
    const Token& t = next();
    if (is_word(t, "INDEX")) {
      do {
        uint16_t at = b_.position();
        push_listed_name_operand();
        indexes.push_back(cut_code(at));
      } while (accept_char(','));
    } else if (is_word(t, "ALIAS")) {
      const Token& a = next();
      emit_string(a.text);
      emit(clause::kPopString);
    } else if (t.text == "IN") {
      uint16_t at = b_.position();
      in_area_clause();
      in_area.assign(b_.code().begin() + at, b_.code().end());
    } else if (is_word(t, "EXCLUSIVE") || is_word(t, "NOUPDATE")) {
    } else {
      fail("Unexpected " + t.text);
    }
  }
  emit(op::kUse);
  end_record();
  if (indexes.empty()) return;
  for (const auto& words : indexes) {
    begin_record();
    for (uint16_t w : in_area) emit(w);
    for (uint16_t w : words) emit(w);
    emit(clause::kFileNdx);
    emit(op::kOpenIndex);
    end_record();
  }
  begin_record();
  for (uint16_t w : in_area) emit(w);
  emit(op::kNumberIndexes);
  end_record();
}

// UNLOCK [ALL]: the COMMIT record with flag word 1 (the selected area) or 2
// (every area).
void Compiler::st_unlock() {
  begin_record();
  const bool all = accept_word("ALL");
  if (!at_end()) fail("Unexpected " + peek().text);
  emit(item::kFlagWord);
  emit(all ? 2 : 1);
  emit(op::kCommit);
  end_record();
}

// COMMIT / FLUSH [IN area]
void Compiler::st_commit() {
  begin_record();
  final_in_clause();
  emit(op::kCommit);
  end_record();
}

void Compiler::st_select() {
  begin_record();
  const Token& t = peek();
  if (t.kind == TokenClass::Number ||
      (t.kind == TokenClass::Arithmetic && t.value == kor::expr::arithmetic::open_paren)) {
    compile_expression();
  } else {
    const Token& a = next();
    if (a.kind == TokenClass::EndOfText) fail("Area expected");
    emit_string(a.text);
  }
  emit(op::kSelect);
  end_record();
}

void Compiler::st_close() {
  const Token& t = next();
  if (is_word(t, "DATABASES") || is_word(t, "ALL")) {
    simple(op::kCloseDatabases);
  } else if (is_word(t, "INDEX") || is_word(t, "INDEXES")) {
    simple(op::kCloseIndexes);
  } else {
    fail("CLOSE: DATABASES, INDEX or ALL expected");
  }
}

void Compiler::st_go() {
  begin_record();
  int flag = 0;
  if (accept_word("TOP")) {
    flag = 1;
  } else if (accept_word("BOTTOM")) {
    flag = 2;
  } else {
    accept_word("RECORD");
    compile_expression();
    emit(clause::kPopLong);
  }
  final_in_clause();
  emit(item::kFlagWord);
  emit(static_cast<uint16_t>(flag));
  emit(op::kGo);
  end_record();
}

void Compiler::st_skip() {
  begin_record();
  if (at_end() || peek().text == "IN")
    emit_integer(1);
  else
    compile_expression();
  emit(clause::kPopLong);
  final_in_clause();
  emit(op::kSkip);
  end_record();
}

void Compiler::st_append() {
  if (accept_word("FROM")) {
    st_append_from();
    return;
  }
  begin_record();
  int flag = 0;
  if (accept_word("BLANK")) flag = 1;
  final_in_clause("APPEND: BLANK expected");
  emit(item::kFlagWord);
  emit(static_cast<uint16_t>(flag));
  emit(op::kAppend);
  end_record();
}

void Compiler::st_insert() {
  begin_record();
  int flag = 0;
  while (!at_end()) {
    if (accept_word("BLANK"))
      flag |= 1;
    else if (accept_word("BEFORE"))
      flag |= 2;
    else
      fail("INSERT: BLANK or BEFORE expected");
  }
  emit(item::kFlagWord);
  emit(static_cast<uint16_t>(flag));
  emit(op::kInsert);
  end_record();
}

// One "name WITH expression" pair of REPLACE and FILL, starting at the name
// token f: the reference to the name, then the expression as a block.  False
// when f is no name or no WITH follows.
bool Compiler::compile_with_pair(const Token& f) {
  if (f.kind != TokenClass::Name && f.kind != TokenClass::Command && f.kind != TokenClass::Function &&
      f.kind != TokenClass::Clause)
    return false;
  std::string name = f.text;
  if (!accept_word("WITH")) return false;
  emit_reference(name);
  emit_block();
  return true;
}

// REPLACE field WITH expr [, field WITH expr ...], the scope clauses before,
// between or after the pairs.
void Compiler::st_replace() {
  begin_record();
  int pairs = 0;
  bool after_pair = false;
  // Each pair's code, cut out as it is compiled: the pairs are pushed last
  // and in reverse, so that the lists of clause 565 (the last pair pushed
  // comes first) hold them in program order and a later pair sees the
  // fields an earlier one assigned.
  std::vector<CodePiece> code;
  record_loop_clauses(90, [&](const Token& f) {
    if (after_pair && f.kind == TokenClass::Other && f.value == ',') {
      after_pair = false;
      return true;
    }
    const uint16_t at = b_.position();
    if (!compile_with_pair(f)) return false;
    code.push_back(cut_piece(at));
    ++pairs;
    after_pair = true;
    return true;
  });
  if (pairs == 0) fail("REPLACE: field WITH expression expected");
  for (auto it = code.rbegin(); it != code.rend(); ++it) paste_piece(*it);
  // The scope kind was emitted last; the pairs are popped before it.
  emit(clause::kAssignPairs);
  emit(static_cast<uint16_t>(pairs));
  emit(op::kReplace);
  end_record();
}

void Compiler::st_delete_recall(bool deleting) {
  begin_record();
  record_loop_clauses(90, nullptr);
  emit(item::kFlagWord);
  emit(deleting ? 1 : 0);
  emit(op::kDeleteRecall);
  end_record();
}

void Compiler::st_locate() {
  begin_record();
  record_loop_clauses(0, nullptr);
  emit(op::kLocate);
  end_record();
}

void Compiler::st_count() {
  begin_record();
  record_loop_clauses(0, [this](const Token& t) {
    if (!is_word(t, "TO")) return false;
    compile_reference();
    emit(clause::kCreateVars);
    emit(1);
    return true;
  });
  emit(op::kCount);
  end_record();
}

// CALCULATE DEVIATION e, ...: the standard deviation of each expression
// (statistics kind 3); CALCULATE e, ... gives five results for each one: sum,
// average, smallest and largest value and the standard deviation (kind 2).
// DEVIATION followed by a comma, a clause or the end is an expression.
bool Compiler::accept_deviation_word() {
  if (at_end() || !is_word(peek(), "DEVIATION")) return false;
  const size_t start = peek().start;
  next();
  const Token& after = peek();
  if (after.kind == TokenClass::EndOfText || is_scope_word(after.text) || after.text == ",") {
    tok_.rewind(start);
    return false;
  }
  return true;
}

// SUM / AVERAGE / CALCULATE-style statistics: expressions, clauses, TO vars.
void Compiler::st_statistics(int opcode) {
  begin_record();
  int exprs = 0;
  if (!at_end() && !is_scope_word(peek().text)) {
    do {
      emit_block();
      ++exprs;
    } while (accept_char(','));
  }
  int vars = 0;
  record_loop_clauses(0, [&](const Token& t) {
    if (!is_word(t, "TO")) return false;
    do {
      compile_reference();
      ++vars;
    } while (accept_char(','));
    return true;
  });
  if (vars) {
    emit(clause::kCreateVars);
    emit(static_cast<uint16_t>(vars));
  }
  emit(clause::kExpressions);
  emit(static_cast<uint16_t>(exprs));
  emit(static_cast<uint16_t>(opcode));
  end_record();
}

void Compiler::st_list(bool display) {
  if (accept_word("MEMORY")) {
    simple(op::kDisplayMemory);
    return;
  }
  begin_record();
  if (accept_word("STRUCTURE")) {
    int flag = display ? 1 : 0;
    while (!at_end()) {
      const Token& t = next();
      if (t.text == "IN") {
        in_area_clause();
      } else if (is_word(t, "TO")) {
        expect_word("PRINTER");
        flag |= 4;
      } else {
        fail("Unexpected " + t.text);
      }
    }
    emit(item::kFlagWord);
    emit(static_cast<uint16_t>(flag));
    emit(op::kListStructure);
    end_record();
    return;
  }
  int exprs = 0;
  int flag = display ? 1 : 0;
  // The item list may stand before, between or after the clauses.
  record_loop_clauses(display ? 90 : 0, [&](const Token& t) {
    if (is_word(t, "OFF")) {
      flag |= 2;
      return true;
    }
    if (is_word(t, "TO")) {
      expect_word("PRINTER");
      flag |= 4;
      return true;
    }
    if (exprs > 0) return false;
    if (!is_word(t, "FIELDS")) back();
    do {
      emit_block();
      ++exprs;
    } while (accept_char(','));
    return true;
  });
  emit(clause::kExpressions);
  emit(static_cast<uint16_t>(exprs));
  emit(item::kFlagWord);
  emit(static_cast<uint16_t>(flag));
  emit(op::kList);
  end_record();
}

// SET FILTER TO [condition]
void Compiler::st_set_filter() {
  expect_word("TO");
  begin_record();
  if (!at_end()) {
    emit(clause::kCondition);
    emit_inline_block();
    // SET FILTER TO condition KEY start: the range of the master index
    // from the starting key on, as long as the condition holds.
    if (accept_word("KEY")) {
      emit(clause::kSecondCondition);
      emit_inline_block();
      emit(item::kFlagWord);
      emit(1);
    }
  }
  emit(op::kSetFilter);
  end_record();
}

// SET RELATION TO [[KEY] expr INTO area [, ...]]
void Compiler::st_set_relation() {
  expect_word("TO");
  if (at_end()) {
    simple(op::kClearRelations);
    return;
  }
  do {
    begin_record();
    int flag = 0;
    if (accept_word("KEY")) flag = 1;
    emit_block();
    expect_word("INTO");
    const Token& a = next();
    if (a.kind == TokenClass::EndOfText) fail("Area expected");
    emit_string(a.text);
    emit(clause::kAlias);
    emit(item::kFlagWord);
    emit(static_cast<uint16_t>(flag));
    emit(op::kSetRelation);
    end_record();
  } while (accept_char(','));
}

// COPY STRUCTURE [EXTENDED] TO name; COPY STRUCTURE TO name FIELDS f, ...
// carries the field names as text_b.
void Compiler::st_copy_structure() {
  begin_record();
  bool extended = accept_word("EXTENDED");
  expect_word("TO");
  push_name_operand();
  emit(clause::kFileDbf);
  if (!extended && accept_word("FIELDS")) {
    emit_string(field_name_list());
    emit(clause::kTextB);
  }
  emit(extended ? op::kCopyStructureExtended : op::kCopyStructure);
  end_record();
}

// CREATE name FROM structure-table
void Compiler::st_create() {
  begin_record();
  uint16_t at = b_.position();
  push_name_operand();
  std::vector<uint16_t> target = cut_code(at);
  expect_word("FROM");
  push_name_operand();
  emit(clause::kFileDbf);
  emit(clause::kCopyName);
  paste_code(target, at);
  emit(clause::kFileDbf);
  emit(op::kCreateFrom);
  end_record();
}

// FILL a WITH expr [, b WITH expr ...] [STARTING n] [scope] [FOR] [WHILE]:
// each array receives its expression's value for the records of the scope,
// one element per record from element n (the ON ... form 44).
void Compiler::st_fill() {
  begin_record();
  int pairs = 0;
  bool after_pair = false;
  record_loop_clauses(0, [&](const Token& f) {
    if (after_pair && f.kind == TokenClass::Other && f.value == ',') {
      after_pair = false;
      return true;
    }
    if (is_word(f, "STARTING")) {
      compile_expression();
      emit(clause::kPopSecondWord);
      return true;
    }
    if (!compile_with_pair(f)) return false;
    ++pairs;
    after_pair = true;
    return true;
  });
  if (pairs == 0) fail("FILL: array WITH expression expected");
  emit(clause::kAssignPairs);
  emit(static_cast<uint16_t>(pairs));
  emit(item::kFlagWord);
  emit(44);
  emit(op::kOn);
  end_record();
}

// SCAN [scope] [FOR] [WHILE] [IN area] ... ENDSCAN: a LOCATE, a loop while
// FOUND(), and a CONTINUE at its end; an IN clause points all three at the
// other area.
void Compiler::st_scan() {
  begin_record();
  std::vector<uint16_t> area;
  record_loop_clauses(0, nullptr, nullptr, &area);
  emit(op::kLocate);
  end_record();
  Block b{Block::Scan, line_, {}, b_.position(), {}, -1, false, {}, {}};
  begin_record();
  for (uint16_t w : area) emit(w);
  uint16_t at = emit_target_placeholder();
  emit(item::kCall);
  emit(static_cast<uint16_t>(kor::expr::fn::kFound));
  emit(item::kJumpIfFalse);
  end_record();
  b.exit_fixups.push_back(at);
  blocks_.push_back(b);
  scan_areas_.push_back(std::move(area));
}

void Compiler::st_endscan() {
  while (!at_end()) next();  // text after the closing word is a comment
  Block& b = innermost(Block::Scan, "ENDSCAN");
  for (uint16_t at : b.loop_fixups) patch_here(at);
  begin_record();
  if (!scan_areas_.empty()) {
    for (uint16_t w : scan_areas_.back()) emit(w);
    scan_areas_.pop_back();
  }
  emit(op::kContinueLocate);
  end_record();
  emit_jump_record(b.top);
  for (uint16_t at : b.exit_fixups) patch_here(at);
  blocks_.pop_back();
}

// The source text from the next token up to (not including) the stop word
// standing outside brackets, or to the end; the stop word is not taken.
std::string Compiler::source_text_until(const char* stop_word, const char* second_stop) {
  if (at_end()) return {};
  std::string_view src = tok_.source();
  const size_t from = peek().start;
  size_t to = src.size();
  int depth = 0;
  while (!at_end()) {
    const Token& t = peek();
    if (depth == 0 && (is_word(t, stop_word) || (second_stop && is_word(t, second_stop)))) {
      to = t.start;
      break;
    }
    if (t.kind == TokenClass::Arithmetic && t.value == kor::expr::arithmetic::open_paren) ++depth;
    if (t.kind == TokenClass::Arithmetic && t.value == kor::expr::arithmetic::close_paren && depth > 0)
      --depth;
    next();
  }
  std::string text(src.substr(from, to - from));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// SEEK expr; FIND text; INDEX ON key TO name [UNIQUE] [FOR cond]; REINDEX;
// SORT TO name ON fields [/A /D /C] [scope]; PACK; ZAP.
bool Compiler::index_statement(const Token& first) {
  if (first.kind != TokenClass::Command) return false;
  switch (first.value) {
    case 93:  // SEEK: the value on the stack
      begin_record();
      compile_expression();
      emit(op::kSeek);
      end_record();
      return true;
    case 53: {  // FIND: the rest of the line is the text (quotes dropped, & expanded)
      std::string_view src = tok_.source();
      std::string text = at_end() ? std::string() : std::string(src.substr(peek().start));
      while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
      if (text.size() >= 2 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0])
        text = text.substr(1, text.size() - 2);
      while (!at_end()) next();
      begin_record();
      if (text.find('&') != std::string::npos)
        compile_macro_text(text);
      else
        emit_string(text);
      emit(op::kSeek);
      end_record();
      return true;
    }
    case 45: {  // INDEX ON
      expect_word("ON");
      begin_record();
      std::string key = source_text_until("TO");
      if (key.empty()) fail("INDEX ON: key expected");
      expect_word("TO");
      push_name_operand();
      emit(clause::kFileNdx);
      emit_string(key);
      emit(clause::kPopString);
      int flag = 0;
      while (!at_end()) {
        if (accept_word("UNIQUE")) {
          flag |= 1;
        } else if (accept_word("FOR")) {
          std::string cond = source_text_until("UNIQUE");
          if (cond.empty()) fail("INDEX ON: FOR condition expected");
          emit_string(cond);
          emit(clause::kTextB);
          flag |= 4;
        } else {
          fail("Unexpected " + peek().text);
        }
      }
      emit(item::kFlagWord);
      emit(static_cast<uint16_t>(flag));
      emit(op::kIndexOn);
      end_record();
      return true;
    }
    case 54: simple(op::kReindex); return true;
    case 17: simple(op::kPack); return true;
    case 59: simple(op::kZap); return true;
    case 12: {  // SORT
      begin_record();
      expect_word("TO");
      push_name_operand();
      emit(clause::kFileDbf);
      expect_word("ON");
      std::string fields;
      int flag = 0;
      for (;;) {
        const Token& f = next();
        if (f.kind == TokenClass::EndOfText) fail("SORT: field expected");
        if (!fields.empty()) fields += ',';
        fields += f.text;
        // Field options: /A ascending, /D descending, /C without regard to case.
        while (!at_end() && peek().text == "/") {
          next();
          const Token& o = next();
          for (char c : o.text) {
            if (c == 'D')
              flag |= 1;
            else if (c != 'A' && c != 'C')
              fail("SORT: /A, /D or /C expected");
          }
        }
        if (!accept_char(',')) break;
      }
      emit_string(fields);
      emit(clause::kPopString);
      record_loop_clauses(0, nullptr);
      emit(item::kFlagWord);
      emit(static_cast<uint16_t>(flag));
      emit(op::kSort);
      end_record();
      return true;
    }
    default: return false;
  }
}

// SET INDEX TO [names]; SET ORDER TO n.
bool Compiler::set_index_statement(const Token& option) {
  if (is_word(option, "INDEX")) {
    expect_word("TO");
    if (at_end()) {
      simple(op::kCloseIndexes);
      return true;
    }
    do {
      begin_record();
      push_listed_name_operand();
      emit(clause::kFileNdx);
      emit(op::kOpenIndex);
      end_record();
    } while (accept_char(','));
    simple(op::kNumberIndexes);
    return true;
  }
  if (is_word(option, "ORDER")) {
    expect_word("TO");
    begin_record();
    if (at_end())
      emit_integer(0);
    else
      compile_expression();
    emit(clause::kPopLong);
    emit(op::kSetOrder);
    end_record();
    return true;
  }
  return false;
}

}  // namespace kor::compiler
