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
//
// Our spellings of the statements whose meaning the run time fixes but not
// their source form (the record each becomes):
//
//   @ r1, c1 LINE TO r2, c2 [WIDTH n | DOTTED]
//       after @ r1, c1: r2, c2, the flag word the thickness (1 without
//       WIDTH, -1 for DOTTED; WIDTH n pops n into it), opcode 185
//   DIR [skeleton]
//       the skeleton (a name, a quoted text or a parenthesised expression;
//       none lists every file) on the stack, opcode 148.  A written
//       skeleton with a directory in front ("DATA\*.DBF") puts the
//       directory into file name 1 with flag-word bit 0x10 and pushes the
//       rest
//   SET FONT TO [n]
//       opcode 178 with the slot in the second word (0 without n)
//   SET FONT n TO face, size [, style]
//       the settings statement (flag word 30): slot, face, size and style
//       (empty when not given) on the stack
//   SET MOUSE TO [n | ARROW | CROSS | WAIT | FINGER | HAND | HELP],
//   SET MOUSE ON | OFF
//       the settings statement (flag word 25) with the cursor number in the
//       second word: the names stand for 0, 1, 2, 3, 4 and 6, ON for 14
//       and OFF for 15; nothing after TO is 0, the arrow
//   SET SCROLL TO text AT r1, c1, r2, c2
//   SET SCROLL TO | SET SCROLL OFF
//       the settings statement (flag word 47): the text and the corners on
//       the stack with the second word 1; without them the second word -1
//       removes every region
#include "compiler/compiler_state.h"
#include "interp/set_option_numbers.h"

namespace kor::compiler {

namespace arith = kor::expr::arithmetic;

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

void Compiler::st_at_line() {
  expect_word("TO");
  compile_expression();
  expect_char(',', ",");
  compile_expression();
  if (accept_word("WIDTH")) {
    compile_expression();
    emit(clause::kPopFlag);
  } else {
    emit(item::kFlagWord);
    emit(accept_word("DOTTED") ? static_cast<uint16_t>(-1) : 1);
  }
  emit(op::kLine);
}

void Compiler::st_dir() {
  begin_record();
  uint16_t flags = 0;
  const Token& t = peek();
  if (t.kind == TokenClass::EndOfText) {
    emit_string("");
  } else if (t.kind == TokenClass::Arithmetic && t.value == arith::open_paren) {
    compile_expression();
  } else {
    std::string name;
    if (t.kind == TokenClass::String) {
      name = next().text;
    } else {
      std::string_view s = tok_.source();
      size_t p = t.start, e = t.start;
      while (e < s.size() && s[e] != ' ') ++e;
      name = std::string(s.substr(p, e - p));
      tok_.set_source(s.substr(e));
    }
    const size_t cut = name.find_last_of("\\/:");
    if (name.find('&') != std::string::npos) {
      compile_macro_text(name);
    } else if (cut == std::string::npos) {
      emit_string(name);
    } else {
      std::string dir = name.substr(0, cut + 1);
      // "DATA\" names the directory DATA; "\" and "C:\" stay as they are.
      if (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/') && dir[dir.size() - 2] != ':')
        dir.pop_back();
      emit_string(dir);
      emit(clause::kFileAsIs);
      flags |= 0x10;
      emit_string(name.substr(cut + 1));
    }
  }
  emit(item::kFlagWord);
  emit(flags);
  emit(op::kDir);
  end_record();
}

void Compiler::st_set_font() {
  begin_record();
  if (accept_word("TO")) {
    if (at_end()) {
      emit(item::kSecondWord);
      emit(0);
    } else {
      compile_expression();
      emit(clause::kPopSecondWord);
    }
    emit(op::kFontSlot);
    end_record();
    return;
  }
  compile_expression();
  expect_word("TO");
  compile_expression();
  expect_char(',', ",");
  compile_expression();
  if (accept_char(','))
    compile_expression();
  else
    emit_string("");
  emit(item::kFlagWord);
  emit(30);
  emit(item::kSecondWord);
  emit(1);
  emit(op::kOn);
  end_record();
}

void Compiler::st_set_mouse() {
  begin_record();
  struct Named {
    const char* name;
    uint16_t number;
  };
  static constexpr Named kNames[] = {{"ARROW", 0},  {"CROSS", 1}, {"WAIT", 2},
                                     {"FINGER", 3}, {"HAND", 4},  {"HELP", 6}};
  auto second = [this](uint16_t v) {
    emit(item::kSecondWord);
    emit(v);
  };
  if (accept_word("ON")) {
    second(14);
  } else if (accept_word("OFF")) {
    second(15);
  } else {
    expect_word("TO");
    bool named = false;
    if (at_end()) {
      second(0);
      named = true;
    }
    for (const Named& n : kNames) {
      if (named) break;
      if (accept_word(n.name)) {
        second(n.number);
        named = true;
      }
    }
    if (!named) {
      compile_expression();
      emit(clause::kPopSecondWord);
    }
  }
  emit(item::kFlagWord);
  emit(25);
  emit(op::kOn);
  end_record();
}

void Compiler::st_set_scroll() {
  begin_record();
  uint16_t operand = static_cast<uint16_t>(-1);
  if (!accept_word("OFF")) {
    expect_word("TO");
    if (!at_end()) {
      compile_expression();
      expect_word("AT");
      for (int i = 0; i < 4; ++i) {
        if (i) expect_char(',', ",");
        compile_expression();
      }
      operand = 1;
    }
  }
  emit(item::kFlagWord);
  emit(47);
  emit(item::kSecondWord);
  emit(operand);
  emit(op::kOn);
  end_record();
}

}  // namespace kor::compiler
