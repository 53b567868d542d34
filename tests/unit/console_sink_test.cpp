// The interpreter's own output and console requests go through the sink the
// console installs; another sink receives them instead.
#include <string>

#include "interp/display.h"
#include "interp_test_support.h"

using namespace kor::interp;

namespace {

// Installs a sink whose callbacks append to or count in the fixture's own members, so a test can
// run a statement and then check which requests it made.
class ConsoleSinkTest : public kor::testing::InterpTest {
 protected:
  // The lambdas from capture() hold this fixture's address and the sink outlasts a single test, so
  // the console's sink must go back in before the fixture is destroyed.
  void TearDown() override {
    kor::ui::install_console_sink();
    InterpTest::TearDown();
  }
  std::string output, messages;
  int clears = 0, releases = 0, closes = 0;

  void capture() {
    ConsoleSink sink;
    sink.output = [this](const char* text, size_t len) { output.append(text, len); };
    sink.message = [this](const char* text) { messages += text; };
    sink.clear_output_window = [this] { ++clears; };
    sink.release_get_list = [this] { ++releases; };
    sink.close_alternate = [this] { ++closes; };
    set_console_sink(std::move(sink));
  }
  static void run(int opcode, int flag = 0) {
    // A statement handler takes no arguments; its options travel in the flag word, which is
    // therefore set before the call. The table is indexed from kFirstOpcode, so opcode must not be
    // lower.
    g_clauses.flag_word = flag;
    g_statement_table[opcode - kFirstOpcode]();
  }
};

TEST_F(ConsoleSinkTest, DisplayMemoryWritesThroughTheSink) {
  VariableRecord* v = create_memory_variable(nullptr, -1, "TOTAL");
  v->kind = kCharacter;
  v->text = "abc";
  v->width = 3;
  capture();
  run(177);
  EXPECT_NE(output.find("Var     Field Name  Type"), std::string::npos) << output;
  EXPECT_NE(output.find("TOTAL"), std::string::npos) << output;
  EXPECT_NE(output.find("Total of strings ......   -3-."), std::string::npos) << output;
  EXPECT_EQ(kor::ui::screen_text(kor::ui::console()), "");  // the console saw nothing
}

TEST_F(ConsoleSinkTest, TheConsoleSinkShowsMessagesInTheCurrentWindow) {
  show_console_text("hello");
  EXPECT_EQ(kor::ui::screen_text(kor::ui::console()), "hello\n");
  set_console_sink({});  // none: dropped
  show_console_text("gone");
  clear_output_window();
  EXPECT_EQ(kor::ui::screen_text(kor::ui::console()), "hello\n");
}

TEST_F(ConsoleSinkTest, ClearStatementsAskTheSink) {
  capture();
  struct Case {
    int flag;
    int clears, releases;
  } cases[] = {{0, 0, 1}, {1, 1, 0}, {3, 1, 1}, {4, 0, 0}, {5, 1, 1}};
  for (const Case& c : cases) {
    // Resetting both counters keeps the rows independent: flag 3 must show one clear and one
    // release of its own. closes is left alone, so the last check covers all five runs.
    clears = releases = 0;
    run(92, c.flag);
    EXPECT_EQ(clears, c.clears) << c.flag;
    EXPECT_EQ(releases, c.releases) << c.flag;
  }
  EXPECT_EQ(closes, 0);
}

}  // namespace
