// The indexes of a work area over real tables: the list of open indexes and
// the master, keys following appends and record changes (FOR conditions and
// unique indexes included), key-order navigation, SEEK with and without soft
// seek, and INDEX ON / REINDEX, also through the external merge.  Keys are
// evaluated by a small test compiler that reads field bytes: a key text is
// one field or character fields joined by "+", a FOR text "FIELD=text".
// Expected orders are worked out here from the records, independently of
// the index code.
#include "db/area_indexes.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>

#include "function_call_support.h"
#include "win/dos_path.h"

namespace {

namespace fs = std::filesystem;
using namespace kor::db;

std::string trim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

class FieldKey : public IndexExpressions {
 public:
  std::vector<int> fields;
  int for_field = -1;
  std::string for_value;
  int key(TableFile& t, IndexKeyValue& out) override {
    if (fields.size() == 1 && t.fields()[size_t(fields[0])].type == 'N') {
      out = IndexKeyValue::of_number(t.numeric_value(fields[0]));
      return 0;
    }
    std::string text;
    for (int f : fields) text += t.field_bytes(f);
    out = IndexKeyValue::of_text(text);
    return 0;
  }
  int condition(TableFile& t, bool& out) override {
    out = trim(t.field_bytes(for_field)) == for_value;
    return 0;
  }
};

int field_compiler(std::string_view key_text, std::string_view for_text, TableFile& table,
                   std::unique_ptr<IndexExpressions>& out) {
  auto k = std::make_unique<FieldKey>();
  std::string_view rest = key_text;
  while (!rest.empty()) {
    size_t plus = rest.find('+');
    int f = table.find_field(rest.substr(0, plus));
    if (f < 0) return 64;
    k->fields.push_back(f);
    rest = plus == std::string_view::npos ? std::string_view() : rest.substr(plus + 1);
  }
  if (!for_text.empty()) {
    size_t eq = for_text.find('=');
    if (eq == std::string_view::npos) return 92;
    k->for_field = table.find_field(for_text.substr(0, eq));
    if (k->for_field < 0) return 64;
    k->for_value = std::string(for_text.substr(eq + 1));
  }
  out = std::move(k);
  return 0;
}

struct Row {
  std::string name;
  std::string city;
  double amount;
};

class AreaIndexesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kor_area_indexes_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "TMP");
    kor::win::initialise_drives(root_.string(), "");
    file_slots().reset(kDefaultFileSlots);
  }
  void TearDown() override {
    memo_files().close_all();
    file_slots().close_all();
    fs::remove_all(root_);
  }

  // PEOPLE.DBF: NAME C(9), CITY C(6), AMOUNT N(7,2); record n is rows[n-1].
  void make_table(TableFile& t, const std::vector<Row>& rows, const char* name = "C:\\PEOPLE.DBF") {
    ASSERT_EQ(t.create(name, {{"NAME", 'C', 9, 0}, {"CITY", 'C', 6, 0}, {"AMOUNT", 'N', 7, 2}}), 0);
    for (const Row& r : rows) append(t, r);
    ASSERT_EQ(t.flush_record(), 0);
  }
  static void append(TableFile& t, const Row& r) {
    ASSERT_EQ(t.start_append(), 0);
    t.set_character(0, r.name);
    t.set_character(1, r.city);
    t.set_numeric(2, r.amount);
    ASSERT_EQ(t.flush_record(), 0);
  }
  static IndexOnOptions on(const std::string& key, const std::string& name, bool unique = false,
                           const std::string& for_text = "") {
    IndexOnOptions o;
    o.key_text = key;
    o.index_name = name;
    o.unique = unique;
    o.for_text = for_text;
    o.temp_directory = "C:\\TMP\\";
    return o;
  }
  // The index in key order: (key bytes without trailing zeros, record).
  static std::vector<std::pair<std::string, uint32_t>> walk(NdxIndex& ix) {
    std::vector<std::pair<std::string, uint32_t>> out;
    for (int e = ix.first_key(); e == 0; e = ix.next_key()) {
      std::string k(ix.key());
      while (!k.empty() && k.back() == '\0') k.pop_back();
      out.push_back({k, ix.record()});
    }
    return out;
  }
  static std::vector<uint32_t> walk_numbers(NdxIndex& ix, std::vector<double>* values = nullptr) {
    std::vector<uint32_t> out;
    for (int e = ix.first_key(); e == 0; e = ix.next_key()) {
      out.push_back(ix.record());
      if (values) values->push_back(ix.number());
    }
    return out;
  }
  // What an index on the padded field texts must hold, in order: by key,
  // equal keys by record number.
  static std::vector<std::pair<std::string, uint32_t>> expected(const std::vector<std::string>& keys,
                                                                const std::vector<bool>& take = {}) {
    std::vector<std::pair<std::string, uint32_t>> out;
    for (size_t i = 0; i < keys.size(); ++i)
      if (take.empty() || take[i]) out.push_back({keys[i], uint32_t(i + 1)});
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return out;
  }
  static std::string pad(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

  fs::path root_;
};

const std::vector<Row> kRows = {
    {"MILLER", "BONN", 12.5}, {"ADAMS", "KOELN", -3}, {"BAKER", "BONN", 0},
    {"ADAMS", "MAINZ", 7.25}, {"CLARK", "KOELN", 5},  {"ABBOT", "BONN", 100},
};

TEST_F(AreaIndexesTest, OpenListMasterAndTheFunctions) {
  TableFile t;
  make_table(t, kRows);
  AreaIndexes area(field_compiler);
  area.attach(&t);
  ASSERT_EQ(area.index_on(on("NAME", "C:\\BYNAME")), 0);
  ASSERT_EQ(area.index_on(on("CITY+NAME", "C:\\BYCITY")), 0);
  EXPECT_EQ(area.count(), 1u);  // INDEX ON leaves only the new index open
  ASSERT_EQ(area.close_all(), 0);

  ASSERT_EQ(area.open_indexes({"C:\\BYNAME", "C:\\BYCITY.NDX"}), 0);
  EXPECT_EQ(area.count(), 2u);
  EXPECT_EQ(area.master_order(), 1);
  EXPECT_EQ(area.key_text(0), "NAME");
  EXPECT_EQ(area.key_text(1), "NAME");
  EXPECT_EQ(area.key_text(2), "CITY+NAME");
  EXPECT_EQ(area.key_text(3), "");
  EXPECT_EQ(area.file_name(1), "C:\\BYNAME.NDX");
  EXPECT_EQ(area.file_name(2), "C:\\BYCITY.NDX");
  EXPECT_EQ(area.file_name(3), "");
  EXPECT_EQ(area.index(1)->key_length(), 10);  // a field of width 9 gives key length 10

  EXPECT_EQ(area.set_order(2), 0);
  EXPECT_EQ(area.master_order(), 2);
  EXPECT_EQ(area.key_text(0), "CITY+NAME");
  EXPECT_EQ(area.set_order(3), 11);
  EXPECT_EQ(area.master_order(), 2);
  EXPECT_EQ(area.set_order(0), 0);
  EXPECT_EQ(area.master_order(), 1);
  // Opening one that is open already makes it the master without reordering.
  EXPECT_EQ(area.open_index("c:\\bycity"), 0);
  EXPECT_EQ(area.count(), 2u);
  EXPECT_EQ(area.master_order(), 2);

  // The statements open one index at a time and number them afterwards.
  ASSERT_EQ(area.close_all(), 0);
  ASSERT_EQ(area.open_index("C:\\BYCITY"), 0);
  ASSERT_EQ(area.open_index("C:\\BYNAME"), 0);
  area.number_indexes();
  EXPECT_EQ(area.file_name(1), "C:\\BYCITY.NDX");
  EXPECT_EQ(area.file_name(2), "C:\\BYNAME.NDX");
  EXPECT_EQ(area.master_order(), 1);
  // A later run goes ahead of what was open; one named again stays where it is.
  ASSERT_EQ(area.close_index("C:\\BYNAME"), 0);
  ASSERT_EQ(area.open_indexes({"C:\\BYNAME", "C:\\BYCITY"}), 0);
  EXPECT_EQ(area.file_name(1), "C:\\BYNAME.NDX");
  EXPECT_EQ(area.file_name(2), "C:\\BYCITY.NDX");
  EXPECT_EQ(area.master_order(), 1);
  ASSERT_EQ(area.close_all(), 0);
  ASSERT_EQ(area.open_indexes({"C:\\BYNAME", "C:\\BYCITY"}), 0);

  // Another area may not open it.
  TableFile t2;
  ASSERT_EQ(t2.open("C:\\PEOPLE.DBF", 2), 0);
  AreaIndexes other(field_compiler);
  other.attach(&t2);
  EXPECT_EQ(other.open_index("C:\\BYNAME"), 87);
  EXPECT_EQ(other.count(), 0u);
  // A key naming something that is no field of the table.
  ASSERT_EQ(area.close_index("C:\\BYNAME"), 0);
  EXPECT_EQ(area.count(), 1u);
  EXPECT_EQ(area.master_order(), 1);
  EXPECT_EQ(other.open_index("C:\\BYNAME"), 0);
  EXPECT_EQ(other.index_on(on("NOSUCH", "C:\\BAD")), 64);
  EXPECT_EQ(area.open_index("C:\\MISSING"), 79);
  other.close_all();
  t2.close();
  area.close_all();
  t.close();
}

TEST_F(AreaIndexesTest, AppendAndChangesKeepEveryIndexUpToDate) {
  TableFile t;
  make_table(t, kRows);
  AreaIndexes area(field_compiler);
  area.attach(&t);
  ASSERT_EQ(area.index_on(on("CITY", "C:\\BONN", false, "CITY=BONN")), 0);
  ASSERT_EQ(area.index_on(on("AMOUNT", "C:\\AMOUNT")), 0);
  ASSERT_EQ(area.index_on(on("NAME", "C:\\NAME")), 0);
  area.close_all();
  ASSERT_EQ(area.open_indexes({"C:\\NAME", "C:\\AMOUNT", "C:\\BONN"}), 0);

  std::vector<Row> rows = kRows;
  // APPEND BLANK, then the key fields replaced: into every index.
  ASSERT_EQ(t.start_append(), 0);
  ASSERT_EQ(t.flush_record(), 0);
  EXPECT_EQ(t.record_number(), 7u);
  t.set_character(0, "BROWN");
  t.set_character(1, "BONN");
  t.set_numeric(2, -10);
  ASSERT_EQ(t.flush_record(), 0);
  rows.push_back({"BROWN", "BONN", -10});
  // A change of a key field of record 1, and record 2 moved into the FOR.
  ASSERT_EQ(t.read_record(1), 0);
  t.set_character(0, "ZANDER");
  ASSERT_EQ(t.flush_record(), 0);
  rows[0].name = "ZANDER";
  ASSERT_EQ(t.read_record(2), 0);
  t.set_character(1, "BONN");
  ASSERT_EQ(t.flush_record(), 0);
  rows[1].city = "BONN";
  // Record 3 leaves the FOR condition; its amount changes.
  ASSERT_EQ(t.read_record(3), 0);
  t.set_character(1, "TRIER");
  t.set_numeric(2, 50);
  ASSERT_EQ(t.flush_record(), 0);
  rows[2].city = "TRIER";
  rows[2].amount = 50;
  // Inserting a record moves every following record one on.
  ASSERT_EQ(t.read_record(5), 0);
  ASSERT_EQ(t.insert_blank_before(), 0);
  rows.insert(rows.begin() + 4, Row{"", "", 0});
  EXPECT_EQ(area.take_error(), 0);

  std::vector<std::string> names;
  std::vector<bool> bonn;
  std::vector<std::pair<double, uint32_t>> amounts;
  for (size_t i = 0; i < rows.size(); ++i) {
    names.push_back(pad(rows[i].name, 9));
    bonn.push_back(rows[i].city == "BONN");
    amounts.push_back({rows[i].amount, uint32_t(i + 1)});
  }
  EXPECT_EQ(walk(*area.index(1)), expected(names));
  // Equal keys stand in the order they were inserted: 1 and 6 from the
  // build, 7 appended, 2 changed into BONN; 3 left; the insert made 6 CLARK
  // (out), 7 ABBOT (still BONN: its entry stays) and appended 8 BROWN.
  std::vector<std::pair<std::string, uint32_t>> in_bonn = {
      {"BONN  ", 1}, {"BONN  ", 7}, {"BONN  ", 2}, {"BONN  ", 8}};
  EXPECT_EQ(walk(*area.index(3)), in_bonn);
  EXPECT_EQ(std::count(bonn.begin(), bonn.end(), true), 4);
  std::stable_sort(amounts.begin(), amounts.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<double> values;
  std::vector<uint32_t> records = walk_numbers(*area.index(2), &values);
  ASSERT_EQ(records.size(), amounts.size());
  for (size_t i = 0; i < amounts.size(); ++i) {
    EXPECT_EQ(records[i], amounts[i].second) << i;
    EXPECT_EQ(values[i], amounts[i].first) << i;
  }
  area.close_all();
  t.close();
}

// The work area's own listener still hears every event, after the indexes,
// and has the table back when the indexes let go.
TEST_F(AreaIndexesTest, EventsPassOnToTheAreasListener) {
  struct Counting : TableListener {
    int before = 0, after = 0, appended = 0, read = 0;
    uint32_t keys_when_appended = 0;
    NdxIndex* index = nullptr;
    int before_record_write(TableFile&) override { return ++before, 0; }
    void after_record_write(TableFile&) override { ++after; }
    void after_append(TableFile&) override {
      ++appended;
      keys_when_appended = 0;
      for (int e = index->first_key(); e == 0; e = index->next_key()) ++keys_when_appended;
    }
    void after_read(TableFile&) override { ++read; }
  } area_listener;
  TableFile t;
  make_table(t, kRows);
  {
    AreaIndexes area(field_compiler);
    area.attach(&t, &area_listener);
    ASSERT_EQ(area.index_on(on("NAME", "C:\\NAME")), 0);
    area_listener.index = area.master();
    area_listener.read = 0;
    append(t, {"NEW", "X", 1});
    EXPECT_EQ(area_listener.appended, 1);
    EXPECT_EQ(area_listener.keys_when_appended, 7u);  // the key went in first
    ASSERT_EQ(t.read_record(2), 0);
    t.set_character(0, "X");
    ASSERT_EQ(t.flush_record(), 0);
    EXPECT_EQ(area_listener.before, 1);
    EXPECT_EQ(area_listener.after, 1);
    EXPECT_EQ(area_listener.read, 1);
    area.close_all();
  }
  ASSERT_EQ(t.read_record(1), 0);
  EXPECT_EQ(area_listener.read, 2);
  t.close();
}

TEST_F(AreaIndexesTest, UniqueIndexKeepsTheFirstRecordOfAKey) {
  TableFile t;
  make_table(t, kRows);
  AreaIndexes area(field_compiler);
  area.attach(&t);
  ASSERT_EQ(area.index_on(on("NAME", "C:\\UNAME", true)), 0);
  EXPECT_TRUE(area.master()->unique());
  // ADAMS is record 2 and 4: only 2 is in the index.
  std::vector<std::pair<std::string, uint32_t>> want = {{pad("ABBOT", 9), 6},
                                                        {pad("ADAMS", 9), 2},
                                                        {pad("BAKER", 9), 3},
                                                        {pad("CLARK", 9), 5},
                                                        {pad("MILLER", 9), 1}};
  EXPECT_EQ(walk(*area.master()), want);
  append(t, {"BAKER", "X", 1});  // record 7, a repeat: not taken
  append(t, {"DAVIS", "X", 1});  // record 8
  want.push_back({pad("DAVIS", 9), 8});
  std::sort(want.begin(), want.end());
  EXPECT_EQ(walk(*area.master()), want);
  EXPECT_EQ(area.take_error(), 0);
  area.close_all();
  t.close();
}

TEST_F(AreaIndexesTest, MasterOrderNavigation) {
  TableFile t;
  make_table(t, kRows);
  AreaIndexes area(field_compiler);
  area.attach(&t);
  ASSERT_EQ(area.index_on(on("NAME", "C:\\NAME")), 0);
  // In key order: ABBOT 6, ADAMS 2, ADAMS 4, BAKER 3, CLARK 5, MILLER 1.
  const std::vector<uint32_t> order = {6, 2, 4, 3, 5, 1};
  uint32_t r = 0;
  ASSERT_EQ(area.first(r), 0);
  EXPECT_EQ(r, 6u);
  std::vector<uint32_t> seen = {r};
  ASSERT_EQ(t.read_record(r), 0);
  while (area.next(r) == 0) {
    seen.push_back(r);
    ASSERT_EQ(t.read_record(r), 0);
  }
  EXPECT_EQ(seen, order);
  EXPECT_EQ(area.next(r), 39);
  // From a record the area went to by number, the step starts at its key.
  ASSERT_EQ(t.read_record(4), 0);
  ASSERT_EQ(area.previous(r), 0);
  EXPECT_EQ(r, 2u);
  ASSERT_EQ(t.read_record(4), 0);
  ASSERT_EQ(area.next(r), 0);
  EXPECT_EQ(r, 3u);
  ASSERT_EQ(t.read_record(6), 0);
  EXPECT_EQ(area.previous(r), 40);
  ASSERT_EQ(area.last(r), 0);
  EXPECT_EQ(r, 1u);
  ASSERT_EQ(t.read_record(5), 0);
  EXPECT_EQ(area.ordinal_position(), 5u);
  // A key expression put in the place of the master's: keys inserted from
  // then on are made by it (CITY, where the file still says NAME).
  std::unique_ptr<IndexExpressions> by_city;
  ASSERT_EQ(field_compiler("CITY", "", t, by_city), 0);
  EXPECT_EQ(area.replace_key_expression(2, nullptr), 82);
  ASSERT_EQ(area.replace_key_expression(0, std::move(by_city)), 0);
  EXPECT_EQ(area.key_text(1), "NAME");
  append(t, {"AAAAA", "ZZZ", 1});
  ASSERT_EQ(area.last(r), 0);
  EXPECT_EQ(r, 7u);
  area.close_all();
  uint32_t none = 0;
  EXPECT_EQ(area.first(none), 11);
  t.close();
}

TEST_F(AreaIndexesTest, SeekExactPrefixSoftAndInvisibleRecords) {
  TableFile t;
  make_table(t, kRows);
  AreaIndexes area(field_compiler);
  area.attach(&t);
  ASSERT_EQ(area.index_on(on("NAME", "C:\\NAME")), 0);
  using Move = SeekOutcome::Move;
  struct Case {
    const char* text;
    bool soft;
    Move move;
    uint32_t record;
    bool found;
  } cases[] = {
      {"ADAMS", false, Move::Record, 2, true}, {"AD", false, Move::Record, 2, true},
      {"B", true, Move::Record, 3, true},      {"AC", false, Move::Eof, 0, false},
      {"AC", true, Move::Record, 2, false},    {"ZZ", true, Move::Top, 0, false},
      {"ZZ", false, Move::Eof, 0, false},      {"A", false, Move::Record, 6, true},
  };
  for (const Case& c : cases) {
    SeekOutcome out;
    ASSERT_EQ(area.seek(IndexKeyValue::of_text(c.text), c.soft, nullptr, out), 0) << c.text;
    EXPECT_EQ(out.move, c.move) << c.text << c.soft;
    EXPECT_EQ(out.record, c.record) << c.text << c.soft;
    EXPECT_EQ(out.found, c.found) << c.text << c.soft;
  }
  // Record 2 invisible: SEEK "ADAMS" moves on to record 4, still ADAMS.
  auto hide = [](std::vector<uint32_t> hidden) {
    return [hidden](uint32_t r) { return std::find(hidden.begin(), hidden.end(), r) == hidden.end(); };
  };
  SeekOutcome out;
  ASSERT_EQ(area.seek(IndexKeyValue::of_text("ADAMS"), false, hide({2}), out), 0);
  EXPECT_EQ(out.move, Move::Record);
  EXPECT_EQ(out.record, 4u);
  EXPECT_TRUE(out.found);
  // Both ADAMS invisible: the next visible key no longer matches.
  ASSERT_EQ(area.seek(IndexKeyValue::of_text("ADAMS"), false, hide({2, 4}), out), 0);
  EXPECT_EQ(out.move, Move::Eof);
  EXPECT_FALSE(out.found);
  ASSERT_EQ(area.seek(IndexKeyValue::of_text("ADAMS"), true, hide({2, 4}), out), 0);
  EXPECT_EQ(out.move, Move::Record);
  EXPECT_EQ(out.record, 3u);
  EXPECT_FALSE(out.found);
  // A number cannot be a key of a character index.
  EXPECT_EQ(area.seek(IndexKeyValue::of_number(1), false, nullptr, out), 23);

  ASSERT_EQ(area.index_on(on("AMOUNT", "C:\\AMOUNT")), 0);
  ASSERT_EQ(area.seek(IndexKeyValue::of_number(5), false, nullptr, out), 0);
  EXPECT_EQ(out.record, 5u);
  EXPECT_TRUE(out.found);
  ASSERT_EQ(area.seek(IndexKeyValue::of_number(6), true, nullptr, out), 0);
  EXPECT_EQ(out.record, 4u);  // 7.25, the next greater
  EXPECT_FALSE(out.found);
  area.close_all();
  t.close();
}

TEST_F(AreaIndexesTest, IndexOnThroughTheExternalMergeAndReindex) {
  TableFile t;
  std::mt19937 rng(7);
  std::vector<Row> rows;
  std::vector<std::string> keys;
  for (int i = 0; i < 3000; ++i) {
    std::string name;
    for (int n = 1 + int(rng() % 6); n > 0; --n) name += char('A' + rng() % 5);
    rows.push_back({name, "X", double(int(rng() % 2001) - 1000) / 4});
    keys.push_back(pad(name, 9));
  }
  make_table(t, rows);
  AreaIndexes area(field_compiler);
  area.attach(&t);
  IndexOnOptions o = on("NAME", "C:\\BIG");
  o.memory = 2048;  // about a hundred entries a run: many runs, several merge passes
  std::vector<std::string> messages;
  uint64_t advanced = 0;
  o.progress.message = [&](const std::string& m) { messages.push_back(m); };
  o.progress.advance = [&](uint64_t n) { advanced = n; };
  ASSERT_EQ(area.index_on(o), 0);
  EXPECT_EQ(messages, std::vector<std::string>{"Index PEOPLE to BIG"});
  EXPECT_EQ(advanced, 3000u);
  EXPECT_EQ(walk(*area.master()), expected(keys));
  EXPECT_TRUE(fs::is_empty(root_ / "TMP"));  // the runs are gone

  // Changes made while the index was not open, then REINDEX.
  area.close_all();
  for (uint32_t r = 1; r <= 3000; r += 7) {
    ASSERT_EQ(t.read_record(r), 0);
    t.set_character(0, "Q");
    ASSERT_EQ(t.flush_record(), 0);
    keys[r - 1] = pad("Q", 9);
  }
  ASSERT_EQ(t.flush_record(), 0);
  ASSERT_EQ(area.open_index("C:\\BIG"), 0);
  ASSERT_EQ(area.reindex(false, {}, 2048, "C:\\TMP\\"), 0);
  EXPECT_EQ(walk(*area.master()), expected(keys));
  // REINDEX with the unique switch on keeps the first record of every key.
  ASSERT_EQ(area.reindex(true, {}, 2048, "C:\\TMP\\"), 0);
  std::vector<std::pair<std::string, uint32_t>> first_of_each;
  for (auto& e : expected(keys))
    if (first_of_each.empty() || first_of_each.back().first != e.first) first_of_each.push_back(e);
  EXPECT_EQ(walk(*area.master()), first_of_each);
  // A unique REINDEX over the records the area shows: every record but the
  // first 1500 (as if deleted under SET DELETED) gives the first of each key
  // among the rest.
  auto from_1501 = [] {
    auto next = std::make_shared<uint32_t>(1500);
    return RecordSource(
        [next](TableFile& table) { return *next >= table.record_count() ? 39 : table.read_record(++*next); });
  };
  ASSERT_EQ(area.reindex(true, {}, 2048, "C:\\TMP\\", from_1501), 0);
  std::vector<std::pair<std::string, uint32_t>> first_of_rest;
  for (auto& e : expected(keys))
    if (e.second > 1500 && (first_of_rest.empty() || first_of_rest.back().first != e.first))
      first_of_rest.push_back(e);
  EXPECT_EQ(walk(*area.master()), first_of_rest);
  ASSERT_EQ(area.reindex(true, {}, 2048, "C:\\TMP\\"), 0);
  area.close_all();

  // Reopened, the rebuilt file reads the same.
  ASSERT_EQ(area.open_index("C:\\BIG"), 0);
  EXPECT_TRUE(area.master()->unique());
  EXPECT_EQ(walk(*area.master()), first_of_each);
  area.close_all();
  t.close();
}

TEST_F(AreaIndexesTest, IndexOnAnEmptyTableAndNumbers) {
  TableFile t;
  make_table(t, {});
  AreaIndexes area(field_compiler);
  area.attach(&t);
  ASSERT_EQ(area.index_on(on("NAME", "C:\\E")), 0);
  EXPECT_EQ(area.master()->key_length(), 10);
  EXPECT_EQ(fs::file_size(root_ / "E.NDX"), 1024u);
  uint32_t r = 0;
  EXPECT_EQ(area.first(r), 85);
  append(t, {"ONE", "", 1});
  ASSERT_EQ(area.first(r), 0);
  EXPECT_EQ(r, 1u);
  // Deleting the only key by changing it away under a FOR leaves the empty tree.
  ASSERT_EQ(area.index_on(on("NAME", "C:\\F", false, "CITY=")), 0);
  ASSERT_EQ(walk(*area.master()).size(), 1u);
  ASSERT_EQ(t.read_record(1), 0);
  t.set_character(1, "BONN");
  ASSERT_EQ(t.flush_record(), 0);
  EXPECT_TRUE(walk(*area.master()).empty());
  EXPECT_EQ(area.master()->root_page(), 1u);
  EXPECT_EQ(area.master()->next_free_page(), 2u);
  EXPECT_EQ(area.index_on(on("", "C:\\G")), 92);
  IndexOnOptions empty = on("NAME", "C:\\H");
  empty.leave_empty = true;
  ASSERT_EQ(area.index_on(empty), 0);
  EXPECT_EQ(area.first(r), 85);
  EXPECT_EQ(fs::file_size(root_ / "H.NDX"), 1024u);
  area.close_all();
  t.close();
}

}  // namespace

// The functions about indexes, through the function table, over the indexes
// of a table that the hook hands out as the target area's.
namespace {

AreaIndexes* g_target = nullptr;

class IndexFunctionsTest : public kor::test::FunctionBodyTest {
 protected:
  void SetUp() override {
    FunctionBodyTest::SetUp();
    root_ = fs::temp_directory_path() / ("kor_index_functions_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    kor::win::initialise_drives(root_.string(), "");
    file_slots().reset(kDefaultFileSlots);
    set_target_indexes_hook([] { return g_target; });
  }
  void TearDown() override {
    set_target_indexes_hook(nullptr);
    g_target = nullptr;
    file_slots().close_all();
    fs::remove_all(root_);
  }
  fs::path root_;
};

TEST_F(IndexFunctionsTest, KeyOrderNamesAndDescend) {
  // Without a table: empty texts and order 0.
  EXPECT_EQ(text(219, {0}), "");
  EXPECT_EQ(integer(220, {}), 0);
  EXPECT_EQ(text(40, {1}), "");
  EXPECT_EQ(text(218, {}), "NDX");
  EXPECT_EQ(text(212, {"AZ\x01"}), "\xbe\xa5\xfe");

  TableFile t;
  ASSERT_EQ(t.create("C:\\P.DBF", {{"NAME", 'C', 9, 0}, {"CITY", 'C', 6, 0}}), 0);
  AreaIndexes area(field_compiler);
  area.attach(&t);
  IndexOnOptions o;
  o.key_text = "NAME";
  o.index_name = "C:\\A";
  ASSERT_EQ(area.index_on(o), 0);
  o.key_text = "CITY+NAME";
  o.index_name = "C:\\B";
  ASSERT_EQ(area.index_on(o), 0);
  area.close_all();
  ASSERT_EQ(area.open_indexes({"C:\\A", "C:\\B"}), 0);
  g_target = &area;
  EXPECT_EQ(text(219, {0}), "NAME");
  EXPECT_EQ(text(219, {2}), "CITY+NAME");
  EXPECT_EQ(text(219, {3}), "");
  EXPECT_EQ(integer(220, {}), 1);
  EXPECT_EQ(text(40, {2}), "C:\\B.NDX");
  EXPECT_EQ(text(40, {0}), "");
  ASSERT_EQ(area.set_order(2), 0);
  EXPECT_EQ(integer(220, {}), 2);
  EXPECT_EQ(text(219, {0}), "CITY+NAME");
  area.close_all();
  t.close();
}

}  // namespace
