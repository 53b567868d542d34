// The forms statements: the GET part of @ ... GET, READ and SET DELIMITERS
// TO.
//
// @ row, col [SAY expr [PICTURE p]] GET var [PICTURE p] [RANGE lo, hi]
//   [VALID cond [ERROR text]] [WHEN cond] [MESSAGE text]
// The clauses come in any order; the record carries them in the clause
// registers and the flag word is their mask:
//   0x001 PICTURE  text buffer A        0x008 RANGE    number registers
//   0x002 VALID    the condition        0x010 MESSAGE  text buffer B
//   0x004 ERROR    the string register  0x080 WHEN     the second condition
// The variable is the one entry of the variable list; it must exist.
#include "compiler/compiler_state.h"

namespace kor::compiler {

namespace {

constexpr uint16_t kPicture = 0x001, kValid = 0x002, kError = 0x004, kRange = 0x008, kMessage = 0x010,
                   kWhen = 0x080;

}  // namespace

void Compiler::st_get_clauses() {
  const Token name = next();
  if (name.kind != TokenClass::Name && name.kind != TokenClass::Command &&
      name.kind != TokenClass::Function && name.kind != TokenClass::Clause)
    fail("GET: variable name expected");
  bool element = false;
  if (name.subscript_consumed) {
    compile_subscripts(consumed_bracket(name) == '(' ? ')' : ']');
    element = true;
  } else if (arrays_.count(name.text) && accept_char('(')) {
    compile_subscripts(')');
    element = true;
  } else if (accept_char('[')) {
    compile_subscripts(']');
    element = true;
  }
  if (element) emit_element_check(name.text);
  emit(item::kRef);
  emit(symbol_of(name.text));
  emit(clause::kVariables);
  emit(1);
  uint16_t mask = 0;
  auto once = [&](uint16_t bit, const char* what) {
    if (mask & bit) fail(std::string("GET: ") + what + " given twice");
    mask |= bit;
  };
  while (!at_end()) {
    if (accept_word("PICTURE")) {
      once(kPicture, "PICTURE");
      compile_expression();
      emit(clause::kTextA);
    } else if (accept_word("VALID")) {
      once(kValid, "VALID");
      emit(clause::kCondition);
      emit_inline_block();
    } else if (accept_word("ERROR")) {
      once(kError, "ERROR");
      compile_expression();
      emit(clause::kPopString);
    } else if (accept_word("RANGE")) {
      once(kRange, "RANGE");
      compile_expression();
      emit(clause::kPopNumber);
      expect_char(',', ",");
      compile_expression();
      emit(clause::kPopSecondNumber);
    } else if (accept_word("WHEN")) {
      once(kWhen, "WHEN");
      emit(clause::kSecondCondition);
      emit_inline_block();
    } else if (accept_word("MESSAGE")) {
      once(kMessage, "MESSAGE");
      compile_expression();
      emit(clause::kTextB);
    } else {
      const Token& t = peek();
      fail("GET: unexpected " + (t.text.empty() ? std::string(1, static_cast<char>(t.value)) : t.text));
    }
  }
  if ((mask & kError) && !(mask & (kValid | kRange))) fail("GET: ERROR needs VALID or RANGE");
  emit(item::kFlagWord);
  emit(mask);
  emit(op::kGet);
}

// READ [SAVE] [VALIDATE], in either order: flag word 1 keeps the GET list
// after the READ, 4 has every entry validated before the READ may end.
void Compiler::st_read() {
  begin_record();
  uint16_t flags = 0;
  for (;;) {
    if (!(flags & 1) && accept_word("SAVE"))
      flags |= 1;
    else if (!(flags & 4) && accept_word("VALIDATE"))
      flags |= 4;
    else
      break;
  }
  if (!at_end()) fail("READ: SAVE, VALIDATE or nothing expected");
  emit(item::kFlagWord);
  emit(flags);
  emit(op::kRead);
  end_record();
}

// SET DELIMITERS TO [text]: flag word 2 with the text in text buffer A; 0
// without a text (the default characters again).
void Compiler::st_set_delimiters() {
  begin_record();
  if (at_end() || accept_word("DEFAULT")) {
    emit(item::kFlagWord);
    emit(0);
  } else {
    compile_expression();
    emit(clause::kTextA);
    emit(item::kFlagWord);
    emit(2);
  }
  emit(op::kSetDelimiters);
  end_record();
}

}  // namespace kor::compiler
