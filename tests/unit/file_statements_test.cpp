// Statements that write files, driven in-process with the file interface's
// fault hook: SAVE TO and RESTORE FROM (the memory file) and COPY FILE.  A
// write that fails or comes up short raises the write error and leaves no
// half-written file in the target's place: the old file stays as it was, or
// there is none.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "interp/file_errors.h"
#include "interp_test_support.h"
#include "win/dos_path.h"
#include "win/file_io.h"

namespace {

namespace fs = std::filesystem;
using namespace kor::interp;
using kor::win::FileFaults;

// Runs single file statements against a real temporary directory that stands in for drive C:. A
// test puts its variables in g_memory and its file names in g_clauses, arms a fault if it wants
// one, calls the statement through run(), and then looks at the directory itself. Memory, clauses,
// drives and faults are process-wide, so SetUp and TearDown have to put them back around each
// test.
class FileStatementsTest : public kor::testing::InterpTest {
 protected:
  void SetUp() override {
    InterpTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "kor_files_XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards. On
    // failure the ASSERT leaves SetUp before the drives are pointed anywhere.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    kor::win::initialise_drives(dir_.string(), "");
    g_clauses.flag_word = 0;
  }
  void TearDown() override {
    // Faults go first: a test that stops at a failed ASSERT may not have reached its own clear,
    // and an armed fault would carry over into the next test.
    kor::win::clear_file_faults();
    kor::win::initialise_drives();
    std::error_code ec;
    // The error_code overload reports a failed removal in ec instead of throwing out of TearDown.
    fs::remove_all(dir_, ec);
    InterpTest::TearDown();
  }
  // Calls the handler straight from the statement table. In these tests 100 is RESTORE FROM, 102
  // is SAVE TO and 126 is COPY FILE; the handler takes no arguments, so names() must have been
  // called before.
  static int run(int opcode) { return g_statement_table[opcode - kFirstOpcode](); }
  // Leaving out the second name clears it, so none stays from an earlier statement. strcpy checks
  // no length: a name has to fit its field.
  static void names(const char* first, const char* second = "") {
    std::strcpy(g_clauses.file_name_1, first);
    std::strcpy(g_clauses.file_name_2, second);
  }
  void write_file(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the code under test opens it.
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // A missing file reads as "" just like an empty one, so tests that care about the difference
  // also check files().
  std::string file_text(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Lists whatever is in the directory, so a leftover work file shows up under any name. The set
  // makes the comparison independent of directory order.
  std::set<std::string> files() {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.insert(e.path().filename().string());
    return out;
  }
  static void set_number(const char* name, double x) {
    Value v;
    v.kind = kNumeric;
    v.num = x;
    // A failed ASSERT here returns from this helper alone; the calling test goes on.
    ASSERT_EQ(assign_value(*g_memory.create(name, -1), v), 0);
  }
  static void set_text(const char* name, const char* text) {
    Value v;
    v.kind = kCharacter;
    v.str = text;
    ASSERT_EQ(assign_value(*g_memory.create(name, -1), v), 0);
  }
  fs::path dir_;
};

// N (Numeric, width 17) and S (Character "ab", width 2): the header, a row of
// 44 bytes and the value text for each, and the two end bytes.
constexpr size_t kSavedSize = 4 + (44 + 17) + (44 + 2) + 2;

TEST_F(FileStatementsTest, SaveToReplacesTheOldFileWhenComplete) {
  write_file("VARS.MEM", "old contents");
  set_number("N", 5);
  set_text("S", "ab");
  names("C:\\VARS.MEM");
  EXPECT_EQ(run(102), 0);
  EXPECT_EQ(files(), std::set<std::string>{"VARS.MEM"});
  const std::string saved = file_text("VARS.MEM");
  ASSERT_EQ(saved.size(), kSavedSize);
  EXPECT_EQ(saved.substr(0, 4), "\x0F\xFF\xFF\xFF");
  // S's text starts at 4 + 61 + 44 = 109 and ends at 111, just before the two end bytes of the
  // 113.
  EXPECT_EQ(saved.substr(4 + 44 + 17 + 44, 2), "ab");
}

TEST_F(FileStatementsTest, SaveToOnAFullDiskKeepsTheOldFileAndRaisesTheWriteError) {
  // The writes are: header, N's row, N's value, S's row, S's value, the end.
  struct Case {
    const char* what;
    FileFaults faults;
    int error;
  };
  // Fault numbers count from 1 in the order above: short_write = 3 hits N's value, fail_write = 4
  // hits S's row. Without an explicit error code a failure gives 26; the lock violation gives 29.
  const Case cases[] = {
      {"header fails", {.fail_write = 1}, 26},
      {"a value comes up short", {.short_write = 3}, 26},
      {"a row fails", {.fail_write = 4}, 26},
      {"the end comes up short", {.short_write = 6}, 26},
      {"a locked region", {.fail_write = 2, .error = kor::win::kDosLockViolation}, 29},
  };
  for (bool old_file : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (old_file ? ", old file" : ", no old file"));
      // The file kept by the previous case would otherwise still be there when the rounds without
      // an old file begin.
      fs::remove(dir_ / "VARS.MEM");
      if (old_file) write_file("VARS.MEM", "old contents");
      // N and S are created afresh in this order, which keeps the numbering of the writes the same
      // in each case.
      g_memory.reset(128);
      set_number("N", 5);
      set_text("S", "ab");
      names("C:\\VARS.MEM");
      kor::win::set_file_faults(c.faults);
      expect_error(c.error, [] { run(102); });
      kor::win::clear_file_faults();
      if (old_file) {
        EXPECT_EQ(files(), std::set<std::string>{"VARS.MEM"});
        EXPECT_EQ(file_text("VARS.MEM"), "old contents");
      } else {
        EXPECT_TRUE(files().empty());
      }
    }
  }
}

// Covers both ways to fail: a directory that does not exist, and a refused open in one that does.
// Unlike a failed write, SAVE TO then returns 0 and leaves nothing behind.
TEST_F(FileStatementsTest, SaveToAFileThatCannotBeCreatedIsNoError) {
  set_number("N", 5);
  names("C:\\NO\\SUCH\\VARS.MEM");
  EXPECT_EQ(run(102), 0);
  kor::win::set_file_faults({.fail_open = 1});
  names("C:\\VARS.MEM");
  EXPECT_EQ(run(102), 0);
  kor::win::clear_file_faults();
  EXPECT_TRUE(files().empty());
}

TEST_F(FileStatementsTest, RestoreOfACutOrUnreadableFile) {
  set_number("N", 5);
  set_text("S", "ab");
  names("C:\\VARS.MEM");
  ASSERT_EQ(run(102), 0);
  const std::string saved = file_text("VARS.MEM");
  ASSERT_EQ(saved.size(), kSavedSize);
  struct Case {
    const char* what;
    size_t keep;        // bytes of the saved file kept
    FileFaults faults;  // reads: header, N's row, N's value, S's row, S's value, the end
    int error;          // 0: the restore ends without one
    bool has_s;         // S was restored
  };
  // The cuts count from the front: 4 + 61 + 20 = 85 leaves 20 of the 44 bytes of S's row, which
  // ends the restore quietly without S. 113 - 3 = 110 leaves one of S's two text bytes, which
  // raises 39 although S already exists.
  const Case cases[] = {
      {"whole file", kSavedSize, {}, 0, true},
      {"without the end bytes", kSavedSize - 2, {}, 0, true},
      {"cut in S's row", 4 + 61 + 20, {}, 0, false},
      {"cut in S's value", kSavedSize - 3, {}, 39, true},
      {"short header", 3, {}, 70, false},
      {"N's value cannot be read", kSavedSize, {.fail_read = 3}, 43, false},
      {"S's row cannot be read", kSavedSize, {.fail_read = 4}, 43, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("CUT.MEM", saved.substr(0, c.keep));
    // Without the reset, the S of an earlier case would be found and has_s would prove nothing.
    g_memory.reset(128);
    names("C:\\CUT.MEM");
    kor::win::set_file_faults(c.faults);
    if (c.error)
      expect_error(c.error, [] { run(100); });
    else
      EXPECT_EQ(run(100), 0);
    kor::win::clear_file_faults();
    EXPECT_EQ(g_memory.find("S") != nullptr, c.has_s);
  }
  // Looks at the memory left by the last case: N's row and value were reads 2 and 3, so N stays
  // restored although read 4 failed.
  VariableRecord* n = g_memory.find("N");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->kind, kNumeric);
}

TEST_F(FileStatementsTest, CopyFileCopiesInBlocks) {
  std::string data;
  // 70000 bytes make blocks of 32752, 32752 and 4496. As 32752 is no multiple of 26, the blocks
  // start with 'a', 's' and 'k', so a repeated or swapped block changes the text.
  for (int i = 0; i < 70000; ++i) data.push_back(static_cast<char>('a' + i % 26));
  write_file("DATA.TXT", data);
  write_file("COPY.TXT", "old copy");
  // The target is the first name and the source the second.
  names("C:\\COPY.TXT", "C:\\DATA.TXT");
  EXPECT_EQ(run(126), 0);
  EXPECT_EQ(file_text("COPY.TXT"), data);
  EXPECT_EQ(files(), (std::set<std::string>{"COPY.TXT", "DATA.TXT"}));
}

TEST_F(FileStatementsTest, CopyFileWhoseReadOrWriteFailsLeavesNoCopy) {
  std::string data(70000, 'x');  // three blocks of at most 32752 bytes
  struct Case {
    const char* what;
    FileFaults faults;
    int error;
  };
  // Opens count source first, then target. Here a target that cannot be created raises 78, where
  // SAVE TO ends without an error.
  const Case cases[] = {
      {"first write fails", {.fail_write = 1}, 26},
      {"last write comes up short", {.short_write = 3}, 26},
      {"second read fails", {.fail_read = 2}, 43},
      {"source cannot be opened", {.fail_open = 1}, 78},
      {"target cannot be created", {.fail_open = 2}, 78},
  };
  for (bool old_copy : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (old_copy ? ", old copy" : ", no old copy"));
      write_file("DATA.TXT", data);
      fs::remove(dir_ / "COPY.TXT");
      if (old_copy) write_file("COPY.TXT", "old copy");
      names("C:\\COPY.TXT", "C:\\DATA.TXT");
      kor::win::set_file_faults(c.faults);
      expect_error(c.error, [] { run(126); });
      kor::win::clear_file_faults();
      if (old_copy) {
        EXPECT_EQ(files(), (std::set<std::string>{"COPY.TXT", "DATA.TXT"}));
        EXPECT_EQ(file_text("COPY.TXT"), "old copy");
      } else {
        EXPECT_EQ(files(), std::set<std::string>{"DATA.TXT"});
      }
      EXPECT_EQ(file_text("DATA.TXT"), data);
    }
  }
}

TEST(FileErrorNumber, DosCodesBecomeRunTimeErrors) {
  using kor::win::FileOperation;
  struct Case {
    int dos;
    FileOperation op;
    int error;
  };
  // The operation matters as much as the code: 39 gives 10 on open, 26 on write, 43 on read and
  // 101 otherwise. Codes 59, 73 and 49 give the same numbers as 39 for the operations listed.
  const Case cases[] = {
      {2, FileOperation::Open, 79},
      {3, FileOperation::Open, 79},
      {15, FileOperation::Open, 79},
      {4, FileOperation::Open, 38},
      {33, FileOperation::Open, 29},
      {5, FileOperation::Open, 10},
      {39, FileOperation::Open, 10},
      {39, FileOperation::Write, 26},
      {29, FileOperation::Write, 26},
      {5, FileOperation::Write, 10},
      {33, FileOperation::Write, 29},
      {6, FileOperation::Other, 160},
      {25, FileOperation::Other, 83},
      {39, FileOperation::Other, 101},
      {39, FileOperation::Read, 43},
      {5, FileOperation::Read, 43},
      // Network codes: access denied is a lock, the others error 98.
      {65, FileOperation::Open, 29},
      {65, FileOperation::Write, 29},
      {50, FileOperation::Write, 98},
      {72, FileOperation::Other, 98},
      {59, FileOperation::Open, 10},
      {59, FileOperation::Read, 43},
      {73, FileOperation::Other, 101},
      {49, FileOperation::Write, 26},
  };
  // The loop goes on after a mismatch, so the message names the pair; the scoped enum needs the
  // cast to be printed.
  for (const Case& c : cases)
    EXPECT_EQ(kor::interp::file_error_number(c.dos, c.op), c.error) << c.dos << " " << static_cast<int>(c.op);
}

}  // namespace
