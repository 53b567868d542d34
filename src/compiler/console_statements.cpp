// Console statements that draw or colour:
//
//   @ r1, c1 TO r2, c2 [DOUBLE]
//
// compiles, behind the positioning record's @ r1, c1, to r2, c2, the flag
// word (the number of frames: 1, or 2 for DOUBLE) and opcode 88.
//
//   SET COLOR ON | OFF | TO [n [, n [, n]]] | TO "text" | TO &name
//
// is the SET option record of option 5.  The flag word, the second word and
// the kind word carry the standard, enhanced and border colours, -1 for a
// colour left unchanged (an empty place in the list); the border colour has
// no effect and is left -1, its expression is still evaluated.  A colour
// text goes to text buffer A with the flag word -2.  ON, OFF and TO alone
// (which sets the default colours, as ON does) carry no colours: the second
// word is -3 then and the flag word says on (1) or off (0).
//
//   SET MESSAGE TO [expr]
//
// is the settings statement (flag word 20): the
// second word 0 without an operand (the message is erased), otherwise 1 with
// the value on the stack (a text is shown, a number is the message row).
//
//   TYPE name [TO PRINTER]
//
// puts the name into file name 1 and compiles to opcode 76; TO PRINTER is
// flag-word bit 0x04.
#include "compiler/compiler_state.h"
#include "interp/set_option_numbers.h"

namespace kor::compiler {

namespace {
inline constexpr uint16_t kUnchanged = static_cast<uint16_t>(kor::interp::kColourUnchanged);
inline constexpr uint16_t kColourText = static_cast<uint16_t>(kor::interp::kColourFromText);
inline constexpr uint16_t kNoColours = static_cast<uint16_t>(kor::interp::kNoColours);
}  // namespace

void Compiler::st_at_box() {
  compile_expression();
  expect_char(',', ",");
  compile_expression();
  const uint16_t frames = accept_word("DOUBLE") ? 2 : 1;
  emit(item::kFlagWord);
  emit(frames);
  emit(op::kBox);
}

void Compiler::st_set_color(int option) {
  begin_record();
  auto flag = [this](uint16_t v) {
    emit(item::kFlagWord);
    emit(v);
  };
  auto second = [this](uint16_t v) {
    emit(item::kSecondWord);
    emit(v);
  };
  auto comma_next = [this] { return !at_end() && peek().text == ","; };
  if (accept_word("ON")) {
    flag(1);
    second(kNoColours);
  } else if (accept_word("OFF")) {
    flag(0);
    second(kNoColours);
  } else if (accept_word("TO")) {
    if (at_end()) {
      flag(1);
      second(kNoColours);
    } else if (peek().kind == TokenClass::String) {
      compile_expression();
      emit(clause::kTextA);
      flag(kColourText);
      second(kUnchanged);
    } else if (peek().kind == TokenClass::Macro) {
      // &name: the text of the variable is the colour text.
      next();
      size_t p = tok_.peek_position();
      std::string_view src = tok_.source();
      size_t e = p;
      while (e < src.size() && src[e] != ' ' && src[e] != ',') ++e;
      compile_macro_text("&" + std::string(src.substr(p, e - p)));
      tok_.set_source(src.substr(e));
      emit(clause::kTextA);
      flag(kColourText);
      second(kUnchanged);
    } else {
      if (comma_next()) {
        flag(kUnchanged);
      } else {
        compile_expression();
        emit(clause::kPopFlag);
      }
      second(kUnchanged);
      if (accept_char(',')) {
        if (!at_end() && !comma_next()) {
          compile_expression();
          emit(clause::kPopSecondWord);
        }
        if (accept_char(',')) {
          compile_expression();
          emit(clause::kPopNumber);
        }
      }
    }
  } else {
    fail("ON, OFF or TO expected");
  }
  emit(clause::kKindWord);
  emit(kUnchanged);
  emit_integer(option);
  emit(op::kSetOption);
  end_record();
}

void Compiler::st_set_message() {
  begin_record();
  expect_word("TO");
  uint16_t operand = 0;
  if (!at_end()) {
    compile_expression();
    operand = 1;
  }
  emit(item::kFlagWord);
  emit(20);
  emit(item::kSecondWord);
  emit(operand);
  emit(op::kOn);
  end_record();
}

void Compiler::st_type() {
  begin_record();
  push_name_operand();
  emit(clause::kFileAny);
  uint16_t flags = 0;
  if (accept_word("TO")) {
    expect_word("PRINTER");
    flags |= 0x04;
  }
  emit(item::kFlagWord);
  emit(flags);
  emit(op::kType);
  end_record();
}

}  // namespace kor::compiler
