// COPY TO name [SDF | DELIMITED [WITH c | WITH BLANK]] [FIELDS f, ...]
//   [scope] [FOR] [WHILE]
// APPEND FROM name [SDF | DELIMITED [WITH c | WITH BLANK]] [FIELDS f, ...]
//   [scope] [FOR] [WHILE]         (the scope only with a table)
//
// Record: the name (clause kFileTxt with a format, kFileDbf for a table),
// the field names as one text "A,B," (clause kTextB), the flag word (1 SDF,
// 2 DELIMITED, 4 WITH BLANK), the second word the WITH character, the
// scope clauses.  TOTAL, JOIN, UPDATE, COPY RECORD TO and MERGE are below.
#include <cctype>

#include "compiler/compiler_state.h"

namespace kor::compiler {

namespace {

constexpr int kSdf = 1, kDelimited = 2, kBlank = 4;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// FIELDS a, b, ALIAS->c: the names as one text "A,B,ALIAS->C,".
std::string Compiler::field_name_list() {
  std::string fields;
  do {
    const Token& f = next();
    if (f.kind == TokenClass::EndOfText || f.text.empty() || f.text == ",")
      fail("FIELDS: a field name expected");
    fields += upper(f.text) + ",";
  } while (accept_char(','));
  if (fields.size() > 255) fail("FIELDS: the list is too long");
  return fields;
}

void Compiler::text_format_clauses(int* flags, int* with, std::string* fields, bool* scoped) {
  auto clause_word = [&](const Token& t) {
    if (is_word(t, "SDF")) {
      *flags |= kSdf;
      return true;
    }
    if (is_word(t, "DELIMITED")) {
      *flags |= kDelimited;
      if (accept_word("WITH")) {
        if (accept_word("BLANK")) {
          *flags |= kBlank;
        } else {
          // The character as written (a quoted one without its quotes).
          const Token& c = peek();
          if (c.kind == TokenClass::String && !c.text.empty()) {
            *with = static_cast<unsigned char>(c.text[0]);
            next();
          } else {
            std::string_view src = tok_.source();
            size_t p = c.start;
            while (p < src.size() && src[p] == ' ') ++p;
            if (p >= src.size()) fail("DELIMITED WITH: a character expected");
            *with = static_cast<unsigned char>(src[p]);
            tok_.set_source(src.substr(p + 1));
          }
        }
      }
      return true;
    }
    if (is_word(t, "FIELDS")) {
      *fields += field_name_list();
      return true;
    }
    return false;
  };
  record_loop_clauses(0, clause_word, scoped);
}

// COPY TO and APPEND FROM share their record: the name, its file clause
// (text or table, by the format that follows it), the field list as text_b,
// the delimiter as the second word and the format flags as the flag word.
void Compiler::compile_copy_record(bool copying, uint16_t text_op, uint16_t table_op) {
  begin_record();
  push_name_operand();
  int flags = 0, with = '"';
  std::string fields;
  // The name's clause depends on the format, which follows it.
  uint16_t at = b_.position();
  bool scoped = false;
  text_format_clauses(&flags, &with, &fields, &scoped);
  std::vector<uint16_t> rest = cut_code(at);
  const bool text = (flags & (kSdf | kDelimited)) != 0;
  if (text && !copying && scoped) fail("APPEND FROM a text file: no scope, FOR or WHILE");
  emit(text ? clause::kFileTxt : clause::kFileDbf);
  paste_code(rest, at);
  emit_string(fields);
  emit(clause::kTextB);
  emit(item::kSecondWord);
  emit(static_cast<uint16_t>(with));
  emit(item::kFlagWord);
  emit(static_cast<uint16_t>(flags));
  emit(text ? text_op : table_op);
  end_record();
}

void Compiler::st_copy_to() {
  compile_copy_record(true, op::kCopyToText, op::kCopyTo);
}

void Compiler::st_append_from() {
  compile_copy_record(false, op::kAppendFromText, op::kAppendFrom);
}

// TOTAL ON key TO name [FIELDS f, ...] [scope] [FOR] [WHILE]: the key as
// the one expression of the record (clause kExpressions), the name (clause
// kFileDbf), the fields to sum as text_b.
void Compiler::st_total() {
  begin_record();
  expect_word("ON");
  emit_block();
  expect_word("TO");
  push_name_operand();
  emit(clause::kFileDbf);
  std::string fields;
  record_loop_clauses(0, [&](const Token& t) {
    if (!is_word(t, "FIELDS")) return false;
    fields += field_name_list();
    return true;
  });
  emit_string(fields);
  emit(clause::kTextB);
  emit(clause::kExpressions);
  emit(1);
  emit(op::kTotal);
  end_record();
}

// JOIN WITH alias TO name [FOR condition] [FIELDS f, ...]: the alias
// (clause kAlias), the name (kFileDbf), the condition (kCondition), the
// field names as text_b.
void Compiler::st_join() {
  begin_record();
  expect_word("WITH");
  const Token& a = next();
  if (a.kind == TokenClass::EndOfText) fail("JOIN: an alias expected");
  emit_string(a.text);
  emit(clause::kAlias);
  expect_word("TO");
  push_name_operand();
  emit(clause::kFileDbf);
  std::string fields;
  while (!at_end()) {
    const Token& t = next();
    if (is_word(t, "FOR")) {
      emit(clause::kCondition);
      emit_inline_block();
    } else if (is_word(t, "FIELDS")) {
      fields += field_name_list();
    } else {
      fail("Unexpected " + t.text);
    }
  }
  emit_string(fields);
  emit(clause::kTextB);
  emit(op::kJoin);
  end_record();
}

// UPDATE ON key FROM alias REPLACE f WITH e [, f WITH e ...] [RANDOM]: the
// key field's name as text_a, the alias (clause kAlias), the pairs (clause
// kAssignPairs), the flag word 1 for RANDOM.
void Compiler::st_update() {
  begin_record();
  expect_word("ON");
  const Token& key = next();
  if (key.kind == TokenClass::EndOfText || key.text.empty()) fail("UPDATE: a key field expected");
  emit_string(upper(key.text));
  emit(clause::kTextA);
  expect_word("FROM");
  const Token& a = next();
  if (a.kind == TokenClass::EndOfText) fail("UPDATE: an alias expected");
  emit_string(a.text);
  emit(clause::kAlias);
  expect_word("REPLACE");
  int pairs = 0, flag = 0;
  // The pairs are pushed in reverse, as REPLACE pushes them, so that they are
  // assigned in program order and a later pair sees what an earlier one did.
  std::vector<CodePiece> code;
  for (;;) {
    if (accept_word("RANDOM")) {
      flag = 1;
      break;
    }
    const Token& f = next();
    const uint16_t at = b_.position();
    if (!compile_with_pair(f)) fail("UPDATE: field WITH expression expected");
    code.push_back(cut_piece(at));
    ++pairs;
    if (!accept_char(',')) break;
  }
  if (accept_word("RANDOM")) flag = 1;
  if (pairs == 0) fail("UPDATE: field WITH expression expected");
  if (!at_end()) fail("Unexpected " + peek().text);
  for (auto it = code.rbegin(); it != code.rend(); ++it) paste_piece(*it);
  emit(clause::kAssignPairs);
  emit(static_cast<uint16_t>(pairs));
  emit(item::kFlagWord);
  emit(static_cast<uint16_t>(flag));
  emit(op::kUpdate);
  end_record();
}

// COPY RECORD TO alias: the fields of the current record into the fields of
// the same names of the current record there.
void Compiler::st_copy_record() {
  begin_record();
  expect_word("TO");
  const Token& a = next();
  if (a.kind == TokenClass::EndOfText) fail("COPY RECORD TO: an alias expected");
  emit_string(a.text);
  emit(clause::kAlias);
  if (!at_end()) fail("Unexpected " + peek().text);
  emit(op::kCopyFields);
  end_record();
}

// MERGE template TO name-expression [scope] [FOR] [WHILE]: the form letter
// of every record of the scope (all records by default) into the file the
// expression names for it.  The template (kFileTxt), the expression (the
// one of clause kExpressions), the scope clauses.
void Compiler::st_merge() {
  begin_record();
  push_name_operand();
  emit(clause::kFileTxt);
  expect_word("TO");
  emit_block();
  record_loop_clauses(0, nullptr);
  emit(clause::kExpressions);
  emit(1);
  emit(op::kFormLetter);
  end_record();
}

}  // namespace kor::compiler
