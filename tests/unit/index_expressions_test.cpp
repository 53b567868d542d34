// Index keys and FOR conditions through the run-time expression compiler:
// the field check on compiling, the key kinds, and an index built and kept
// up to date over a table whose fields reach the expressions the way the
// work areas bring them: here the run hook copies the current record's
// fields into memory variables of the same names before each evaluation.
#include "db/index_expressions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "interp/variables.h"
#include "interp_test_support.h"
#include "win/dos_path.h"

namespace {

namespace fs = std::filesystem;
using namespace kor::db;

class IndexExpressionsTest : public kor::testing::InterpTest {
 protected:
  void SetUp() override {
    InterpTest::SetUp();
    root_ = fs::temp_directory_path() / ("kor_index_expr_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    kor::win::initialise_drives(root_.string(), "");
    file_slots().reset(kDefaultFileSlots);
  }
  void TearDown() override {
    file_slots().close_all();
    fs::remove_all(root_);
    InterpTest::TearDown();
  }
  static void assign(const char* name, const kor::interp::Value& v) {
    kor::interp::VariableRecord* rec = kor::interp::g_memory.create(name, -1);
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(kor::interp::assign_value(*rec, v), 0);
  }
  // The record's fields as memory variables: NAME (text), QTY (number).
  static void fields_as_variables(TableFile& t, const std::function<void()>& evaluate) {
    static std::string name;
    name = std::string(t.field_bytes(0));
    kor::interp::Value v;
    v.kind = kor::interp::kCharacter;
    v.str = name.c_str();
    assign("NAME", v);
    kor::interp::Value n;
    n.kind = kor::interp::kNumeric;
    n.num = t.numeric_value(1);
    assign("QTY", n);
    evaluate();
  }
  void make(TableFile& t, const std::vector<std::pair<std::string, double>>& rows) {
    ASSERT_EQ(t.create("C:\\Q.DBF", {{"NAME", 'C', 6, 0}, {"QTY", 'N', 5, 0}}), 0);
    for (auto& [name, qty] : rows) {
      ASSERT_EQ(t.start_append(), 0);
      t.set_character(0, name);
      t.set_numeric(1, qty);
      ASSERT_EQ(t.flush_record(), 0);
    }
  }
  static std::vector<uint32_t> order(NdxIndex& ix) {
    std::vector<uint32_t> out;
    for (int e = ix.first_key(); e == 0; e = ix.next_key()) out.push_back(ix.record());
    return out;
  }
  fs::path root_;
};

TEST_F(IndexExpressionsTest, KeyKindsAndTheFieldCheck) {
  TableFile t;
  make(t, {{"x", 1}});
  IndexCompiler compile = macro_index_compiler();
  struct Case {
    const char* text;
    bool numeric;
    std::string key;
    double number;
  } cases[] = {
      {"'AB' + 'C'", false, "ABC", 0},
      {"3 * 2", true, "", 6},
      {".T.", false, "Y", 0},
      {"1 > 2", false, "N", 0},
      {"{01/02/90} - {01/01/90}", true, "", 1},
  };
  for (const Case& c : cases) {
    std::unique_ptr<IndexExpressions> e;
    ASSERT_EQ(compile(c.text, "", t, e), 0) << c.text;
    IndexKeyValue v;
    ASSERT_EQ(e->key(t, v), 0) << c.text;
    EXPECT_EQ(v.numeric, c.numeric) << c.text;
    EXPECT_EQ(v.text, c.key) << c.text;
    EXPECT_EQ(v.number, c.number) << c.text;
  }
  std::unique_ptr<IndexExpressions> e;
  ASSERT_EQ(compile("NAME", "QTY > 0", t, e), 0);  // both name fields of the table
  expect_error(64, [&] { compile("UPPER(OTHER)", "", t, e); });
  expect_error(64, [&] { compile("NAME", "OTHER > 1", t, e); });
  EXPECT_EQ(compile("", "", t, e), 92);
  // A FOR condition that gives no logical value.
  ASSERT_EQ(compile("'K'", "'text'", t, e), 0);
  bool cond = true;
  EXPECT_EQ(e->condition(t, cond), 5);
  // A date as its day number.
  kor::interp::Value d;
  d.kind = kor::interp::kDate;
  d.date = 2447893;
  IndexKeyValue v;
  ASSERT_EQ(key_of_value(d, v), 0);
  EXPECT_TRUE(v.numeric);
  EXPECT_EQ(v.number, 2447893.0);
  kor::interp::Value none;
  EXPECT_EQ(key_of_value(none, v), 23);
  t.close();
}

// Field-list keys are made from the field bytes without running a block.
TEST_F(IndexExpressionsTest, FieldListKeysCopyTheFields) {
  TableFile t;
  ASSERT_EQ(t.create("C:\\F.DBF", {{"NAME", 'C', 5, 0},
                                   {"CITY", 'C', 3, 0},
                                   {"QTY", 'N', 6, 2},
                                   {"DAY", 'D', 8, 0},
                                   {"OK", 'L', 1, 0},
                                   {"REMARK", 'M', 10, 0}}),
            0);
  ASSERT_EQ(t.start_append(), 0);
  t.set_character(0, "ab");
  t.set_character(1, "xyz");
  t.set_numeric(2, -12.5);
  t.set_date(3, 2447893);
  t.set_logical(4, true);
  ASSERT_EQ(t.flush_record(), 0);
  int runs = 0;
  IndexCompiler compile = macro_index_compiler([&](TableFile&, const std::function<void()>& f) {
    ++runs;
    f();
  });
  struct Case {
    const char* text;
    bool numeric;
    std::string key;
    double number;
  } cases[] = {
      {"NAME", false, "ab   ", 0},
      {"name+city", false, "ab   xyz", 0},
      {" CITY + NAME ", false, "xyzab   ", 0},
      {"QTY", true, "", -12.5},
      {"DAY", true, "", 2447893},
      {"OK", false, "Y", 0},
  };
  for (const Case& c : cases) {
    std::unique_ptr<IndexExpressions> e;
    ASSERT_EQ(compile(c.text, "", t, e), 0) << c.text;
    IndexKeyValue v;
    ASSERT_EQ(e->key(t, v), 0) << c.text;
    EXPECT_EQ(v.numeric, c.numeric) << c.text;
    EXPECT_EQ(v.text, c.key) << c.text;
    EXPECT_EQ(v.number, c.number) << c.text;
  }
  EXPECT_EQ(runs, 0);
  // Not field lists: a number joined to a text, a memo, an expression.
  std::unique_ptr<IndexExpressions> e;
  expect_error(64, [&] { compile("NAME+OTHER", "", t, e); });
  for (const char* text : {"NAME+QTY", "REMARK", "NAME-CITY"}) {
    ASSERT_NO_THROW(compile(text, "", t, e)) << text;
    runs = 0;
    IndexKeyValue v;
    try {
      e->key(t, v);
    } catch (const kor::interp::ErrorUnwind&) {
      kor::interp::reset_stack();
    }
    EXPECT_EQ(runs, 1) << text;
  }
  t.close();
}

TEST_F(IndexExpressionsTest, IndexOnAnExpressionFollowsTheRecords) {
  TableFile t;
  make(t, {{"pear", 4}, {"Apple", 0}, {"fig", 9}, {"apricot", 2}});
  AreaIndexes area(macro_index_compiler(fields_as_variables));
  area.attach(&t);
  IndexOnOptions o;
  o.key_text = "UPPER(NAME)";
  o.index_name = "C:\\UP";
  o.for_text = "QTY > 0";
  ASSERT_EQ(area.index_on(o), 0);
  EXPECT_EQ(area.master()->key_length(), 6);
  EXPECT_EQ(area.master()->for_text(), "QTY > 0");
  // APRICO(4), FIG(3), PEAR(1); Apple has QTY 0 and stays out.
  EXPECT_EQ(order(*area.master()), (std::vector<uint32_t>{4, 3, 1}));
  ASSERT_EQ(t.read_record(2), 0);
  t.set_numeric(1, 5);  // into the FOR condition
  ASSERT_EQ(t.flush_record(), 0);
  ASSERT_EQ(t.read_record(3), 0);
  t.set_character(0, "Zucchi");
  ASSERT_EQ(t.flush_record(), 0);
  ASSERT_EQ(t.start_append(), 0);
  t.set_character(0, "banana");
  t.set_numeric(1, 1);
  ASSERT_EQ(t.flush_record(), 0);
  EXPECT_EQ(area.take_error(), 0);
  EXPECT_EQ(order(*area.master()), (std::vector<uint32_t>{2, 4, 5, 1, 3}));
  SeekOutcome out;
  ASSERT_EQ(area.seek(IndexKeyValue::of_text("BAN"), false, nullptr, out), 0);
  EXPECT_TRUE(out.found);
  EXPECT_EQ(out.record, 5u);
  area.close_all();
  // Opened again, the stored key and FOR texts are compiled again.
  ASSERT_EQ(area.open_index("C:\\UP"), 0);
  ASSERT_EQ(t.read_record(1), 0);
  t.set_numeric(1, 0);  // PEAR leaves
  ASSERT_EQ(t.flush_record(), 0);
  EXPECT_EQ(order(*area.master()), (std::vector<uint32_t>{2, 4, 5, 3}));
  area.close_all();
  t.close();
}

}  // namespace
