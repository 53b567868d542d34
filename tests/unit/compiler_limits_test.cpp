// Limits of the compiler and numbers that are no numbers in the clauses.
#include <cmath>
#include <limits>
#include <string>

#include "compiler/compiler.h"
#include "interp/clauses.h"
#include "interp_test_support.h"

using kor::compiler::compile_program;
using kor::compiler::CompileError;

namespace {

// The line number a compilation fails with (-1 when it succeeds).
int failing_line(const std::string& source, std::string* message = nullptr) {
  try {
    compile_program(source, "T");
  } catch (const CompileError& e) {
    if (message) *message = e.what();
    return e.line;
  }
  return -1;
}

TEST(CompilerLimits, AFullConstantPoolNamesTheLineThatFilledIt) {
  // Distinct texts of 100 characters, 101 bytes with their NULs, after the
  // routine name "T" and the variable name "X" (2 bytes each): the pool of
  // 65520 bytes holds 4 + 101 * 648 bytes; the text of line 649 no longer fits.
  std::string source;
  for (int k = 1; k <= 700; ++k)
    source += "x = \"" + std::string(95, 'a') + std::to_string(10000 + k) + "\"\n";
  std::string message;
  int line = failing_line(source, &message);
  EXPECT_EQ(message, "constant pool full");
  EXPECT_EQ(line, 649);
}

TEST(CompilerLimits, CodeLargerThan65535BytesNamesTheLineThatOverflowed) {
  // "? 1" is one record of 23 words: length 1, routine name 2 + 1, line 2,
  // new line 1, column, width and decimals 6, the item's block 6 (item,
  // word 10, length, 5 1, end), flag word 2, ? 1, end 1 = 46 bytes.
  // 1424 records take 65504 bytes; the 1425th passes 65535.
  std::string source;
  for (int k = 0; k < 2000; ++k) source += "? 1\n";
  std::string message;
  int line = failing_line(source, &message);
  EXPECT_EQ(message, "program code is larger than 65535 bytes");
  EXPECT_EQ(line, 1425);
}

class ClauseNumbers : public kor::testing::InterpTest {};

TEST_F(ClauseNumbers, NotANumberForTheScopeOrTheLongRegisterIsCorruptCode) {
  const uint16_t none[1] = {0};
  for (uint16_t clause : {uint16_t{511}, uint16_t{518}}) {
    kor::interp::push_number(std::numeric_limits<double>::quiet_NaN());
    expect_error(44, [&] { kor::interp::run_clause(clause, none, none); });
  }
  // Numbers beyond the 32-bit range are held at its ends.
  kor::interp::push_number(1e12);
  kor::interp::run_clause(511, none, none);
  EXPECT_EQ(kor::interp::g_clauses.scope_number, 2147483647);
}

}  // namespace
