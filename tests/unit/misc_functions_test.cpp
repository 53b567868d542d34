/*
 * Calls built-in functions by their ids with ready-made arguments and checks the value that comes
 * back. The fixture's helpers number, text, logical, date and integer each fetch a result as one
 * type, while call returns the whole value so that its kind can be checked too. Some functions
 * read the interpreter's global state, so those tests set the variables, routine name, line or
 * error number first and reset them at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "expr/function_signatures.h"
#include "function_call_support.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/value_stack.h"
#include "interp/variables.h"

namespace {

using kor::test::CountArg;
using kor::test::DateArg;
using kor::test::FunctionArg;

using namespace kor::expr::fn;

class MiscFunctionsTest : public kor::test::FunctionBodyTest {};

TEST_F(MiscFunctionsTest, IifTakesTheVariantOfTheThirdArgument) {
  kor::interp::Value v = call(kIif, {true, 1, 2.5});
  EXPECT_EQ(v.kind, kor::interp::kNumeric);
  EXPECT_DOUBLE_EQ(v.num, 1.0);
  v = call(kIif, {false, 1, 2});
  EXPECT_EQ(v.kind, kor::interp::kNumeric);
  EXPECT_DOUBLE_EQ(v.num, 2.0);
  // The third argument is numeric, so the result is too: the chosen text "12" comes back as the
  // number 12.
  EXPECT_DOUBLE_EQ(number(kIif, {true, "12", 2}), 12.0);
  EXPECT_EQ(text(kIif, {true, "yes", "no"}), "yes");
  EXPECT_EQ(text(kIif, {false, "yes", "no"}), "no");
  EXPECT_FALSE(logical(kIif, {true, false, true}));
  EXPECT_TRUE(logical(kIif, {false, false, true}));
  EXPECT_EQ(date(kIif, {false, DateArg{10}, DateArg{20}}), 20);
  EXPECT_EQ(text(kIifc, {true, "a", "b"}), "a");
  EXPECT_TRUE(logical(kIifl, {true, true, false}));
}

TEST_F(MiscFunctionsTest, Empty) {
  struct Case {
    std::vector<FunctionArg> args;
    bool expected;
  };
  // Text of blanks and dots counts as empty. Numbers are compared without rounding, so 0.01 is not
  // empty.
  const std::vector<Case> cases = {
      {{"  .  "}, true}, {{""}, true},         {{" a "}, false},      {{0.0}, true},
      {{0.01}, false},   {{0}, true},          {{3}, false},          {{false}, true},
      {{true}, false},   {{DateArg{0}}, true}, {{DateArg{1}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(logical(kEmpty, c.args), c.expected);
}

TEST_F(MiscFunctionsTest, TypeLetters) {
  kor::interp::g_memory.reset(16);
  EXPECT_EQ(text(kType, {1}), "N");
  EXPECT_EQ(text(kType, {1.5}), "N");
  EXPECT_EQ(text(kType, {true}), "L");
  EXPECT_EQ(text(kType, {DateArg{5}}), "D");
  EXPECT_EQ(text(kType, {"X"}), "C");
  kor::interp::VariableRecord* x = kor::interp::g_memory.create("X", -1);
  x->kind = kor::interp::kDate;
  // A text argument is first looked up as a variable name, in either case. X now exists with kind
  // date and gives D; before that it gave C, as Y still does, being plain text.
  EXPECT_EQ(text(kType, {"X"}), "D");
  EXPECT_EQ(text(kType, {"x"}), "D");
  EXPECT_EQ(text(kType, {"Y"}), "C");
  kor::interp::g_memory.reset(16);
}

TEST_F(MiscFunctionsTest, ProgramInformation) {
  std::strcpy(kor::interp::g_interp.routine_name, "MAIN");
  kor::interp::g_interp.routine_pending = nullptr;  // no name left to copy in after a return
  kor::interp::g_interp.line_number = 42;
  kor::interp::g_error.last_error = 6;
  EXPECT_EQ(text(kProcname, {}), "MAIN");
  EXPECT_EQ(text(kErrprg, {}), "MAIN");
  EXPECT_EQ(integer(kProcline, {}), 42);
  EXPECT_EQ(integer(kErrcode, {}), 6);
  EXPECT_EQ(text(kVersion, {}), "Korvan/Windows V1.7c");
  EXPECT_EQ(text(kOs, {}), "Windows");
  // The amount depends on the machine, so the test asks just for a positive number.
  EXPECT_GT(number(kMem, {}), 0.0);
  EXPECT_FALSE(logical(kCompile, {"x = 1"}));
  EXPECT_FALSE(logical(kExecute, {3}));
  kor::interp::g_interp.line_number = 0;
  kor::interp::g_interp.routine_name[0] = '\0';
  kor::interp::g_error.last_error = 0;
}

TEST_F(MiscFunctionsTest, ReservedIds) {
  // These ids do no work here: 7.5 and the single logical arguments come back unchanged, and those
  // called without arguments give empty text or false.
  EXPECT_DOUBLE_EQ(number(kFilesec, {7.5}), 7.5);
  EXPECT_TRUE(logical(kStoretext, {true}));
  EXPECT_FALSE(logical(kPutdata, {false}));
  EXPECT_TRUE(logical(kFileedit, {"a", 1, 2, 3, 4, true}));
  EXPECT_EQ(text(kFrontwindow, {}), "");
  EXPECT_EQ(text(kGetseltext, {}), "");
  EXPECT_FALSE(logical(kIsseltext, {}));
  EXPECT_FALSE(logical(kUnnamed162, {}));
}

}  // namespace
