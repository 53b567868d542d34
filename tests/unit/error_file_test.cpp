// Reading ERR.DAT: record placement, text end and trimming, the fatal
// marker, numbers out of range, missing and short files, the composed
// message; and the shipped text source the file is generated from.
#include "interp/error_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;
using namespace kor::interp;

namespace {

// One record written by hand: 60 text bytes, byte 60, byte 61.
struct Record {
  std::string text;   // padded with blanks to 60 bytes (cut at 60)
  char end = '\0';    // byte 60
  char marker = '0';  // byte 61
};

// A file of the layout, head 36 bytes, records 0..last at 36 + 62 n.
std::string make_file(const std::map<int, Record>& records, int last) {
  // The '#' filler turns the 36 head bytes into junk, so a reader that started too early would
  // return text no test expects. With last = 182 the file is 36 + 62 * 183 = 11382 bytes long.
  std::string bytes(36 + 62 * (last + 1), '#');
  for (int n = 0; n <= last; ++n) {
    Record r;
    r.text = "record " + std::to_string(n);
    // A number missing from the map keeps the text "record n" and the marker '0', so a lookup
    // tells which record it really hit.
    if (auto it = records.find(n); it != records.end()) r = it->second;
    std::string text = r.text.substr(0, 60);
    // Cutting and then padding gives exactly 60 bytes; a replace() with any other length would
    // shift the records behind it.
    text.resize(60, ' ');
    bytes.replace(36 + 62 * n, 60, text);
    bytes[36 + 62 * n + 60] = r.end;
    bytes[36 + 62 * n + 61] = r.marker;
  }
  return bytes;
}

// Gives every test its own temporary directory. The reader keeps the last file in memory across
// tests, so it is made to forget both before and after each one.
class ErrorFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() writes the unique name over the six X's in place, so it needs a writable string,
    // which then holds the path.
    std::string pattern = (fs::temp_directory_path() / "kor_err_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "ERR.DAT").string();
    forget_error_file();
  }
  void TearDown() override {
    forget_error_file();
    // With an error_code remove_all() reports a failure instead of throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void write(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // a lookup opens the file. The explicit length keeps zero bytes inside the data.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  fs::path dir_;
  std::string path_;
};

TEST_F(ErrorFileTest, RecordNLiesAt36Plus62TimesN) {
  std::map<int, Record> records;
  // Record 0 takes up space but is no valid number. Its text and marker differ from record 1, so a
  // reader that is one record off gets caught.
  records[0] = {"wrong: record zero", '\0', '1'};
  records[1] = {"first", '\0', '0'};
  records[2] = {"Variable not found", '\0', '0'};
  records[182] = {"last", '\0', '0'};
  write(path_, make_file(records, 182));
  EXPECT_EQ(error_record_offset(1), 98);
  EXPECT_EQ(error_record_offset(182), 36 + 62 * 182);
  EXPECT_EQ(lookup_error_record(1, path_).message, "first");
  EXPECT_EQ(lookup_error_record(2, path_).message, "Variable not found");
  EXPECT_EQ(lookup_error_record(100, path_).message, "record 100");
  EXPECT_EQ(lookup_error_record(182, path_).message, "last");
}

TEST_F(ErrorFileTest, TextEndsAtByteSixtyOrAZeroAndLosesTrailingBlanks) {
  std::map<int, Record> records;
  records[1] = {std::string(60, 'x'), 'Y', '0'};  // byte 60 not zero: still the end
  // The length 7 carries the zero and "def" into the record; a plain literal would stop at "abc"
  // and test nothing.
  records[2] = {std::string("abc\0def", 7), '\0', '0'};
  records[3] = {"  padded   ", '\0', '0'};
  records[4] = {"", '\0', '0'};
  write(path_, make_file(records, 182));
  EXPECT_EQ(lookup_error_record(1, path_).message, std::string(60, 'x'));
  EXPECT_EQ(lookup_error_record(2, path_).message, "abc");
  EXPECT_EQ(lookup_error_record(3, path_).message, "  padded");
  EXPECT_EQ(lookup_error_record(4, path_).message, "");
  EXPECT_EQ(lookup_error_record(4, path_).fatal, 0);
}

// The marker is compared as a signed char: 1 is fatal, and so is anything above '0' (48). '/' is
// 47 and so is not fatal; '\xb1' is -79 as signed, but would be 177 and fatal if read as unsigned.
TEST_F(ErrorFileTest, FatalMarkerIsSignedOneOrAboveTheDigitZero) {
  const std::pair<char, int> markers[] = {
      {'0', 0}, {'1', 1}, {'9', 1},    {'A', 1},    {'\x01', 1}, {'\0', 0},
      {' ', 0}, {'/', 0}, {'\x02', 0}, {'\xff', 0}, {'\xb1', 0},  // negative as signed
  };
  std::map<int, Record> records;
  int n = 1;
  for (auto [marker, fatal] : markers) records[n++] = {"text", '\0', marker};
  write(path_, make_file(records, 182));
  n = 1;
  for (auto [marker, fatal] : markers) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(marker)));
    EXPECT_EQ(lookup_error_record(n++, path_).fatal, fatal);
  }
}

// Record 0 exists in the file and is still refused. Record 183 would start at byte 11382, which is
// just the end of the file. The detail text is dropped when the record is unavailable.
TEST_F(ErrorFileTest, NumbersOutsideTheFileAreUnavailable) {
  write(path_, make_file({}, 182));
  for (int n : {0, -1, 183, 1000}) {
    ErrorText t = lookup_error_record(n, path_);
    EXPECT_EQ(t.fatal, -1) << n;
    EXPECT_EQ(t.message, "") << n;
    ErrorText m = compose_error_message(n, "detail", path_);
    EXPECT_EQ(m.message, "Can't Open ERR.DAT, Error " + std::to_string(n));
    EXPECT_EQ(m.fatal, -1);
  }
}

TEST_F(ErrorFileTest, ShortFileHasOnlyTheRecordsItHolds) {
  std::string bytes = make_file({}, 10);
  // Records 0 to 10 take 36 + 62 * 11 = 718 bytes. With 717 left, record 10 still has its whole
  // text but counts as absent, because a record must be complete.
  bytes.pop_back();  // record 10 loses its marker byte
  write(path_, bytes);
  EXPECT_EQ(lookup_error_record(9, path_).message, "record 9");
  EXPECT_EQ(lookup_error_record(10, path_).fatal, -1);
  EXPECT_EQ(lookup_error_record(11, path_).fatal, -1);
  EXPECT_EQ(compose_error_message(11, "", path_).message, "Can't Open ERR.DAT, Error 11");
}

TEST_F(ErrorFileTest, MissingFileGivesTheCantOpenText) {
  ErrorText m = compose_error_message(2, "Var:X:, area 13, proc 1.", (dir_ / "NONE.DAT").string());
  EXPECT_EQ(m.message, "Can't Open ERR.DAT, Error 2");
  EXPECT_EQ(m.fatal, -1);
  // It is looked for again later, and found once it is there.
  write(path_, make_file({{2, {"Variable not found", '\0', '0'}}}, 182));
  EXPECT_EQ(compose_error_message(2, "", path_).message, "Variable not found.");
}

TEST_F(ErrorFileTest, ComposedMessageAddsPeriodAndDetailLine) {
  write(path_, make_file({{2, {"Variable not found", '\0', '0'}}, {9, {"Out of memory", '\0', '1'}}}, 182));
  ErrorText plain = compose_error_message(2, "", path_);
  EXPECT_EQ(plain.message, "Variable not found.");
  EXPECT_EQ(plain.fatal, 0);
  ErrorText detail = compose_error_message(2, "Var:X:, area 13, proc 1.", path_);
  EXPECT_EQ(detail.message, "Variable not found.\nVar:X:, area 13, proc 1.");
  ErrorText fatal = compose_error_message(9, "", path_);
  EXPECT_EQ(fatal.message, "Out of memory.");
  EXPECT_EQ(fatal.fatal, 1);
}

TEST_F(ErrorFileTest, FileIsKeptAfterTheFirstRead) {
  write(path_, make_file({{5, {"kept", '\0', '0'}}}, 182));
  EXPECT_EQ(lookup_error_record(5, path_).message, "kept");
  // With the file gone, the second lookup can only be answered from memory; after
  // forget_error_file() the same lookup fails.
  fs::remove(path_);
  EXPECT_EQ(lookup_error_record(5, path_).message, "kept");
  forget_error_file();
  EXPECT_EQ(lookup_error_record(5, path_).fatal, -1);
  // Another path replaces the kept copy.
  std::string other = (dir_ / "OTHER.DAT").string();
  write(other, make_file({{5, {"other", '\0', '0'}}}, 182));
  EXPECT_EQ(lookup_error_record(5, other).message, "other");
}

// The text source from which the build generates ERR.DAT.
TEST(ErrorTextSource, HasOneWellFormedLinePerNumber) {
  std::ifstream in(std::string(KOR_TEST_DATA) + "/../data/err_texts.txt");
  ASSERT_TRUE(in) << "data/err_texts.txt not found";
  std::set<int> seen;
  std::set<int> fatal;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    SCOPED_TRACE(line);
    size_t a = line.find('|');
    // If there is no '|' at all, a is npos and a + 1 wraps to 0, so this search fails too. The one
    // assertion below therefore covers both separators.
    size_t b = line.find('|', a + 1);
    ASSERT_NE(b, std::string::npos);
    int n = std::stoi(line.substr(0, a));
    std::string flag = line.substr(a + 1, b - a - 1);
    std::string text = line.substr(b + 1);
    EXPECT_TRUE(seen.insert(n).second) << "number given twice";
    EXPECT_TRUE(flag == "0" || flag == "1");
    if (flag == "1") fatal.insert(n);
    EXPECT_FALSE(text.empty());
    EXPECT_LE(text.size(), 60u);
    // compose_error_message() adds the period itself, so a text ending in one would show two. A
    // trailing blank would be lost when the record is read.
    EXPECT_NE(text.back(), '.');
    EXPECT_NE(text.back(), ' ');
  }
  // 182 different numbers with 1 as the smallest and 182 as the largest leave no room for a gap.
  EXPECT_EQ(seen.size(), 182u);
  EXPECT_EQ(*seen.begin(), 1);
  EXPECT_EQ(*seen.rbegin(), 182);
  // Running out of memory cannot be continued from.
  EXPECT_TRUE(fatal.count(9));
  // The errors a program meets every day must let it go on.
  for (int n : {2, 3, 4, 11, 79, 131, 180}) EXPECT_FALSE(fatal.count(n)) << n;
}

}  // namespace
