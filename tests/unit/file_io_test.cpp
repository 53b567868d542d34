// The file interface: DOS names, error codes, and the fault hook.
#include "win/file_io.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "win/dos_path.h"

namespace {

namespace fs = std::filesystem;
using namespace kor::win;

// Runs the DOS-style file interface against real files: a temporary directory stands in for drive
// C, names go in as DOS paths, and results are checked through the interface or by host path. It
// covers plain and positioned reads and writes, locks, replacement files that appear on commit,
// and the mapping of errno values. Injected faults and operation counts are shared by the whole
// process, so they are cleared before and after each test.
class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kor_file_io_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "Data");
    std::ofstream(root_ / "Data" / "Notes.txt") << "hello world";
    initialise_drives(root_.string(), "");
    clear_file_faults();
  }
  void TearDown() override {
    clear_file_faults();
    fs::remove_all(root_);
    initialise_drives();
  }
  fs::path root_;
};

TEST_F(FileIoTest, OpensByDosNameInAnyCaseAndReads) {
  int err = -1;
  File f = File::open("C:\\DATA\\NOTES.TXT", FileAccess::Read, err);
  ASSERT_TRUE(f.is_open());
  EXPECT_EQ(err, 0);
  char buf[6] = {};
  EXPECT_EQ(f.read(buf, 5), 5);
  EXPECT_EQ(std::string(buf), "hello");
  EXPECT_EQ(f.size(), 11);
  // Seek returns the new absolute position: the file has 11 bytes, and 11 - 5 = 6, where "world"
  // begins.
  EXPECT_EQ(f.seek(-5, SeekOrigin::End), 6);
  EXPECT_EQ(f.read(buf, 5), 5);
  EXPECT_EQ(std::string(buf), "world");
  // At the end of the file a read returns 0, which is no error; failures return -1.
  EXPECT_EQ(f.read(buf, 5), 0);
}

TEST_F(FileIoTest, MissingNamesGiveTheirDosCodes) {
  // The codes tell how far the name could be followed: a missing last part in an existing
  // directory is file not found, a missing directory is path not found, and an unmapped drive
  // letter is invalid drive.
  struct Case {
    const char* name;
    int code;
  } cases[] = {
      {"C:\\DATA\\NONE.TXT", kDosFileNotFound},
      {"C:\\NODIR\\NOTES.TXT", kDosPathNotFound},
      {"Q:\\NOTES.TXT", kDosInvalidDrive},
      {"C:\\DATA", kDosAccessDenied},  // a directory is no file
  };
  for (const Case& c : cases) {
    int err = 0;
    File f = File::open(c.name, FileAccess::Read, err);
    EXPECT_FALSE(f.is_open()) << c.name;
    EXPECT_EQ(err, c.code) << c.name;
  }
  // Create does not make missing directories, and it cannot put a file in the place of an existing
  // directory.
  int err = 0;
  File f = File::create("C:\\NODIR\\NEW.TXT", err);
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(err, kDosPathNotFound);
  File d = File::create("C:\\DATA", err);
  EXPECT_FALSE(d.is_open());
  EXPECT_EQ(err, kDosAccessDenied);
}

TEST_F(FileIoTest, CreateTruncatesAndKeepsTheExistingSpelling) {
  int err = 0;
  File f = File::create("c:\\data\\notes.txt", err);
  ASSERT_TRUE(f.is_open());
  EXPECT_EQ(f.size(), 0);
  EXPECT_EQ(f.write("abc", 3), 3);
  EXPECT_EQ(f.close(), 0);
  EXPECT_FALSE(f.is_open());
  std::string text;
  // Reads back by the host spelling: had create made a second file named notes.txt, this one would
  // still hold "hello world".
  EXPECT_EQ(read_whole_host_file((root_ / "Data" / "Notes.txt").string(), text), 0);
  EXPECT_EQ(text, "abc");
}

TEST_F(FileIoTest, OperationsOnAClosedFileAreInvalidHandle) {
  // Never opened. Read, write and seek return -1 and leave the code in error(), while close
  // returns the code itself.
  File f;
  char c;
  EXPECT_EQ(f.read(&c, 1), -1);
  EXPECT_EQ(f.error(), kDosInvalidHandle);
  EXPECT_EQ(f.write(&c, 1), -1);
  EXPECT_EQ(f.seek(0, SeekOrigin::Begin), -1);
  EXPECT_EQ(f.close(), kDosInvalidHandle);
}

TEST_F(FileIoTest, TheNthOperationFailsOrComesUpShort) {
  int err = 0;
  // Faults count operations from the moment they are set: the first open succeeds and the second
  // fails, by default with access denied.
  set_file_faults({.fail_open = 2});
  File a = File::open("C:\\DATA\\NOTES.TXT", FileAccess::Read, err);
  EXPECT_TRUE(a.is_open());
  File b = File::open("C:\\DATA\\NOTES.TXT", FileAccess::Read, err);
  EXPECT_FALSE(b.is_open());
  EXPECT_EQ(err, kDosAccessDenied);

  // A short read delivers half of what was asked, 5 of 10 bytes. The next read carries on from
  // there and gets the remaining 6 of the 11.
  set_file_faults({.short_read = 1});
  char buf[11];
  EXPECT_EQ(a.read(buf, 10), 5);
  EXPECT_EQ(a.read(buf, 6), 6);

  File w = File::create("C:\\DATA\\OUT.BIN", err);
  ASSERT_TRUE(w.is_open());
  // The first write is whole, the second fails and the third stores half, 2 of 4 bytes, with disk
  // full as its error. All three are counted, and the file ends at 4 + 0 + 2 = 6 bytes.
  set_file_faults({.fail_write = 2, .short_write = 3});
  EXPECT_EQ(w.write("1234", 4), 4);
  EXPECT_EQ(w.write("1234", 4), -1);
  EXPECT_EQ(w.error(), kDosDiskFull);
  EXPECT_EQ(w.write("1234", 4), 2);
  EXPECT_EQ(w.error(), kDosDiskFull);
  EXPECT_EQ(file_operation_counts().writes, 3);
  EXPECT_EQ(w.size(), 6);

  // An explicit error replaces the default code of the failing operation.
  set_file_faults({.fail_read = 1, .error = kDosLockViolation});
  EXPECT_EQ(a.read(buf, 1), -1);
  EXPECT_EQ(a.error(), kDosLockViolation);
}

TEST_F(FileIoTest, PositionedReadsAndWritesLeaveThePositionAndCountAsOperations) {
  int err = 0;
  File f = File::open("C:\\DATA\\NOTES.TXT", FileAccess::ReadWrite, err);
  ASSERT_TRUE(f.is_open());
  EXPECT_EQ(f.seek(2, SeekOrigin::Begin), 2);
  char buf[6] = {};
  EXPECT_EQ(f.read_at(6, buf, 5), 5);
  EXPECT_EQ(std::string(buf), "world");
  EXPECT_EQ(f.tell(), 2);
  EXPECT_EQ(f.write_at(0, "HE", 2), 2);
  // The file had 11 bytes, so bytes 11 and 12 become zero and the size is 14.
  EXPECT_EQ(f.write_at(13, "!", 1), 1);  // past the end: a gap of zero bytes
  EXPECT_EQ(f.tell(), 2);
  EXPECT_EQ(f.size(), 14);
  char all[15] = {};
  EXPECT_EQ(f.read_at(0, all, 14), 14);
  // Both strings need an explicit length, since the zero bytes would otherwise end them early.
  EXPECT_EQ(std::string(all, 14), std::string("HEllo world\0\0!", 14));
  EXPECT_EQ(f.read_at(14, buf, 5), 0);
  EXPECT_EQ(f.read_at(-1, buf, 1), -1);
  EXPECT_EQ(f.error(), kDosSeekError);

  // Reads and writes are counted apart, so the first of each fails and the second of each moves 2
  // of its 4 bytes.
  set_file_faults({.fail_read = 1, .fail_write = 1, .short_read = 2, .short_write = 2});
  EXPECT_EQ(f.read_at(0, buf, 4), -1);
  EXPECT_EQ(f.error(), kDosReadFault);
  EXPECT_EQ(f.read_at(0, buf, 4), 2);
  EXPECT_EQ(f.write_at(0, "xxxx", 4), -1);
  EXPECT_EQ(f.error(), kDosDiskFull);
  EXPECT_EQ(f.write_at(0, "abcd", 4), 2);
  EXPECT_EQ(f.error(), kDosDiskFull);
  EXPECT_EQ(file_operation_counts().reads, 2);
  EXPECT_EQ(file_operation_counts().writes, 2);
  EXPECT_EQ(f.read_at(0, buf, 4), 4);
  // The short write put "ab" over "HE" and left the "ll" behind it.
  EXPECT_EQ(std::string(buf, 4), "abll");
}

TEST_F(FileIoTest, LocksConflictAcrossDescriptorsOfOtherProcessesOnly) {
  int err = 0;
  File f = File::open("C:\\DATA\\NOTES.TXT", FileAccess::ReadWrite, err);
  ASSERT_TRUE(f.is_open());
  EXPECT_EQ(f.lock(0, 4, LockKind::Exclusive), 0);
  // The competing locks are tried from a child process with its own open of the file. Its results
  // come back as the exit status, because a failed expectation in the child would not reach the
  // parent's test run.
  pid_t child = fork();
  if (child == 0) {
    int e = 0;
    File g = File::open("C:\\DATA\\NOTES.TXT", FileAccess::ReadWrite, e);
    // The parent holds bytes 0 to 3. Bytes 2 and 3 overlap them and are refused; bytes 4 and 5 lie
    // just past them and are granted.
    int r1 = g.lock(2, 2, LockKind::Exclusive);
    int r2 = g.lock(4, 2, LockKind::Exclusive);
    // Leaves at once, so that the child does not return into the test runner and delete the
    // parent's directory in TearDown.
    _exit(r1 == kDosLockViolation && r2 == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(f.unlock(0, 4), 0);
}

TEST_F(FileIoTest, ReplacementTakesTheTargetsPlaceOnlyWhenCommitted) {
  auto listing = [this] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root_ / "Data"))
      names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to make lists comparable.
    std::sort(names.begin(), names.end());
    return names;
  };
  int err = -1;
  {
    ReplacementFile r = ReplacementFile::create("C:\\DATA\\NOTES.TXT", err);
    ASSERT_TRUE(r.is_open());
    EXPECT_EQ(err, 0);
    EXPECT_EQ(r.file().write("new", 3), 3);
    // The new content is written to a second file in the target's own directory, and the target
    // keeps its old text until the commit.
    EXPECT_EQ(listing().size(), 2u);  // the target and the file being written
    std::string text;
    EXPECT_EQ(read_whole_host_file((root_ / "Data" / "Notes.txt").string(), text), 0);
    EXPECT_EQ(text, "hello world");
  }  // destroyed without a commit
  EXPECT_EQ(listing(), std::vector<std::string>{"Notes.txt"});

  ReplacementFile d = ReplacementFile::create("C:\\DATA\\NOTES.TXT", err);
  ASSERT_TRUE(d.is_open());
  d.file().write("xyz", 3);
  d.discard();
  EXPECT_FALSE(d.is_open());
  // Discard closes the replacement, so a later commit has nothing to put in place and reports an
  // invalid handle.
  EXPECT_EQ(d.commit(), kDosInvalidHandle);

  ReplacementFile c = ReplacementFile::create("c:\\data\\notes.txt", err);
  ASSERT_TRUE(c.is_open());
  EXPECT_EQ(c.file().write("new", 3), 3);
  EXPECT_EQ(c.commit(), 0);
  // The target was named in lower case, yet its spelling on disk is kept and no working file
  // remains.
  EXPECT_EQ(listing(), std::vector<std::string>{"Notes.txt"});
  std::string text;
  EXPECT_EQ(read_whole_file("C:\\DATA\\NOTES.TXT", text), 0);
  EXPECT_EQ(text, "new");

  // The target need not exist beforehand; the commit then creates it.
  ReplacementFile fresh = ReplacementFile::create("C:\\DATA\\NEW.TXT", err);
  ASSERT_TRUE(fresh.is_open());
  EXPECT_EQ(fresh.commit(), 0);
  EXPECT_TRUE(file_exists("C:\\DATA\\NEW.TXT"));
}

TEST_F(FileIoTest, ReplacementThatCannotBeMade) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {
      {"C:\\NODIR\\NEW.TXT", kDosPathNotFound},
      {"Q:\\NEW.TXT", kDosInvalidDrive},
      {"C:\\DATA", kDosAccessDenied},
  };
  for (const Case& c : cases) {
    int err = 0;
    ReplacementFile r = ReplacementFile::create(c.name, err);
    EXPECT_FALSE(r.is_open()) << c.name;
    EXPECT_EQ(err, c.code) << c.name;
  }
  int err = 0;
  // Making the replacement counts as an open, so the open fault reaches it too.
  set_file_faults({.fail_open = 1});
  ReplacementFile r = ReplacementFile::create("C:\\DATA\\NEW.TXT", err);
  EXPECT_FALSE(r.is_open());
  EXPECT_EQ(err, kDosAccessDenied);
  // A file that must be new.
  File f = File::create_new_host((root_ / "Data" / "Notes.txt").string(), err);
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(err, kDosFileExists);
}

// EIO has no single DOS code: the operation decides between write fault, read fault and access
// denied.
TEST(DosErrorFromErrno, MapsHostCausesOntoDosCodes) {
  EXPECT_EQ(dos_error_from_errno(ENOENT, FileOperation::Open), kDosFileNotFound);
  EXPECT_EQ(dos_error_from_errno(EMFILE, FileOperation::Open), kDosTooManyOpenFiles);
  EXPECT_EQ(dos_error_from_errno(ENOSPC, FileOperation::Write), kDosDiskFull);
  EXPECT_EQ(dos_error_from_errno(EIO, FileOperation::Write), kDosWriteFault);
  EXPECT_EQ(dos_error_from_errno(EIO, FileOperation::Read), kDosReadFault);
  EXPECT_EQ(dos_error_from_errno(EIO, FileOperation::Open), kDosAccessDenied);
}

}  // namespace
