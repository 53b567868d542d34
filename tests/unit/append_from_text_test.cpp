// APPEND FROM ... SDF and DELIMITED write each item's bytes into its field
// directly; the rule is the field assignment of the item as a Character
// value.  Both ways run over the same lines (odd items picked by hand, every
// date style with and without the century, and thousands of random lines)
// into tables of the same structure, which must come out byte for byte the
// same, memo files included.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "db/copy_statements.h"
#include "db/table_file.h"
#include "db/work_area.h"
#include "interp/instructions.h"
#include "interp/set_option_numbers.h"
#include "interp_test_support.h"
#include "win/dos_path.h"

namespace {

namespace fs = std::filesystem;
using namespace kor::db;
using namespace kor::interp;

// Builds lines of text items, runs the append statement over them once by each way, and compares
// the resulting table and memo bytes. kFields ties the steps together: it decides which kind of
// item goes where, how wide an SDF item is, and at which byte a field lies in the finished table.
// The fixture's append fills g_clauses, calls the handler from g_statement_table and reads the
// closed files back; expect_same calls it twice and names the first difference. The comparing
// tests need no expected values, so odd or broken lines are welcome there, while one test checks
// bytes worked out by hand.
constexpr int kSdf = 1, kDelimited = 2, kBlank = 4;

// The order matters: HandWorkedRecords uses fixed offsets and gives its items by position. The
// widths add up to 422, so with the deletion flag a record takes 423 bytes. N3 asks for more
// decimals than its width has room for, and LONGDATE is a date field wider than eight.
const std::vector<FieldSpec> kFields = {
    {"C1", 'C', 1, 0},        {"NAME", 'C', 12, 0}, {"N1", 'N', 1, 0},     {"N5", 'N', 5, 2},
    {"N8", 'N', 8, 0},        {"N12", 'N', 12, 2},  {"N20", 'N', 20, 5},   {"N19", 'N', 19, 15},
    {"N30", 'N', 30, 10},     {"N10", 'N', 10, 3},  {"N3", 'N', 3, 5},     {"DUE", 'D', 8, 0},
    {"LONGDATE", 'D', 10, 0}, {"FLAG", 'L', 1, 0},  {"NOTES", 'M', 10, 0}, {"WIDE", 'C', 254, 0},
    {"BIG", 'N', 18, 0},
};

// The item with a NUL inside is split into two literals because "\02" would be read as one octal
// escape. Its explicit length of 3 keeps the "2", which a plain C string would lose at the NUL.
const std::vector<std::string> kNumbers = {
    "", " ", "0", "-0", "-0.00", "0.00", "-0.0000001", "12", "-12", "12.5", "12.345", "12.3456789", ".5",
    "-.5", "+7", "1e3", "1E-2", "-2.5e1", "*", "**", "abc", "12abc", "0012", "00.10", "123456789012345",
    "1234567890123456", "99999999999999999999", "-999999.99", "2.675", "0.125", "1.005", "0.5", "1.5", "-2.5",
    " 1 2", "\v5", "5-", "--5", "1.", "-", ".", "1.2.3", "99.995", "9.9999", "12345.67", "-1234.5",
    "123456789.123456", "0.000001",
    std::string("4\0"
                "2",
                3),
    "1e400", "-1e400", "1e-400",
    // More than 15 digits: the nearest double prints other digits.
    "9007199254740993", "-9007199254740993", "90071992547.40993", "123456789012345678", "0.1234567890123456"};

// The same day appears in month-first, day-first and year-first order and with several separators,
// so under a given date style some items fit and others do not. As in kNumbers, the last literal
// is split to keep "\0" apart from the digit after it.
const std::vector<std::string> kDates = {"",
                                         "        ",
                                         "  /  /  ",
                                         "  /  /    ",
                                         "  .  .  ",
                                         "  -  -  ",
                                         "12/24/26",
                                         "24/12/26",
                                         "26/12/24",
                                         "26.12.24",
                                         "24-12-26",
                                         "24.12.26",
                                         "20261224",
                                         "12/24/2026",
                                         "24.12.2026",
                                         "2026/12/24",
                                         "13/45/99",
                                         "02/29/00",
                                         "02/29/01",
                                         "29/02/00",
                                         "1/2/3",
                                         " 1/ 2/90",
                                         "ab/cd/ef",
                                         "99999999",
                                         "00000000",
                                         "19000229",
                                         "12-24-26",
                                         "12.24.26",
                                         "01/01/00",
                                         "12/31/99",
                                         "12/24/26xyz",
                                         "1",
                                         "//",
                                         "00/00/00",
                                         "10000101",
                                         std::string("12/2\0"
                                                     "4/26",
                                                     8)};

const std::vector<std::string> kLogicals = {"", "T", "t", "Y", "y", "F", "f", "N", "n", "x", " T", "1", "?"};

// These serve both the character fields and the memo field. The 300-byte item is longer than the
// widest field, 254, and the items with quotes, a comma or a semicolon collide with the marks of a
// delimited line.
const std::vector<std::string> kTexts = {"",
                                         "a",
                                         "abc",
                                         "  lead",
                                         "trail  ",
                                         std::string("ab\0cd", 5),
                                         std::string(300, 'w'),
                                         "\"quoted\"",
                                         "'single'",
                                         "comma,inside",
                                         "semi;colon",
                                         "\x01\x02",
                                         "\xe4\xf6\xfc"};

class AppendFromTextTest : public kor::testing::InterpTest {
 protected:
  // The process number in the directory name keeps test processes running side by side apart, and
  // remove_all clears what an earlier run with the same number may have left. The drives are set
  // up on this directory, so C:\ITEMS.TXT in append is the file written under root_.
  void SetUp() override {
    InterpTest::SetUp();
    root_ = fs::temp_directory_path() / ("kor_append_text_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    kor::win::initialise_drives(root_.string(), "");
    file_slots().reset(kDefaultFileSlots);
  }
  void TearDown() override {
    // Switched off here too, in case an exception left append between its two calls.
    set_append_items_by_assignment(false);
    // The area is closed before its files are deleted.
    close_area(0);
    fs::remove_all(root_);
    InterpTest::TearDown();
  }

  // Finds a file whatever the case of its name on disk. The name passed in must be in upper case,
  // since just the directory entry is converted.
  std::string read(const std::string& name) {
    for (const auto& e : fs::directory_iterator(root_)) {
      std::string n = e.path().filename().string();
      std::string upper = n;
      // toupper is undefined for negative values, which a plain char above 127 can have, hence the
      // cast to unsigned char.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (upper == name) {
        std::ifstream f(e.path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
      }
    }
    // The text holds the name, so two missing files still compare as different: "(missing
    // FAST.DBT)" is not "(missing SLOW.DBT)".
    return "(missing " + name + ")";
  }

  // APPEND FROM the text into a new table of kFields: its DBF and DBT bytes.
  std::pair<std::string, std::string> append(const std::string& text, int flags, char with,
                                             bool by_assignment) {
    {
      // The inner block closes the stream, so the whole text is in the file before the statement
      // opens it.
      std::ofstream f(root_ / "ITEMS.TXT", std::ios::binary);
      f << text;
    }
    const std::string table = by_assignment ? "SLOW" : "FAST";
    {
      TableFile t;
      // A test that compares several texts comes here again with the same two names, so create has
      // to succeed over the table of an earlier call.
      EXPECT_EQ(t.create("C:\\" + table + ".DBF", kFields), 0);
      EXPECT_EQ(t.close(), 0);
    }
    // From here to the call, the clauses are filled in by hand in place of a parsed statement.
    // They must be complete before the handler runs, as it takes no arguments.
    g_clauses.selected_area = g_clauses.target_area = 0;
    use_table(0, "C:\\" + table + ".DBF");
    std::snprintf(g_clauses.file_name_1, sizeof g_clauses.file_name_1, "C:\\ITEMS.TXT");
    // The flags combine: kDelimited | kBlank stands for DELIMITED WITH BLANK. The delimiter
    // character goes separately into second_word, 0 when none is given.
    g_clauses.flag_word = static_cast<int16_t>(flags);
    g_clauses.second_word = static_cast<int16_t>(with);
    g_clauses.text_b[0] = '\0';
    set_append_items_by_assignment(by_assignment);
    // The table starts at kFirstOpcode, so the opcode is reduced by it to give the index.
    g_statement_table[op::kAppendFromText - kFirstOpcode]();
    set_append_items_by_assignment(false);
    // Closed before reading, so that the bytes compared are those of the finished files.
    close_area(0);
    return {read(table + ".DBF"), read(table + ".DBT")};
  }

  // Reports at most one differing table byte, as a shifted record would otherwise give thousands
  // of failures. The memo files are compared when the tables are equal.
  void expect_same(const std::string& text, int flags, char with, const std::string& what) {
    auto fast = append(text, flags, with, false);
    auto slow = append(text, flags, with, true);
    // Equal sizes are needed by the loop below, which uses one index for both strings. A failure
    // here leaves expect_same but not the calling test, which goes on with its next text.
    ASSERT_EQ(fast.first.size(), slow.first.size()) << what;
    // The first difference, by record and field, when there is one.
    const size_t header = 32 * (kFields.size() + 1) + 1;
    // The header is 32 bytes, 32 more for each field and an end byte: 32 * 18 + 1 = 577 for the 17
    // fields. The record length starts at 1 for the deletion flag.
    size_t length = 1;
    for (const FieldSpec& f : kFields) length += static_cast<size_t>(f.width);
    for (size_t at = 0; at < fast.first.size(); ++at) {
      if (fast.first[at] == slow.first[at]) continue;
      std::string where = "header byte " + std::to_string(at);
      if (at >= header) {
        // Splits the position into record and offset, then walks the widths to the field holding
        // it. Byte 1015 is 438 past the header: record index 1, offset 15. C1 ends before 2, NAME
        // before 14 and N1 before 15, so the report says record 2 field N5. The offset is below
        // the record length, so the walk stops inside kFields.
        size_t r = (at - header) / length, off = (at - header) % length, field = 0, start = 1;
        while (field < kFields.size() && off >= start + static_cast<size_t>(kFields[field].width))
          start += static_cast<size_t>(kFields[field++].width);
        std::string name = field < kFields.size() ? kFields[field].name : "?";
        where = "record " + std::to_string(r + 1) + " field " + name + ": fast [" +
                fast.first.substr(header + r * length + start, static_cast<size_t>(kFields[field].width)) +
                "] assignment [" +
                slow.first.substr(header + r * length + start, static_cast<size_t>(kFields[field].width)) +
                "]";
      }
      ADD_FAILURE() << what << ": " << where;
      return;
    }
    EXPECT_EQ(fast.second, slow.second) << what << ": memo files";
  }

  fs::path root_;
};

// A line of SDF items: each item padded with blanks or cut to its width.
std::string sdf_line(const std::vector<std::string>& items) {
  std::string line;
  // Items beyond the last field are dropped, and a shorter list gives a line that ends early.
  for (size_t k = 0; k < items.size() && k < kFields.size(); ++k) {
    // The cut comes before the item is read as a value: "12.3456789" for N5 becomes "12.34", while
    // "abc" is padded to "abc  ".
    std::string item = items[k].substr(0, static_cast<size_t>(kFields[k].width));
    item.resize(static_cast<size_t>(kFields[k].width), ' ');
    line += item;
  }
  return line;
}

// Joins the items without escaping anything. A bare item that holds the separator therefore splits
// in two and moves the later items along by one field, which is fine where both ways read the same
// line.
std::string delimited_line(const std::vector<std::string>& items, char with, std::mt19937& rng) {
  std::string line;
  // A double quote as the WITH character means ordinary comma-separated items; another character
  // is itself the separator.
  const char separator = with == '"' ? ',' : with;
  for (size_t k = 0; k < items.size(); ++k) {
    if (k) line += separator;
    // About a quarter of the items get double quotes, a quarter single quotes and the rest none.
    const int quote = static_cast<int>(rng() % 4);
    if (quote == 0)
      line += '"' + items[k] + '"';
    else if (quote == 1)
      line += '\'' + items[k] + '\'';
    else
      line += items[k];
  }
  return line;
}

// What COPY TO writes for a number: right-aligned in the width with the
// field's decimals (asterisks or cut digits when it does not fit).
std::string formatted_number(std::mt19937& rng, int width, int decimals) {
  // Limits the digits before the point, so that small and large numbers both turn up. With digits
  // = 2, 12345 is divided down to 12.345, which prints as " 12.3" at width 5 with 1 decimal.
  const int digits = 1 + static_cast<int>(rng() % 17);
  double x = static_cast<double>(rng() % 1000000007ull) * static_cast<double>(rng() % 100000) /
             std::pow(10.0, static_cast<double>(rng() % 12));
  while (x >= std::pow(10.0, digits)) x /= 10.0;
  if (rng() % 3 == 0) x = -x;
  char buf[128];
  // The width is a minimum, so a number too long for the field comes out whole; sdf_line cuts it
  // later, delimited_line does not. The value stays below 1e14, so sign, 14 digits, point and 30
  // decimals fit the buffer easily.
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals < 30 ? decimals : 30, x);
  return buf;
}

std::vector<std::string> random_items(std::mt19937& rng) {
  std::vector<std::string> items;
  auto pick = [&](const std::vector<std::string>& from) { return from[rng() % from.size()]; };
  for (const FieldSpec& f : kFields) {
    switch (f.type) {
      case 'C':
        if (rng() % 3 == 0) {
          std::string s;
          // Up to 19 characters from blank to tilde, which may include separators and quotes and
          // may be longer than NAME.
          for (int n = static_cast<int>(rng() % 20); n > 0; --n) s += static_cast<char>(' ' + rng() % 95);
          items.push_back(s);
        } else {
          items.push_back(pick(kTexts));
        }
        break;
      case 'N':
      case 'F': {
        // Half of the numbers have the field's own decimals, a quarter have 0 to 3 whatever the
        // field says, and a quarter come from the picked list.
        const int r = static_cast<int>(rng() % 4);
        if (r == 0)
          items.push_back(pick(kNumbers));
        else if (r == 1)
          items.push_back(formatted_number(rng, f.width, static_cast<int>(rng() % 4)));
        else
          items.push_back(formatted_number(rng, f.width, f.decimals));
        break;
      }
      case 'D': {
        if (rng() % 2) {
          items.push_back(pick(kDates));
        } else {
          char buf[32];
          // Month 13 and days such as February 30 are possible on purpose of coverage: impossible
          // dates must also come out the same by both ways.
          const int y = 1900 + static_cast<int>(rng() % 200), m = 1 + static_cast<int>(rng() % 13),
                    d = 1 + static_cast<int>(rng() % 31);
          const char* layouts[] = {"%02d/%02d/%02d", "%02d.%02d.%02d", "%02d-%02d-%02d", "%04d%02d%02d"};
          // The last layout takes a four-digit year first, the others month, day and two-digit
          // year: 2026, 12, 24 gives "20261224" or "12/24/26".
          const int l = static_cast<int>(rng() % 4);
          if (l == 3)
            std::snprintf(buf, sizeof buf, layouts[l], y, m, d);
          else
            std::snprintf(buf, sizeof buf, layouts[l], m, d, y % 100);
          items.push_back(buf);
        }
        break;
      }
      case 'L': items.push_back(pick(kLogicals)); break;
      default: items.push_back(pick(kTexts)); break;
    }
  }
  return items;
}

// Lines of the hand-picked items: every number item in every numeric
// field, every date item in both date fields, every logical and text item.
std::vector<std::vector<std::string>> picked_lines() {
  std::vector<std::vector<std::string>> lines;
  // As many lines as the longest list has items; the shorter lists wrap around, so no item is left
  // out.
  const size_t n = std::max({kNumbers.size(), kDates.size(), kLogicals.size(), kTexts.size()});
  for (size_t k = 0; k < n; ++k) {
    std::vector<std::string> items;
    for (const FieldSpec& f : kFields) {
      const std::vector<std::string>& from = f.type == 'N' || f.type == 'F' ? kNumbers
                                             : f.type == 'D'                ? kDates
                                             : f.type == 'L'                ? kLogicals
                                                                            : kTexts;
      items.push_back(from[(k + items.size()) % from.size()]);
    }
    lines.push_back(items);
  }
  return lines;
}

std::string sdf_text(const std::vector<std::vector<std::string>>& lines, std::mt19937& rng) {
  std::string text;
  for (const auto& items : lines) {
    std::string line = sdf_line(items);
    // Now and then a line that ends early or holds random bytes.
    if (rng() % 10 == 0) line.resize(rng() % (line.size() + 1));
    // Random bytes can include line ends, so the number of records is not known beforehand;
    // expect_same does not depend on it.
    if (rng() % 50 == 0)
      for (char& c : line) c = static_cast<char>(rng() % 256);
    text += line + "\r\n";
  }
  return text;
}

TEST_F(AppendFromTextTest, HandWorkedRecords) {
  // NAME, N5 (5,2), N8, DUE, FLAG by hand; the rest left out of the line.
  std::vector<std::string> items = {"x", "Smith", "7", "3.14159", "  -42   ", "12.5", "",
                                    "",  "",      "",  "",        "12/24/26", "",     "t"};
  // This runs the direct way alone and checks fixed bytes, which catches an error that both ways
  // share. The N5 item is already cut to "3.141" in the line and is then stored as " 3.14". The
  // line ends after FLAG, the fourteenth item.
  auto fast = append(sdf_line(items) + "\r\n", kSdf, 0, false);
  const size_t header = 32 * (kFields.size() + 1) + 1;
  ASSERT_GT(fast.first.size(), header + 60);
  const std::string record = fast.first.substr(header);
  EXPECT_EQ(record.substr(0, 1), " ");                       // not deleted
  EXPECT_EQ(record.substr(1, 1), "x");                       // C1
  EXPECT_EQ(record.substr(2, 12), "Smith       ");           // NAME
  EXPECT_EQ(record.substr(14, 1), "7");                      // N1
  EXPECT_EQ(record.substr(15, 5), " 3.14");                  // N5,2
  EXPECT_EQ(record.substr(20, 8), "     -42");               // N8
  EXPECT_EQ(record.substr(28, 12), "       12.50");          // N12,2
  EXPECT_EQ(record.substr(40, 20), "             0.00000");  // N20,5 of a blank item
  // The eleven fields before DUE take 121 bytes, so DUE starts at 122, LONGDATE at 130 and FLAG at
  // 140.
  size_t due = 1;
  for (size_t k = 0; k < 11; ++k) due += static_cast<size_t>(kFields[k].width);
  EXPECT_EQ(record.substr(due, 8), "19261224");
  EXPECT_EQ(record.substr(due + 8, 10), std::string(10, ' '));  // LONGDATE: a blank item is the empty date
  EXPECT_EQ(record.substr(due + 18, 1), "Y");
}

TEST_F(AppendFromTextTest, SdfItemsGiveTheBytesOfTheAssignment) {
  // A fixed seed, so that a failing record comes up again on the next run.
  std::mt19937 rng(20261225);
  std::vector<std::vector<std::string>> lines = picked_lines();
  for (int k = 0; k < 3000; ++k) lines.push_back(random_items(rng));
  expect_same(sdf_text(lines, rng), kSdf, 0, "SDF, date style 0");
}

TEST_F(AppendFromTextTest, EveryDateStyleAndCentury) {
  std::mt19937 rng(7);
  for (int style = 0; style < 14; ++style)
    for (int century = 0; century < 2; ++century) {
      // The options are set before the appends, and both ways run under the same pair. The
      // generator carries on between pairs, so the random lines differ from one pair to the next.
      g_set.value[kSetDateStyle] = static_cast<int16_t>(style);
      g_set.value[kSetCentury] = static_cast<int16_t>(century);
      std::vector<std::vector<std::string>> lines = picked_lines();
      for (int k = 0; k < 150; ++k) lines.push_back(random_items(rng));
      const std::string what = "style " + std::to_string(style) + " century " + std::to_string(century);
      expect_same(sdf_text(lines, rng), kSdf, 0, "SDF, " + what);
      std::string text;
      for (const auto& items : lines) text += delimited_line(items, '"', rng) + "\r\n";
      expect_same(text, kDelimited, 0, "DELIMITED, " + what);
    }
}

TEST_F(AppendFromTextTest, DelimitedItemsGiveTheBytesOfTheAssignment) {
  std::mt19937 rng(99);
  std::vector<std::vector<std::string>> lines = picked_lines();
  for (int k = 0; k < 2000; ++k) lines.push_back(random_items(rng));
  // The same character builds the lines and goes into the clause, so the two must be changed
  // together.
  for (char with : {'"', ';', '|'}) {
    std::string text;
    for (const auto& items : lines) text += delimited_line(items, with, rng) + "\r\n";
    expect_same(text, kDelimited, with, std::string("DELIMITED WITH ") + with);
  }
  std::string text;
  for (const auto& items : lines) text += delimited_line(items, ' ', rng) + "\r\n";
  // The blank as separator is passed by the kBlank flag, with the delimiter character left at 0.
  expect_same(text, kDelimited | kBlank, 0, "DELIMITED WITH BLANK");
}

}  // namespace
