// The NDX B-tree: key order, searching, stepping, inserting with page splits,
// deleting with the carry of the largest key, unique and numeric indexes,
// the numbered errors of damaged files and failing file operations, and the
// pages a search takes from the path it already holds.
#include "db/ndx_tree.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "db/key_compare.h"
#include "win/dos_path.h"
#include "win/file_io.h"

namespace {

namespace fs = std::filesystem;
using namespace kor::db;

struct Entry {
  std::string key;
  uint32_t record;
  bool operator==(const Entry& o) const { return key == o.key && record == o.record; }
};

std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << "(" << e.key << "," << e.record << ")";
}

std::string padded(std::string s, size_t n) {
  s.resize(n, '\0');
  return s;
}

uint32_t u32_at(const std::string& b, size_t off) {
  uint32_t v;
  std::memcpy(&v, b.data() + off, 4);
  return v;
}

class NdxTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kor_ndx_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    kor::win::initialise_drives(root_.string(), "");
    kor::win::clear_file_faults();
  }
  void TearDown() override {
    kor::win::clear_file_faults();
    fs::remove_all(root_);
    kor::win::initialise_drives();
  }
  std::unique_ptr<NdxIndex> make(int key_length, bool unique = false, bool ignore_case = false,
                                 NdxKeyType type = NdxKeyType::Character) {
    NdxCreateOptions o;
    o.key_type = type;
    o.key_length = key_length;
    o.unique = unique;
    o.ignore_case = ignore_case;
    o.key_text = "NAME";
    int err = -1;
    auto ix = NdxIndex::create("C:\\T.NDX", o, err);
    EXPECT_EQ(err, 0);
    return ix;
  }
  std::string file_bytes(const char* name = "T.NDX") {
    std::ifstream in(root_ / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void write_bytes(const std::string& b, const char* name = "T.NDX") {
    std::ofstream(root_ / name, std::ios::binary) << b;
  }
  static std::vector<Entry> walk(NdxIndex& ix) {
    std::vector<Entry> out;
    for (int e = ix.first_key(); e == 0; e = ix.next_key())
      out.push_back({std::string(ix.key()), ix.record()});
    return out;
  }
  static std::vector<Entry> walk_back(NdxIndex& ix) {
    std::vector<Entry> out;
    for (int e = ix.last_key(); e == 0; e = ix.prev_key())
      out.push_back({std::string(ix.key()), ix.record()});
    return out;
  }
  fs::path root_;
};

// ---- key order

TEST(KeyCompareTest, CharacterAndNumericRoutines) {
  struct Case {
    const char* a;
    const char* b;
    size_t n;
    bool fold;
    int want;
  } cases[] = {
      {"ABC", "ABD", 3, false, -1},  {"ABC", "ABC", 3, false, 0},
      {"ABC", "AB", 2, false, 0},     // a short search text matches as a prefix
      {"abc", "ABC", 3, false, 1},    // lower case after upper case
      {"abc", "ABC", 3, true, 0},     // equal with the case flag
      {"Zeta", "alpha", 4, true, 1},  // letters by their upper-case form
      {"_x", "a", 1, true, 1},        // 'a' folds to 'A' (0x41), before '_' (0x5F)
      {"\xE4", "a", 1, false, 1},     // bytes compare unsigned
      {"\xE4", "\xC4", 1, true, 1},   // only A..Z fold
  };
  for (const Case& c : cases)
    EXPECT_EQ(compare_key_prefix(reinterpret_cast<const uint8_t*>(c.a), reinterpret_cast<const uint8_t*>(c.b),
                                 c.n, c.fold),
              c.want)
        << c.a << " vs " << c.b;

  // Sort keys stop after a zero byte.
  const uint8_t x[4] = {'A', 0, 'X', 0}, y[4] = {'A', 0, 'Y', 0};
  EXPECT_EQ(compare_sort_keys(KeyOrder::Character, x, y, 4), 0);
  const uint8_t p[3] = {'a', 'b', 0}, q[3] = {'A', 'B', 0};
  EXPECT_GT(compare_sort_keys(KeyOrder::Character, p, q, 3), 0);
  EXPECT_EQ(compare_sort_keys(KeyOrder::CharacterAnyCase, p, q, 3), 0);
  uint8_t m3[8], z[8], p5[8];
  store_key_double(m3, -3), store_key_double(z, 0), store_key_double(p5, 5);
  EXPECT_LT(compare_sort_keys(KeyOrder::Numeric, m3, z, 8), 0);
  EXPECT_LT(compare_sort_keys(KeyOrder::Numeric, z, p5, 8), 0);
  EXPECT_EQ(compare_key_numbers(-0.0, 0.0), 0);
}

// The sort-key comparison against the rule itself, byte by byte: random keys
// of every length up to 40, of bytes drawn mostly from letters of both cases
// and the bytes around them, zero, and bytes above 127, each compared with a
// copy changed in one or two places.
TEST(KeyCompareTest, SortKeysFollowTheByteRule) {
  auto rule = [](KeyOrder order, const uint8_t* a, const uint8_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      uint8_t x = a[i], y = b[i];
      if (order == KeyOrder::CharacterAnyCase) x = fold_key_byte(x), y = fold_key_byte(y);
      if (x != y) return x < y ? -1 : 1;
      if (x == 0) break;
    }
    return 0;
  };
  const uint8_t pool[] = {'a', 'z', 'A', 'Z',  '`',  '{',  '@',  '[',  'm',
                          'M', 0,   1,   0x7f, 0x80, 0xe1, 0xfa, 0xff, ' '};
  std::mt19937 rng{5};
  int unequal = 0;
  for (int k = 0; k < 200000; ++k) {
    const size_t n = rng() % 41;
    uint8_t a[48], b[48];
    for (size_t i = 0; i < n; ++i) a[i] = pool[rng() % sizeof pool];
    std::memcpy(b, a, n);
    for (int c = int(rng() % 3); c > 0 && n > 0; --c) b[rng() % n] = pool[rng() % sizeof pool];
    for (KeyOrder order : {KeyOrder::Character, KeyOrder::CharacterAnyCase}) {
      int want = rule(order, a, b, n);
      ASSERT_EQ(compare_sort_keys(order, a, b, n), want) << k;
      ASSERT_EQ(compare_sort_keys(order, b, a, n), -want) << k;
      unequal += want != 0;
    }
  }
  EXPECT_GT(unequal, 100000);
}

// ---- layout of a new file and of the first split

TEST_F(NdxTreeTest, NewFileIsHeaderAndOneEmptyPage) {
  auto ix = make(9);  // a width of 9 gives key length 10
  ASSERT_TRUE(ix);
  EXPECT_EQ(ix->key_length(), 10);
  EXPECT_EQ(ix->keys_per_page(), 28);  // 504 / 18
  EXPECT_EQ(ix->close(), 0);
  std::string b = file_bytes();
  ASSERT_EQ(b.size(), 1024u);
  EXPECT_EQ(u32_at(b, 0), 1u);
  EXPECT_EQ(u32_at(b, 4), 2u);
  EXPECT_EQ(uint8_t(b[12]), 10);
  EXPECT_EQ(uint8_t(b[14]), 28);
  EXPECT_EQ(uint8_t(b[16]), 0);
  EXPECT_EQ(uint8_t(b[18]), 18);
  EXPECT_EQ(std::string(b.data() + 24), "NAME");
  EXPECT_EQ(std::string(512, '\0'), b.substr(512));
}

TEST_F(NdxTreeTest, AFullPageSplitsIntoTwoLeavesUnderANewRootOnPage3) {
  auto ix = make(10);
  const int kpp = ix->keys_per_page();
  for (int i = 0; i < kpp; ++i)
    ASSERT_EQ(ix->insert_key(NdxKey::of_text("K" + std::to_string(100 + i)), i + 1), 0);
  EXPECT_EQ(ix->root_page(), 1u);
  EXPECT_EQ(ix->next_free_page(), 2u);
  ASSERT_EQ(ix->insert_key(NdxKey::of_text("K" + std::to_string(100 + kpp)), kpp + 1), 0);
  EXPECT_EQ(ix->root_page(), 3u);
  EXPECT_EQ(ix->next_free_page(), 4u);
  ASSERT_EQ(ix->close(), 0);

  // Read the pages back by hand.  28 keys held, the 29th greater than all:
  // 14 stay in page 1, 14 move to page 2 and the new key follows them.
  std::string b = file_bytes();
  ASSERT_EQ(b.size(), 4u * 512);
  EXPECT_EQ(u32_at(b, 0), 3u);
  EXPECT_EQ(u32_at(b, 4), 4u);
  const size_t es = 18;
  auto key_at = [&](int page, int i) { return b.substr(page * 512 + 4 + i * es + 8, 10); };
  auto child_at = [&](int page, int i) { return u32_at(b, page * 512 + 4 + i * es); };
  auto rec_at = [&](int page, int i) { return u32_at(b, page * 512 + 4 + i * es + 4); };
  EXPECT_EQ(u32_at(b, 512), 14u);
  EXPECT_EQ(u32_at(b, 1024), 15u);
  EXPECT_EQ(key_at(1, 0), padded("K100", 10));
  EXPECT_EQ(key_at(1, 13), padded("K113", 10));
  EXPECT_EQ(child_at(1, 0), 0u);
  EXPECT_EQ(rec_at(1, 13), 14u);
  EXPECT_EQ(key_at(2, 0), padded("K114", 10));
  EXPECT_EQ(key_at(2, 14), padded("K128", 10));
  // Root: one key, the lower half's largest, over page 1; last pointer page 2.
  EXPECT_EQ(u32_at(b, 3 * 512), 1u);
  EXPECT_EQ(child_at(3, 0), 1u);
  EXPECT_EQ(rec_at(3, 0), 0u);
  EXPECT_EQ(key_at(3, 0), padded("K113", 10));
  EXPECT_EQ(child_at(3, 1), 2u);
}

// Two opens of one file, as two run-time systems sharing an index have it:
// the keys one of them inserts (with page splits and new roots) are seen by
// the other after reload(), and its own inserts then go into the tree as
// the file now holds it.
TEST_F(NdxTreeTest, ReloadSeesWhatAnotherOpenOfTheFileWrote) {
  auto a = make(10);
  const int kpp = a->keys_per_page();
  ASSERT_EQ(a->insert_key(NdxKey::of_text("A000"), 1), 0);
  int err = -1;
  auto b = NdxIndex::open("C:\\T.NDX", false, err);
  ASSERT_EQ(err, 0);
  ASSERT_TRUE(b);
  std::vector<Entry> want = {{padded("A000", 10), 1}};
  for (int i = 1; i <= 3 * kpp; ++i) {
    std::string k = "B" + std::to_string(1000 + i);
    ASSERT_EQ(b->insert_key(NdxKey::of_text(k), uint32_t(i + 1)), 0);
    want.push_back({padded(k, 10), uint32_t(i + 1)});
  }
  ASSERT_NE(b->root_page(), 1u);
  ASSERT_EQ(a->reload(), 0);
  EXPECT_EQ(a->root_page(), b->root_page());
  EXPECT_EQ(a->next_free_page(), b->next_free_page());
  EXPECT_EQ(walk(*a), want);
  // a inserts after a reload; b sees it after its own.
  ASSERT_EQ(a->insert_key(NdxKey::of_text("B1000"), 999), 0);
  want.insert(want.begin() + 1, {padded("B1000", 10), 999});
  ASSERT_EQ(b->reload(), 0);
  EXPECT_EQ(walk(*b), want);
  EXPECT_EQ(walk(*a), want);
}

// ---- many keys

TEST_F(NdxTreeTest, RandomInsertsWalkInSortedOrderBothWays) {
  auto ix = make(6);
  std::mt19937 rng(12345);
  std::vector<Entry> want;
  for (uint32_t r = 1; r <= 6000; ++r) {
    std::string k(1 + rng() % 6, ' ');
    for (char& c : k) c = char('A' + rng() % 8);  // few letters: many equal keys
    ASSERT_EQ(ix->insert_key(NdxKey::of_text(k), r), 0) << r;
    want.push_back({padded(k, 6), r});
  }
  // Equal keys stay in the order they were inserted (here: record order).
  std::stable_sort(want.begin(), want.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  EXPECT_GT(ix->next_free_page(), 100u);
  EXPECT_EQ(walk(*ix), want);
  std::vector<Entry> back(want.rbegin(), want.rend());
  EXPECT_EQ(walk_back(*ix), back);

  // The same after closing and opening again.
  ASSERT_EQ(ix->close(), 0);
  int err = -1;
  auto again = NdxIndex::open("c:\\t", false, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(walk(*again), want);
}

TEST_F(NdxTreeTest, DeletingEveryKeyInRandomOrderEmptiesTheIndex) {
  auto ix = make(8);
  std::mt19937 rng(7);
  std::vector<Entry> live;
  for (uint32_t r = 1; r <= 3000; ++r) {
    std::string k = std::to_string(rng() % 1000);
    ASSERT_EQ(ix->insert_key(NdxKey::of_text(k), r), 0);
    live.push_back({padded(k, 8), r});
  }
  std::vector<Entry> order = live;
  std::shuffle(order.begin(), order.end(), rng);
  auto sorted_live = [&] {
    std::vector<Entry> s = live;
    std::stable_sort(s.begin(), s.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return s;
  };
  for (size_t i = 0; i < order.size(); ++i) {
    const Entry& e = order[i];
    ASSERT_EQ(ix->delete_key(NdxKey::of_text(e.key.c_str()), e.record), 0) << i;
    live.erase(std::find(live.begin(), live.end(), e));
    if (i == order.size() / 2 || i + 10 == order.size()) {
      EXPECT_EQ(walk(*ix), sorted_live()) << i;
      auto s = sorted_live();
      EXPECT_EQ(walk_back(*ix), std::vector<Entry>(s.rbegin(), s.rend())) << i;
    }
  }
  EXPECT_EQ(ix->first_key(), 85);
  EXPECT_EQ(ix->last_key(), 85);
  EXPECT_EQ(ix->root_page(), 1u);
  EXPECT_EQ(ix->next_free_page(), 2u);
  ASSERT_EQ(ix->close(), 0);
  std::string b = file_bytes();
  EXPECT_EQ(u32_at(b, 0), 1u);
  EXPECT_EQ(u32_at(b, 4), 2u);
  EXPECT_EQ(u32_at(b, 512), 0u);
}

TEST_F(NdxTreeTest, DeletingTheOnlyKeyLeavesRootOneAndNextFreeTwo) {
  auto ix = make(4);
  ASSERT_EQ(ix->insert_key(NdxKey::of_text("ONE"), 5), 0);
  EXPECT_EQ(ix->delete_key(NdxKey::of_text("ONE"), 6), 101);  // wrong record
  EXPECT_EQ(ix->delete_key(NdxKey::of_text("TWO"), 5), 101);
  ASSERT_EQ(ix->delete_key(NdxKey::of_text("ONE"), 5), 0);
  EXPECT_EQ(ix->search(NdxKey::of_text("ONE")), 85);
  EXPECT_EQ(ix->record(), 0u);
  ASSERT_EQ(ix->close(), 0);
  std::string b = file_bytes();
  EXPECT_EQ(u32_at(b, 0), 1u);
  EXPECT_EQ(u32_at(b, 4), 2u);
  EXPECT_EQ(u32_at(b, 512), 0u);
}

TEST_F(NdxTreeTest, DeletingTheLargestKeysCarriesTheNewLargestUp) {
  // Remove the last keys of the lower leaf: the root's key must follow, or a
  // search for a key between the old and the new largest would go wrong.
  auto ix = make(4);
  const int kpp = ix->keys_per_page();  // 42
  for (int i = 0; i <= kpp; ++i)
    ASSERT_EQ(ix->insert_key(NdxKey::of_text(std::to_string(1000 + 2 * i)), i + 1), 0);
  ASSERT_EQ(ix->root_page(), 3u);
  // Page 1 holds 1000..1040 (21 keys); its largest is 1040.
  ASSERT_EQ(ix->delete_key(NdxKey::of_text("1040"), 21), 0);
  ASSERT_EQ(ix->delete_key(NdxKey::of_text("1038"), 20), 0);
  ASSERT_EQ(ix->close(), 0);
  std::string b = file_bytes();
  EXPECT_EQ(b.substr(3 * 512 + 4 + 8, 4), "1036");
  int err = 0;
  ix = NdxIndex::open("T.NDX", false, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(ix->search(NdxKey::of_text("1037")), 85);
  EXPECT_EQ(std::string(ix->key()), "1042");
  EXPECT_EQ(ix->prev_key(), 0);
  EXPECT_EQ(std::string(ix->key()), "1036");
  // Removing every key of page 2 unlinks it from the root.
  for (int i = kpp / 2; i <= kpp; ++i)
    ASSERT_EQ(ix->delete_key(NdxKey::of_text(std::to_string(1000 + 2 * i)), i + 1), 0);
  std::vector<Entry> w = walk(*ix);
  ASSERT_EQ(w.size(), 19u);
  EXPECT_EQ(w.back(), (Entry{"1036", 19}));
  EXPECT_EQ(ix->insert_key(NdxKey::of_text("2000"), 99), 0);
  EXPECT_EQ(walk(*ix).back(), (Entry{"2000", 99}));
}

TEST_F(NdxTreeTest, SmallPagesSplitAndShrinkThroughManyLevels) {
  // Long keys leave few keys to a page (4, 3, even 1), so splits and
  // unlinks run through every level, with odd and even page sizes.
  for (int length : {100, 160, 246}) {
    SCOPED_TRACE(length);
    fs::remove(root_ / "T.NDX");
    auto ix = make(length);
    std::mt19937 rng{uint32_t(length)};
    std::vector<Entry> live;
    for (uint32_t r = 1; r <= 700; ++r) {
      std::string k = std::to_string(rng() % 300);
      ASSERT_EQ(ix->insert_key(NdxKey::of_text(k), r), 0) << r;
      live.push_back({padded(k, size_t(length)), r});
    }
    auto sorted = [&] {
      // Equal keys stay in insertion order, here record order.
      std::vector<Entry> v = live;
      std::sort(v.begin(), v.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.record < b.record;
      });
      return v;
    };
    EXPECT_EQ(walk(*ix), sorted());
    auto s = sorted();
    EXPECT_EQ(walk_back(*ix), std::vector<Entry>(s.rbegin(), s.rend()));
    std::shuffle(live.begin(), live.end(), rng);
    while (live.size() > 350) {
      ASSERT_EQ(ix->delete_key(NdxKey::of_text(live.back().key.c_str()), live.back().record), 0);
      live.pop_back();
    }
    EXPECT_EQ(walk(*ix), sorted());
    for (const Entry& e : live) {
      ASSERT_EQ(ix->position_on_record(NdxKey::of_text(e.key.c_str()), e.record), 0);
      EXPECT_EQ(ix->record(), e.record);
    }
    while (!live.empty()) {
      ASSERT_EQ(ix->delete_key(NdxKey::of_text(live.back().key.c_str()), live.back().record), 0);
      live.pop_back();
    }
    EXPECT_EQ(ix->first_key(), 85);
    EXPECT_EQ(ix->root_page(), 1u);
    EXPECT_EQ(ix->next_free_page(), 2u);
  }
}

TEST_F(NdxTreeTest, ReplacingAKeyMovesTheRecord) {
  auto ix = make(8);
  for (uint32_t r = 1; r <= 300; ++r)
    ASSERT_EQ(ix->insert_key(NdxKey::of_text(std::to_string(1000 + r)), r), 0);
  ASSERT_EQ(ix->replace_key(NdxKey::of_text("1150"), NdxKey::of_text("0999"), 150), 0);
  ASSERT_EQ(ix->first_key(), 0);
  EXPECT_EQ(ix->record(), 150u);
  EXPECT_EQ(ix->search(NdxKey::of_text("1150")), 85);
  EXPECT_EQ(ix->record(), 151u);
  // An old key that is not there: the new one still goes in, and 101 tells.
  EXPECT_EQ(ix->replace_key(NdxKey::of_text("7777"), NdxKey::of_text("9999"), 42), 101);
  ASSERT_EQ(ix->last_key(), 0);
  EXPECT_EQ(ix->record(), 42u);
  EXPECT_EQ(walk(*ix).size(), 301u);
}

// ---- searching

TEST_F(NdxTreeTest, SearchFindsPrefixesAndStopsOnTheNextGreaterKey) {
  auto ix = make(10);
  const char* names[] = {"ABEL", "ABRAMS", "BAKER", "MILLER", "MILLS", "ZANDER"};
  uint32_t r = 1;
  for (const char* n : names) ASSERT_EQ(ix->insert_key(NdxKey::of_text(n), r++), 0);
  struct Case {
    const char* text;
    int result;
    uint32_t record;
  } cases[] = {
      {"AB", 0, 1},       {"ABR", 0, 2}, {"MILLS", 0, 5},
      {"MILLE", 0, 4},    {"B", 0, 3},   {"ABX", 85, 3},  // soft: the next greater key
      {"A", 0, 1},        {"", 0, 1},    {"ZZ", 85, 0},   // greater than every key: at the end
      {"MILLERS", 85, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ix->search(NdxKey::of_text(c.text)), c.result) << c.text;
    EXPECT_EQ(ix->record(), c.record) << c.text;
  }
  EXPECT_EQ(ix->search(NdxKey::of_text("ZZ")), 85);
  EXPECT_EQ(ix->position(), NdxPosition::AtEnd);
  EXPECT_EQ(ix->next_key(), 39);
  EXPECT_EQ(ix->prev_key(), 0);  // starts again from the last key
  EXPECT_EQ(ix->record(), 6u);
  ASSERT_EQ(ix->first_key(), 0);
  EXPECT_EQ(ix->prev_key(), 40);
  EXPECT_EQ(ix->next_key(), 0);
  EXPECT_EQ(ix->record(), 1u);
  EXPECT_EQ(ix->position_on_record(NdxKey::of_text("MILLS"), 5), 0);
  EXPECT_EQ(ix->position_on_record(NdxKey::of_text("MILLS"), 4), 31);  // 4 lies before MILLS
  EXPECT_EQ(ix->position_on_record(NdxKey::of_text("BAKER"), 6), 0);   // stepped on to ZANDER
  EXPECT_EQ(std::string(ix->key()), padded("ZANDER", 10));
  EXPECT_EQ(ix->position_on_record(NdxKey::of_text("BAKER"), 99), 31);
}

TEST_F(NdxTreeTest, SearchAcrossManyPagesFindsEveryKeyAndTheGapsBetween) {
  auto ix = make(6);
  for (int i = 0; i < 2000; ++i)
    ASSERT_EQ(ix->insert_key(NdxKey::of_text(std::to_string(100000 + 3 * i)), i + 1), 0);
  for (int i = 0; i < 2000; i += 7) {
    ASSERT_EQ(ix->search(NdxKey::of_text(std::to_string(100000 + 3 * i))), 0) << i;
    EXPECT_EQ(ix->record(), uint32_t(i + 1));
    ASSERT_EQ(ix->search(NdxKey::of_text(std::to_string(100000 + 3 * i + 1))), 85) << i;
    EXPECT_EQ(ix->record(), i + 1 < 2000 ? uint32_t(i + 2) : 0u);
  }
}

// ---- unique, case flag, numeric keys

TEST_F(NdxTreeTest, UniqueIndexKeepsTheFirstRecordOfAKey) {
  auto ix = make(6, /*unique=*/true);
  bool in = false;
  ASSERT_EQ(ix->insert_key(NdxKey::of_text("SMITH"), 1, &in), 0);
  EXPECT_TRUE(in);
  ASSERT_EQ(ix->insert_key(NdxKey::of_text("JONES"), 2, &in), 0);
  ASSERT_EQ(ix->insert_key(NdxKey::of_text("SMITH"), 3, &in), 0);
  EXPECT_FALSE(in);
  EXPECT_EQ(walk(*ix), (std::vector<Entry>{{padded("JONES", 6), 2}, {padded("SMITH", 6), 1}}));
  ASSERT_EQ(ix->close(), 0);
  EXPECT_EQ(uint8_t(file_bytes()[23]), kNdxFlagUnique);
}

TEST_F(NdxTreeTest, TheSameRecordIsNotEnteredTwice) {
  auto ix = make(6);
  bool in = true;
  ASSERT_EQ(ix->insert_key(NdxKey::of_text("SMITH"), 1), 0);
  ASSERT_EQ(ix->insert_key(NdxKey::of_text("SMITH"), 2), 0);
  ASSERT_EQ(ix->insert_key(NdxKey::of_text("SMITH"), 1, &in), 0);
  EXPECT_FALSE(in);
  EXPECT_EQ(walk(*ix).size(), 2u);
  EXPECT_EQ(ix->insert_key(NdxKey::of_text("X"), 0), 104);
}

TEST_F(NdxTreeTest, OneKeyOverManyPagesKeepsRecordOrder) {
  auto ix = make(4);
  for (uint32_t r = 1; r <= 5000; ++r)
    ASSERT_EQ(ix->insert_key(NdxKey::of_text(r % 1000 == 0 ? "ZZZ" : "SAME"), r), 0);
  for (uint32_t r = 2; r <= 5000; r += 7)
    if (r % 1000) {
      ASSERT_EQ(ix->delete_key(NdxKey::of_text("SAME"), r), 0) << r;
    }
  std::vector<Entry> want;
  for (uint32_t r = 1; r <= 5000; ++r)
    if (r % 1000 && (r < 2 || (r - 2) % 7)) want.push_back({"SAME", r});
  for (uint32_t r = 1000; r <= 5000; r += 1000) want.push_back({padded("ZZZ", 4), r});
  EXPECT_EQ(walk(*ix), want);
  ASSERT_EQ(ix->search(NdxKey::of_text("SAME")), 0);
  EXPECT_EQ(ix->record(), 1u);
  ASSERT_EQ(ix->position_on_record(NdxKey::of_text("SAME"), 4999), 0);
  EXPECT_EQ(ix->next_key(), 0);
  EXPECT_EQ(ix->record(), 1000u);
}

TEST_F(NdxTreeTest, CaseFlagMakesLettersOfEitherCaseEqual) {
  auto ix = make(6, /*unique=*/true, /*ignore_case=*/true);
  ASSERT_EQ(ix->insert_key(NdxKey::of_text("bravo"), 1), 0);
  ASSERT_EQ(ix->insert_key(NdxKey::of_text("ALPHA"), 2), 0);
  ASSERT_EQ(ix->insert_key(NdxKey::of_text("Bravo"), 3), 0);  // equal to "bravo": not inserted
  ASSERT_EQ(ix->insert_key(NdxKey::of_text("Charly"), 4), 0);
  EXPECT_EQ(walk(*ix), (std::vector<Entry>{{padded("ALPHA", 6), 2}, {padded("bravo", 6), 1}, {"Charly", 4}}));
  EXPECT_EQ(ix->search(NdxKey::of_text("BRA")), 0);
  EXPECT_EQ(ix->record(), 1u);
  EXPECT_EQ(ix->search(NdxKey::of_text("charly")), 0);
  EXPECT_EQ(ix->record(), 4u);
}

TEST_F(NdxTreeTest, NumericKeysOrderByValue) {
  auto ix = make(0, false, false, NdxKeyType::Numeric);
  EXPECT_EQ(ix->key_length(), 8);
  std::mt19937 rng(99);
  std::vector<std::pair<double, uint32_t>> want;
  for (uint32_t r = 1; r <= 1500; ++r) {
    double v = (int(rng() % 20001) - 10000) / 4.0;  // negative, zero, positive, fractions, repeats
    if (r % 100 == 0) v = 2451545;                  // a date as its julian day number
    ASSERT_EQ(ix->insert_key(NdxKey::of_number(v), r), 0);
    want.push_back({v, r});
  }
  std::stable_sort(want.begin(), want.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<std::pair<double, uint32_t>> got;
  for (int e = ix->first_key(); e == 0; e = ix->next_key()) got.push_back({ix->number(), ix->record()});
  EXPECT_EQ(got, want);
  ASSERT_EQ(ix->search(NdxKey::of_number(2451545)), 0);
  EXPECT_EQ(ix->record(), 100u);
  ASSERT_EQ(ix->search(NdxKey::of_number(-10001)), 85);
  EXPECT_EQ(ix->record(), want.front().second);
  ASSERT_EQ(ix->close(), 0);
  std::string b = file_bytes();
  EXPECT_EQ(uint8_t(b[16]), 1);
  EXPECT_EQ(uint8_t(b[12]), 8);
}

// ---- errors

TEST_F(NdxTreeTest, CreateRefusesEmptyAndOverlongKeyTexts) {
  NdxCreateOptions o;
  o.key_length = 10;
  int err = 0;
  EXPECT_FALSE(NdxIndex::create("C:\\T.NDX", o, err));
  EXPECT_EQ(err, 92);
  o.key_text = std::string(128, 'A');
  EXPECT_FALSE(NdxIndex::create("C:\\T.NDX", o, err));
  EXPECT_EQ(err, 92);
  o.key_text = std::string(127, 'A');
  EXPECT_TRUE(NdxIndex::create("C:\\T.NDX", o, err));
  EXPECT_EQ(err, 0);
  o.key_length = 300;
  EXPECT_FALSE(NdxIndex::create("C:\\T.NDX", o, err));
  EXPECT_EQ(err, 92);
}

TEST_F(NdxTreeTest, DamagedFilesGiveTheirNumbers) {
  {
    auto ix = make(10);
    for (int i = 0; i < 200; ++i)
      ASSERT_EQ(ix->insert_key(NdxKey::of_text(std::to_string(5000 + i)), i + 1), 0);
    ASSERT_EQ(ix->close(), 0);
  }
  const std::string good = file_bytes();
  const uint32_t root = u32_at(good, 0);
  ASSERT_GT(root, 1u);
  auto open_with = [&](const std::function<void(std::string&)>& damage, int& walk_error) {
    std::string b = good;
    damage(b);
    write_bytes(b);
    int err = 0;
    auto ix = NdxIndex::open("C:\\T.NDX", true, err);
    walk_error = 0;
    if (ix) {
      int e = ix->first_key();
      while (e == 0) e = ix->next_key();
      walk_error = e;
    }
    return err;
  };
  int w = 0;
  EXPECT_EQ(open_with([](std::string& b) { b[16] = 2; }, w), 80);
  EXPECT_EQ(open_with([](std::string& b) { b.resize(300); }, w), 39);
  EXPECT_EQ(open_with([](std::string& b) { b.resize(512); }, w), 0);
  EXPECT_EQ(w, 31);  // the root page is missing
  EXPECT_EQ(open_with([](std::string& b) { b.clear(); }, w), 39);
  EXPECT_EQ(open_with([](std::string& b) { b[12] = 0; }, w), 92);
  EXPECT_EQ(open_with([](std::string& b) { b[14] = 60; }, w), 92);
  EXPECT_EQ(open_with([](std::string& b) { std::memset(&b[0], 0, 4); }, w), 92);
  // An inner entry pointing back at the root: a cycle.
  EXPECT_EQ(open_with([&](std::string& b) { std::memcpy(&b[root * 512 + 4], &root, 4); }, w), 0);
  EXPECT_EQ(w, 92);
  // A child page beyond the end of the file.
  EXPECT_EQ(open_with(
                [&](std::string& b) {
                  uint32_t p = 9999;
                  std::memcpy(&b[root * 512 + 4], &p, 4);
                },
                w),
            0);
  EXPECT_EQ(w, 31);
  // A key count beyond what a page holds.
  EXPECT_EQ(open_with([&](std::string& b) { b[root * 512] = 100; }, w), 0);
  EXPECT_EQ(w, 92);
  // Every inner entry of the root leads to the same leaf: the walk would go
  // on for ever through the same keys; it stops with 92.
  EXPECT_EQ(open_with(
                [&](std::string& b) {
                  int n = uint8_t(b[root * 512]);
                  for (int i = 0; i <= n; ++i)
                    std::memcpy(&b[root * 512 + 4 + i * 18], &good[root * 512 + 4], 4);
                },
                w),
            0);
  EXPECT_TRUE(w == 39 || w == 92);
  // The intact file walks to its end.
  EXPECT_EQ(open_with([](std::string&) {}, w), 0);
  EXPECT_EQ(w, 39);
  int err = 0;
  EXPECT_FALSE(NdxIndex::open("C:\\NONE.NDX", true, err));
  EXPECT_EQ(err, 79);
}

TEST_F(NdxTreeTest, FailingFileOperationsGiveTheirNumbers) {
  auto ix = make(10);
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(ix->insert_key(NdxKey::of_text(std::to_string(5000 + i)), i + 1), 0);
  ASSERT_EQ(ix->close(), 0);

  int err = 0;
  kor::win::set_file_faults({.fail_open = 1});
  EXPECT_FALSE(NdxIndex::open("C:\\T.NDX", false, err));
  EXPECT_EQ(err, 10);
  kor::win::set_file_faults({.fail_open = 1, .error = kor::win::kDosTooManyOpenFiles});
  EXPECT_FALSE(NdxIndex::open("C:\\T.NDX", false, err));
  EXPECT_EQ(err, 38);
  kor::win::clear_file_faults();

  ix = NdxIndex::open("C:\\T.NDX", false, err);
  ASSERT_EQ(err, 0);
  kor::win::set_file_faults({.fail_read = 1});
  EXPECT_EQ(ix->search(NdxKey::of_text("5050")), 43);
  kor::win::clear_file_faults();
  EXPECT_EQ(ix->search(NdxKey::of_text("5050")), 0);
  // A page split writes: the first write fails with a full disk.
  kor::win::set_file_faults({.fail_write = 1});
  int e = 0;
  for (int i = 0; i < 40 && e == 0; ++i)
    e = ix->insert_key(NdxKey::of_text(std::to_string(6000 + i)), 200 + i);
  EXPECT_EQ(e, 26);
  kor::win::clear_file_faults();
}

// ---- pages held along the path

// Long keys leave four keys to a page, so 200 keys need at least 50 leaves
// and, with at most five children to an inner page, at least four levels.
// The pool of index pages is switched off: these count what the path alone
// holds.
class NdxPathPagesTest : public NdxTreeTest {
 protected:
  void SetUp() override {
    NdxTreeTest::SetUp();
    saved_limits_ = kor::db::index_page_cache_limits();
    kor::db::set_index_page_cache_limits({0, 0});
  }
  void TearDown() override {
    kor::db::set_index_page_cache_limits(saved_limits_);
    NdxTreeTest::TearDown();
  }
  kor::db::IndexPageCacheLimits saved_limits_;
  void follow_inserts_splits_new_roots_and_deletes();
  static constexpr int kKeyLength = 100;
  static std::string name(int i) {
    char b[8];
    std::snprintf(b, sizeof b, "K%03d", i);
    return b;
  }
  // Keys K000..K199 for records 1..200, inserted in a shuffled order, then
  // the index closed and opened again, so nothing is held.
  std::unique_ptr<NdxIndex> build_and_reopen() {
    auto ix = make(kKeyLength);
    EXPECT_EQ(ix->keys_per_page(), 4);  // 504 / 108
    std::vector<int> order(200);
    for (int i = 0; i < 200; ++i) order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937{7});
    for (int i : order) EXPECT_EQ(ix->insert_key(NdxKey::of_text(name(i)), uint32_t(i + 1)), 0);
    EXPECT_EQ(ix->close(), 0);
    int err = -1;
    auto again = NdxIndex::open("C:\\T.NDX", false, err);
    EXPECT_EQ(err, 0);
    return again;
  }
  // Page reads done by f.
  static int reads_of(const std::function<void()>& f) {
    kor::win::clear_file_faults();
    f();
    return kor::win::file_operation_counts().reads;
  }
};

TEST_F(NdxPathPagesTest, ASearchReadsOnlyThePagesItsPathDoesNotHold) {
  auto ix = build_and_reopen();
  ASSERT_TRUE(ix);
  auto found = [&](int i) {
    EXPECT_EQ(ix->search(NdxKey::of_text(name(i))), 0) << name(i);
    EXPECT_EQ(ix->record(), uint32_t(i + 1)) << name(i);
  };
  // The first search reads one page per level.
  const int depth = reads_of([&] { found(0); });
  EXPECT_GE(depth, 4);
  // The same key again, and the second smallest (a split leaves at least two
  // keys in the lower page, and inserts only add): nothing is read.
  EXPECT_EQ(reads_of([&] { found(0); }), 0);
  EXPECT_EQ(reads_of([&] { found(1); }), 0);
  EXPECT_EQ(reads_of([&] { EXPECT_EQ(ix->first_key(), 0); }), 0);
  // The smallest and the largest key lie below different children of the
  // root: every level but the root's is read.
  EXPECT_EQ(reads_of([&] { found(199); }), depth - 1);
  EXPECT_EQ(reads_of([&] { EXPECT_EQ(ix->last_key(), 0); }), 0);
  EXPECT_EQ(reads_of([&] { found(0); }), depth - 1);
  // A search of every key in turn never reads the root again: at most
  // depth - 1 pages each, and far fewer than depth in all on the average.
  int total = 0;
  for (int i = 0; i < 200; ++i) {
    int r = reads_of([&] { found(i); });
    EXPECT_LE(r, depth - 1) << name(i);
    total += r;
  }
  EXPECT_LT(total, 200 * (depth - 1));
  // A missing key between two present ones stops on the next greater key.
  EXPECT_EQ(ix->search(NdxKey::of_text("K0995")), 85);
  EXPECT_EQ(ix->record(), 101u);
}

// Inserts and deletes against the held pages; every key is then found by
// this index and by one freshly opened.
void NdxPathPagesTest::follow_inserts_splits_new_roots_and_deletes() {
  auto ix = build_and_reopen();
  ASSERT_TRUE(ix);
  std::map<std::string, uint32_t> live;
  for (int i = 0; i < 200; ++i) live[name(i)] = uint32_t(i + 1);
  // Every key the model holds is found with its record, by this index (with
  // the pages it holds) and by a fresh one that reads everything from disk.
  auto check_all = [&](const char* when) {
    SCOPED_TRACE(when);
    int err = -1;
    auto fresh = NdxIndex::open("C:\\T.NDX", true, err);
    ASSERT_EQ(err, 0);
    for (NdxIndex* x : {ix.get(), fresh.get()}) {
      for (const auto& [k, r] : live) {
        ASSERT_EQ(x->search(NdxKey::of_text(k)), 0) << k;
        EXPECT_EQ(x->record(), r) << k;
      }
      std::vector<Entry> want;
      for (const auto& [k, r] : live) want.push_back({padded(k, kKeyLength), r});
      EXPECT_EQ(walk(*x), want);
    }
  };
  // Keys between the present ones split leaves and inner pages until the
  // root splits; after each insert the new key is found without a read.
  const uint32_t first_root = ix->root_page();
  std::mt19937 rng{11};
  for (uint32_t r = 201; r <= 600; ++r) {
    std::string k = name(int(rng() % 200)) + std::to_string(r);
    ASSERT_EQ(ix->insert_key(NdxKey::of_text(k), r), 0) << k;
    live[k] = r;
    EXPECT_EQ(reads_of([&] {
                ASSERT_EQ(ix->search(NdxKey::of_text(k)), 0);
                EXPECT_EQ(ix->record(), r);
              }),
              0)
        << k;
  }
  EXPECT_NE(ix->root_page(), first_root);  // the root split
  check_all("after the inserts");
  // Deletes in a shuffled order empty pages, unlink them from their parents
  // and carry new largest keys up.
  std::vector<std::pair<std::string, uint32_t>> order(live.begin(), live.end());
  std::shuffle(order.begin(), order.end(), rng);
  for (size_t n = 0; n < 450; ++n) {
    const auto& [k, r] = order[n];
    ASSERT_EQ(ix->delete_key(NdxKey::of_text(k), r), 0) << k;
    live.erase(k);
    EXPECT_EQ(ix->search(NdxKey::of_text(k)) == 0 && std::string(ix->key()) == padded(k, kKeyLength), false)
        << k;
    if (n % 50 == 0) check_all("during the deletes");
  }
  check_all("after the deletes");
}

TEST_F(NdxPathPagesTest, HeldPagesFollowInsertsSplitsNewRootsAndDeletes) {
  follow_inserts_splits_new_roots_and_deletes();
}

// ---- the pool of index pages

class NdxPagePoolTest : public NdxPathPagesTest {
 protected:
  void SetUp() override {
    NdxPathPagesTest::SetUp();
    kor::db::set_index_page_cache_limits({});
  }
};

TEST_F(NdxPagePoolTest, PooledPagesFollowInsertsSplitsNewRootsAndDeletes) {
  follow_inserts_splits_new_roots_and_deletes();
}

TEST_F(NdxPagePoolTest, PagesReadOnceAreNotReadAgain) {
  auto ix = build_and_reopen();
  ASSERT_TRUE(ix);
  auto found = [&](int i) {
    EXPECT_EQ(ix->search(NdxKey::of_text(name(i))), 0) << name(i);
    EXPECT_EQ(ix->record(), uint32_t(i + 1)) << name(i);
  };
  const int depth = reads_of([&] { found(0); });
  EXPECT_GE(depth, 4);
  // The largest key lies below another child of the root: every other
  // level is read once, and then never again.
  EXPECT_EQ(reads_of([&] { found(199); }), depth - 1);
  EXPECT_EQ(reads_of([&] { found(0); }), 0);
  // A whole pass reads every page at most once (the tree of 200 keys has
  // far fewer pages than the pool holds); a second pass reads nothing.
  int first_pass = reads_of([&] {
    for (int i = 0; i < 200; ++i) found(i);
  });
  EXPECT_LE(first_pass, int(ix->next_free_page()));
  EXPECT_EQ(reads_of([&] {
              for (int i = 199; i >= 0; --i) found(i);
              EXPECT_EQ(walk(*ix).size(), 200u);
            }),
            0);
  // Closed and opened again, the index reads its pages afresh.
  ASSERT_EQ(ix->close(), 0);
  int err = -1;
  ix = NdxIndex::open("C:\\T.NDX", false, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(reads_of([&] { found(0); }), depth);
}

TEST_F(NdxPagePoolTest, SmallBudgetsKeepResultsAndBoundThePool) {
  auto ix = build_and_reopen();
  ASSERT_TRUE(ix);
  kor::db::set_index_page_cache_limits({2, 3});
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 200; ++i) {
      int j = (i * 37) % 200;
      ASSERT_EQ(ix->search(NdxKey::of_text(name(j))), 0) << name(j);
      EXPECT_EQ(ix->record(), uint32_t(j + 1)) << name(j);
      EXPECT_LE(kor::db::index_page_cache_pages(), 5u);
    }
  }
  // Keys inserted with the small budgets are found by a fresh index.
  for (uint32_t r = 201; r <= 260; ++r)
    ASSERT_EQ(ix->insert_key(NdxKey::of_text(name(int(r % 200)) + "X"), r), 0);
  EXPECT_LE(kor::db::index_page_cache_pages(), 5u);
  int err = -1;
  auto fresh = NdxIndex::open("C:\\T.NDX", true, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(walk(*fresh), walk(*ix));
  EXPECT_EQ(walk(*fresh).size(), 260u);
}

TEST_F(NdxPagePoolTest, TwoIndexFilesKeepTheirOwnPages) {
  // Two files with the same page numbers and different keys, searched in
  // turn: each finds its own records.
  auto a = build_and_reopen();
  ASSERT_TRUE(a);
  NdxCreateOptions o;
  o.key_length = kKeyLength;
  o.key_text = "NAME";
  int err = -1;
  auto b = NdxIndex::create("C:\\U.NDX", o, err);
  ASSERT_EQ(err, 0);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(b->insert_key(NdxKey::of_text(name(i)), uint32_t(1000 + i)), 0);
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(a->search(NdxKey::of_text(name(i))), 0);
    EXPECT_EQ(a->record(), uint32_t(i + 1));
    ASSERT_EQ(b->search(NdxKey::of_text(name(i))), 0);
    EXPECT_EQ(b->record(), uint32_t(1000 + i));
  }
}

TEST_F(NdxPagePoolTest, ChangesByAnotherOpeningAreSeenAfterAReload) {
  auto ix = build_and_reopen();
  ASSERT_TRUE(ix);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(ix->search(NdxKey::of_text(name(i))), 0);
  // Another opening of the file (as another process would) adds keys that
  // split pages and grow the tree.
  {
    int err = -1;
    auto other = NdxIndex::open("C:\\T.NDX", false, err);
    ASSERT_EQ(err, 0);
    for (uint32_t r = 201; r <= 400; ++r)
      ASSERT_EQ(other->insert_key(NdxKey::of_text(name(int(r % 200)) + "Y"), r), 0);
    ASSERT_EQ(other->close(), 0);
  }
  ASSERT_EQ(ix->reload(), 0);
  EXPECT_EQ(walk(*ix).size(), 400u);
  ASSERT_EQ(ix->search(NdxKey::of_text(name(17) + "Y")), 0);
  EXPECT_EQ(ix->record(), 217u);
}

TEST_F(NdxPagePoolTest, AFailedReadLeavesNoPageBehind) {
  auto ix = build_and_reopen();
  ASSERT_TRUE(ix);
  kor::win::set_file_faults({.fail_read = 2});
  int e = ix->search(NdxKey::of_text(name(50)));
  kor::win::clear_file_faults();
  EXPECT_EQ(e, 43);
  // Read again from the file: the right record.
  ASSERT_EQ(ix->search(NdxKey::of_text(name(50))), 0);
  EXPECT_EQ(ix->record(), 51u);
  EXPECT_EQ(walk(*ix).size(), 200u);
}

}  // namespace
