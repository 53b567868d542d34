// The layout readers of korc: headings split into lines, and layout files of
// arbitrary bytes either read or refused, and compiled or refused with a
// source error, never more.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "compiler/label_layout.h"
#include "compiler/report_layout.h"

namespace {

using Lines = std::vector<std::string>;

// Semicolons separate the lines. Blanks at the end of a line go but those at its start stay, so
// "One  ;  Two  " gives "One" and "  Two". A closing semicolon adds an empty line, a heading of
// blanks alone has no lines, and whatever follows the fourth line is dropped.
TEST(FormLayout, HeadingsSplitIntoAtMostFourLines) {
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"    ", {}},
      {"One", {"One"}},
      {"One  ;  Two  ", {"One", "  Two"}},
      {"a;;b", {"a", "", "b"}},
      {"a;", {"a", ""}},
      {"1;2;3;4;5;6", {"1", "2", "3", "4"}},
  };
  for (const Case& c : cases) EXPECT_EQ(kor::compiler::heading_lines(c.text), c.lines) << c.text;
}

// A deterministic stream of bytes.
struct Bytes {
  uint32_t state;
  uint8_t next() {
    // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same bytes on each platform. The
    // byte comes from bits 16 to 23 because the lowest bits of such a generator repeat after short
    // periods.
    state = state * 1103515245u + 12345u;
    return static_cast<uint8_t>(state >> 16);
  }
};

TEST(FormLayout, ArbitraryLayoutsAreReadOrRefusedAndCompiledOrRefused) {
  Bytes random{7};
  int read_reports = 0, read_labels = 0, compiled = 0;
  for (int round = 0; round < 400; ++round) {
    bool report = round % 2 == 0;
    std::vector<uint8_t> b(report ? 1990 : 1034);
    // Texts of expression characters, numbers mostly in range.
    const char alphabet[] = "AB1+-*/(),.'\" ;[]$<&";
    // The - 1 keeps the string's closing zero byte out of the choice.
    for (uint8_t& x : b) x = static_cast<uint8_t>(alphabet[random.next() % (sizeof alphabet - 1)]);
    auto word = [&](size_t at, unsigned v) {
      b[at] = static_cast<uint8_t>(v);
      b[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    // About one draw in sixteen is wild: the next byte fills both halves of the word, so 200
    // becomes 200 * 257 = 51400. Otherwise the result is below range.
    auto some = [&](unsigned range) {
      return random.next() < 16 ? random.next() * 257u : random.next() % range;
    };
    if (report) {
      word(0, 2);
      word(1988, 2);
      for (int n = 0; n < 55; ++n) {
        word(4 + 2 * n, some(12));
        word(114 + 2 * n, some(1440));
      }
      // Starts at 1 because column slot 0 is not used; slot 24 ends at 1664 + 300 = 1964, where
      // the parameters begin.
      for (int k = 1; k < 25; ++k) {
        word(1664 + 12 * k, 1 + some(20));
        word(1664 + 12 * k + 6, some(4));
        word(1664 + 12 * k + 8, some(55));
        word(1664 + 12 * k + 10, some(55));
      }
      // 0xFFFF stands for a text that is absent, drawn in 60 of 256 cases.
      for (int i = 0; i < 5; ++i) word(1964 + 2 * i, random.next() < 60 ? 0xFFFF : some(55));
      for (int i = 5; i < 9; ++i) word(1964 + 2 * i, some(90));
      word(1982, some(6));
    } else {
      b[0] = 2;
      b[1033] = 2;
      word(61, 1 + some(16));
      word(63, 1 + some(40));
      for (int i = 2; i < 5; ++i) word(61 + 2 * i, some(4));
      word(71, 1 + some(4));
    }
    std::string error;
    bool ok = report ? kor::compiler::read_report_layout(b, &error).has_value()
                     : kor::compiler::read_label_layout(b, &error).has_value();
    if (!ok) {
      // A refusal must come with a message.
      EXPECT_FALSE(error.empty());
      continue;
    }
    (report ? read_reports : read_labels)++;
    // CompileError is the one exception accepted; another type escapes the handler and fails the
    // test.
    try {
      kor::compiler::compile_program(
          report ? "REPORT FORM x\n" : "LABEL FORM x\n", "T", nullptr,
          [&b](const std::string&) { return std::optional<std::vector<uint8_t>>(b); });
      ++compiled;
    } catch (const kor::compiler::CompileError& e) {
      EXPECT_EQ(e.line, 1);
      // rfind from position 0 is a prefix test: the message must begin with the layout's file
      // name.
      EXPECT_EQ(std::string(e.what()).rfind(report ? "X.FRM" : "X.LBL", 0), 0u) << e.what();
    }
  }
  // The cases reach the compiler, not only the reader.
  EXPECT_GT(read_reports, 0);
  EXPECT_GT(read_labels, 0);
  EXPECT_GT(compiled, 0);
}

}  // namespace
