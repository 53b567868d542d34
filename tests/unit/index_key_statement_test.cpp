// Replacing the key expression of an open index (opcode 182): the flag word
// picks the n-th index of the target area, the block of the condition
// register makes its keys from then on (the key text in the file stays), and
// the area goes to the top.  Run through the statement table, with the
// table and its indexes opened by the statements that USE ... INDEX runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "db/area_indexes.h"
#include "db/index_expressions.h"
#include "db/index_statements.h"
#include "db/table_file.h"
#include "db/work_area.h"
#include "expr/macro_compiler.h"
#include "interp/instructions.h"
#include "interp_test_support.h"
#include "win/dos_path.h"

namespace {

namespace fs = std::filesystem;
using namespace kor::db;
using namespace kor::interp;

class IndexKeyStatementTest : public kor::testing::InterpTest {
 protected:
  void SetUp() override {
    InterpTest::SetUp();
    root_ = fs::temp_directory_path() / ("kor_index_key_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    kor::win::initialise_drives(root_.string(), "");
    file_slots().reset(kDefaultFileSlots);
    // NAME C 6: B, a, C; an index on NAME and one on NAME again.
    TableFile t;
    ASSERT_EQ(t.create("C:\\Q.DBF", {{"NAME", 'C', 6, 0}}), 0);
    for (const char* name : {"B", "a", "C"}) {
      ASSERT_EQ(t.start_append(), 0);
      t.set_character(0, name);
      ASSERT_EQ(t.flush_record(), 0);
    }
    AreaIndexes ix(macro_index_compiler());
    ix.attach(&t);
    for (const char* file : {"C:\\FIRST", "C:\\SECOND"}) {
      IndexOnOptions o;
      o.key_text = "NAME";
      o.index_name = file;
      ASSERT_EQ(ix.index_on(o), 0);
    }
    ix.close_all();
    ASSERT_EQ(t.close(), 0);
    // USE q INDEX first, second
    g_clauses.selected_area = g_clauses.target_area = 0;
    use_table(0, "C:\\Q.DBF");
    for (const char* file : {"C:\\SECOND.NDX", "C:\\FIRST.NDX"}) {
      std::strcpy(g_clauses.file_name_2, file);
      run(op::kOpenIndex);
    }
    run(op::kNumberIndexes);
  }
  void TearDown() override {
    close_area(0);
    file_slots().close_all();
    fs::remove_all(root_);
    InterpTest::TearDown();
  }
  static void run(int opcode) {
    g_clauses.target_area = g_clauses.selected_area;
    g_statement_table[opcode - kFirstOpcode]();
  }
  // Opcode 182 with the flag word n and the block of the text.
  void replace_key(int n, const std::string& text) {
    kor::expr::compile_expression_text(text, block_);
    g_clauses.target_area = 0;
    g_clauses.condition = block_.block();
    g_clauses.flag_word = static_cast<int16_t>(n);
    g_statement_table[op::kIndexKey - kFirstOpcode]();
  }
  static void append(const char* name) {
    WorkArea& a = area_with_table(0);
    ASSERT_EQ(a.table().start_append(), 0);
    a.table().set_character(0, name);
    a.flush();
  }
  // The records of index n in key order.
  static std::vector<uint32_t> order(int n) {
    NdxIndex* ix = attached_indexes(area_with_table(0))->index(n);
    std::vector<uint32_t> out;
    for (int e = ix->first_key(); e == 0; e = ix->next_key()) out.push_back(ix->record());
    return out;
  }
  fs::path root_;
  kor::expr::MacroCode block_;
};

TEST_F(IndexKeyStatementTest, TheChosenIndexTakesItsNewKeysFromTheBlock) {
  // Byte order: B(1), C(3), a(2).
  ASSERT_EQ(order(1), (std::vector<uint32_t>{1, 3, 2}));
  area_with_table(0).go_bottom();
  replace_key(2, "UPPER(NAME)");
  EXPECT_EQ(area_with_table(0).table().record_number(), 1u);  // at the top again
  append("b");  // record 4: "B" in the second index, "b" in the first
  EXPECT_EQ(order(1), (std::vector<uint32_t>{1, 3, 2, 4}));
  EXPECT_EQ(order(2), (std::vector<uint32_t>{1, 4, 3, 2}));
  // The key text in the file is the one it was built with.
  EXPECT_EQ(attached_indexes(area_with_table(0))->index(2)->key_text(), "NAME");
  // A changed record leaves its old key (made by the new expression) and
  // takes the new one.
  WorkArea& a = area_with_table(0);
  a.read(1);
  a.table().set_character(0, "d");
  a.flush();
  EXPECT_EQ(order(1), (std::vector<uint32_t>{3, 2, 4, 1}));
  EXPECT_EQ(order(2), (std::vector<uint32_t>{4, 3, 1, 2}));
}

TEST_F(IndexKeyStatementTest, FlagWordsZeroAndOneBothChooseTheFirstIndex) {
  replace_key(0, "UPPER(NAME)");
  append("b");
  EXPECT_EQ(order(1), (std::vector<uint32_t>{1, 4, 3, 2}));
  EXPECT_EQ(order(2), (std::vector<uint32_t>{1, 3, 2, 4}));
  replace_key(1, "LOWER(NAME)");
  append("A");  // "a" in the first index, after the "a" of record 2
  EXPECT_EQ(order(1), (std::vector<uint32_t>{1, 4, 3, 2, 5}));
  EXPECT_EQ(order(2), (std::vector<uint32_t>{5, 1, 3, 2, 4}));
}

TEST_F(IndexKeyStatementTest, AMissingIndexOrTableIsAnErrorAndALongBlockIsNotTaken) {
  expect_error(82, [&] { replace_key(3, "UPPER(NAME)"); });
  // More than 61 words do not fit into the room of a key expression: the
  // index keeps its key, and the area still goes to the top.
  const std::string text = "UPPER(NAME) + \"" + std::string(150, 'x') + "\"";
  kor::expr::compile_expression_text(text, block_);
  ASSERT_GT(block_.words[1], 61);
  area_with_table(0).go_bottom();
  replace_key(1, text);
  EXPECT_EQ(area_with_table(0).table().record_number(), 1u);
  append("b");
  EXPECT_EQ(order(1), (std::vector<uint32_t>{1, 3, 2, 4}));
  close_area(0);
  expect_error(11, [&] { replace_key(1, "UPPER(NAME)"); });
}

}  // namespace
