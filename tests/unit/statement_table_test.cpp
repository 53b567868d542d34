#include <string>

#include "compiler/program_builder.h"
#include "interp_test_support.h"

using namespace kor::interp;

namespace {

class StatementTableTest : public kor::testing::InterpTest {
 protected:
  // Loads code made of the given records (each a list of items) and runs it.
  void run_records(const std::vector<std::vector<uint16_t>>& records) {
    kor::compiler::ProgramBuilder b;
    for (const auto& items : records) {
      b.emit(static_cast<uint16_t>(items.size() + 2));
      for (uint16_t w : items) b.emit(w);
      b.emit(kEndItem);
    }
    b.emit(2);
    b.emit(kEndProgram);
    ReadResult r = parse_image(b.image(), 0);
    ASSERT_TRUE(r.image);
    g_program = std::move(r.image);
    refresh_program_view();
    reset_interpreter_for_load();
    messages.clear();
    kor::win::set_message_box_presenter([this](const std::string& text, const std::string&, unsigned) {
      messages.push_back(text);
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
  } cases[] = {{155, "USE"}, {176, "BROWSE"}, {106, "REPORT FORM"}, {77, "READ"}};
  for (const Case& c : cases) {
    run_records({{c.opcode}});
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
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(g_error.last_error, 44) << c.items[0];
  }
}

TEST_F(StatementTableTest, AnEmptyRecordDoesNothing) {
  run_records({{}, {}});
  EXPECT_TRUE(messages.empty());
}

}  // namespace
