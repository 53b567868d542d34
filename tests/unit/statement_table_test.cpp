/*
 * Builds tiny programs from 16-bit code words, runs them through the interpreter and looks at the
 * messages and the last error they leave. The fixture wraps the words into records, installs the
 * program as the global one and collects message boxes instead of showing them. The last part
 * checks the instruction table itself, without running code, because the interpreter's idea of a
 * valid code has to agree with that table.
 */
#include <set>
#include <string>

#include "compiler/program_builder.h"
#include "interp/instructions.h"
#include "interp_test_support.h"

using namespace kor::interp;

namespace {

// Each run_records() call replaces the global program and empties messages, so one test can run
// many programs in a row.
class StatementTableTest : public kor::testing::InterpTest {
 protected:
  // Loads code made of the given records (each a list of items) and runs it.
  void run_records(const std::vector<std::vector<uint16_t>>& records) {
    kor::compiler::ProgramBuilder b;
    for (const auto& items : records) {
      // The first word of a record is its length, counting itself and the end item: the single
      // item 183 is stored as 3, 183, kEndItem.
      b.emit(static_cast<uint16_t>(items.size() + 2));
      for (uint16_t w : items) b.emit(w);
      b.emit(kEndItem);
    }
    b.emit(2);
    b.emit(kEndProgram);
    ReadResult r = parse_image(b.image(), 0);
    ASSERT_TRUE(r.image);
    // The view is refreshed and the interpreter reset only after the new image is in place, since
    // both steps concern the program just loaded.
    g_program = std::move(r.image);
    refresh_program_view();
    reset_interpreter_for_load();
    messages.clear();
    kor::win::set_message_box_presenter([this](const std::string& text, const std::string&, unsigned) {
      messages.push_back(text);
      // Answers each box with Ignore, so no test waits for a user.
      return kor::win::kIdIgnore;
    });
    enter_interpreter();
  }
  std::vector<std::string> messages;
};

TEST_F(StatementTableTest, StatementsNotBuiltRaiseAnErrorNamingThem) {
  struct Case {
    uint16_t opcode;
    const char* name;
  } cases[] = {{183, "chart"}, {176, "BROWSE"}, {186, "PLAY"}, {197, "DDE terminate"}};
  for (const Case& c : cases) {
    run_records({{c.opcode}});
    // Exactly one message: after Ignore the program runs to its end without raising anything else.
    ASSERT_EQ(messages.size(), 1u) << c.name;
    EXPECT_NE(messages[0].find(std::string("Statement not available: ") + c.name), std::string::npos)
        << messages[0];
    EXPECT_EQ(g_error.last_error, 120);
  }
}

TEST_F(StatementTableTest, NoOperationEntriesDoNothing) {
  run_records({{101}, {103}, {114}, {136}, {157}, {175}, {198}});
  EXPECT_TRUE(messages.empty());
}

TEST_F(StatementTableTest, CorruptItemsAreError44) {
  struct Case {
    std::vector<uint16_t> items;
  } cases[] = {
      {{11}},           // an expression code without a meaning
      {{250}},          // between the statements and the clauses
      {{5}},            // an operand missing at the end of the record
      {{30, 400}},      // a function id outside the table
      {{5, 9999, 68}},  // a jump outside the code
  };
  for (const Case& c : cases) {
    run_records({c.items});
    // The number of messages is left open here; what counts is that one appeared and that the last
    // error is 44.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(g_error.last_error, 44) << c.items[0];
  }
}

TEST_F(StatementTableTest, AnEmptyRecordDoesNothing) {
  // Each record is only its length 2 and the end item.
  run_records({{}, {}});
  EXPECT_TRUE(messages.empty());
}

}  // namespace

namespace {

// The instruction table lists every expression item the statement loop
// knows: each code of the expression range it leaves out is corrupt code.
TEST_F(StatementTableTest, ExpressionCodesOutsideTheTableAreError44) {
  int unlisted = 0;
  for (uint16_t code = 1; code <= kLastExpressionItem; ++code) {
    // Codes with a row are skipped, so just the gaps are run, each as a program of its own.
    if (find_instruction(code)) continue;
    ++unlisted;
    run_records({{code}});
    ASSERT_FALSE(messages.empty()) << code;
    EXPECT_EQ(g_error.last_error, 44) << code;
  }
  // Pins the number of gaps, so a row added or lost in this range is noticed.
  EXPECT_EQ(unlisted, 6);  // 11, 12, 13, 17, 19, 20
}

TEST(InstructionTable, NamesIdentifyTheirCodes) {
  // One set for each kind: a name may occur again in another kind, but not twice in the same one.
  std::set<std::string> names[3];
  for (const Instruction& row : kInstructions) {
    EXPECT_TRUE(names[static_cast<int>(row.kind)].insert(row.name).second) << row.name;
    EXPECT_NE(std::string(row.meaning), "") << row.name;
    if (row.kind == InstructionKind::Statement) {
      EXPECT_EQ(row.operands, Operands::None) << row.name;
      ASSERT_NE(row.statement, nullptr) << row.name;
    }
  }
  EXPECT_EQ(names[static_cast<int>(InstructionKind::Statement)].size(), 130u);
  struct Case {
    uint16_t code;
    const char* name;
  } cases[] = {{1, "Symbol"},       {10, "Block"},     {67, "JumpIfFalse"}, {69, "OutputList"},
               {70, "Assign"},      {78, "Return"},    {147, "SetOption"},  {198, "NoOperation198"},
               {528, "LineNumber"}, {567, "Condition"}};
  for (const Case& c : cases) {
    const Instruction* row = find_instruction(c.code);
    ASSERT_NE(row, nullptr) << c.code;
    EXPECT_STREQ(row->name, c.name);
  }
  EXPECT_EQ(find_instruction(11), nullptr);
  EXPECT_EQ(find_instruction(199), nullptr);
  EXPECT_STREQ(statement_name(155), "USE");
  // 68 is an expression item, so it has no statement name.
  EXPECT_EQ(statement_name(68), nullptr);
}

}  // namespace
