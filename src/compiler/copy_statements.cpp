// COPY TO name SDF / DELIMITED [WITH c | WITH BLANK] [FIELDS f, ...]
//   [scope] [FOR] [WHILE]
// APPEND FROM name SDF / DELIMITED [WITH c | WITH BLANK] [FIELDS f, ...]
//
// Record: the name (clause kFileTxt), the field names as one text "A,B,"
// (clause kTextB), the flag word (1 SDF, 2 DELIMITED, 4 WITH BLANK), the
// second word the WITH character; COPY TO also the scope clauses.  COPY TO
// without a format is COPY TO a table.  TOTAL is below.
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

void Compiler::text_format_clauses(int* flags, int* with, std::string* fields, bool scopes) {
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
      do {
        const Token& f = next();
        if (f.text.empty()) fail("FIELDS: a field name expected");
        *fields += upper(f.text) + ",";
      } while (accept_char(','));
      return true;
    }
    return false;
  };
  if (scopes) {
    record_loop_clauses(0, clause_word);
    return;
  }
  while (!at_end()) {
    const Token& t = next();
    if (!clause_word(t)) fail("Unexpected " + t.text);
  }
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
  text_format_clauses(&flags, &with, &fields, copying);
  std::vector<uint16_t> rest = cut_code(at);
  const bool text = (flags & (kSdf | kDelimited)) != 0;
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
    do {
      const Token& f = next();
      if (f.text.empty()) fail("FIELDS: a field name expected");
      fields += upper(f.text) + ",";
    } while (accept_char(','));
    return true;
  });
  emit_string(fields);
  emit(clause::kTextB);
  emit(clause::kExpressions);
  emit(1);
  emit(op::kTotal);
  end_record();
}

}  // namespace kor::compiler
