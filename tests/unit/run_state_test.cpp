// One reset serves the start of a run, the unit fixture and the fuzz
// targets: every subsystem's state, dirtied the way a program leaves it,
// must come back as a new run starts.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "expr/function_signatures.h"
#include "interp/chosen_directory.h"
#include "interp/key_bindings.h"
#include "interp_test_support.h"
#include "win/file_names.h"

using namespace kor::interp;

namespace {

// The first value of RANDOM() without a seed argument.
int first_random() {
  // The function finds its argument count on the stack and leaves its result there, so the push
  // and the pop must stay paired around the call.
  push_integer(0);  // no arguments
  kor::expr::call_function(kor::expr::fn::kRandom);
  return pop_raw().i;
}

// Each test dirties the state, resets it and compares. A value set in dirty_everything must differ
// from its start value, or the check in expect_clean would pass without a reset.
class RunStateTest : public kor::testing::InterpTest {
 protected:
  // Stands in for program code. The tests only compare pointers to it with null, so its content
  // does not matter to them.
  const uint16_t record_[3] = {3, 101, kEndItem};
  std::string alternate_path_ = (std::filesystem::temp_directory_path() / "run_state_test.txt").string();

  // Leaves state behind in every subsystem, as a program that stopped half
  // way through would.
  void dirty_everything() {
    g_set.value[kSetDecimals] = 7;
    g_set.value[kSetConsole] = 0;
    push_integer(1);
    push_string("left over");
    g_result_kind = kDate;
    g_interp.run_state = -1;
    g_interp.line_number = 77;
    g_interp.single_record = true;
    g_interp.saved_statement = g_interp.saved_next = record_;
    g_interp.next_statement = g_interp.current_statement = record_;
    std::strcpy(g_interp.routine_name, "HALFWAY");
    g_clauses.selected_area = 5;
    g_clauses.target_area = 5;
    g_clauses.scope_kind = 3;
    g_clauses.condition = record_;
    g_clauses.expression_list.push_back(record_);
    g_frame_depth = 3;
    g_error.error_procedure = 12;
    g_error.last_error = kCorruptCode;
    g_error.handler_depth = 1;
    g_error.detail = "Var:X:";
    g_bindings.escape = 9;
    g_bindings.function_keys[2] = 4;
    g_file_depth = 2;
    g_program_name = "OTHER";
    assign_value(*g_memory.create("LEFT", -1), Value{});
    set_chosen_directory("C:\\TMP\\");
    kor::win::set_default_directory_all("C:\\DATA");
    (void)first_random();
    (void)first_random();
    kor::ui::write_text(kor::ui::console(), 0, 0, "dirty", 5, 7);
    // A failed ASSERT leaves only this function, and the calling test goes on.
    ASSERT_TRUE(kor::ui::open_alternate(alternate_path_));
  }

  // Call this once after a reset: it draws a random number itself, so a second call would get the
  // next one of the sequence and fail at 41.
  void expect_clean() {
    EXPECT_EQ(g_set.value[kSetDecimals], 2);
    EXPECT_EQ(g_set.value[kSetConsole], 1);
    EXPECT_EQ(stack_depth(), 0);
    EXPECT_EQ(g_result_kind, -1);
    EXPECT_EQ(g_interp.run_state, 1);
    EXPECT_EQ(g_interp.line_number, 0);
    EXPECT_FALSE(g_interp.single_record);
    EXPECT_EQ(g_interp.saved_statement, nullptr);
    EXPECT_EQ(g_interp.saved_next, nullptr);
    EXPECT_EQ(g_interp.next_statement, nullptr);
    EXPECT_STREQ(current_routine_name(), "");
    EXPECT_EQ(g_clauses.selected_area, 0);
    EXPECT_EQ(g_clauses.target_area, 0);
    // This start value and the scope kind's 90 are not zero, so a reset that merely cleared the
    // structure would fail here.
    EXPECT_EQ(g_clauses.third_area, 12);
    EXPECT_EQ(g_clauses.scope_kind, 90);
    EXPECT_EQ(g_clauses.condition, nullptr);
    EXPECT_TRUE(g_clauses.expression_list.empty());
    EXPECT_EQ(g_frame_depth, 0);
    EXPECT_EQ(g_error.error_procedure, 0);
    EXPECT_EQ(g_error.last_error, 0);
    EXPECT_EQ(g_error.handler_depth, 0);
    EXPECT_EQ(g_error.detail, "");
    EXPECT_EQ(g_bindings.escape, 0);
    EXPECT_EQ(g_bindings.function_keys[2], 0);
    EXPECT_EQ(g_file_depth, 0);
    EXPECT_EQ(g_program_name, "");
    EXPECT_EQ(g_program, nullptr);
    EXPECT_EQ(g_memory.find("LEFT"), nullptr);
    EXPECT_EQ(g_memory.count(), 0);
    // With no directory chosen the name comes back without a path in front.
    EXPECT_EQ(in_chosen_directory("F.TXT"), "F.TXT");
    EXPECT_STREQ(kor::win::default_directory(0), "");
    // Seed 1: 1 * 214013 + 2531011 = 2745024, whose bits 16 to 30 are 41.
    EXPECT_EQ(first_random(), 41);
    EXPECT_EQ(kor::ui::screen_text(kor::ui::console()).find("dirty"), std::string::npos);
    // The reset has to close the alternate file that dirty_everything opened, not just clear
    // settings.
    EXPECT_FALSE(kor::ui::alternate_open());
  }

  // The file is closed before it is removed, since Windows does not normally delete an open file.
  // This also cleans up after a test that failed before its reset.
  void TearDown() override {
    kor::ui::close_alternate();
    std::remove(alternate_path_.c_str());
    InterpTest::TearDown();
  }
};

// SetUp has already run once for this test. The second call comes without a TearDown between, so
// SetUp alone must clear what was left behind.
TEST_F(RunStateTest, TheFixtureStartsEveryTestFromACleanRun) {
  dirty_everything();
  SetUp();  // what the next test would start with
  expect_clean();
}

TEST_F(RunStateTest, TheResetTakesTheConfiguredFigures) {
  dirty_everything();
  kor::host::ConfigSettings settings;
  // 4 is neither the dirtied 7 nor the usual 2, so it can only come from the settings.
  settings.decimals = 4;
  settings.confirm = 1;
  settings.get_color = 31;
  settings.max_memory_variables = 50;
  kor::host::reset_run_state(settings);
  EXPECT_EQ(g_set.value[kSetDecimals], 4);
  EXPECT_EQ(g_set.value[kSetConfirm], 1);
  EXPECT_EQ(g_set.value[kSetEnhancedColor], 31);
  EXPECT_EQ(g_memory.capacity(), 50);
  // The rest of the state must still be cleared when settings are given; these three checks are a
  // sample of it.
  EXPECT_EQ(g_memory.count(), 0);
  EXPECT_EQ(g_error.error_procedure, 0);
  EXPECT_EQ(g_interp.saved_statement, nullptr);
}

}  // namespace
