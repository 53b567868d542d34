// SDF and DELIMITED lines: written from field values and read back into
// items, against lines and items worked out by hand from the format rules.
#include "db/text_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kor::db::TextField;
using Items = std::vector<std::string>;

const std::vector<TextField> kRecord = {
    {'C', "Smith     "}, {'N', "   42.50"}, {'D', "12/24/26"}, {'L', "Y"}};

TEST(TextLines, WritesSdfAndDelimitedLines) {
  EXPECT_EQ(kor::db::sdf_line(kRecord), "Smith        42.5012/24/26Y\r\n");
  EXPECT_EQ(kor::db::delimited_line(kRecord), "\"Smith\",42.50,\"12/24/26\",Y\r\n");
  EXPECT_EQ(kor::db::delimited_line(kRecord, '\''), "'Smith',42.50,'12/24/26',Y\r\n");
  EXPECT_EQ(kor::db::delimited_line(kRecord, 0), "Smith 42.50 12/24/26 Y\r\n");  // WITH BLANK
  EXPECT_EQ(kor::db::delimited_line({{'C', "   "}, {'M', "memo      "}}), "\"\",\"memo\"\r\n");
}

TEST(TextLines, SplitsDataIntoLines) {
  struct Case {
    std::string data;
    Items lines;
  } cases[] = {
      {"a\r\n\r\nb\tc\r\nlast", {"a", "", "b   c", "last"}},  // a blank line, a tab, no final line end
      {"x\r\n\x1a\r\nafter the end", {"x"}},
      {"x\r\ny\x1a", {"x", "y"}},
      {"abc\r\n", {"abc"}},
      {"a\nb\r", {"ab"}},  // line feeds are dropped, only CR ends a line
      {"\tx", {"    x"}},
      {"ab\tc", {"ab  c"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(kor::db::split_text_lines(c.data, 4), c.lines) << c.data;
  Items lines = kor::db::split_text_lines(std::string(5000, 'z') + "\r\nok", 8);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(4383, 'z'));
  EXPECT_EQ(lines[1], "ok");
}

// Lines read from a source in blocks of every small size are the lines of
// the whole data, for the hand-made cases and for random data full of line
// ends, tabs, 0x1A and long lines; a failing source is reported.
TEST(TextLines, ReaderGivesTheLinesOfTheWholeData) {
  auto read_all = [](const std::string& data, size_t block, int tab) {
    size_t at = 0;
    kor::db::TextLineReader reader(
        [&](char* buf, size_t count) -> int64_t {
          size_t n = std::min({count, block, data.size() - at});
          std::memcpy(buf, data.data() + at, n);
          at += n;
          return int64_t(n);
        },
        tab);
    Items lines;
    std::string line;
    int r;
    while ((r = reader.next(line)) == 1) lines.push_back(line);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(reader.next(line), 0);  // ended stays ended
    return lines;
  };
  std::vector<std::string> datas = {"a\r\n\r\nb\tc\r\nlast",
                                    "x\r\n\x1a\r\nafter the end",
                                    "x\r\ny\x1a",
                                    "abc\r\n",
                                    "a\nb\r",
                                    "\tx",
                                    "ab\tc",
                                    "",
                                    std::string(5000, 'z') + "\r\nok"};
  uint32_t state = 12345;
  for (int k = 0; k < 40; ++k) {
    std::string d;
    const char pick[] = "ab\t\r\n \x01\x1a";
    for (int i = 0; i < 3000; ++i) {
      state = state * 1103515245 + 12345;
      int r = int(state >> 16) % 100;
      d += r < 60 ? 'q' : r < 62 && k % 2 ? std::string(900, 'w')[0] : pick[r % 8];
      if (r == 99 && k % 3 == 0) d += std::string(4500, 'L');
    }
    datas.push_back(d);
  }
  for (const std::string& d : datas)
    for (size_t block : {size_t(1), size_t(2), size_t(7), size_t(4096), size_t(1) << 20})
      for (int tab : {1, 4, 8})
        ASSERT_EQ(read_all(d, block, tab), kor::db::split_text_lines(d, tab)) << block;
  kor::db::TextLineReader failing([](char*, size_t) -> int64_t { return -1; }, 4);
  std::string line;
  EXPECT_EQ(failing.next(line), -1);
}

// Items read into strings kept from the line before: only the count given
// counts, and each holds this line's text alone.
TEST(TextLines, SdfItemsReuseTheStringsOfTheLineBefore) {
  std::vector<std::string> items;
  EXPECT_EQ(kor::db::sdf_items("abcdefghij", {3, 3, 3}, items), 3u);
  EXPECT_EQ(items, (Items{"abc", "def", "ghi"}));
  EXPECT_EQ(kor::db::sdf_items("xy", {3, 3, 3}, items), 1u);
  EXPECT_EQ(items[0], "xy");
  EXPECT_EQ(kor::db::sdf_items("x", {3, 3, 3}, items), 0u);  // shorter than 2: a blank record
  EXPECT_EQ(kor::db::sdf_items("12345", {3, 3, 3}, items), 2u);
  EXPECT_EQ(items[0], "123");
  EXPECT_EQ(items[1], "45");
  EXPECT_EQ(kor::db::sdf_items(std::string(300, 'a'), {280}, items), 1u);
  EXPECT_EQ(items[0], std::string(255, 'a'));  // cut at 255
}

TEST(TextLines, ReadsDelimitedItems) {
  struct Case {
    std::string line;
    size_t fields;
    char with;
    Items items;
  } cases[] = {
      {"\"Smith, John\",42", 2, '"', {"Smith, John", "42"}},
      {"'Smith, John',42", 2, '"', {"Smith, John", "42"}},
      {"\"unterminated,1", 2, '"', {"unterminated,1"}},
      {"a,,c", 3, '"', {"a", "", "c"}},
      {"only", 3, '"', {"only"}},  // the rest stay blank
      {"a,b,c,d", 2, '"', {"a", "b"}},
      {"a", 3, '"', {}},  // shorter than 2 characters: a blank record
      {"a;b,c;d", 3, ';', {"a", "b,c", "d"}},
      {"Smith 42", 2, ' ', {"Smith", "42"}},  // WITH BLANK
      {"\"x\"y,z", 3, '"', {"x", "y", "z"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kor::db::delimited_items(c.line, c.fields, c.with), c.items) << c.line;
  Items long_item = kor::db::delimited_items(std::string(300, 'q') + ",1", 2);
  ASSERT_EQ(long_item.size(), 2u);
  EXPECT_EQ(long_item[0], std::string(255, 'q'));
  EXPECT_EQ(long_item[1], "1");
}

TEST(TextLines, ReadsSdfItems) {
  EXPECT_EQ(kor::db::sdf_items("Smith     0042", {10, 4, 3}), (Items{"Smith     ", "0042"}));
  EXPECT_EQ(kor::db::sdf_items("abc", {1, 5}), (Items{"a", "bc"}));
  EXPECT_EQ(kor::db::sdf_items("", {1, 5}), Items{});
  EXPECT_EQ(kor::db::sdf_items(std::string(300, 'w'), {300})[0], std::string(255, 'w'));
}

}  // namespace
