// The handles of the low-level file functions kept in the buffered file
// slots: the slot a handle names, its mode word, and the slots of database
// files that no handle reaches.
#include "db/file_handle_slots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "db/file_slots.h"
#include "expr/file_handles.h"
#include "win/dos_path.h"

namespace {

namespace fs = std::filesystem;
using kor::db::file_slots;
using kor::expr::file_handle_backend;

// Checks the path from a numeric file handle to a buffered file slot: the kor::expr functions go
// through an installed backend into the shared file_slots() table, where handle h names slot h -
// 1. Each test starts with four free slots, the backend installed and a small A.TXT on a temporary
// drive. Backend, slots and drives are process-wide, so teardown puts them back.
class FileHandleSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kor_handle_slots_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    kor::win::initialise_drives(root_.string(), "");
    std::ofstream(root_ / "A.TXT", std::ios::binary) << "abcdef";
    file_slots().reset(4);
    kor::db::install_file_handle_slots();
  }
  void TearDown() override {
    // Has to come before the backend is removed: afterwards file_handle_backend() works on another
    // table and would not reach these slots.
    file_handle_backend().close_all();
    kor::expr::install_file_handle_backend(nullptr);
    file_slots().reset(kor::db::kDefaultFileSlots);
    fs::remove_all(root_);
    kor::win::initialise_drives();
  }
  fs::path root_;
};

TEST_F(FileHandleSlotsTest, AHandleIsTheSlotAfterItAndKeepsTheModeWord) {
  // Opened directly, without a handle, so it takes slot 0; the handle opened next gets slot 1 and
  // so the number 2.
  int table = file_slots().open("A.TXT", 0);  // as a table would
  ASSERT_EQ(table, 0);
  int dos = -1;
  int h = kor::expr::open_file_handle("A.TXT", 0x22, dos);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(dos, 0);
  EXPECT_TRUE(file_slots().is_open(1));
  EXPECT_EQ(file_slots().mode(1) & 0xFF, 0x22);
  EXPECT_EQ(file_handle_backend().mode(h) & 0xFF, 0x22);
  // The table's slot is no handle.
  EXPECT_FALSE(file_handle_backend().is_open(1));
  EXPECT_EQ(kor::expr::close_file_handle(1), kor::win::kDosInvalidHandle);
  EXPECT_TRUE(file_slots().is_open(0));
  char buf[4] = {};
  EXPECT_EQ(file_handle_backend().read(h, buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_EQ(file_handle_backend().tell(h), 3);
  EXPECT_EQ(kor::expr::open_file_handle_count(), 1);
  file_handle_backend().close_all();
  EXPECT_FALSE(file_slots().is_open(1));
  EXPECT_TRUE(file_slots().is_open(0));  // the table stays open
  file_slots().close(0);
}

TEST_F(FileHandleSlotsTest, TheTableIsFullAtTheSlotCountAndAClosedHandleFreesItsSlot) {
  int dos = 0;
  int handles[4];
  for (int k = 0; k < 4; ++k) {
    handles[k] = kor::expr::open_file_handle("A.TXT", 0, dos);
    EXPECT_EQ(handles[k], k + 1);
  }
  EXPECT_EQ(kor::expr::open_file_handle("A.TXT", 0, dos), -1);
  EXPECT_EQ(dos, kor::win::kDosTooManyOpenFiles);
  EXPECT_EQ(kor::expr::close_file_handle(handles[2]), 0);
  EXPECT_EQ(kor::expr::open_file_handle("A.TXT", 0, dos), 3);
  // The freed slot 2 was just reused as handle 3, so the table is full again, and that is reported
  // before the missing name is noticed. Once a handle is closed, the same name gives file not
  // found.
  EXPECT_EQ(kor::expr::open_file_handle("NONE.TXT", 0, dos), -1);
  EXPECT_EQ(dos, kor::win::kDosTooManyOpenFiles);
  EXPECT_EQ(kor::expr::close_file_handle(handles[0]), 0);
  EXPECT_EQ(kor::expr::open_file_handle("NONE.TXT", 0, dos), -1);
  EXPECT_EQ(dos, kor::win::kDosFileNotFound);
}

TEST_F(FileHandleSlotsTest, WithoutTheBackendTheFunctionsKeepATableOfTheirOwn) {
  kor::expr::install_file_handle_backend(nullptr);
  int dos = 0;
  int h = kor::expr::open_file_handle("A.TXT", 3, dos);
  EXPECT_EQ(h, 1);
  // With the backend in place, handle 1 would have meant slot 0; here that slot stays closed.
  EXPECT_FALSE(file_slots().is_open(0));
  EXPECT_EQ(file_handle_backend().mode(h), 3);
  EXPECT_EQ(kor::expr::close_file_handle(h), 0);
}

}  // namespace
