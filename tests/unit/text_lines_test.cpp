// SDF and DELIMITED lines: written from field values and read back into
// items, against lines and items worked out by hand from the format rules.
#include "db/text_lines.h"

#include <gtest/gtest.h>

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
