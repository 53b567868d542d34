#include "expr/macro_compiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "expr/date_math.h"
#include "expr/macro.h"
#include "interp_test_support.h"

namespace {

using kor::expr::compile_expression_text;
using kor::expr::KeyCompileOptions;
using kor::expr::MacroCode;

// The items of a compiled block as readable words: "2 NAME", "15 NAME", "14 'text'",
// "5 -5", "7 <day>", "18 32000", "30 86", or the bare operator item.
std::vector<std::string> items_of(const MacroCode& code) {
  const std::uint16_t* w = code.block();
  std::vector<std::string> out;
  std::size_t i = 2;
  const std::size_t end = w[1] - 1u;  // index of the end item
  while (i < end) {
    const std::uint16_t item = w[i++];
    std::string s = std::to_string(item);
    switch (item) {
      case 2:
      case 14:
      case 15: {
        const char* text = reinterpret_cast<const char*>(w + i);
        const std::size_t n = std::strlen(text);
        s += item == 14 ? " '" + std::string(text) + "'" : " " + std::string(text);
        i += (n + 2) / 2;
        break;
      }
      case 5: s += " " + std::to_string(static_cast<std::int16_t>(w[i++])); break;
      case 6:
      case 30: s += " " + std::to_string(w[i++]); break;
      case 7: {
        const std::uint32_t day = w[i] | (static_cast<std::uint32_t>(w[i + 1]) << 16);
        s += " " + std::to_string(static_cast<std::int32_t>(day));
        i += 2;
        break;
      }
      case 18: {
        double d;
        std::memcpy(&d, w + i, 8);
        char buf[40];
        std::snprintf(buf, sizeof buf, " %g", d);
        s += buf;
        i += 4;
        break;
      }
      default: break;
    }
    out.push_back(s);
  }
  EXPECT_EQ(i, end) << "an item ran over the end item";
  return out;
}

std::vector<std::string> compiled(const std::string& text) {
  MacroCode code;
  compile_expression_text(text, code);
  EXPECT_EQ(code.words[0], 10);
  EXPECT_EQ(code.words[code.words[1] - 1u], 0xFFFE);
  return items_of(code);
}

int day_of(int year, int month, int day) {
  return *kor::expr::encode_date(year, month, day);
}

class MacroCompilerTest : public kor::testing::InterpTest {
 protected:
  void set_text(const char* name, const char* text) {
    kor::interp::Value v;
    v.kind = kor::interp::kCharacter;
    v.str = text;
    assign(name, v);
  }
  void set_number(const char* name, double number) {
    kor::interp::Value v;
    v.kind = kor::interp::kNumeric;
    v.num = number;
    assign(name, v);
  }
  void assign(const char* name, const kor::interp::Value& v) {
    kor::interp::VariableRecord* rec = kor::interp::g_memory.create(name, -1);
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(kor::interp::assign_value(*rec, v), 0);
  }
  // Runs a macro text and takes its one value off the stack.
  kor::interp::Value run(const std::string& text) {
    const int depth = kor::interp::stack_depth();
    kor::expr::run_macro(text.c_str());
    EXPECT_EQ(kor::interp::stack_depth(), depth + 1) << text;
    return kor::interp::pop_raw();
  }
  std::string run_text(const std::string& text) {
    const kor::interp::Value v = run(text);
    EXPECT_EQ(v.kind, kor::interp::kCharacter) << text;
    return v.kind == kor::interp::kCharacter ? std::string(v.str) : std::string();
  }
  double run_number(const std::string& text) {
    const kor::interp::Value v = run(text);
    if (v.kind == kor::interp::kInteger) return v.i;
    EXPECT_EQ(v.kind, kor::interp::kNumeric) << text;
    return v.num;
  }
  void expect_compile_error(int n, const std::string& text) {
    SCOPED_TRACE(text);
    MacroCode code;
    expect_error(n, [&] { compile_expression_text(text, code); });
    EXPECT_NE(code.words[0], 10) << "a failed compilation left a runnable block";
  }
};

struct ItemCase {
  const char* text;
  std::vector<std::string> items;
};

TEST_F(MacroCompilerTest, OperatorsAndPrecedence) {
  const std::vector<ItemCase> cases = {
      // .AND. and .OR. share one level, applied left to right.
      {"a .OR. b .AND. c", {"2 A", "2 B", "39", "2 C", "38"}},
      {"a .AND. b .OR. c", {"2 A", "2 B", "38", "2 C", "39"}},
      {"a AND b", {"2 A", "2 B", "38"}},
      {".NOT. a", {"2 A", "37"}},
      {".NOT. a = 1", {"2 A", "5 1", "65", "37"}},
      {"name IN 'A*'", {"2 NAME", "14 'A*'", "41"}},
      {"a $ b", {"2 A", "2 B", "42"}},
      {"'x' $ a + 'y'", {"14 'x'", "2 A", "14 'y'", "43", "42"}},
      // Right-associative power; unary minus binds tighter than power.
      {"2^3^2", {"5 2", "5 3", "5 2", "26", "26"}},
      {"-x^2", {"2 X", "27", "5 2", "26"}},
      {"1 + 2 * 3", {"5 1", "5 2", "5 3", "24", "22"}},
      {"(1 + 2) * 3", {"5 1", "5 2", "22", "5 3", "24"}},
      {"8 / 2 \\ 3", {"5 8", "5 2", "23", "5 3", "25"}},
      {"a - b - c", {"2 A", "2 B", "29", "2 C", "29"}},
      {"-5", {"5 -5"}},
      {"-x", {"2 X", "27"}},
      {"+x", {"2 X"}},
      {"- (1)", {"5 1", "27"}},
      {"@x", {"2 X"}},
      {"m->x + a->y", {"2 M->X", "2 A->Y", "28"}},
      // Only one expression is compiled; what follows is not looked at.
      {"a b", {"2 A"}},
      {"a = 1 = 2", {"2 A", "5 1", "65"}},
  };
  for (const ItemCase& c : cases) EXPECT_EQ(compiled(c.text), c.items) << c.text;
}

TEST_F(MacroCompilerTest, TypedOperatorItems) {
  const int jan2 = day_of(1990, 1, 2);
  const int jan1 = day_of(1990, 1, 1);
  const std::string d2 = "7 " + std::to_string(jan2), d1 = "7 " + std::to_string(jan1);
  const std::vector<ItemCase> cases = {
      {"x + y", {"2 X", "2 Y", "28"}},
      {"x - y", {"2 X", "2 Y", "29"}},
      {"x + 1", {"2 X", "5 1", "22"}},
      {"1 - x", {"5 1", "2 X", "21"}},
      {"'a' + x", {"14 'a'", "2 X", "43"}},
      {"x - 'a'", {"2 X", "14 'a'", "44"}},
      {".T. + x", {"6 1", "2 X", "28"}},
      {"{01/02/90} + 1", {d2, "5 1", "47"}},
      {"1 + {01/02/90}", {"5 1", d2, "47"}},
      // Date minus anything makes the rest of the sum numeric.
      {"{01/02/90} - {01/01/90} + 1", {d2, d1, "48", "5 1", "22"}},
      {"x > 1", {"2 X", "5 1", "61"}},
      {"x < 'b'", {"2 X", "14 'b'", "50"}},
      {"x >= {01/01/90}", {"2 X", d1, "57"}},
      {"x <= y", {"2 X", "2 Y", "34"}},
      {"x # y", {"2 X", "2 Y", "36"}},
      {"x <> 1", {"2 X", "5 1", "66"}},
      {".T. = x", {"6 1", "2 X", "35"}},
      {"'a' IN x", {"14 'a'", "2 X", "41"}},
      // The right operands of .AND./.OR. start with no established type.
      {"x = 'a' .AND. y = 1", {"2 X", "14 'a'", "53", "2 Y", "5 1", "65", "38"}},
  };
  for (const ItemCase& c : cases) EXPECT_EQ(compiled(c.text), c.items) << c.text;
}

TEST_F(MacroCompilerTest, Constants) {
  const std::vector<ItemCase> cases = {
      {"1", {"5 1"}},
      {"31999", {"5 31999"}},
      {"-31999", {"5 -31999"}},
      {"32000", {"18 32000"}},
      {"-32000", {"18 -32000"}},
      {"1.0", {"18 1"}},
      {".5", {"18 0.5"}},
      {"123456789012345", {"18 1.23457e+14"}},
      {"1.1234567890", {"18 1.12346"}},
      {".T.", {"6 1"}},
      {".n.", {"6 0"}},
      {"TRUE", {"6 1"}},
      {"{}", {"7 0"}},
      {"{01/02/90}", {"7 " + std::to_string(day_of(1990, 1, 2))}},
      {"'it''s'", {"14 'it'"}},
      {"[say \"hi\"]", {"14 'say \"hi\"'"}},
      {"\"\"", {"14 ''"}},
      {"'a & b'", {"14 'a & b'"}},
  };
  for (const ItemCase& c : cases) EXPECT_EQ(compiled(c.text), c.items) << c.text;
}

TEST_F(MacroCompilerTest, DateLiteralsFollowTheDateStyle) {
  kor::interp::g_set.value[kor::interp::kSetDateStyle] = kor::expr::date_dmy_slash;
  EXPECT_EQ(compiled("{01/02/90}"), std::vector<std::string>{"7 " + std::to_string(day_of(1990, 2, 1))});
  kor::interp::g_set.value[kor::interp::kSetDateStyle] = kor::expr::date_dmy_dot;
  EXPECT_EQ(compiled("{24.12.1990}"), std::vector<std::string>{"7 " + std::to_string(day_of(1990, 12, 24))});
}

TEST_F(MacroCompilerTest, FunctionCalls) {
  const std::vector<ItemCase> cases = {
      {"LEN(s)", {"2 S", "30 86"}},
      {"SUBSTR(s, 2)", {"2 S", "5 2", "5 2", "30 4"}},
      {"SUBSTR(s, 2, 3)", {"2 S", "5 2", "5 3", "5 3", "30 4"}},
      // Surplus optional arguments are compiled and counted.
      {"SUBSTR(s, 2, 3, 4)", {"2 S", "5 2", "5 3", "5 4", "5 4", "30 4"}},
      {"TIME()", {"5 0", "30 5"}},
      {"TIME(1)", {"5 1", "5 1", "30 5"}},
      {"DATE()", {"30 55"}},
      {"ASC('A')", {"14 'A'", "30 90"}},
      {"CTOA('A')", {"14 'A'", "30 90"}},
      {"UPPER(LEN(s) + 1)", {"2 S", "30 86", "5 1", "22", "30 0"}},
      // A call does not establish the type: after UPPER the sum is generic.
      {"UPPER(s) + x", {"2 S", "30 0", "2 X", "28"}},
      {"'a' + UPPER(s)", {"14 'a'", "2 S", "30 0", "43"}},
      {"1 + LEN(s)", {"5 1", "2 S", "30 86", "22"}},
      // A function name not followed by "(" is a variable.
      {"len + 1", {"2 LEN", "5 1", "22"}},
  };
  for (const ItemCase& c : cases) EXPECT_EQ(compiled(c.text), c.items) << c.text;
}

TEST_F(MacroCompilerTest, MacroStringsAndTheMacroOperator) {
  const std::vector<ItemCase> cases = {
      {"'Total: &cnt. items'", {"14 'Total: '", "2 CNT", "43", "14 ' items'", "43"}},
      {"'&x.txt'", {"2 X", "14 'txt'", "43"}},
      {"'&x'", {"2 X"}},
      {"'&a&b'", {"2 A", "2 B", "43"}},
      {"'&a_1x9!'", {"2 A_1X9", "14 '!'", "43"}},
      {"&x", {"2 X", "574"}},
      {"&x.txt", {"2 X", "14 'txt'", "43", "574"}},
      {"&x + 1", {"2 X", "574", "5 1", "22"}},
      {"&x.y+&z", {"2 X", "14 'y'", "43", "574", "2 Z", "574", "28"}},
      {"LEN(&x)", {"2 X", "574", "30 86"}},
      {"&x=1", {"2 X", "14 '=1'", "43", "574"}},
  };
  for (const ItemCase& c : cases) EXPECT_EQ(compiled(c.text), c.items) << c.text;
}

TEST_F(MacroCompilerTest, ArrayElements) {
  // The subscripts, then the name by reference and the array check (530),
  // then the read.
  EXPECT_EQ(compiled("arr[2]"), (std::vector<std::string>{"5 2", "15 ARR", "530", "2 ARR"}));
  EXPECT_EQ(compiled("arr[i, j + 1] * 2"),
            (std::vector<std::string>{"2 I", "2 J", "5 1", "22", "15 ARR", "530", "2 ARR", "5 2", "24"}));
  expect_compile_error(113, "arr[1");
}

TEST_F(MacroCompilerTest, TypeRules) {
  // Comparisons, $, .NOT., .AND. and .OR. establish Logical, so a logical
  // constant may follow them; the comparison after them is the generic one.
  EXPECT_EQ(compiled("(1 = 1) = .T."), (std::vector<std::string>{"5 1", "5 1", "65", "6 1", "35"}));
  EXPECT_EQ(compiled("('a' $ s) # .F."), (std::vector<std::string>{"14 'a'", "2 S", "42", "6 0", "36"}));
  EXPECT_EQ(compiled("(.NOT. a) = .T."), (std::vector<std::string>{"2 A", "37", "6 1", "35"}));
  EXPECT_EQ(run("(1 = 1) = .T.").i, 1);
  // A parenthesised expression has its own type, joined to the outer one.
  EXPECT_EQ(compiled("(n > 1) = (n < 2)"),
            (std::vector<std::string>{"2 N", "5 1", "61", "2 N", "5 2", "62", "35"}));
  EXPECT_EQ(compiled(".T. = (n > 1)"), (std::vector<std::string>{"6 1", "2 N", "5 1", "61", "35"}));
  EXPECT_EQ(compiled("{01/02/90} + (1 + 1)"),
            (std::vector<std::string>{"7 " + std::to_string(day_of(1990, 1, 2)), "5 1", "5 1", "22", "47"}));
  EXPECT_EQ(compiled("'a' + (s) = 'b'"), (std::vector<std::string>{"14 'a'", "2 S", "43", "14 'b'", "53"}));
  EXPECT_EQ(run("(2 > 1) = (3 > 2)").i, 1);
  expect_compile_error(113, "'a' + (1 = 1)");
  expect_compile_error(113, "1 + ('a' + s)");
  EXPECT_EQ(run("(2 < 1 .OR. 'a' $ 'abc') = .F.").i, 0);
  expect_compile_error(113, "(1 = 1) + 1");
  expect_compile_error(113, "('a' = 'b') + 'c'");
  // After Date minus anything the type is open: the result may be a Date
  // (minus a number) or a number (minus a Date).
  EXPECT_EQ(compiled("{01/02/90} - {01/01/90} > n"),
            (std::vector<std::string>{"7 " + std::to_string(day_of(1990, 1, 2)),
                                      "7 " + std::to_string(day_of(1990, 1, 1)), "48", "2 N", "31"}));
  EXPECT_EQ(run("{01/02/90} - 1 = CTOD('01/01/90')").i, 1);
  EXPECT_EQ(run("{03/01/92} - {02/01/92} = 29").i, 1);
  EXPECT_EQ(run("{03/01/92} - 30 < DATE()").i, 1);
  // No product of texts.
  expect_compile_error(113, "'a' * n");
  expect_compile_error(113, "n / 'a'");
  expect_compile_error(113, "n \\ 'a'");
  // A call leaves the established type as it was.
  EXPECT_EQ(compiled("'a' + UPPER(n) + 'b'"),
            (std::vector<std::string>{"14 'a'", "2 N", "30 0", "43", "14 'b'", "43"}));
}

// Nesting: the outermost expression is one level, every parenthesis, call
// argument and "^" one more; past 128 levels the text is refused.
TEST_F(MacroCompilerTest, NestingDepth) {
  const auto nested = [](const std::string& open, const std::string& inner, const std::string& close, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += open;
    text += inner;
    for (int i = 0; i < n; ++i) text += close;
    return text;
  };
  EXPECT_EQ(run_number(nested("(", "7", ")", 127)), 7);
  expect_compile_error(112, nested("(", "7", ")", 128));
  EXPECT_EQ(run_text(nested("UPPER(", "'a'", ")", 60)), "A");
  EXPECT_EQ(run_number(nested("1^", "1", "", 60)), 1);
  // Far deeper than any native stack would take (the code of calls and
  // powers would not fit the buffer either; the nesting is refused first).
  expect_compile_error(112, nested("(", "7", ")", 50000));
  expect_compile_error(112, nested("LEN(", "'a'", ")", 50000));
  expect_compile_error(112, nested("1^", "1", "", 50000));
  // The depth is given back after the error.
  EXPECT_EQ(run_number(nested("(", "7", ")", 127)), 7);
}

TEST_F(MacroCompilerTest, BlockLayout) {
  MacroCode code;
  compile_expression_text("name IN 'A*'", code);
  const std::uint16_t* w = code.block();
  EXPECT_EQ(w[0], 10);
  EXPECT_EQ(w[1], 11);  // words 0 through 10
  EXPECT_EQ(w[2], 2);
  EXPECT_EQ(std::memcmp(w + 3, "NAME\0\0", 6), 0);  // padded to three words
  EXPECT_EQ(w[6], 14);
  EXPECT_EQ(std::memcmp(w + 7, "A*\0\0", 4), 0);
  EXPECT_EQ(w[9], 41);
  EXPECT_EQ(w[10], 0xFFFE);

  compile_expression_text("2.5", code);
  EXPECT_EQ(code.words[2], 18);
  double d = 0;
  std::memcpy(&d, &code.words[3], 8);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(code.words[7], 0xFFFE);
  EXPECT_EQ(code.words[1], 8);
}

TEST_F(MacroCompilerTest, CodeBufferLimit) {
  // A string constant of 503 characters takes words 2 to 254, the end
  // item word 255; one more character is too much.
  MacroCode code;
  const std::string fits = "'" + std::string(503, 'x') + "'";
  compile_expression_text(fits, code);
  EXPECT_EQ(code.words[1], 256);
  EXPECT_EQ(code.words[255], 0xFFFE);
  EXPECT_EQ(run_text(fits), std::string(503, 'x'));
  expect_compile_error(112, "'" + std::string(504, 'x') + "'");

  // 84 terms of "1+" end at word 253; 85 would need word 255.
  std::string sum = "1";
  for (int i = 1; i < 84; ++i) sum += "+1";
  compile_expression_text(sum, code);
  EXPECT_EQ(code.words[1], 254);
  EXPECT_EQ(run_number(sum), 84);
  expect_compile_error(112, sum + "+1");
}

TEST_F(MacroCompilerTest, CompileErrors) {
  struct Case {
    int error;
    const char* text;
  };
  const std::vector<Case> cases = {
      {109, ""},
      {109, "   "},
      {109, "("},
      {109, "LEN("},
      {109, "SUBSTR(s)"},  // a required argument missing
      {109, "LEN(s;"},
      {109, "SUBSTR(s, 2 3)"},
      {106, "LEN(s, 2)"},  // too many for a function without optional ones
      {106, "DATE(1)"},
      {106, "DATE("},
      {113, "'abc' + 1"},
      {113, "1 + 'abc'"},
      {113, ".T. + 1"},
      {113, "'a' = .F."},
      {113, "{01/01/90} + 'a'"},
      {113, "'a' + LEN(s)"},
      {113, "1 + UPPER(s)"},
      {113, "(1 + 2"},
      {113, "(1 + 2]"},
      {104, ")"},
      {104, "* 2"},
      {104, "1 +"},
      {104, ".AND. a"},
      {104, ".NOT. .NOT. a"},
      {104, "?x"},
      {104, "@1"},
      {104, "= 1"},
      {104, "&"},
      {104, "& x"},
      {156, "name(1)"},
      {156, "{01/01/90"},
      {115, "'abc"},
      {115, "x = [abc"},
      {74, "{13/45/90}"},
      {74, "{02/30/90}"},
      {179, "1234567890123456"},
      {179, "1.12345678901"},
  };
  for (const Case& c : cases) expect_compile_error(c.error, c.text);
}

TEST_F(MacroCompilerTest, NameCollectionAndFieldCheck) {
  char names[32];
  std::memset(names, 0, sizeof names);
  KeyCompileOptions options;
  options.names = names;
  options.names_size = sizeof names;
  MacroCode code;
  compile_expression_text("UPPER(last) + first + STR(no, 5) + '&tag'", code, options);
  EXPECT_EQ(std::string(names, 23), std::string("LAST\0FIRST\0NO\0TAG\0\0\0\0\0", 23));

  // "CCCCC" and its NUL would leave no room for the closing NUL, so it is
  // left out; the shorter name after it still fits.
  char small[12];
  std::memset(small, 0, sizeof small);
  options.names = small;
  options.names_size = sizeof small;
  compile_expression_text("aaaa + bb + ccccc + d", code, options);
  EXPECT_EQ(std::string(small, 12), std::string("AAAA\0BB\0D\0\0\0", 12));

  std::vector<std::string> asked;
  KeyCompileOptions check;
  check.is_field = [&](const char* name) {
    asked.emplace_back(name);
    return std::strcmp(name, "MISSING") != 0;
  };
  compile_expression_text("last + first", code, check);
  EXPECT_EQ(asked, (std::vector<std::string>{"LAST", "FIRST"}));
  expect_error(64, [&] { compile_expression_text("last + missing", code, check); });

  // Without options nothing is checked.
  compile_expression_text("missing", code);
  EXPECT_EQ(items_of(code), std::vector<std::string>{"2 MISSING"});
}

TEST_F(MacroCompilerTest, EvaluatesThroughRunMacro) {
  EXPECT_EQ(run_number("2^3^2"), 512);
  EXPECT_EQ(run_number("-5"), -5);
  EXPECT_EQ(run_number("7 / 2"), 3.5);
  EXPECT_EQ(run_number("(1 + 2) * 3"), 9);

  kor::interp::Value d = run("{01/02/90} + 1");
  EXPECT_EQ(d.kind, kor::interp::kDate);
  EXPECT_EQ(d.date, day_of(1990, 1, 3));
  EXPECT_EQ(run_number("{03/01/92} - {02/01/92}"), 29);  // 1992 is a leap year

  const kor::interp::Value t = run("1 < 2 .AND. 'b' > 'a'");
  EXPECT_EQ(t.kind, kor::interp::kLogical);
  EXPECT_EQ(t.i, 1);
  const kor::interp::Value f = run("1 < 2 .OR. .T. .AND. .F.");  // (T or T) and F
  EXPECT_EQ(f.i, 0);

  EXPECT_EQ(run_text("SUBSTR('abcdef', 2, 3)"), "bcd");
  EXPECT_EQ(run_text("SUBSTR('abcdef', 4)"), "def");
  EXPECT_EQ(run_number("ASC('A')"), 65);

  set_text("NAME", "abc");
  set_number("N", 4);
  EXPECT_EQ(run_text("UPPER(name)"), "ABC");
  EXPECT_EQ(run_number("-n * 2"), -8);
  EXPECT_EQ(run(" name IN 'a*'").i, 1);
  EXPECT_EQ(run_text("name b c"), "abc");  // text after the expression ignored
  EXPECT_EQ(run_text("@name"), "abc");
}

TEST_F(MacroCompilerTest, MacroSubstitution) {
  set_text("NAME", "abc");
  set_text("X", "a");
  set_text("CALL", "UPPER(name)");
  set_text("SUM", "1 + 2");
  set_text("TWICE", "&sum * 2");
  set_text("FIELD", "na");
  set_text("CNT", "3");
  set_text("ATXT", "found");

  EXPECT_EQ(run_text("'&x.txt'"), "atxt");
  EXPECT_EQ(run_text("'Total: &cnt. items'"), "Total: 3 items");
  EXPECT_EQ(run_text("&call"), "ABC");
  EXPECT_EQ(run_number("&sum"), 3);
  EXPECT_EQ(run_number("&sum * 10"), 30);  // the macro is a value, not text pasted in
  EXPECT_EQ(run_number("&twice"), 6);      // nested macro
  EXPECT_EQ(run_number("&twice + &sum"), 9);
  EXPECT_EQ(run_text("&field.me"), "abc");  // builds the name NAME
  EXPECT_EQ(run_text("&x.txt"), "found");   // builds the name ATXT
  EXPECT_EQ(run_text("'<' + &call + '>'"), "<ABC>");
}

TEST_F(MacroCompilerTest, MacroErrors) {
  set_text("BAD", "name(1)");
  set_text("HALF", "1 +");
  set_text("MIXED", "'a' + 1");
  set_text("SELF", "&self");
  set_text("SUM", "1 + 2");
  set_text("TWICE", "&sum * 2");
  expect_error(156, [&] { kor::expr::run_macro("name(1)"); });
  expect_error(109, [&] { kor::expr::run_macro(""); });
  expect_error(156, [&] { kor::expr::run_macro("&bad"); });
  expect_error(104, [&] { kor::expr::run_macro("&half"); });
  expect_error(113, [&] { kor::expr::run_macro("&mixed"); });
  expect_error(2, [&] { kor::expr::run_macro("nosuch"); });
  // A text that names itself nests until the depth limit.
  expect_error(112, [&] { kor::expr::run_macro("&self"); });
  // The depth is given back after the unwinding: nesting works again.
  EXPECT_EQ(run_number("&twice"), 6);
}

}  // namespace
