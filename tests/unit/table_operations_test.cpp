// SORT, PACK and ZAP over real tables: the order of the sorted copy (numbers
// with their signs, letters without regard to case, descending, through the
// external merge), the copy's deletion flags, and PACK and ZAP with open
// indexes that are rebuilt afterwards.  Expected results are worked out here
// from the records.
#include "db/table_operations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "win/dos_path.h"

namespace {

namespace fs = std::filesystem;
using namespace kor::db;

// Makes the stored bytes of a single field the index key and lets each record into the index, so
// the index tests need no expression compiler. Both methods answer 0, which stands for success
// here.
class OneField : public IndexExpressions {
 public:
  int field = 0;
  int key(TableFile& t, IndexKeyValue& out) override {
    // The bytes go in as they are stored, with their trailing blanks. That is why the index walk
    // further down cuts a key to its first letter before comparing.
    out = IndexKeyValue::of_text(t.field_bytes(field));
    return 0;
  }
  int condition(TableFile&, bool& out) override {
    out = true;
    return 0;
  }
};

// Factory handed to AreaIndexes: the key text is taken as a bare field name and looked up in the
// table. An unknown name answers 64 and leaves out untouched; the second text is ignored.
int one_field(std::string_view key, std::string_view, TableFile& table,
              std::unique_ptr<IndexExpressions>& out) {
  auto k = std::make_unique<OneField>();
  k->field = table.find_field(key);
  if (k->field < 0) return 64;
  out = std::move(k);
  return 0;
}

// Gives each test a fresh directory that serves as drive C:, so "C:\\T.DBF" in a test is root_ /
// "T.DBF" on the host. The drives, file slots and memo files are process-wide and have to be reset
// between tests.
class TableOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart. The directory is still
    // removed first, since a run that broke off may have left one under the same id.
    root_ = fs::temp_directory_path() / ("kor_table_ops_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "TMP");
    kor::win::initialise_drives(root_.string(), "");
    file_slots().reset(kDefaultFileSlots);
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT skips its own close calls, so whatever is still open is
    // closed here, before the directory goes.
    memo_files().close_all();
    file_slots().close_all();
    fs::remove_all(root_);
  }
  // T.DBF: NAME C(8), AMOUNT N(6,1), DAY D.
  void make(TableFile& t, const std::vector<std::pair<std::string, double>>& rows) {
    // A record takes 23 bytes: the deletion flag and 8 + 6 + 8 for the fields. DAY is never
    // filled. A failed ASSERT leaves just this helper, not the test that called it.
    ASSERT_EQ(t.create("C:\\T.DBF", {{"NAME", 'C', 8, 0}, {"AMOUNT", 'N', 6, 1}, {"DAY", 'D', 8, 0}}), 0);
    for (auto& [name, amount] : rows) {
      ASSERT_EQ(t.start_append(), 0);
      t.set_character(0, name);
      t.set_numeric(1, amount);
      ASSERT_EQ(t.flush_record(), 0);
    }
  }
  // Reads a table in record order into names without their padding, a deleted record being marked
  // with "*". It uses EXPECT because ASSERT cannot return from a function that has a result.
  static std::vector<std::string> names(const char* file) {
    TableFile t;
    std::vector<std::string> out;
    EXPECT_EQ(t.open(file, 2), 0);
    for (uint32_t n = 1; n <= t.record_count(); ++n) {
      EXPECT_EQ(t.read_record(n), 0);
      std::string s(t.field_bytes(0));
      while (!s.empty() && s.back() == ' ') s.pop_back();
      out.push_back(s + (t.deleted() ? "*" : ""));
    }
    t.close();
    return out;
  }
  static std::vector<double> amounts(const char* file) {
    TableFile t;
    std::vector<double> out;
    EXPECT_EQ(t.open(file, 2), 0);
    for (uint32_t n = 1; n <= t.record_count(); ++n) {
      EXPECT_EQ(t.read_record(n), 0);
      out.push_back(t.numeric_value(1));
    }
    t.close();
    return out;
  }
  fs::path root_;
};

// Compared as blank-padded text, 0 and 5 would come before the negative amounts. The expected
// order, from -12.5 up to 99.5, therefore shows that the sort goes by numeric value. Record 3
// ("c") is deleted beforehand and must still be copied, flag included.
TEST_F(TableOperationsTest, SortOrdersNumbersTextsAndKeepsDeletionFlags) {
  TableFile t;
  make(t, {{"b", 5}, {"A", -3}, {"c", 0}, {"B", -1}, {"a", -12.5}, {"C", 99.5}});
  ASSERT_EQ(t.read_record(3), 0);
  t.set_deleted(true);
  ASSERT_EQ(t.flush_record(), 0);

  SortOptions o;
  // The target has no extension; the copy is found as BYAMT.DBF.
  o.target = "C:\\BYAMT";
  o.fields = {1};
  o.temp_directory = "C:\\TMP\\";
  std::vector<std::string> messages;
  o.progress.message = [&](const std::string& m) { messages.push_back(m); };
  ASSERT_EQ(sort_table(t, o), 0);
  EXPECT_EQ(messages, std::vector<std::string>{"Sorting File C:\\T.DBF"});
  EXPECT_EQ(amounts("C:\\BYAMT.DBF"), (std::vector<double>{-12.5, -3, -1, 0, 5, 99.5}));
  EXPECT_EQ(names("C:\\BYAMT.DBF"), (std::vector<std::string>{"a", "A", "B", "c*", "b", "C"}));

  // Letters without regard to case, equal keys by record number; descending
  // reverses both.
  o.target = "C:\\BYNAME";
  o.fields = {0};
  ASSERT_EQ(sort_table(t, o), 0);
  // Records 2 and 5 tie on A, 1 and 4 on B, 3 and 6 on C, and in each pair the lower record number
  // comes first.
  EXPECT_EQ(names("C:\\BYNAME.DBF"), (std::vector<std::string>{"A", "a", "b", "B", "c*", "C"}));
  o.descending = true;
  // The target is still BYNAME, so this sort also has to replace the copy made just before.
  ASSERT_EQ(sort_table(t, o), 0);
  EXPECT_EQ(names("C:\\BYNAME.DBF"), (std::vector<std::string>{"C", "c*", "B", "b", "a", "A"}));

  o.fields = {0, 1};
  // A character field followed by a numeric one is refused with 93, and an empty field list with
  // 109.
  EXPECT_EQ(sort_table(t, o), 93);
  o.fields = {};
  EXPECT_EQ(sort_table(t, o), 109);
  // An empty scope gives an empty copy.
  o.fields = {0};
  // Answering 39 on the first call ends the scope before any record is delivered. The sort still
  // counts as a success and writes a table without records.
  o.source = [](TableFile&) { return 39; };
  o.target = "C:\\NONE";
  ASSERT_EQ(sort_table(t, o), 0);
  EXPECT_TRUE(names("C:\\NONE.DBF").empty());
  t.close();
}

// Memo texts lie outside the records, so both the sorted copy and the packed table are checked by
// reading the texts back through their records. The "c" text has 606 characters and so does not
// fit in one 512-byte block.
TEST_F(TableOperationsTest, SortAndPackKeepMemoContents) {
  TableFile t;
  ASSERT_EQ(t.create("C:\\M.DBF", {{"NAME", 'C', 4, 0}, {"NOTE", 'M', 10, 0}}), 0);
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"c", "third " + std::string(600, 'c')}, {"a", "first"}, {"b", ""}, {"d", "fourth"}};
  for (auto& [name, note] : rows) {
    ASSERT_EQ(t.start_append(), 0);
    t.set_character(0, name);
    // "b" gets no memo at all; reading it later must give an empty text and no error.
    if (!note.empty()) {
      ASSERT_EQ(t.write_memo(1, note), 0);
    }
    ASSERT_EQ(t.flush_record(), 0);
  }
  SortOptions o;
  o.target = "C:\\MS";
  o.fields = {0};
  o.temp_directory = "C:\\TMP\\";
  // The copy is made before "a" is deleted, so it holds four undeleted records whatever PACK does
  // to the source afterwards.
  ASSERT_EQ(sort_table(t, o), 0);
  // Delete "a" (record 2), then PACK moves "b" and "d" down.
  ASSERT_EQ(t.read_record(2), 0);
  t.set_deleted(true);
  ASSERT_EQ(t.flush_record(), 0);
  ASSERT_EQ(pack_table(t, nullptr, false), 0);
  std::vector<std::string> packed;
  for (uint32_t n = 1; n <= t.record_count(); ++n) {
    ASSERT_EQ(t.read_record(n), 0);
    std::string note;
    ASSERT_EQ(t.read_memo(1, note), 0);
    packed.push_back(std::string(t.field_bytes(0)).substr(0, 1) + ":" + note);
  }
  EXPECT_EQ(packed, (std::vector<std::string>{"c:" + rows[0].second, "b:", "d:fourth"}));
  ASSERT_EQ(t.close(), 0);

  TableFile s;
  ASSERT_EQ(s.open("C:\\MS.DBF", 2), 0);
  // The copy must come with a memo file of its own, since the source has been packed and closed by
  // now.
  ASSERT_NE(s.memo(), nullptr);
  std::vector<std::string> sorted;
  for (uint32_t n = 1; n <= s.record_count(); ++n) {
    ASSERT_EQ(s.read_record(n), 0);
    std::string note;
    ASSERT_EQ(s.read_memo(1, note), 0);
    sorted.push_back(std::string(s.field_bytes(0)).substr(0, 1) + ":" + note);
  }
  EXPECT_EQ(sorted, (std::vector<std::string>{"a:first", "b:", "c:" + rows[0].second, "d:fourth"}));
  // ZAP empties the memo file too; a new memo goes to block 1 again.
  ASSERT_EQ(zap_table(s, nullptr, false), 0);
  EXPECT_EQ(s.record_count(), 0u);
  ASSERT_EQ(s.start_append(), 0);
  ASSERT_EQ(s.write_memo(1, "again"), 0);
  ASSERT_EQ(s.flush_record(), 0);
  // The memo field holds the block number as text, right-aligned in its ten characters.
  EXPECT_EQ(std::string(s.field_bytes(1)), "         1");
  ASSERT_EQ(s.close(), 0);
  EXPECT_EQ(fs::file_size(root_ / "MS.DBT"), 512u + 5 + 2);  // header block, text, two end bytes
  ASSERT_EQ(s.open("C:\\MS.DBF", 2), 0);
  ASSERT_EQ(s.read_record(1), 0);
  std::string again;
  ASSERT_EQ(s.read_memo(1, again), 0);
  EXPECT_EQ(again, "again");
  s.close();
}

// 2500 records of 23 bytes are 57500 bytes, far more than the 2048 allowed, so the sort has to go
// through temporary files.
TEST_F(TableOperationsTest, SortThroughTheExternalMerge) {
  TableFile t;
  // The fixed seed gives the same amounts on every run. They lie between -200.0 and 200.0 in steps
  // of 0.1.
  std::mt19937 rng(3);
  std::vector<std::pair<std::string, double>> rows;
  for (int i = 0; i < 2500; ++i)
    rows.push_back({"R" + std::to_string(i), double(int(rng() % 4001) - 2000) / 10});
  make(t, rows);
  SortOptions o;
  o.target = "C:\\S";
  o.fields = {1};
  o.memory = 2048;
  o.temp_directory = "C:\\TMP\\";
  ASSERT_EQ(sort_table(t, o), 0);
  std::vector<std::pair<double, int>> want;
  for (int i = 0; i < 2500; ++i) want.push_back({rows[size_t(i)].second, i});
  // The stable sort leaves equal amounts in record order, which is the rule the table sort has to
  // follow across its merged runs too.
  std::stable_sort(want.begin(), want.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<std::string> want_names;
  for (auto& w : want) want_names.push_back("R" + std::to_string(w.second));
  EXPECT_EQ(names("C:\\S.DBF"), want_names);
  EXPECT_TRUE(fs::is_empty(root_ / "TMP"));
  // Every record of the copy is, byte for byte, the source record it names.
  t.close();
  // Cuts a table file into raw records without going through TableFile: the record count is at
  // byte 4, the header length at 8 and the record length at 10. The size check also proves that
  // nothing follows the last record.
  auto records = [&](const char* file) {
    std::ifstream in(root_ / file, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint32_t count;
    uint16_t header, length;
    std::memcpy(&count, b.data() + 4, 4);
    std::memcpy(&header, b.data() + 8, 2);
    std::memcpy(&length, b.data() + 10, 2);
    std::vector<std::string> out;
    for (uint32_t r = 0; r < count; ++r) out.push_back(b.substr(header + size_t(r) * length, length));
    EXPECT_EQ(b.size(), header + size_t(count) * length) << file;
    return out;
  };
  std::vector<std::string> source = records("T.DBF"), copy = records("S.DBF");
  ASSERT_EQ(copy.size(), 2500u);
  for (size_t r = 0; r < copy.size(); ++r) EXPECT_EQ(copy[r], source[size_t(want[r].second)]) << r;
}

TEST_F(TableOperationsTest, ASortWhoseRunsCannotBeReadBackFails) {
  TableFile t;
  std::vector<std::pair<std::string, double>> rows;
  // 37 and 200 share no factor, so the amounts 0 to 199 occur once each and in mixed order: 0, 37,
  // 74 and so on.
  for (int i = 0; i < 200; ++i) rows.push_back({"R" + std::to_string(i), double((i * 37) % 200)});
  make(t, rows);
  SortOptions o;
  o.target = "C:\\S";
  o.fields = {1};
  o.memory = 2048;
  o.temp_directory = "C:\\TMP\\";
  // Whichever of the reads a whole sort makes fails (the source's, the
  // runs' as they are merged and read back, the copy's header), the sort
  // reports it and leaves no temporary file behind.
  kor::win::clear_file_faults();
  ASSERT_EQ(sort_table(t, o), 0);
  // The reads of one undisturbed sort set the range of the loop below. More than 20 are demanded
  // so that the loop has enough places to fail.
  const int reads = kor::win::file_operation_counts().reads;
  ASSERT_GT(reads, 20);
  for (int k = 1; k <= reads; ++k) {
    // Reopening gives each round a table without state from the failed sort before it. The fault
    // is armed after the open, so that it strikes inside the sort.
    ASSERT_EQ(t.close(), 0);
    ASSERT_EQ(t.open("C:\\T.DBF", 2), 0);
    kor::win::set_file_faults({.fail_read = k});
    EXPECT_EQ(sort_table(t, o), 43) << "read " << k;
    // Lifted before the next round, whose close and open must succeed.
    kor::win::clear_file_faults();
    EXPECT_TRUE(fs::is_empty(root_ / "TMP")) << "read " << k;
  }
  t.close();
}

TEST_F(TableOperationsTest, PackAndZapRebuildTheOpenIndexes) {
  TableFile t;
  make(t, {{"E", 1}, {"D", 2}, {"C", 3}, {"B", 4}, {"A", 5}});
  AreaIndexes area(one_field);
  area.attach(&t);
  IndexOnOptions on;
  on.key_text = "NAME";
  on.index_name = "C:\\N";
  ASSERT_EQ(area.index_on(on), 0);
  // "D" and "B" go, which leaves gaps in the middle of the table that PACK has to close.
  for (uint32_t n : {2u, 4u}) {
    ASSERT_EQ(t.read_record(n), 0);
    t.set_deleted(true);
    ASSERT_EQ(t.flush_record(), 0);
  }
  std::vector<std::string> messages;
  IndexProgress progress;
  progress.message = [&](const std::string& m) { messages.push_back(m); };
  ASSERT_EQ(pack_table(t, &area, false, progress), 0);
  // Just the first message is compared, so further ones from the index rebuild would do no harm.
  EXPECT_EQ(messages.front(), "Packing File C:\\T.DBF");
  EXPECT_EQ(t.record_count(), 3u);
  std::vector<std::pair<std::string, uint32_t>> walk;
  for (int e = area.master()->first_key(); e == 0; e = area.master()->next_key())
    walk.push_back({std::string(area.master()->key()).substr(0, 1), area.master()->record()});
  // The keys must lead to the new record numbers: "E" stays at 1, "C" moves from 3 to 2 and "A"
  // from 5 to 3.
  EXPECT_EQ(walk, (std::vector<std::pair<std::string, uint32_t>>{{"A", 3}, {"C", 2}, {"E", 1}}));
  // An append after PACK lands after the kept records and in the index.
  ASSERT_EQ(t.start_append(), 0);
  t.set_character(0, "B");
  ASSERT_EQ(t.flush_record(), 0);
  EXPECT_EQ(t.record_number(), 4u);
  ASSERT_EQ(area.close_all(), 0);
  ASSERT_EQ(t.close(), 0);
  EXPECT_EQ(names("C:\\T.DBF"), (std::vector<std::string>{"E", "C", "A", "B"}));
  // The header takes 32 bytes for the file, 32 for each of the three fields and one end byte, 129
  // in all; four records of 23 bytes bring the file to 221.
  EXPECT_EQ(fs::file_size(root_ / "T.DBF"), size_t(32 * 4 + 1 + 4 * 23));

  // Every record deleted: PACK is ZAP, and the index is left empty.
  ASSERT_EQ(t.open("C:\\T.DBF", 2), 0);
  area.attach(&t);
  ASSERT_EQ(area.open_index("C:\\N"), 0);
  for (uint32_t n = 1; n <= 4; ++n) {
    ASSERT_EQ(t.read_record(n), 0);
    t.set_deleted(true);
    ASSERT_EQ(t.flush_record(), 0);
  }
  ASSERT_EQ(pack_table(t, &area, false), 0);
  EXPECT_EQ(t.record_count(), 0u);
  // An index without keys answers 85 to first_key. Its file is down to two pages of 512 bytes, the
  // header as page 0 and an empty root as page 1, so the next free page is 2.
  EXPECT_EQ(area.master()->first_key(), 85);
  EXPECT_EQ(area.master()->root_page(), 1u);
  EXPECT_EQ(area.master()->next_free_page(), 2u);
  EXPECT_EQ(fs::file_size(root_ / "N.NDX"), 1024u);
  area.close_all();
  t.close();
  EXPECT_TRUE(names("C:\\T.DBF").empty());
  // On a closed table both operations answer 81.
  EXPECT_EQ(pack_table(t, nullptr, false), 81);
  EXPECT_EQ(zap_table(t, nullptr, false), 81);
}

}  // namespace
