// Run-time errors are handled at the recovery point: by the time the box is
// shown or the error procedure runs, the C++ frames of the failing
// operation have been left (their destructors have run), while the
// interpreter's position is still that of the failing statement.
#include <initializer_list>
#include <new>
#include <vector>

#include "compiler/program_builder.h"
#include "interp/exit_request.h"
#include "interp_test_support.h"

using namespace kor::interp;

namespace {

// Opcodes whose table entries the tests borrow (no-operation statements).
constexpr uint16_t kFailing = op::kNoOperation101;
constexpr uint16_t kWatching = op::kNoOperation103;
constexpr uint16_t kReturn = op::kReturn;

bool g_failing_frame_live = false;
bool g_out_of_memory = false;  // the borrowed statements run out of memory
std::vector<bool> g_live_when_seen;
std::vector<const uint16_t*> g_current_when_seen;

struct FailingFrame {
  FailingFrame() { g_failing_frame_live = true; }
  ~FailingFrame() { g_failing_frame_live = false; }
};

HandlerResult failing_statement() {
  FailingFrame frame;
  if (g_out_of_memory) throw std::bad_alloc();
  raise_error(kNoSuchVariable);
}

HandlerResult watching_statement() {
  g_live_when_seen.push_back(g_failing_frame_live);
  if (g_out_of_memory) throw std::bad_alloc();
  return kHandlerNext;
}

class ErrorRecoveryTest : public kor::testing::InterpTest {
 protected:
  void SetUp() override {
    InterpTest::SetUp();
    saved_failing_ = g_statement_table[kFailing - kFirstOpcode];
    saved_watching_ = g_statement_table[kWatching - kFirstOpcode];
    set_statement_handler(kFailing, failing_statement);
    set_statement_handler(kWatching, watching_statement);
    g_live_when_seen.clear();
    g_out_of_memory = false;
    g_current_when_seen.clear();
    kor::win::set_message_box_presenter([](const std::string&, const std::string&, unsigned) {
      g_live_when_seen.push_back(g_failing_frame_live);
      g_current_when_seen.push_back(g_interp.current_statement);
      return kor::win::kIdIgnore;
    });
  }
  void TearDown() override {
    set_statement_handler(kFailing, saved_failing_);
    set_statement_handler(kWatching, saved_watching_);
    InterpTest::TearDown();
  }

  // Main code: the failing statement, then the end of the program; after it
  // a procedure made of the watching statement and RETURN.  Returns the
  // procedure's entry.
  uint16_t load(bool with_error_procedure) {
    kor::compiler::ProgramBuilder b;
    for (uint16_t w : std::initializer_list<uint16_t>{3, kFailing, kEndItem, 2, kEndProgram}) b.emit(w);
    const uint16_t entry = b.position();
    for (uint16_t w : std::initializer_list<uint16_t>{4, kWatching, kReturn, kEndItem}) b.emit(w);
    ReadResult r = parse_image(b.image(), 0);
    EXPECT_TRUE(r.image);
    g_program = std::move(r.image);
    refresh_program_view();
    reset_interpreter_for_load();
    if (with_error_procedure) g_error.error_procedure = entry;
    return entry;
  }
  StatementHandler saved_failing_ = nullptr;
  StatementHandler saved_watching_ = nullptr;
};

TEST_F(ErrorRecoveryTest, TheBoxIsShownAfterTheFailingFramesAreLeft) {
  load(false);
  enter_interpreter();
  ASSERT_EQ(g_live_when_seen.size(), 1u);
  EXPECT_FALSE(g_live_when_seen[0]);
  // The position is still the failing statement's: the first record.
  EXPECT_EQ(g_current_when_seen[0], g_program->code_base());
  EXPECT_EQ(g_error.last_error, kNoSuchVariable);
}

TEST_F(ErrorRecoveryTest, TheErrorProcedureRunsAfterTheFailingFramesAreLeft) {
  load(true);
  enter_interpreter();
  // The procedure ran once (no box), with the failing frame gone.
  ASSERT_EQ(g_live_when_seen.size(), 1u);
  EXPECT_FALSE(g_live_when_seen[0]);
  EXPECT_TRUE(g_current_when_seen.empty());
  EXPECT_EQ(g_error.handler_depth, 0);
}

TEST_F(ErrorRecoveryTest, RunningOutOfMemoryIsTheFatalError9) {
  g_out_of_memory = true;
  load(false);
  EXPECT_THROW(enter_interpreter(), ExitRequest);
  EXPECT_EQ(g_live_when_seen.size(), 1u);  // one box, then the end whatever the answer
  EXPECT_EQ(g_error.last_error, kOutOfMemory);
}

TEST_F(ErrorRecoveryTest, RunningOutAgainInTheErrorProcedureEndsTheRun) {
  g_out_of_memory = true;
  load(true);
  EXPECT_THROW(enter_interpreter(), std::bad_alloc);
  EXPECT_EQ(g_live_when_seen.size(), 1u);  // the procedure started once
  EXPECT_EQ(g_error.last_error, kOutOfMemory);
}

}  // namespace
