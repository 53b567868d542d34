// The sorting engine and the bottom-up index build: the order of the
// comparison routines with their tie-break, in memory and through the
// external merge of runs, the temporary files, and indexes built in one
// pass compared with indexes built key by key.
#include "db/sort_engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "db/ndx_build.h"
#include "db/ndx_tree.h"
#include "win/dos_path.h"
#include "win/file_io.h"

namespace {

namespace fs = std::filesystem;
using namespace kor::db;

// SORT's layout: record number, then the key.
struct Item {
  // Doubles as the tie-break: items with equal keys are ordered by it. The tests number their
  // items without repeats, so each list has exactly one right order.
  uint32_t record;
  std::string key;  // key-length bytes
};

// Lays an item out as the raw bytes the engine takes. The vector starts as zeros, so a key shorter
// than key_length ends in zero bytes, and a longer one is cut by the min.
std::vector<uint8_t> entry_of(const Item& it, size_t key_length) {
  std::vector<uint8_t> e(4 + key_length, 0);
  std::memcpy(e.data(), &it.record, 4);
  std::memcpy(e.data() + 4, it.key.data(), std::min(key_length, it.key.size()));
  return e;
}

// The rules written out once more, independently of the engine: bytes up to
// the first zero byte, letters folded for the any-case routine, numbers by
// value; equal keys by record number.
std::string text_rule(const std::string& k, bool fold) {
  // Without a zero byte find gives npos and substr keeps the whole key; "AB\0\0" becomes "AB".
  std::string s = k.substr(0, k.find('\0'));
  if (fold)
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = char(c - 32);
  return s;
}
// The one ordering that expected() relies on. Its strictness matters, because std::stable_sort
// needs an item never to be less than itself.
bool less_by_rules(const Item& a, const Item& b, KeyOrder order) {
  if (order == KeyOrder::Numeric) {
    // The key string holds the raw bytes of a double, so it has to be at least 8 bytes long here.
    // memcpy reads it without any demand on alignment.
    double x, y;
    std::memcpy(&x, a.key.data(), 8);
    std::memcpy(&y, b.key.data(), 8);
    if (x != y) return x < y;
  } else {
    bool fold = order == KeyOrder::CharacterAnyCase;
    std::string x = text_rule(a.key, fold), y = text_rule(b.key, fold);
    // Unsigned bytes, as std::string compares through char_traits<char>.
    int c = std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                         [](char p, char q) { return uint8_t(p) < uint8_t(q); })
                ? -1
                : (x == y ? 0 : 1);
    if (c != 0) return c < 0;
  }
  // Reached for keys that are equal under the routine, not just byte for byte: with the any-case
  // routine "ab" and "AB" are separated by record number alone.
  return a.record < b.record;
}

// Gives every test an empty directory that the code under test sees as drive C:, and a TMP below
// it for the sort's files. The process id in the name keeps test programs running at the same time
// apart.
class SortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kor_sort_" + std::to_string(::getpid()));
    // A process that died before TearDown may have left a directory under the same id; its files
    // would upset the counts of files_in_tmp().
    fs::remove_all(root_);
    fs::create_directories(root_ / "TMP");
    kor::win::initialise_drives(root_.string(), "");
    kor::win::clear_file_faults();
  }
  // A failed ASSERT leaves a test before its own clear_file_faults(), so the faults are cleared
  // here as well. Otherwise they would hit the next test.
  void TearDown() override {
    kor::win::clear_file_faults();
    fs::remove_all(root_);
    kor::win::initialise_drives();
  }
  // Counts what lies in TMP at this moment. While an engine is alive that includes its merged
  // output; after run() has returned it shows what the engine left behind.
  size_t files_in_tmp() {
    size_t n = 0;
    for (auto& e : fs::directory_iterator(root_ / "TMP")) (void)e, ++n;
    return n;
  }
  // Keys have 1 to key_length letters out of five, so many are equal and the tie-break is really
  // used. Records are 1 to n, each once. key_length must not be 0, as it is a divisor here.
  static std::vector<Item> random_items(size_t n, size_t key_length, uint32_t seed, bool mixed_case = false) {
    std::mt19937 rng(seed);
    std::vector<Item> items;
    std::vector<uint32_t> records(n);
    for (size_t i = 0; i < n; ++i) records[i] = uint32_t(i + 1);
    std::shuffle(records.begin(), records.end(), rng);  // the entries come in no record order
    for (size_t i = 0; i < n; ++i) {
      std::string k(1 + rng() % key_length, ' ');
      for (char& c : k) c = char((mixed_case && rng() % 2 ? 'a' : 'A') + rng() % 5);
      // Padding with zeros makes the short key end where the comparison ends, so "AB" sorts before
      // "ABC".
      k.resize(key_length, '\0');
      items.push_back({records[i], k});
    }
    return items;
  }
  // Sorts through the engine and reads the entries back.
  std::vector<Item> run(const std::vector<Item>& items, size_t key_length, KeyOrder order, bool descending,
                        size_t memory, int* runs = nullptr, int* error = nullptr) {
    // The entry size is that of entry_of(): 10 bytes for a key of 6.
    SortLayout l{4 + key_length, 0, 4, key_length, order, descending};
    SortEngine s(l, memory, "C:\\TMP\\");
    std::vector<Item> out;
    // Holds the first error of the whole sequence add, finish, next. Once it is set, the later
    // phases are skipped and out stays as far as it got.
    int e = 0;
    for (const Item& it : items)
      if ((e = s.add(entry_of(it, key_length).data()))) break;
    if (e == 0) e = s.finish();
    const uint8_t* p = nullptr;
    // next() points p at one entry and returns 0, or returns 39 after the last. The entry is
    // copied out before the next call moves p.
    while (e == 0 && (e = s.next(p)) == 0) {
      Item it;
      std::memcpy(&it.record, p, 4);
      it.key.assign(reinterpret_cast<const char*>(p) + 4, key_length);
      out.push_back(it);
    }
    if (runs) *runs = s.runs_written();
    // 39 is the normal end of reading and is passed on as 0. A caller that gives an error pointer
    // checks the number itself; for the others the line below turns an error into a test failure.
    if (error) *error = e == 39 ? 0 : e;
    EXPECT_EQ(e == 39 ? 0 : e, error ? *error : 0);
    return out;
  }
  // Descending swaps the arguments of the whole rule, so the tie-break turns round too: records 1
  // and 2 with equal keys come out as 2, 1.
  static std::vector<Item> expected(std::vector<Item> items, KeyOrder order, bool descending) {
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
      return descending ? less_by_rules(b, a, order) : less_by_rules(a, b, order);
    });
    return items;
  }
  // The size is compared first so that the index stays inside both lists. An ASSERT leaves only
  // this function, so the first difference is reported and the calling test goes on.
  static void expect_same(const std::vector<Item>& got, const std::vector<Item>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].record, want[i].record) << i;
      ASSERT_EQ(got[i].key, want[i].key) << i;
    }
  }
  fs::path root_;
};

TEST_F(SortTest, EntriesThatFitIntoMemoryUseNoTemporaryFile) {
  auto items = random_items(700, 6, 1);
  // Starts at -1 so that a count which run() never filled in cannot pass for 0 runs.
  int runs = -1;
  auto got = run(items, 6, KeyOrder::Character, false, 1 << 20, &runs);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(files_in_tmp(), 0u);
  expect_same(got, expected(items, KeyOrder::Character, false));
}

TEST_F(SortTest, MoreEntriesThanTheBufferAreMergedFromRunsInTemporaryFiles) {
  // 4096 bytes hold about 250 entries of 10 bytes: 20000 entries make some
  // 80 runs, merged over several passes through both stems.
  auto items = random_items(20000, 6, 2);
  SortLayout l{10, 0, 4, 6, KeyOrder::Character, false};
  SortEngine s(l, 4096, "C:\\TMP\\");
  int written = 0, merged = 0;
  bool saw_second_stem = false;
  // The callback gets a running count with each event. The second stem has to be looked for during
  // the merge, because those files are deleted again before finish() returns.
  s.set_progress([&](SortEvent ev, int n) {
    if (ev == SortEvent::RunWritten) written = n;
    if (ev == SortEvent::RunMerged) {
      merged = n;
      if (fs::exists(root_ / "TMP" / "t2$.000")) saw_second_stem = true;
    }
  });
  for (const Item& it : items) ASSERT_EQ(s.add(entry_of(it, 6).data()), 0);
  ASSERT_EQ(s.finish(), 0);
  // With groups of four, 17 runs become 5, then 2, then 1. More than 16 runs therefore force at
  // least three levels of merging.
  EXPECT_GT(s.runs_written(), 16);
  EXPECT_EQ(written, s.runs_written());
  EXPECT_GT(merged, s.runs_written());  // later passes merge the merged runs again
  EXPECT_TRUE(saw_second_stem);
  // The final run stays on disk while the engine is alive, because next() still has to read from
  // it.
  EXPECT_TRUE(fs::exists(root_ / "TMP" / "ot$.000"));
  EXPECT_EQ(files_in_tmp(), 1u);  // the inputs are deleted after their group
  std::vector<Item> got;
  const uint8_t* p = nullptr;
  int e;
  while ((e = s.next(p)) == 0) {
    Item it;
    std::memcpy(&it.record, p, 4);
    it.key.assign(reinterpret_cast<const char*>(p) + 4, 6);
    got.push_back(it);
  }
  // The loop ends on any non-zero number; only 39 means that all entries were read.
  EXPECT_EQ(e, 39);
  expect_same(got, expected(items, KeyOrder::Character, false));
  // Rewinding is tried after the end was reached, which is the harder state to return from. All 10
  // bytes are compared, record number and key.
  ASSERT_EQ(s.rewind(), 0);
  ASSERT_EQ(s.next(p), 0);
  EXPECT_EQ(std::memcmp(p, entry_of(got[0], 6).data(), 10), 0);
}

TEST_F(SortTest, RunCountsAroundOneBufferAndOneMergeGroup) {
  // 2048 bytes hold 99 entries of 10 bytes: 99 entries stay in memory, 100
  // make two runs, 396 four (merged straight into the final run), 397 five
  // (a pass into the second stem first).
  struct Case {
    // The counts sit on both sides of each limit: 4 * 99 = 396 is the last count that one merge
    // group can take. With 0 items next() has to give 39 at once, and the result is an empty list.
    size_t n;
    int runs;
  } cases[] = {{99, 0}, {100, 2}, {396, 4}, {397, 5}, {1, 0}, {0, 0}};
  for (const Case& c : cases) {
    auto items = random_items(c.n, 6, uint32_t(c.n));
    int runs = -1;
    auto got = run(items, 6, KeyOrder::Character, false, 2048, &runs);
    EXPECT_EQ(runs, c.runs) << c.n;
    expect_same(got, expected(items, KeyOrder::Character, false));
    EXPECT_EQ(files_in_tmp(), 0u);
  }
}

TEST_F(SortTest, TemporaryFilesAreGoneWhenTheSortEnds) {
  {
    auto items = random_items(3000, 6, 3);
    int runs = 0;
    run(items, 6, KeyOrder::Character, false, 2048, &runs);
    // 3000 entries at 99 a buffer make 31 runs. More than four are needed, or the intermediate
    // files of the second stem would never exist and the check below would prove less.
    EXPECT_GT(runs, 4);
  }
  EXPECT_EQ(files_in_tmp(), 0u);
}

TEST_F(SortTest, EveryRoutineInMemoryAndMergedMatchesTheRules) {
  struct Case {
    KeyOrder order;
    bool descending;
    bool mixed_case;
  } cases[] = {
      {KeyOrder::Character, false, true},
      {KeyOrder::CharacterAnyCase, false, true},
      {KeyOrder::Character, true, false},  // equal keys in falling record order
      {KeyOrder::CharacterAnyCase, true, true},
  };
  for (const Case& c : cases) {
    auto items = random_items(5000, 4, 4, c.mixed_case);
    // The same items are sorted twice. 5000 entries of 8 bytes are 40000 bytes, which fit into the
    // first buffer and not into 3000 bytes, so the second round has to merge.
    for (size_t memory : {size_t(1) << 20, size_t(3000)}) {
      auto got = run(items, 4, c.order, c.descending, memory);
      // expect_same() names only an index; the trace adds the routine, the direction and the
      // buffer to its messages.
      SCOPED_TRACE(testing::Message() << int(c.order) << " desc " << c.descending << " memory " << memory);
      expect_same(got, expected(items, c.order, c.descending));
    }
  }
}

TEST_F(SortTest, NumericKeysOrderNegativeZeroPositive) {
  std::mt19937 rng(5);
  std::vector<Item> items;
  for (uint32_t r = 1; r <= 4000; ++r) {
    // The cast to int comes before the subtraction, since the generator's values are unsigned and
    // could not go below zero. The range is -125 to 125 in steps of 1/8, exact in binary, and 2001
    // possible values for 4000 records guarantee equal keys.
    double v = (int(rng() % 2001) - 1000) / 8.0;
    // Records 1 to 3 are fixed so that a negative value, zero and a positive value are present
    // whatever the generator yields.
    if (r == 1) v = -3;
    if (r == 2) v = 0;
    if (r == 3) v = 5;
    std::string k(8, '\0');
    std::memcpy(k.data(), &v, 8);
    items.push_back({r, k});
  }
  for (size_t memory : {size_t(1) << 20, size_t(2048)}) {
    auto got = run(items, 8, KeyOrder::Numeric, false, memory);
    expect_same(got, expected(items, KeyOrder::Numeric, false));
  }
}

TEST_F(SortTest, QuicksortHandlesEveryShapeOfInput) {
  // Sorted, reversed, all equal, organ pipe: the pointer sort against the rules.
  const size_t n = 3000;
  std::vector<std::vector<Item>> shapes(4);
  for (size_t i = 0; i < n; ++i) {
    auto key = [](size_t v) {
      char b[8];
      // Five digits and the closing zero make exactly the 6 bytes of the key: 7 becomes "00007"
      // and its zero byte. Leading zeros make the text order the same as the number order.
      std::snprintf(b, sizeof b, "%05zu", v);
      return std::string(b, 6);
    };
    shapes[0].push_back({uint32_t(i + 1), key(i)});
    shapes[1].push_back({uint32_t(i + 1), key(n - i)});
    // With all keys equal only the record numbers decide. They are added from 3000 down to 1, so
    // the sort has to reverse the list.
    shapes[2].push_back({uint32_t(n - i), key(7)});
    // Rises to 1499, then falls from 1500 to 1. The keys 1 to 1499 occur twice, once on each
    // slope.
    shapes[3].push_back({uint32_t(i + 1), key(i < n / 2 ? i : n - i)});
  }
  for (auto& items : shapes)
    expect_same(run(items, 6, KeyOrder::Character, false, 1 << 20),
                expected(items, KeyOrder::Character, false));
}

// 2047 is one byte below the limit; other tests here sort with exactly 2048. The error is kept, so
// finish() gives 9 again and not 0 for a sort that holds nothing.
TEST_F(SortTest, ABufferBelow2048BytesIsError9) {
  SortEngine s(SortLayout{10, 0, 4, 6, KeyOrder::Character, false}, 2047, "C:\\TMP\\");
  uint8_t e[10] = {};
  EXPECT_EQ(s.add(e), 9);
  EXPECT_EQ(s.finish(), 9);
}

TEST_F(SortTest, FailingTemporaryFilesGiveTheirNumbersAndAreRemoved) {
  auto items = random_items(3000, 6, 6);
  int runs = 0, err = 0;
  // A first pass without faults learns how many runs these items make. The same items and buffer
  // below then give the same count, which places the later fault exactly.
  run(items, 6, KeyOrder::Character, false, 2048, &runs, &err);
  ASSERT_EQ(err, 0);
  ASSERT_GT(runs, 4);

  // The number says which call of that kind fails, counted from 1. Here one write succeeds first,
  // so there is already a file to remove.
  kor::win::set_file_faults({.fail_write = 2});
  run(items, 6, KeyOrder::Character, false, 2048, nullptr, &err);
  EXPECT_EQ(err, 26);
  EXPECT_EQ(files_in_tmp(), 0u);

  // A failed open has two numbers: 10 when a run cannot be created, and 101 below when a finished
  // run cannot be opened for merging.
  kor::win::set_file_faults({.fail_open = 1});  // the first run cannot be created
  run(items, 6, KeyOrder::Character, false, 2048, nullptr, &err);
  EXPECT_EQ(err, 10);

  // The runs are created first; the next open is the first input of a merge.
  kor::win::set_file_faults({.fail_open = runs + 1});
  run(items, 6, KeyOrder::Character, false, 2048, nullptr, &err);
  EXPECT_EQ(err, 101);
  EXPECT_EQ(files_in_tmp(), 0u);

  // Runs are only written until merging begins, so the first read is that of a merge input.
  kor::win::set_file_faults({.fail_read = 1});
  run(items, 6, KeyOrder::Character, false, 2048, nullptr, &err);
  EXPECT_EQ(err, 43);
  EXPECT_EQ(files_in_tmp(), 0u);
  kor::win::clear_file_faults();
}

// ---- building an index in one pass

class NdxBuildTest : public SortTest {
 protected:
  std::unique_ptr<NdxIndex> make(const char* name, int key_length, bool unique = false,
                                 bool ignore_case = false, NdxKeyType type = NdxKeyType::Character) {
    // The index is created empty; bulk() and inserted() are two ways to fill it. This function
    // returns a pointer, so it can only use EXPECT: ASSERT needs a void function.
    NdxCreateOptions o;
    o.key_type = type;
    o.key_length = key_length;
    o.unique = unique;
    o.ignore_case = ignore_case;
    o.key_text = "KEY";
    int err = -1;
    auto ix = NdxIndex::create(name, o, err);
    EXPECT_EQ(err, 0);
    return ix;
  }
  // Builds from the keys (record i + 1 has keys[i]) through the sort engine.
  std::unique_ptr<NdxIndex> bulk(const char* name, const std::vector<std::string>& keys, int key_length,
                                 size_t memory = 1 << 20, bool unique = false, bool ignore_case = false) {
    auto ix = make(name, key_length, unique, ignore_case);
    // The layout is taken from the index, so the sorted entries already have the form of its page
    // entries and its order of keys.
    SortEngine s(ndx_sort_layout(*ix), memory, "C:\\TMP\\");
    std::vector<uint8_t> e(size_t(ix->entry_size()));
    for (size_t i = 0; i < keys.size(); ++i) {
      // The buffer is used again for each key. Without clearing it, "77" after "500" would be
      // stored as "770".
      std::fill(e.begin(), e.end(), 0);
      uint32_t r = uint32_t(i + 1);
      // An index entry is child page, record number, key. A leaf entry has no child, so bytes 0 to
      // 3 stay zero.
      std::memcpy(e.data() + 4, &r, 4);
      std::memcpy(e.data() + 8, keys[i].data(), std::min(keys[i].size(), size_t(ix->key_length())));
      EXPECT_EQ(s.add(e.data()), 0);
    }
    EXPECT_EQ(s.finish(), 0);
    NdxBuildOptions opt;
    // Uniqueness is set twice: in the index by make(), for later inserts, and here for the build.
    opt.unique = unique;
    EXPECT_EQ(build_ndx(*ix, s, opt), 0);
    return ix;
  }
  std::unique_ptr<NdxIndex> inserted(const char* name, const std::vector<std::string>& keys, int key_length,
                                     bool unique = false) {
    // Keys go in one by one in record order. With unique set, a repeated key must also return 0,
    // though the index keeps only its first record.
    auto ix = make(name, key_length, unique);
    for (size_t i = 0; i < keys.size(); ++i)
      EXPECT_EQ(ix->insert_key(NdxKey::of_text(keys[i]), uint32_t(i + 1)), 0);
    return ix;
  }
  // Reads the index from its first key to its last. Any non-zero number ends the loop, so an error
  // in between shows up as a list that is too short.
  static std::vector<std::pair<std::string, uint32_t>> walk(NdxIndex& ix) {
    std::vector<std::pair<std::string, uint32_t>> out;
    for (int e = ix.first_key(); e == 0; e = ix.next_key())
      out.push_back({std::string(ix.key()), ix.record()});
    return out;
  }
  static std::vector<std::pair<std::string, uint32_t>> sorted_pairs(const std::vector<std::string>& keys,
                                                                    size_t key_length, bool unique = false) {
    std::vector<std::pair<std::string, uint32_t>> v;
    for (size_t i = 0; i < keys.size(); ++i) {
      std::string k = keys[i];
      // key() returns the key in its full length, padding included, so the expected keys are
      // padded the same way.
      k.resize(key_length, '\0');
      v.push_back({k, uint32_t(i + 1)});
    }
    // Only the keys are compared. The pairs start in record order and a stable sort keeps that for
    // equal keys, so std::unique afterwards leaves the lowest record of each.
    std::stable_sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.first < b.first; });
    if (unique)
      v.erase(std::unique(v.begin(), v.end(), [](auto& a, auto& b) { return a.first == b.first; }), v.end());
    return v;
  }
  // Reads the file behind the index as it lies on disk, so the tests close the index first. The
  // name is the one below root_, without the drive.
  std::string bytes_of(const char* name) {
    std::ifstream in(root_ / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

uint32_t u32_at(const std::string& b, size_t off) {
  uint32_t v;
  // Copied, because the offsets need not be multiples of 4: 1536 + 4 + 18 = 1558 is not.
  std::memcpy(&v, b.data() + off, 4);
  return v;
}

TEST_F(NdxBuildTest, OnePageWorthOfKeysIsOneLeafAndOneMoreMakesARootOnPage3) {
  // An entry is 8 bytes and a key of 10, so 504 / 18 = 28 keys fit on a page.
  const int kpp = 504 / 18;
  std::vector<std::string> keys;
  // The keys run from K500 down to K473, so the file order is the reverse of the index order.
  for (int i = 0; i < kpp; ++i) keys.push_back("K" + std::to_string(500 - i));
  auto one = bulk("C:\\ONE.NDX", keys, 10);
  // Page 0 is the header, so the only leaf is page 1 and also the root.
  EXPECT_EQ(one->root_page(), 1u);
  EXPECT_EQ(one->next_free_page(), 2u);
  EXPECT_EQ(walk(*one), sorted_pairs(keys, 10));
  // K000 is the smallest key and pushes the others up by one: K500 alone moves to the second leaf.
  keys.push_back("K000");
  auto two = bulk("C:\\TWO.NDX", keys, 10);
  // The leaves take pages 1 and 2 and the root is written after them, which makes 4 the next free
  // page.
  EXPECT_EQ(two->root_page(), 3u);
  EXPECT_EQ(two->next_free_page(), 4u);
  EXPECT_EQ(walk(*two), sorted_pairs(keys, 10));
  ASSERT_EQ(two->close(), 0);
  std::string b = bytes_of("TWO.NDX");
  EXPECT_EQ(u32_at(b, 0), 3u);
  EXPECT_EQ(u32_at(b, 4), 4u);
  EXPECT_EQ(u32_at(b, 512), uint32_t(kpp));  // the first leaf is full
  EXPECT_EQ(u32_at(b, 1024), 1u);            // the last leaf holds the rest
  EXPECT_EQ(u32_at(b, 1536), 1u);            // the root: one key and the last pointer
  EXPECT_EQ(u32_at(b, 1536 + 4), 1u);
  EXPECT_EQ(u32_at(b, 1536 + 8), 0u);  // no record number in an inner entry
  // The pointer to the last leaf follows the single 18-byte entry and has no key of its own.
  EXPECT_EQ(u32_at(b, 1536 + 4 + 18), 2u);
}

TEST_F(NdxBuildTest, LeftoverChildrenAreDividedEvenlyOverTwoPages) {
  // Key length 100: 4 keys a page, 5 children an inner page.  24 keys make
  // 6 full leaves; 6 children do not fill two inner pages: 3 and 3.
  std::vector<std::string> keys;
  for (int i = 0; i < 24; ++i) keys.push_back(std::string(1, char('A' + i)));
  auto ix = bulk("C:\\EVEN.NDX", keys, 100);
  EXPECT_EQ(ix->keys_per_page(), 4);
  // Pages 1 to 6 are the leaves, 7 and 8 the inner pages and 9 the root.
  EXPECT_EQ(ix->root_page(), 9u);
  EXPECT_EQ(ix->next_free_page(), 10u);
  EXPECT_EQ(walk(*ix), sorted_pairs(keys, 100));
  ASSERT_EQ(ix->close(), 0);
  std::string b = bytes_of("EVEN.NDX");
  for (int leaf = 1; leaf <= 6; ++leaf) EXPECT_EQ(u32_at(b, leaf * 512), 4u) << leaf;
  // The count on an inner page is that of its keys, one less than its children: 3 children give 2.
  EXPECT_EQ(u32_at(b, 7 * 512), 2u);
  EXPECT_EQ(u32_at(b, 8 * 512), 2u);
  EXPECT_EQ(u32_at(b, 9 * 512), 1u);
  // Page 7 over leaves 1..3 keyed by their last keys; page 8 over 4..6.
  EXPECT_EQ(u32_at(b, 7 * 512 + 4), 1u);
  // Leaf 1 holds A to D. The key comes after the 4 bytes of the count and the entry's 8 bytes of
  // child page and record number.
  EXPECT_EQ(b[7 * 512 + 4 + 8], 'D');
  EXPECT_EQ(u32_at(b, 7 * 512 + 4 + 108 * 2), 3u);
  EXPECT_EQ(u32_at(b, 8 * 512 + 4), 4u);
  // The root's key is the largest key below page 7: the last key of leaf 3.
  EXPECT_EQ(u32_at(b, 9 * 512 + 4), 7u);
  EXPECT_EQ(b[9 * 512 + 4 + 8], 'L');
  EXPECT_EQ(u32_at(b, 9 * 512 + 4 + 108), 8u);
}

TEST_F(NdxBuildTest, BuiltIndexWalksAndSearchesLikeOneBuiltByInserts) {
  std::mt19937 rng(11);
  for (size_t n : {0, 1, 2, 57, 500, 1001, 7000}) {
    std::vector<std::string> keys;
    // The remainder is taken before the multiplication. n keys drawn from n + 1 values bring
    // repeats, and their differing number of digits makes the text order differ from the number
    // order: "14" comes before "7".
    for (size_t i = 0; i < n; ++i) keys.push_back(std::to_string(rng() % (n + 1) * 7));
    auto a = bulk("C:\\A.NDX", keys, 8, 4096);  // through the external merge
    auto b = inserted("C:\\B.NDX", keys, 8);
    auto want = sorted_pairs(keys, 8);
    // Both indexes are compared with a list made without either, so an error common to both would
    // still be seen.
    EXPECT_EQ(walk(*a), want) << n;
    EXPECT_EQ(walk(*b), want) << n;
    for (size_t i = 0; i < n; i += 13) {
      EXPECT_EQ(a->search(NdxKey::of_text(keys[i])), 0);
      EXPECT_EQ(b->search(NdxKey::of_text(keys[i])), 0);
      // Among equal keys both searches have to stop at the same record.
      EXPECT_EQ(a->record(), b->record());
    }
    // A built index takes inserts and deletes afterwards.
    ASSERT_EQ(a->insert_key(NdxKey::of_text("!"), uint32_t(n + 1)), 0);
    // "!" has a lower code than any digit, so the new key must come first. For n = 0 this is an
    // insert into an index built from nothing.
    ASSERT_EQ(a->first_key(), 0);
    EXPECT_EQ(a->record(), uint32_t(n + 1));
    if (n > 0) {
      // keys[0] belongs to record 1; the record number picks the entry when the key is repeated.
      // One insert and one delete bring the count back to n.
      ASSERT_EQ(a->delete_key(NdxKey::of_text(keys[0]), 1), 0);
      EXPECT_EQ(walk(*a).size(), n);
    }
  }
}

TEST_F(NdxBuildTest, CaseFlagBuildOrdersLikeInsertsWithTheCaseFlag) {
  std::mt19937 rng(14);
  std::vector<std::string> keys;
  for (int i = 0; i < 2500; ++i) {
    std::string k(1 + rng() % 4, ' ');
    // These two characters tell the direction of folding: with letters as upper case they sort
    // after Z, with lower case they would sort before a.
    for (char& c : k) c = "aAbBzZ_`"[rng() % 8];  // '_' and '`' lie between the cases
    keys.push_back(k);
  }
  auto a = bulk("C:\\A.NDX", keys, 4, 2048, false, /*ignore_case=*/true);
  auto b = make("C:\\B.NDX", 4, false, /*ignore_case=*/true);
  for (size_t i = 0; i < keys.size(); ++i)
    ASSERT_EQ(b->insert_key(NdxKey::of_text(keys[i]), uint32_t(i + 1)), 0);
  // Expected: letters as upper case, then bytewise; equal keys by record.
  std::vector<std::pair<std::string, uint32_t>> want;
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string k = keys[i];
    k.resize(4, '\0');
    want.push_back({k, uint32_t(i + 1)});
  }
  auto folded = [](std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
  };
  // Keys that differ only in case count as equal and stay in record order. The pairs keep the
  // unfolded key, since the index must return keys as they were given.
  std::stable_sort(want.begin(), want.end(),
                   [&](auto& x, auto& y) { return folded(x.first) < folded(y.first); });
  EXPECT_EQ(walk(*a), want);
  EXPECT_EQ(walk(*b), want);
}

TEST_F(NdxBuildTest, UniqueBuildKeepsTheFirstRecordOfEachKey) {
  std::mt19937 rng(12);
  std::vector<std::string> keys;
  for (int i = 0; i < 3000; ++i) keys.push_back(std::to_string(rng() % 400));
  // The small buffer spreads equal keys over several runs. The build keeps the right record only
  // because the merge brings equal keys together, lowest record first.
  auto a = bulk("C:\\A.NDX", keys, 6, 2048, /*unique=*/true);
  auto b = inserted("C:\\B.NDX", keys, 6, /*unique=*/true);
  auto want = sorted_pairs(keys, 6, /*unique=*/true);
  EXPECT_LE(want.size(), 400u);
  EXPECT_EQ(walk(*a), want);
  EXPECT_EQ(walk(*b), want);
}

TEST_F(NdxBuildTest, NumericBuildOrdersByValue) {
  auto ix = make("C:\\N.NDX", 0, false, false, NdxKeyType::Numeric);
  SortEngine s(ndx_sort_layout(*ix), 2048, "C:\\TMP\\");
  std::vector<std::pair<double, uint32_t>> want;
  std::mt19937 rng(13);
  for (uint32_t r = 1; r <= 2000; ++r) {
    // 601 possible values from -150 to 150 in steps of 0.5, for 2000 records, so equal numbers
    // occur and the record order among them is checked.
    double v = (int(rng() % 601) - 300) * 0.5;
    uint8_t e[16] = {};
    std::memcpy(e + 4, &r, 4);
    std::memcpy(e + 8, &v, 8);
    ASSERT_EQ(s.add(e), 0);
    want.push_back({v, r});
  }
  ASSERT_EQ(s.finish(), 0);
  uint64_t progress = 0;
  NdxBuildOptions opt;
  // Keeps only the last value reported, which has to be the full count of entries.
  opt.progress = [&](uint64_t n) { progress = n; };
  ASSERT_EQ(build_ndx(*ix, s, opt), 0);
  EXPECT_EQ(progress, 2000u);
  std::stable_sort(want.begin(), want.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<std::pair<double, uint32_t>> got;
  for (int e = ix->first_key(); e == 0; e = ix->next_key()) got.push_back({ix->number(), ix->record()});
  EXPECT_EQ(got, want);
}

TEST_F(NdxBuildTest, AFailingPageWriteGivesItsNumber) {
  auto ix = make("C:\\F.NDX", 8);
  // The large buffer holds all 5000 entries of 16 bytes, so the sort needs no files of its own and
  // the failing write below can only be one of the index.
  SortEngine s(ndx_sort_layout(*ix), 1 << 20, "C:\\TMP\\");
  uint8_t e[16] = {};
  for (uint32_t r = 1; r <= 5000; ++r) {
    std::memcpy(e + 4, &r, 4);
    // Seven digits and the closing zero fill the 8 bytes of the key exactly.
    std::snprintf(reinterpret_cast<char*>(e + 8), 8, "%07u", r);
    ASSERT_EQ(s.add(e), 0);
  }
  ASSERT_EQ(s.finish(), 0);
  // Set after finish(), so that only the build meets the fault.
  kor::win::set_file_faults({.fail_write = 1});
  EXPECT_EQ(build_ndx(*ix, s), 26);
  kor::win::clear_file_faults();
}

}  // namespace
