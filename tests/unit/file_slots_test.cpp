// The buffered file layer: slots, buffering, line reading and the engine's
// error numbers for what the file system reports.
#include "db/file_slots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "db/index_io.h"
#include "interp/file_errors.h"
#include "win/dos_path.h"

namespace {

namespace fs = std::filesystem;
using namespace kor::db;
using kor::win::SeekOrigin;

class FileSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kor_file_slots_" + std::to_string(::getpid()));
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
  void put(const char* name, const std::string& bytes) {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  std::string get(const char* name) {
    std::ifstream in(root_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Byte i of the pattern file.
  static char pattern(size_t i) { return static_cast<char>('A' + (i * 7 + i / 251) % 26); }
  std::string pattern_file(size_t size) {
    std::string s(size, ' ');
    for (size_t i = 0; i < size; ++i) s[i] = pattern(i);
    return s;
  }
  fs::path root_;
};

TEST(FileErrorNumbers, MapDosCodesAsTheEngineReportsThem) {
  struct Case {
    int dos, general, open, write;
  } cases[] = {
      {2, 79, 79, 79},   {3, 79, 79, 79},  {15, 79, 79, 79}, {4, 38, 38, 38},   {5, 10, 10, 10},
      {6, 160, 10, 160}, {25, 83, 10, 83}, {32, 29, 29, 29}, {33, 29, 29, 29},  {65, 29, 29, 29},
      {50, 98, 10, 98},  {59, 98, 10, 98}, {72, 98, 10, 98}, {39, 101, 10, 26}, {29, 101, 10, 26},
      {30, 101, 10, 26}, {1, 101, 10, 26},
  };
  // The file slots, the index files and the file functions of the language
  // give the same numbers.
  using kor::win::FileOperation;
  for (const Case& c : cases) {
    EXPECT_EQ(error_for_dos_code(c.dos), c.general) << c.dos;
    EXPECT_EQ(open_error_for_dos_code(c.dos), c.open) << c.dos;
    EXPECT_EQ(write_error_for_dos_code(c.dos), c.write) << c.dos;
    EXPECT_EQ(engine_error_from_dos(c.dos, FileOperation::Other), c.general) << c.dos;
    EXPECT_EQ(engine_error_from_dos(c.dos, FileOperation::Open), c.open) << c.dos;
    EXPECT_EQ(engine_error_from_dos(c.dos, FileOperation::Write), c.write) << c.dos;
    EXPECT_EQ(kor::interp::file_error_number(c.dos, FileOperation::Other), c.general) << c.dos;
    EXPECT_EQ(kor::interp::file_error_number(c.dos, FileOperation::Write), c.write) << c.dos;
    EXPECT_EQ(engine_error_from_dos(c.dos, FileOperation::Read), 43) << c.dos;
  }
}

TEST_F(FileSlotsTest, OpenFailuresGiveTheirNumbersAndSlotsRunOut) {
  FileSlots slots(3);
  EXPECT_EQ(slots.open("NONE.DBF", 3), -1);
  EXPECT_EQ(slots.error(), 79);
  EXPECT_EQ(slots.open("NODIR\\NONE.DBF", 3), -1);
  EXPECT_EQ(slots.error(), 79);
  put("A.BIN", "abc");
  struct Fault {
    int code, number;
  } faults[] = {{32, 29}, {5, 10}, {4, 38}, {30, 10}};
  for (const Fault& f : faults) {
    kor::win::set_file_faults({.fail_open = 1, .error = f.code});
    EXPECT_EQ(slots.open("a.bin", 3), -1);
    EXPECT_EQ(slots.error(), f.number) << f.code;
  }
  kor::win::clear_file_faults();
  int a = slots.open("a.bin", 0), b = slots.open("A.BIN", 3), c = slots.create("B.BIN", 3);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(slots.open("A.BIN", 3), -1);
  EXPECT_EQ(slots.error(), 38);
  EXPECT_EQ(slots.create("C.BIN", 3), -1);
  EXPECT_EQ(slots.error(), 38);
  EXPECT_EQ(slots.close(1), 0);
  EXPECT_EQ(slots.close(1), 160);
  EXPECT_EQ(slots.open("A.BIN", 3), 1);
  // Opened with access bits 0: reading works, writing is refused.
  char buf[3];
  EXPECT_EQ(slots.read(a, buf, 3), 3);
  EXPECT_EQ(slots.write(a, "x", 1), -1);
  EXPECT_EQ(slots.error(), 10);
  EXPECT_EQ(slots.write_at(a, 0, "x", 1), 10);
  EXPECT_EQ(get("A.BIN"), "abc");
}

TEST_F(FileSlotsTest, SequentialAndBackwardReadsGoThroughTheWindow) {
  const size_t size = 100000, record = 100;
  const std::string expected = pattern_file(size);
  put("SCAN.DBF", expected);
  FileSlots slots;
  int s = slots.open("SCAN.DBF", 3 | kModeReadBuffer);
  ASSERT_GE(s, 0);
  kor::win::set_file_faults({});  // counts from here
  std::string got;
  char buf[record];
  for (size_t at = 0; at < size; at += record) {
    ASSERT_EQ(slots.read_at(s, static_cast<int64_t>(at), buf, record), 0);
    got.append(buf, record);
  }
  EXPECT_EQ(got, expected);
  // 1000 records in 32768-byte windows: four system reads.
  EXPECT_LE(kor::win::file_operation_counts().reads, 4);

  kor::win::set_file_faults({});
  for (size_t at = size; at > 0; at -= record) {
    ASSERT_EQ(slots.read_at(s, static_cast<int64_t>(at - record), buf, record), 0);
    ASSERT_EQ(std::string(buf, record), expected.substr(at - record, record)) << at;
  }
  EXPECT_LE(kor::win::file_operation_counts().reads, 5);
  // Reading past the end comes back short, then empty.
  EXPECT_EQ(slots.seek(s, -10, SeekOrigin::End), static_cast<int64_t>(size - 10));
  EXPECT_EQ(slots.read(s, buf, record), 10);
  EXPECT_EQ(slots.read(s, buf, record), 0);
  EXPECT_EQ(slots.read_at(s, static_cast<int64_t>(size - 10), buf, record), 39);
  EXPECT_EQ(slots.read_at(s, -1, buf, 1), 83);
  EXPECT_EQ(slots.seek(s, -1, SeekOrigin::Begin), -1);
  EXPECT_EQ(slots.error(), 83);
}

// Reads far apart (records in index order, searches) take one system read
// each and the right bytes, a record across a block boundary included; a
// walk on from one of them goes on through whole windows; a write gathered
// in the window is seen by every read and reaches the file.
TEST_F(FileSlotsTest, ReadsFarApartTakeTheirBlocksAndAgreeWithWrites) {
  const size_t size = 1000000, record = 61;
  std::string expected = pattern_file(size);
  put("JUMP.DBF", expected);
  FileSlots slots;
  int s = slots.open("JUMP.DBF", 3 | kModeReadBuffer | kModeWriteBuffer);
  ASSERT_GE(s, 0);
  char buf[record];
  ASSERT_EQ(slots.read_at(s, 0, buf, record), 0);
  kor::win::set_file_faults({});
  for (int k = 1; k <= 200; ++k) {
    const size_t at = (size_t(k) * 7919 * record) % (size - record);
    ASSERT_EQ(slots.read_at(s, static_cast<int64_t>(at), buf, record), 0) << at;
    ASSERT_EQ(std::string(buf, record), expected.substr(at, record)) << at;
  }
  EXPECT_LE(kor::win::file_operation_counts().reads, 200);
  // From a far read on, record after record: a window at a time.
  kor::win::set_file_faults({});
  for (size_t at = 500000; at < 500000 + 300 * record; at += record) {
    ASSERT_EQ(slots.read_at(s, static_cast<int64_t>(at), buf, record), 0) << at;
    ASSERT_EQ(std::string(buf, record), expected.substr(at, record)) << at;
  }
  EXPECT_LE(kor::win::file_operation_counts().reads, 3);
  // A gathered write, then reads far away and back.
  ASSERT_EQ(slots.write_at(s, 700000, "NEWBYTES", 8), 0);
  expected.replace(700000, 8, "NEWBYTES");
  for (size_t at : {size_t(100), size_t(699990), size_t(900000), size_t(699996)}) {
    ASSERT_EQ(slots.read_at(s, static_cast<int64_t>(at), buf, record), 0) << at;
    ASSERT_EQ(std::string(buf, record), expected.substr(at, record)) << at;
  }
  ASSERT_EQ(slots.close(s), 0);
  EXPECT_EQ(get("JUMP.DBF"), expected);
}

TEST_F(FileSlotsTest, UnbufferedReadsAreOneSystemCallEach) {
  put("F.BIN", pattern_file(1000));
  FileSlots slots;
  int s = slots.open("F.BIN", 3);
  kor::win::set_file_faults({});
  char buf[10];
  for (int i = 0; i < 10; ++i) ASSERT_EQ(slots.read(s, buf, 10), 10);
  EXPECT_EQ(kor::win::file_operation_counts().reads, 10);
  EXPECT_EQ(slots.mode(s), 3 | kModeBufferClean);
}

TEST_F(FileSlotsTest, WriteBufferingGathersWritesAndReadsSeeThem) {
  FileSlots slots;
  int s = slots.create("OUT.BIN", 3 | kModeReadBuffer | kModeWriteBuffer);
  ASSERT_GE(s, 0);
  kor::win::set_file_faults({});
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    std::string piece(50, static_cast<char>('a' + i % 26));
    ASSERT_EQ(slots.write(s, piece.data(), piece.size()), 50);
    expected += piece;
  }
  EXPECT_EQ(slots.mode(s) & kModeBufferClean, 0);
  EXPECT_EQ(slots.size(s), 50000);
  // 50000 bytes through a 32768-byte window: one write so far.
  EXPECT_EQ(kor::win::file_operation_counts().writes, 1);
  // An overwrite inside the window, and reads of bytes not yet in the file.
  ASSERT_EQ(slots.write_at(s, 49990, "0123456789", 10), 0);
  expected.replace(49990, 10, "0123456789");
  char buf[20];
  ASSERT_EQ(slots.read_at(s, 49985, buf, 15), 0);
  EXPECT_EQ(std::string(buf, 15), expected.substr(49985, 15));
  // Writing far away writes the window back first.
  ASSERT_EQ(slots.write_at(s, 10, "XY", 2), 0);
  expected.replace(10, 2, "XY");
  EXPECT_EQ(kor::win::file_operation_counts().writes, 2);
  EXPECT_EQ(slots.flush(s), 0);
  EXPECT_NE(slots.mode(s) & kModeBufferClean, 0);
  EXPECT_EQ(slots.close(s), 0);
  EXPECT_EQ(get("OUT.BIN"), expected);
}

TEST_F(FileSlotsTest, UnbufferedWritesKeepTheReadWindowTrue) {
  put("F.BIN", pattern_file(4000));
  FileSlots slots;
  int s = slots.open("F.BIN", 3 | kModeReadBuffer);
  char buf[8];
  ASSERT_EQ(slots.read_at(s, 100, buf, 8), 0);  // fills the window
  ASSERT_EQ(slots.write_at(s, 102, "abcd", 4), 0);
  ASSERT_EQ(slots.read_at(s, 100, buf, 8), 0);
  std::string expected = pattern_file(4000).substr(100, 8);
  expected.replace(2, 4, "abcd");
  EXPECT_EQ(std::string(buf, 8), expected);
  // Switching buffering off and on keeps what was written.
  EXPECT_EQ(slots.set_mode(s, 3), 0);
  ASSERT_EQ(slots.read_at(s, 100, buf, 8), 0);
  EXPECT_EQ(std::string(buf, 8), expected);
  EXPECT_EQ(slots.close(s), 0);
  EXPECT_EQ(get("F.BIN").substr(100, 8), expected);
}

TEST_F(FileSlotsTest, FailedWritesAndReadsGiveTheirNumbers) {
  FileSlots slots;
  int s = slots.create("F.BIN", 3);
  kor::win::set_file_faults({.fail_write = 1});  // disk full
  EXPECT_EQ(slots.write_at(s, 0, "abcd", 4), 26);
  kor::win::set_file_faults({.short_write = 1});
  EXPECT_EQ(slots.write_at(s, 0, "abcd", 4), 26);
  kor::win::set_file_faults({.fail_write = 1, .error = 5});
  EXPECT_EQ(slots.write_at(s, 0, "abcd", 4), 10);
  kor::win::set_file_faults({.fail_write = 1, .error = 33});
  EXPECT_EQ(slots.write(s, "abcd", 4), -1);
  EXPECT_EQ(slots.error(), 29);
  kor::win::clear_file_faults();
  ASSERT_EQ(slots.write_at(s, 0, "abcdefgh", 8), 0);
  kor::win::set_file_faults({.fail_read = 1});
  char buf[8];
  EXPECT_EQ(slots.read_at(s, 0, buf, 8), 43);
  kor::win::set_file_faults({.short_read = 1});
  EXPECT_EQ(slots.read_at(s, 0, buf, 8), 39);
  kor::win::clear_file_faults();

  // A write-back that fails at close is reported; the slot is free anyway.
  EXPECT_EQ(slots.set_mode(s, 3 | kModeWriteBuffer), 0);
  ASSERT_EQ(slots.write_at(s, 8, "ij", 2), 0);
  kor::win::set_file_faults({.fail_write = 1});
  EXPECT_EQ(slots.close(s), 26);
  EXPECT_FALSE(slots.is_open(s));
}

TEST_F(FileSlotsTest, ReadLineEndsLinesAndExpandsTabs) {
  put("T.TXT",
      "ab\tc\r\n\r\nx\ny\rlong line here\r\n\tz\x1a"
      "after");
  FileSlots slots;
  int s = slots.open("T.TXT", kModeReadBuffer);
  std::string line;
  EXPECT_EQ(slots.read_line(s, line, 80, true, 4), 6);  // "ab\tc" CR LF
  EXPECT_EQ(line, "ab  c");
  EXPECT_EQ(slots.read_line(s, line, 80, true, 4), 2);  // an empty line
  EXPECT_EQ(line, "");
  EXPECT_EQ(slots.read_line(s, line, 80, true, 4), 4);  // the lone line feed is dropped
  EXPECT_EQ(line, "xy");
  EXPECT_EQ(slots.read_line(s, line, 4, true, 4), 4);  // cut at the maximum
  EXPECT_EQ(line, "long");
  EXPECT_EQ(slots.read_line(s, line, 80, true, 4), 12);
  EXPECT_EQ(line, " line here");
  EXPECT_EQ(slots.read_line(s, line, 80, true, 8), 2);  // 0x1A ends the input
  EXPECT_EQ(line, "        z");
  EXPECT_EQ(slots.read_line(s, line, 80, true, 8), 0);
  EXPECT_EQ(slots.read_line(s, line, 80, true, 8), 0);
  EXPECT_EQ(slots.seek(s, 0, SeekOrigin::Begin), 0);
  EXPECT_EQ(slots.read_line(s, line, 80, false, 4), 6);
  EXPECT_EQ(line, "ab\tc");
  // The end of the file without a line end ends the last line.
  put("U.TXT", "last");
  int u = slots.open("U.TXT", 0);
  EXPECT_EQ(slots.read_line(u, line, 80, true, 4), 4);
  EXPECT_EQ(line, "last");
  EXPECT_EQ(slots.read_line(u, line, 80, true, 4), 0);
}

TEST_F(FileSlotsTest, DeleteAndRenameGiveEngineNumbers) {
  FileSlots slots;
  put("A.BIN", "a");
  EXPECT_EQ(slots.rename_file("A.BIN", "B.BIN"), 0);
  EXPECT_EQ(slots.rename_file("A.BIN", "C.BIN"), 79);
  EXPECT_EQ(slots.delete_file("b.bin"), 0);
  EXPECT_FALSE(fs::exists(root_ / "B.BIN"));
  EXPECT_EQ(slots.delete_file("B.BIN"), 79);
  fs::create_directories(root_ / "SUB");
  EXPECT_EQ(slots.delete_file("SUB"), 10);
}

}  // namespace
