// DBF tables: the checks on opening, reading stored values of every kind
// (including what other programs leave in fields), creating, appending,
// deleting, inserting and the header updates.  Fixtures are built byte by
// byte here, independently of the table code.
#include "db/table_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "db/field_codec.h"
#include "expr/date_math.h"
#include "win/dos_path.h"

namespace {

namespace fs = std::filesystem;
using namespace kor::db;

// One field descriptor for make_dbf. Nothing is checked here, so the tests can also build headers
// that opening must refuse, such as a width of 255 or an unknown type letter.
struct Fx {
  std::string name;
  char type;
  int width, decimals;
};

// Low byte first, as DBF headers store numbers: 161 becomes A1 00.
std::string le16(int v) {
  return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
}
// The low half goes first, so a count of 3 becomes 03 00 00 00.
std::string le32(uint32_t v) {
  return le16(static_cast<int>(v & 0xffff)) + le16(static_cast<int>(v >> 16));
}

// A table file as another program might have written it.
std::string make_dbf(uint8_t version, const std::vector<Fx>& fields, uint32_t count,
                     const std::vector<std::string>& records, const std::string& tail = "",
                     int record_length = -1) {
  // A record is the field widths and one byte for the deletion flag: widths of 10 and 8 give 19. A
  // record_length of 0 or more replaces this sum, so that a test can make the header disagree with
  // its own fields.
  int sum = 0;
  for (const Fx& f : fields) sum += f.width;
  std::string s;
  s += static_cast<char>(version);
  s += "\x5f\x03\x0f";  // 1995-03-15
  s += le32(count);
  // The header is 32 fixed bytes, 32 for each field and the closing carriage return: four fields
  // give 32 + 128 + 1 = 161.
  s += le16(32 + 32 * static_cast<int>(fields.size()) + 1);
  s += le16(record_length >= 0 ? record_length : sum + 1);
  s += std::string(20, '\0');
  for (const Fx& f : fields) {
    std::string d(32, '\0');
    // Replaces as many bytes as the name has, so the descriptor stays 32 bytes long and the rest
    // of the name area stays zero. The type letter follows at offset 11, so a name of eleven
    // characters fills the area and leaves no zero to end it.
    d.replace(0, f.name.size(), f.name);
    d[11] = f.type;
    d[16] = static_cast<char>(f.width);
    d[17] = static_cast<char>(f.decimals);
    s += d;
  }
  s += '\r';
  for (const std::string& r : records) s += r;
  return s + tail;
}

// Each test gets its own directory, mapped as the drive, and a fresh set of file slots. The
// process number in the directory name keeps test programs that run at the same time apart.
class TableFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kor_table_file_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    kor::win::initialise_drives(root_.string(), "");
    kor::win::clear_file_faults();
    // Headers take their date from this fixed clock, so the tests can compare whole files. In
    // header bytes the date is 7E 0C 18: the year less 1900 (126), month 12, day 24.
    setenv("KOR_FIXED_TIME", "2026-12-24 10:00:00", 1);
    file_slots().reset(kDefaultFileSlots);
  }
  // Faults, the clock and the drives are global and would reach the next test if left set. Files
  // are closed before their directory is removed.
  void TearDown() override {
    kor::win::clear_file_faults();
    unsetenv("KOR_FIXED_TIME");
    memo_files().close_all();
    file_slots().close_all();
    fs::remove_all(root_);
    kor::win::initialise_drives();
  }
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) {
    std::ifstream in(root_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Writes T.DBF anew and returns only the code of the open. The table is local and goes away on
  // return without an explicit close, so the slot check at the end of OpeningChecksTheHeader
  // covers the opens that succeeded as well as those that failed.
  int open_bytes(const std::string& bytes) {
    put("T.DBF", bytes);
    TableFile t;
    return t.open("T", 3);
  }
  fs::path root_;
};

// Names the fields F1, F2 and so on, short enough that only the widths or the number of fields can
// make an open fail.
std::vector<Fx> fields_of_widths(const std::vector<int>& widths) {
  std::vector<Fx> f;
  for (size_t i = 0; i < widths.size(); ++i) f.push_back({"F" + std::to_string(i + 1), 'C', widths[i], 0});
  return f;
}

TEST_F(TableFileTest, OpeningChecksTheHeader) {
  const std::vector<Fx> ok = {{"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 8, 2}};
  EXPECT_EQ(open_bytes(make_dbf(0x03, ok, 0, {})), 0);
  // The version byte alone asks for the memo file, as neither field here is a memo or picture
  // field.
  EXPECT_EQ(open_bytes(make_dbf(0x83, ok, 0, {})), 0);  // the memo file is made
  EXPECT_EQ(fs::file_size(root_ / "T.DBT"), 513u);
  EXPECT_EQ(open_bytes(make_dbf(0x8B, ok, 0, {})), 42);
  EXPECT_EQ(open_bytes(make_dbf(0x30, ok, 0, {})), 42);
  EXPECT_EQ(open_bytes(make_dbf(0x03, {{"NAME", 'C', 255, 0}}, 0, {})), 42);
  EXPECT_EQ(open_bytes(make_dbf(0x03, {{"N\xC4ME", 'C', 5, 0}}, 0, {})), 42);
  EXPECT_EQ(open_bytes(make_dbf(0x03, {{"N\x1f", 'C', 5, 0}}, 0, {})), 42);
  EXPECT_EQ(open_bytes(make_dbf(0x03, {{"ELEVENCHARS", 'C', 5, 0}}, 0, {})), 42);
  EXPECT_EQ(open_bytes(make_dbf(0x03, {{"TENCHARSXY", 'C', 5, 0}}, 0, {})), 0);
  EXPECT_EQ(open_bytes(make_dbf(0x03, ok, 0, {}, "", 20)), 42);           // record length is 19
  EXPECT_EQ(open_bytes(make_dbf(0x03, {{"ODD", 'X', 4, 0}}, 0, {})), 0);  // unknown letters are kept
  // Widths adding up to 4000 are too many; 3999 open.
  EXPECT_EQ(open_bytes(make_dbf(0x03,
                                fields_of_widths({250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250,
                                                  250, 250, 250, 250}),
                                0, {})),
            130);
  // Fifteen fields of 250 and one of 249 make 3999, the largest sum tried here that opens.
  EXPECT_EQ(open_bytes(make_dbf(0x03,
                                fields_of_widths({250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250,
                                                  250, 250, 250, 249}),
                                0, {})),
            0);
  // One more field of width 1 brings the sum to 4001, and the code is then 42, not the 130 that
  // exactly 4000 gives.
  EXPECT_EQ(open_bytes(make_dbf(0x03,
                                fields_of_widths({250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250,
                                                  250, 250, 250, 250, 1}),
                                0, {})),
            42);
  // 128 fields open; a 129th descriptor is not read, so the record length
  // (which counts it) does not match.
  EXPECT_EQ(open_bytes(make_dbf(0x03, fields_of_widths(std::vector<int>(128, 2)), 0, {})), 0);
  // The header states 129 * 2 + 1 = 259 bytes a record, while the 128 fields that are read make
  // 257.
  EXPECT_EQ(open_bytes(make_dbf(0x03, fields_of_widths(std::vector<int>(129, 2)), 0, {})), 42);
  // A header cut short, a file too short for any header, no file.
  EXPECT_EQ(open_bytes(make_dbf(0x03, ok, 0, {}).substr(0, 70)), 42);
  EXPECT_EQ(open_bytes("\x03\x5f\x03"), 42);
  TableFile t;
  EXPECT_EQ(t.open("NONE", 3), 79);
  EXPECT_FALSE(t.is_open());
  EXPECT_EQ(file_slots().open("T.DBF", 0), 0);  // failed opens left no slot taken
}

TEST_F(TableFileTest, StoredValuesReadAsTheirTypesAndOddOnesAsEmpty) {
  const std::vector<Fx> f = {{"NAME", 'C', 6, 0}, {"QTY", 'N', 7, 2}, {"OK", 'L', 1, 0}, {"DUE", 'D', 8, 0}};
  // flag, NAME (6), QTY (7), OK (1), DUE (8)
  auto rec = [](std::string flag, std::string name, std::string qty, std::string ok, std::string due) {
    // The widths are 6 + 7 + 1 + 8 = 22. A value typed one character short would shift the fields
    // after it and all the records that follow, so the builder checks the sum.
    EXPECT_EQ(name.size() + qty.size() + ok.size() + due.size(), 22u);
    return flag + name + qty + ok + due;
  };
  // The lengths are given because a plain literal would end at its first zero byte.
  const std::string nul7(7, '\0'), nul8(8, '\0');
  // The quantity of Lime is split into two literals since \012 in one piece would be a single
  // octal escape, a line feed. Its seven bytes are a zero, the digits 12 and four more zeros.
  std::vector<std::string> records = {
      rec(" ", "Apple ", "  12.50", "t", "20240229"),
      rec("*", "Pear  ", "  -3.00", "N", "19991231"),
      rec(" ", "Plum  ", "       ", "?", "        "),
      rec(" ", "Fig   ", nul7, "Y", nul8),
      rec(" ", "Kiwi  ", "abc.d  ", "y", "20231345"),
      rec(" ", "Lime  ",
          std::string("\0"
                      "12\0\0\0\0",
                      7),
          "F", "abcdefgh"),
  };
  // The header counts six records; what follows them is not a record.
  put("T.DBF", make_dbf(0x03, f, 6, records, std::string(" Extra   99.00Y20000101\x1a")));
  // Neither the case of the name nor a given extension matters: t.dbf finds T.DBF, just as T does
  // in other tests.
  TableFile t;
  ASSERT_EQ(t.open("t.dbf", 3), 0);
  EXPECT_EQ(t.record_count(), 6u);
  EXPECT_EQ(t.header_length(), 161);
  EXPECT_EQ(t.record_length(), 23);
  // After opening no record is current yet, which shows as both ends being true at once.
  EXPECT_TRUE(t.bof() && t.eof());
  EXPECT_EQ(t.find_field("due"), 3);
  EXPECT_EQ(t.find_field("nope"), -1);
  struct Row {
    const char* name;
    double qty;
    bool ok;
    int year, month, day;  // 0: the empty date
    bool deleted;
  } rows[] = {
      {"Apple ", 12.5, true, 2024, 2, 29, false}, {"Pear  ", -3.0, false, 1999, 12, 31, true},
      {"Plum  ", 0, false, 0, 0, 0, false},       {"Fig   ", 0, true, 0, 0, 0, false},
      {"Kiwi  ", 0, true, 0, 0, 0, false},        {"Lime  ", 12, false, 0, 0, 0, false},
  };
  // Odd contents read as empty values, not as errors: abc.d gives 0, month 13 and letters give the
  // empty date, and a question mark gives false. Zeros around the digits of a number are passed
  // over, so Lime reads as 12. Pear is marked deleted and still reads normally.
  for (uint32_t n = 1; n <= 6; ++n) {
    ASSERT_EQ(t.read_record(n), 0) << n;
    const Row& r = rows[n - 1];
    EXPECT_EQ(t.record_number(), n);
    EXPECT_FALSE(t.bof() || t.eof());
    EXPECT_EQ(t.character_value(0), r.name) << n;
    EXPECT_DOUBLE_EQ(t.numeric_value(1), r.qty) << n;
    EXPECT_EQ(t.logical_value(2), r.ok) << n;
    int32_t expected_day = r.year ? *kor::expr::encode_date(r.year, r.month, r.day) : 0;
    EXPECT_EQ(t.date_value(3), expected_day) << n;
    EXPECT_EQ(t.deleted(), r.deleted) << n;
  }
  // The bytes after record 6 look like a full record of 23 bytes, but the count in the header
  // decides, not the size of the file.
  EXPECT_EQ(t.read_record(7), 83);
  EXPECT_TRUE(t.eof());
  EXPECT_EQ(t.character_value(0), "      ");
  // Zero is formatted to the width and decimals of the field here. A newly appended record
  // differs: its numeric field holds plain blanks.
  EXPECT_EQ(t.field_bytes(1), "   0.00");  // blank fields while past the end
  // Records are numbered from 1, so 0 is refused with the same code as a number past the end.
  EXPECT_EQ(t.read_record(0), 83);
}

TEST_F(TableFileTest, CreateWritesTheHeaderByteForByte) {
  TableFile t;
  ASSERT_EQ(t.create("C:\\NEW",
                     {{"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 8, 2}, {"PAID", 'L', 1, 0}, {"DUE", 'D', 8, 0}}),
            0);
  EXPECT_EQ(t.file_name(), "C:\\NEW.DBF");
  EXPECT_EQ(t.memo(), nullptr);
  EXPECT_TRUE(t.bof() && t.eof());
  ASSERT_EQ(t.close(), 0);
  // The numbers after the date are the record count 0, the header length 32 + 4 * 32 + 1 = 161 and
  // the record length 10 + 8 + 1 + 8 + 1 = 28.
  std::string expected = "\x03\x7e\x0c\x18" + le32(0) + le16(161) + le16(28) + std::string(20, '\0');
  auto desc = [](const char* name, char type, int w, int d) {
    std::string s(32, '\0');
    s.replace(0, std::strlen(name), name);
    s[11] = type;
    s[16] = static_cast<char>(w);
    s[17] = static_cast<char>(d);
    return s;
  };
  expected += desc("NAME", 'C', 10, 0) + desc("AMOUNT", 'N', 8, 2) + desc("PAID", 'L', 1, 0) +
              desc("DUE", 'D', 8, 0) + "\r";
  EXPECT_EQ(get("NEW.DBF"), expected);
  EXPECT_FALSE(fs::exists(root_ / "NEW.DBT"));

  // With a picture field: version 0x83 and a new memo file.
  ASSERT_EQ(t.create("PICS", {{"PHOTO", 'P', 10, 0}}), 0);
  EXPECT_NE(t.memo(), nullptr);
  ASSERT_EQ(t.close(), 0);
  EXPECT_EQ(get("PICS.DBF")[0], '\x83');
  EXPECT_EQ(fs::file_size(root_ / "PICS.DBT"), 513u);

  // Field lists that make no table.
  EXPECT_EQ(t.create("BAD", {}), 42);
  EXPECT_EQ(t.create("BAD", {{"X", 'C', 255, 0}}), 42);
  EXPECT_EQ(t.create("BAD", {{"X", 'C', 0, 0}}), 42);
  EXPECT_EQ(t.create("BAD", {{"ELEVENCHARS", 'C', 1, 0}}), 42);
  EXPECT_EQ(t.create("BAD", {{"X", 'Q', 1, 0}}), 42);
  // Sixteen fields of 250 add up to 4000 and give 130, the same limit and code as on opening.
  EXPECT_EQ(t.create("BAD", std::vector<FieldSpec>(16, {"X", 'C', 250, 0})), 130);
  EXPECT_FALSE(fs::exists(root_ / "BAD.DBF"));
}

TEST_F(TableFileTest, AppendedRecordsAreStoredAsOtherReadersExpect) {
  TableFile t;
  ASSERT_EQ(
      t.create("ITEMS", {{"NAME", 'C', 6, 0}, {"QTY", 'N', 7, 2}, {"OK", 'L', 1, 0}, {"DUE", 'D', 8, 0}}), 0);
  struct In {
    const char* name;
    double qty;
    bool ok;
    int32_t due;
  } in[] = {{"Apple", 12.5, true, *kor::expr::encode_date(2024, 2, 29)},
            {"Pineapple", -3, false, 0},
            {"Fig", 1234.567, true, *kor::expr::encode_date(1901, 1, 1)}};
  // Each record goes through the same steps: start_append makes a blank record current, the
  // setters fill it, and flush_record adds it to the table.
  for (const In& r : in) {
    ASSERT_EQ(t.start_append(), 0);
    EXPECT_TRUE(t.append_pending());
    EXPECT_EQ(t.field_bytes(1), "       ");  // a blank appended record is all blanks
    t.set_character(0, r.name);
    t.set_numeric(1, r.qty);
    t.set_logical(2, r.ok);
    t.set_date(3, r.due);
    ASSERT_EQ(t.flush_record(), 0);
  }
  EXPECT_EQ(t.record_count(), 3u);
  EXPECT_EQ(t.record_number(), 3u);
  ASSERT_EQ(t.read_record(2), 0);
  // Only marks the record as changed. No flush follows, so it is close that writes the asterisk to
  // the file.
  t.set_deleted(true);
  EXPECT_TRUE(t.record_changed());
  ASSERT_EQ(t.close(), 0);
  std::string file = get("ITEMS.DBF");
  // The file ends right after its last record, 161 + 69 = 230 bytes, with no 0x1A written behind
  // it.
  ASSERT_EQ(file.size(), 161u + 3 * 23);
  EXPECT_EQ(file.substr(4, 4), le32(3));
  // Text is padded or cut on the right (Pineapple becomes Pineap), 1234.567 is rounded to 1234.57,
  // which just fills its seven places, and the empty date is stored as eight blanks.
  EXPECT_EQ(file.substr(161),
            std::string(" Apple   12.50Y20240229") + "*Pineap  -3.00N        " + " Fig   1234.57Y19010101");

  // The 0x1A another program left after the last record is overwritten.
  put("ITEMS.DBF", file + "\x1a");
  ASSERT_EQ(t.open("ITEMS", 3), 0);
  ASSERT_EQ(t.read_record(2), 0);
  EXPECT_TRUE(t.deleted());
  t.set_deleted(false);
  ASSERT_EQ(t.start_append(), 0);  // flushes the recall first
  t.set_character(0, "Date");
  ASSERT_EQ(t.flush_record(), 0);
  ASSERT_EQ(t.close(), 0);
  file = get("ITEMS.DBF");
  // The new record starts where the count says record 4 belongs, 161 + 3 * 23 = 230, which is
  // where the 0x1A stood. Appending at the end of the file instead would leave 254 bytes, not 253.
  EXPECT_EQ(file.size(), 161u + 4 * 23);
  EXPECT_EQ(file.substr(161 + 23, 1), " ");
  // The name takes five bytes with its flag. The 18 blanks are its padding and the three fields
  // that were never set.
  EXPECT_EQ(file.substr(161 + 3 * 23), std::string(" Date") + std::string(18, ' '));
}

TEST_F(TableFileTest, ClosingRewritesDateAndCountEvenWhenOnlyRead) {
  const std::vector<Fx> f = {{"NAME", 'C', 4, 0}};
  std::string bytes = make_dbf(0x03, f, 2, {" abcd", " efgh"});
  put("T.DBF", bytes);
  TableFile t;
  ASSERT_EQ(t.open("T", 3), 0);
  // The year is returned as the header holds it, counted from 1900.
  EXPECT_EQ(t.update_year(), 95);
  EXPECT_EQ(t.update_month(), 3);
  EXPECT_EQ(t.update_day(), 15);
  ASSERT_EQ(t.read_record(1), 0);
  ASSERT_EQ(t.close(), 0);
  std::string after = get("T.DBF");
  EXPECT_EQ(after.substr(0, 4), "\x03\x7e\x0c\x18");
  // Apart from the three date bytes nothing may change: the count is written again with the same
  // value.
  EXPECT_EQ(after.substr(4), bytes.substr(4));
  // Opened read-only, the table can be read; a change cannot be written
  // (access denied) and the file stays as it was.
  put("T.DBF", bytes);
  ASSERT_EQ(t.open("T", 0), 0);
  ASSERT_EQ(t.read_record(2), 0);
  EXPECT_EQ(t.character_value(0), "efgh");
  t.set_character(0, "zz");
  EXPECT_EQ(t.flush_record(), 10);
  // The change that could not be written does not make close fail, and close leaves the old date
  // in place too.
  EXPECT_EQ(t.close(), 0);
  EXPECT_EQ(get("T.DBF"), bytes);
}

// Two opens of one shared table, as two run-time systems have it: each
// append takes the count the file holds, so neither overwrites the other's
// records, and closing writes the count of the file, not a smaller one of
// its own.  Unshared, the second open would write over record 1.
TEST_F(TableFileTest, SharedOpensAppendAfterEachOther) {
  const std::vector<Fx> f = {{"NAME", 'C', 4, 0}};
  for (bool shared : {true, false}) {
    put("T.DBF", make_dbf(0x03, f, 0, {}));
    TableFile a, b;
    ASSERT_EQ(a.open("T", 3), 0);
    ASSERT_EQ(b.open("T", 3), 0);
    a.set_shared(shared);
    b.set_shared(shared);
    for (const char* name : {"aaaa", "bbbb", "cccc"}) {
      // The appends alternate between the tables: a, then b, then a again. Unshared, each starts
      // from its own count of 0, so aaaa and bbbb both go to record 1 and the later one stays.
      TableFile& t = name[0] == 'b' ? b : a;
      ASSERT_EQ(t.start_append(), 0);
      t.set_character(0, name);
      ASSERT_EQ(t.flush_record(), 0);
    }
    ASSERT_EQ(b.close(), 0);
    ASSERT_EQ(a.close(), 0);
    const std::string after = get("T.DBF");
    const size_t header = 32 + 32 + 1;
    if (shared) {
      // The length is given because the literal would otherwise end after its first byte.
      EXPECT_EQ(after.substr(4, 4), std::string("\x03\0\0\0", 4));
      EXPECT_EQ(after.substr(header), " aaaa bbbb cccc");
    } else {
      EXPECT_EQ(after.substr(header, 5), " bbbb") << "the unshared second open wrote over record 1";
    }
  }
}

TEST_F(TableFileTest, InsertBlankBeforeMovesTheFollowingRecords) {
  const std::vector<Fx> f = {{"K", 'C', 1, 0}, {"N", 'N', 3, 0}};
  put("T.DBF", make_dbf(0x03, f, 3, {" A  1", "*B  2", " C  3"}, "\x1a"));
  TableFile t;
  ASSERT_EQ(t.open("T", 3), 0);
  ASSERT_EQ(t.read_record(2), 0);
  // The blank takes the place of the current record and becomes current itself, so the number
  // stays 2 while the old record 2 moves to 3.
  ASSERT_EQ(t.insert_blank_before(), 0);
  EXPECT_EQ(t.record_number(), 2u);
  EXPECT_EQ(t.record_count(), 4u);
  EXPECT_EQ(t.field_bytes(0), " ");
  ASSERT_EQ(t.close(), 0);
  std::string file = get("T.DBF");
  EXPECT_EQ(file.substr(4, 4), le32(4));
  // Records move whole, so B keeps its deletion mark. The file ends with the last record: the
  // longer data has covered the old 0x1A.
  EXPECT_EQ(file.substr(32 + 64 + 1), std::string(" A  1") + "     " + "*B  2" + " C  3");
  // In an empty table (and at the end) the blank record is appended.
  put("E.DBF", make_dbf(0x03, f, 0, {}));
  ASSERT_EQ(t.open("E", 3), 0);
  ASSERT_EQ(t.insert_blank_before(), 0);
  EXPECT_EQ(t.record_count(), 1u);
  EXPECT_EQ(t.record_number(), 1u);
  ASSERT_EQ(t.close(), 0);
  EXPECT_EQ(get("E.DBF").substr(97), std::string("     "));
}

TEST_F(TableFileTest, CancelledAppendGoesBackToItsRecord) {
  put("T.DBF", make_dbf(0x03, {{"K", 'C', 2, 0}}, 2, {" aa", " bb"}));
  TableFile t;
  ASSERT_EQ(t.open("T", 3), 0);
  ASSERT_EQ(t.read_record(2), 0);
  ASSERT_EQ(t.start_append(), 0);
  t.set_character(0, "zz");
  // Drops the blank record and what was set in it, then makes the record current that was current
  // before start_append. The file size below shows that nothing was written.
  ASSERT_EQ(t.cancel_append(), 0);
  EXPECT_FALSE(t.append_pending());
  EXPECT_EQ(t.record_number(), 2u);
  EXPECT_EQ(t.character_value(0), "bb");
  ASSERT_EQ(t.close(), 0);
  EXPECT_EQ(get("T.DBF").size(), 32u + 32 + 1 + 2 * 3);
}

TEST_F(TableFileTest, FailedReadsLeaveTheTablePastItsEnd) {
  put("T.DBF", make_dbf(0x03, {{"K", 'C', 2, 0}, {"N", 'N', 4, 1}}, 2, {" aa 1.5", " bb 2.5"}));
  TableFile t;
  ASSERT_EQ(t.open("T", 3), 0);
  ASSERT_EQ(t.read_record(1), 0);
  // Set only after the open and the first read, so that the fault meets the read of record 2.
  kor::win::set_file_faults({.fail_read = 1});
  // A read that fails gives 43 and one that brings too few bytes gives 39. Both leave the table
  // past its end with blank fields, so no half-read record can be taken for data.
  EXPECT_EQ(t.read_record(2), 43);
  EXPECT_TRUE(t.eof());
  EXPECT_EQ(t.field_bytes(1), " 0.0");
  kor::win::set_file_faults({.short_read = 1});
  EXPECT_EQ(t.read_record(2), 39);
  EXPECT_TRUE(t.eof());
  kor::win::clear_file_faults();
  // A table whose file ends before the records its header counts.
  put("S.DBF", make_dbf(0x03, {{"K", 'C', 2, 0}}, 5, {" aa", " b"}));
  TableFile s;
  ASSERT_EQ(s.open("S", 3), 0);
  EXPECT_EQ(s.read_record(1), 0);
  // Record 2 has two of its three bytes in the file and record 5 has none. Both numbers are within
  // the count of 5, so the code is 39 for missing bytes, not 83 for a number out of range.
  EXPECT_EQ(s.read_record(2), 39);
  EXPECT_EQ(s.read_record(5), 39);
}

TEST_F(TableFileTest, ASequentialScanTakesFewSystemReads) {
  std::vector<std::string> records;
  for (int i = 0; i < 2000; ++i) {
    // A record is 1 + 39 + 10 = 50 characters, and snprintf needs one more byte for its closing
    // zero.
    char r[51];
    std::snprintf(r, sizeof r, " %-39d%10d", i, i * 3);
    records.emplace_back(r, 50);
  }
  put("BIG.DBF", make_dbf(0x03, {{"NAME", 'C', 39, 0}, {"N", 'N', 10, 0}}, 2000, records));
  TableFile t;
  ASSERT_EQ(t.open("BIG", 3 | kModeReadBuffer), 0);
  kor::win::set_file_faults({});
  double sum = 0;
  for (uint32_t n = 1; n <= t.record_count(); ++n) {
    ASSERT_EQ(t.read_record(n), 0);
    sum += t.numeric_value(1);
  }
  // The numbers are 3 * i for i from 0 to 1999, so the sum is 5997000. It shows that the buffered
  // reads also brought the right bytes.
  EXPECT_DOUBLE_EQ(sum, 3.0 * 1999 * 2000 / 2);
  // 100000 bytes of records: fewer than one system read per 100 records.
  EXPECT_LT(kor::win::file_operation_counts().reads, 2000 / 100);
}

TEST_F(TableFileTest, BufferedAppendsAreFewWritesAndCommitPutsThemInTheFile) {
  TableFile t;
  ASSERT_EQ(t.create("LOG", {{"N", 'N', 6, 0}, {"T", 'C', 20, 0}}, 3 | kModeReadBuffer | kModeWriteBuffer),
            0);
  kor::win::set_file_faults({});
  for (int i = 1; i <= 1000; ++i) {
    ASSERT_EQ(t.start_append(), 0);
    t.set_numeric(0, i);
    t.set_character(1, "entry");
    ASSERT_EQ(t.flush_record(), 0);
  }
  // Has to come before the writes are counted, so that what was still in the buffer is included.
  ASSERT_EQ(t.commit(), 0);
  // 27000 bytes of records and the header: fewer than one write per 100 records.
  EXPECT_LT(kor::win::file_operation_counts().writes, 1000 / 100);
  // What COMMIT wrote is in the file while the table is still open.
  std::string file = get("LOG.DBF");
  // The header is 32 + 2 * 32 + 1 = 97 bytes and a record 1 + 6 + 20 = 27.
  ASSERT_EQ(file.size(), 97u + 1000 * 27);
  EXPECT_EQ(file.substr(4, 4), le32(1000));
  EXPECT_EQ(file.substr(97 + 999 * 27), std::string(" ") + "  1000" + "entry" + std::string(15, ' '));
  // Records read back through the window as written.
  ASSERT_EQ(t.read_record(500), 0);
  EXPECT_DOUBLE_EQ(t.numeric_value(0), 500);
  ASSERT_EQ(t.close(), 0);
}

TEST_F(TableFileTest, TheListenerHearsEveryRecordOperationAndCanStopAWrite) {
  struct Recorder : TableListener {
    std::string log;
    // The answer to before_record_write: 0 lets the write go on, and another value stops it and
    // comes back as the result of flush_record.
    int refuse = 0;
    int before_record_write(TableFile& t) override {
      log += "before" + std::to_string(t.record_number()) + " ";
      return refuse;
    }
    void after_record_write(TableFile& t) override {
      log += "wrote" + std::to_string(t.record_number()) + " ";
    }
    void after_append(TableFile& t) override { log += "appended" + std::to_string(t.record_number()) + " "; }
    void after_read(TableFile& t) override { log += "read" + std::to_string(t.record_number()) + " "; }
  } rec;
  std::string bytes = make_dbf(0x03, {{"K", 'C', 2, 0}}, 2, {" aa", " bb"});
  put("T.DBF", bytes);
  TableFile t;
  ASSERT_EQ(t.open("T", 3), 0);
  t.set_listener(&rec);
  ASSERT_EQ(t.read_record(2), 0);
  // No record was current before this first read, so the previous one is 0.
  EXPECT_EQ(t.previous_record(), 0u);
  ASSERT_EQ(t.flush_record(), 0);  // nothing changed: nothing written
  t.set_character(0, "zz");
  rec.refuse = 97;
  EXPECT_EQ(t.flush_record(), 97);
  EXPECT_EQ(get("T.DBF"), bytes);
  rec.refuse = 0;
  t.set_character(0, "cc");
  ASSERT_EQ(t.flush_record(), 0);
  ASSERT_EQ(t.start_append(), 0);
  ASSERT_EQ(t.flush_record(), 0);
  EXPECT_EQ(t.previous_record(), 2u);
  // The flush without a change leaves no trace, the refused one leaves before2 alone, and the
  // successful one before2 and wrote2. The append reports only appended3, without a before or
  // wrote of its own.
  EXPECT_EQ(rec.log, "read2 before2 before2 wrote2 appended3 ");
  t.set_listener(nullptr);
  ASSERT_EQ(t.close(), 0);
  EXPECT_EQ(get("T.DBF").substr(65), std::string(" aa cc   "));
}

TEST_F(TableFileTest, TruncatingKeepsTheFirstRecordsAndAStructureCopies) {
  const std::vector<Fx> f = {{"K", 'C', 2, 0}, {"N", 'N', 5, 1}};
  // The escape ends at the g, which is not a hexadecimal digit, so the tail is 0x1A and the word
  // garbage.
  put("T.DBF", make_dbf(0x03, f, 3, {" aa  1.0", " bb  2.0", " cc  3.0"}, "\x1agarbage"));
  TableFile t;
  ASSERT_EQ(t.open("T", 3 | kModeReadBuffer | kModeWriteBuffer), 0);
  ASSERT_EQ(t.read_record(3), 0);
  // Afterwards no record is current, as after opening, so record 1 has to be read again before its
  // fields are used.
  ASSERT_EQ(t.truncate_records(1), 0);
  EXPECT_EQ(t.record_count(), 1u);
  EXPECT_TRUE(t.bof() && t.eof());
  EXPECT_EQ(t.read_record(2), 83);
  ASSERT_EQ(t.read_record(1), 0);
  EXPECT_EQ(t.character_value(0), "aa");
  // A copy of the structure is the same header but for date and count.
  TableFile copy;
  ASSERT_EQ(copy.create("COPY", t.field_specs()), 0);
  ASSERT_EQ(copy.close(), 0);
  // Cutting to no records also removes the leftover bytes behind them, so the file ends at the
  // carriage return of the header.
  ASSERT_EQ(t.truncate_records(0), 0);
  ASSERT_EQ(t.close(), 0);
  std::string zapped = get("T.DBF");
  EXPECT_EQ(zapped.size(), 97u);
  EXPECT_EQ(zapped.substr(4, 4), le32(0));
  EXPECT_EQ(zapped.back(), '\r');
  // The two files can be equal byte for byte because both hold no records and both were closed
  // under the same fixed date.
  EXPECT_EQ(get("COPY.DBF"), zapped);
}

// Dates are stored as the eight digits of the calendar: every day from 1901
// to 2099 (where every calendar rule agrees) against the standard library's
// calendar, every third day of the years 1 to 9999 as the date text of the
// language gives it, and a narrower field cut on the right.
TEST(FieldCodec, StoresDatesAsTheirCalendarDigits) {
  using namespace std::chrono;
  // The standard calendar counts days from 1970-01-01, so adding the day number of that date turns
  // its count into a day number of the language.
  const kor::expr::DayNumber epoch = *kor::expr::encode_date(1970, 1, 1);
  char buf[8];
  for (sys_days d = sys_days{year{1901} / January / 1}; d <= sys_days{year{2099} / December / 31};
       d += days{1}) {
    const year_month_day ymd{d};
    char want[16];
    std::snprintf(want, sizeof want, "%04d%02u%02u", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()));
    store_date(buf, 8, epoch + kor::expr::DayNumber(d.time_since_epoch().count()));
    ASSERT_EQ(std::string(buf, 8), want);
  }
  for (kor::expr::DayNumber n = *kor::expr::encode_date(1, 1, 1); n <= *kor::expr::encode_date(9999, 12, 31);
       n += 3) {
    store_date(buf, 8, n);
    ASSERT_EQ(std::string(buf, 8), kor::expr::date_to_dtos(n)) << n;
  }
  char narrow[6];
  store_date(narrow, 6, *kor::expr::encode_date(2023, 2, 1));
  // The eight digits would be 20230201; six places keep the year and month and lose the day.
  EXPECT_EQ(std::string(narrow, 6), "202302");
}

TEST(FieldCodec, StoresAndReadsEveryType) {
  char buf[16];
  store_numeric(buf, 6, 2, 0.0);
  EXPECT_EQ(std::string(buf, 6), "  0.00");
  store_numeric(buf, 5, 0, -42);
  EXPECT_EQ(std::string(buf, 5), "  -42");
  store_numeric(buf, 4, 1, 123456);
  // A number too wide for its field is stored as asterisks, not cut, since missing digits would
  // leave a wrong number that looks right. Text is simply cut, as the next case shows.
  EXPECT_EQ(std::string(buf, 4), "****");
  store_character(buf, 4, "abcdef");
  EXPECT_EQ(std::string(buf, 4), "abcd");
  store_logical(buf, 1, true);
  EXPECT_EQ(buf[0], 'Y');
  store_date(buf, 8, 0);
  EXPECT_EQ(std::string(buf, 8), "        ");
  store_memo_block(buf, 10, 12);
  EXPECT_EQ(std::string(buf, 10), "        12");
  store_memo_block(buf, 10, 0);
  // Block 0 means that there is no memo and is stored as blanks, not as a digit.
  EXPECT_EQ(std::string(buf, 10), "          ");
  EXPECT_EQ(read_memo_block("      0012"), 12);
  EXPECT_EQ(read_memo_block("12        "), 12);
  EXPECT_EQ(read_memo_block("0000000000"), 0);
  // Blanks around the number and leading zeros are accepted, but any other character makes the
  // whole field invalid, -1, which differs from 0 for no memo. Zero bytes are invalid here,
  // although a numeric field reads them as 0.
  EXPECT_EQ(read_memo_block("        12a"), -1);
  EXPECT_EQ(read_memo_block(std::string_view("\0\0\0", 3)), -1);
  for (const char* t : {"T", "t", "Y", "y"}) EXPECT_TRUE(read_logical(t)) << t;
  for (const char* t : {"F", "N", "?", " ", "1"}) EXPECT_FALSE(read_logical(t)) << t;
  // Blanks in the month and day count as zeros, so this reads as 20230201. Nine characters or a 30
  // February give the empty date.
  EXPECT_EQ(read_date("2023 2 1"), *kor::expr::encode_date(2023, 2, 1));
  EXPECT_EQ(read_date("202302011"), 0);
  EXPECT_EQ(read_date("20230230"), 0);
  EXPECT_EQ(kind_of_type_letter('X'), -1);
  // Integers have no letter of their own in the file and share N with other numbers.
  EXPECT_EQ(type_letter_of_kind(kKindInteger), 'N');
}

}  // namespace
