// Memo files: the layout of a new file, where texts go, block reuse, the
// block numbers in fields, pictures, and the table of ten open files.
#include "db/memo_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "db/table_file.h"
#include "win/dos_path.h"

namespace {

namespace fs = std::filesystem;
using namespace kor::db;

// Checks memo files against real files in a scratch directory. A memo file is a run of 512-byte
// blocks: block 0 is the header with the next free block, and a text starts on a block whose
// number stands, right-aligned in ten characters, in a table field. MemoFiles works through the
// slots of FileSlots, so a test flushes the slot or closes the memo before it looks at new texts
// on disk. The last argument of a write is the length of the text stored before, -1 for unknown.
class MemoFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kor_memo_file_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    kor::win::initialise_drives(root_.string(), "");
    kor::win::clear_file_faults();
  }
  // Closing a memo can still write its header through its slot, so the memos are closed before the
  // slots, and both before the directory is removed.
  void TearDown() override {
    memos_.close_all();
    slots_.close_all();
    fs::remove_all(root_);
    kor::win::initialise_drives();
  }
  std::string get(const char* name) {
    std::ifstream in(root_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  MemoFile* fresh(const char* name) {
    EXPECT_EQ(memos_.create(name), 0);
    return memos_.open(name, 3, false);
  }
  static std::string text_of(size_t n, char c = 'x') { return std::string(n, c); }
  fs::path root_;
  FileSlots slots_{20};
  MemoFiles memos_{slots_};
};

// The search for a dot stays behind the last backslash, so DATA.V1 and the leading .. are kept.
// Within the file part the first dot counts: A.B.C becomes A.DBT, not A.B.DBT.
TEST(MemoFileName, ReplacesTheExtensionOfTheFilePart) {
  EXPECT_EQ(memo_file_name("C:\\DATA\\CUST.DBF"), "C:\\DATA\\CUST.DBT");
  EXPECT_EQ(memo_file_name("C:\\DATA.V1\\CUST.DBF"), "C:\\DATA.V1\\CUST.DBT");
  EXPECT_EQ(memo_file_name("..\\CUST"), "..\\CUST.DBT");
  EXPECT_EQ(memo_file_name("A.B.C"), "A.DBT");
}

TEST_F(MemoFileTest, ANewFileThenTextsAtItsEnd) {
  MemoFile* m = fresh("M.DBT");
  ASSERT_NE(m, nullptr);
  std::string file = get("M.DBT");
  // A 512-byte header, zero but for next free block 1 stored low byte first, and then a single
  // 0x1A.
  ASSERT_EQ(file.size(), 513u);
  EXPECT_EQ(file.substr(0, 4), std::string("\x01\0\0\0", 4));
  EXPECT_EQ(file.substr(4, 508), std::string(508, '\0'));
  EXPECT_EQ(file[512], '\x1a');

  char field[10];
  std::memset(field, ' ', 10);
  ASSERT_EQ(memos_.write_text(m, "hello", field, 10, -1), 0);
  EXPECT_EQ(std::string(field, 10), "         1");
  ASSERT_EQ(slots_.flush(m->slot), 0);
  EXPECT_EQ(fs::file_size(root_ / "M.DBT"), 512u + 5 + 2);
  // 510 bytes with their end bytes fill one block; 511 take two.
  char f510[10], f511[10], f3[10];
  std::memset(f510, ' ', 10);
  std::memset(f511, ' ', 10);
  std::memset(f3, ' ', 10);
  ASSERT_EQ(memos_.write_text(m, text_of(510, 'a'), f510, 10, -1), 0);
  EXPECT_EQ(std::string(f510, 10), "         2");  // after "hello" in block 1
  ASSERT_EQ(memos_.write_text(m, text_of(511, 'b'), f511, 10, -1), 0);
  EXPECT_EQ(std::string(f511, 10), "         3");
  ASSERT_EQ(memos_.write_text(m, "c", f3, 10, -1), 0);
  EXPECT_EQ(std::string(f3, 10), "         5");
  // "hello" has block 1, the 510 bytes block 2, the 511 bytes (513 with end bytes) blocks 3 and 4,
  // and "c" block 5.
  EXPECT_EQ(m->next_free, 6u);
  std::string t;
  ASSERT_EQ(memos_.read_text(m, std::string_view(f510, 10), t), 0);
  EXPECT_EQ(t, text_of(510, 'a'));
  ASSERT_EQ(memos_.read_text(m, std::string_view(f511, 10), t), 0);
  EXPECT_EQ(t, text_of(511, 'b'));
  ASSERT_EQ(memos_.read_text(m, std::string_view(field, 10), t), 0);
  EXPECT_EQ(t, "hello");
  ASSERT_EQ(memos_.read_text(m, "          ", t), 0);
  EXPECT_EQ(t, "");

  // The next free block is written back when the file is closed.
  ASSERT_EQ(memos_.close(m), 0);
  EXPECT_EQ(memos_.close(m), 11);
  EXPECT_EQ(get("M.DBT").substr(0, 4), std::string("\x06\0\0\0", 4));
  m = memos_.open("M.DBT", 3, false);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->next_free, 6u);
  ASSERT_EQ(memos_.read_text(m, std::string_view(f3, 10), t), 0);
  EXPECT_EQ(t, "c");
}

// A text of n bytes takes (n + 2) / 512 blocks, rounded up. It is rewritten in place while that is
// no more than its old text took; otherwise it gets new blocks and the field is changed.
TEST_F(MemoFileTest, RewrittenTextsStayInTheirBlocksWhenTheyFit) {
  MemoFile* m = fresh("M.DBT");
  char field[10], other[10];
  std::memset(field, ' ', 10);
  std::memset(other, ' ', 10);
  ASSERT_EQ(memos_.write_text(m, text_of(600, 'a'), field, 10, -1), 0);
  ASSERT_EQ(memos_.write_text(m, "after", other, 10, -1), 0);
  EXPECT_EQ(std::string(field, 10), "         1");
  EXPECT_EQ(std::string(other, 10), "         3");
  // 700 bytes still take two blocks: in place.
  ASSERT_EQ(memos_.write_text(m, text_of(700, 'b'), field, 10, 600), 0);
  EXPECT_EQ(std::string(field, 10), "         1");
  std::string t;
  ASSERT_EQ(memos_.read_text(m, std::string_view(field, 10), t), 0);
  EXPECT_EQ(t, text_of(700, 'b'));
  ASSERT_EQ(memos_.read_text(m, std::string_view(other, 10), t), 0);
  EXPECT_EQ(t, "after");
  // 1100 bytes need three: the text moves to the end of the file.
  ASSERT_EQ(memos_.write_text(m, text_of(1100, 'c'), field, 10, 700), 0);
  EXPECT_EQ(std::string(field, 10), "         4");
  ASSERT_EQ(memos_.read_text(m, std::string_view(field, 10), t), 0);
  EXPECT_EQ(t, text_of(1100, 'c'));
  ASSERT_EQ(memos_.read_text(m, std::string_view(other, 10), t), 0);
  EXPECT_EQ(t, "after");
  EXPECT_EQ(m->next_free, 7u);
  // An unknown old length is measured, never guessed.
  char moved[10];
  std::memcpy(moved, field, 10);
  // The stored 1100 bytes turn out to take three blocks and 1002 bytes need two, so block 4 is
  // kept. Taken as new, the text would have gone to block 7.
  ASSERT_EQ(memos_.write_text(m, text_of(1000, 'd'), moved, 10, -1), 0);
  EXPECT_EQ(std::string(moved, 10), "         4");
}

TEST_F(MemoFileTest, FieldsAndContentsThatCannotBeRead) {
  MemoFile* m = fresh("M.DBT");
  char field[10];
  std::memset(field, ' ', 10);
  ASSERT_EQ(memos_.write_text(m, "twelve", field, 10, -1), 0);
  std::string t;
  EXPECT_EQ(memos_.read_text(m, "      0001", t), 0);
  EXPECT_EQ(t, "twelve");
  EXPECT_EQ(memos_.read_text(m, "1         ", t), 0);
  EXPECT_EQ(t, "twelve");
  EXPECT_EQ(memos_.read_text(m, "        1x", t), 97);
  // A text without its end within 5120 bytes.
  ASSERT_EQ(slots_.write_at(m->slot, 1024, text_of(6000).data(), 6000), 0);
  // The 6000 bytes from offset 1024 hold no 0x1A, so the read fails with 97 rather than returning
  // a cut text.
  EXPECT_EQ(memos_.read_text(m, "         2", t), 97);
  // A text that runs into the end of the file ends there.
  ASSERT_EQ(slots_.write_at(m->slot, 1024 + 6000, "tail", 4), 0);
  EXPECT_EQ(memos_.read_text(m, "        13", t), 0);
  // Block 13 starts at 6656 and the x bytes end at 7024, so 368 of them come before "tail".
  EXPECT_EQ(t, text_of(1024 + 6000 - 13 * 512) + "tail");
  // A block far past the end reads empty.
  EXPECT_EQ(memos_.read_text(m, "      9999", t), 0);
  EXPECT_EQ(t, "");
}

TEST_F(MemoFileTest, AFileThatGrewElsewhereGetsNewTextsAfterItsEnd) {
  MemoFile* m = fresh("M.DBT");
  // Another program appended 700 bytes without updating the header.
  ASSERT_EQ(slots_.write_at(m->slot, 512, text_of(700, 'z').data(), 700), 0);
  char field[10];
  std::memset(field, ' ', 10);
  ASSERT_EQ(memos_.write_text(m, "mine", field, 10, -1), 0);
  // The header still says 1, but the file ends at 512 + 700 = 1212, inside block 2. Block 3 is the
  // first that leaves the foreign bytes whole.
  EXPECT_EQ(std::string(field, 10), "         3");
  ASSERT_EQ(slots_.flush(m->slot), 0);
  std::string file = get("M.DBT");
  ASSERT_EQ(file.size(), 3u * 512 + 6);
  EXPECT_EQ(file.substr(512 + 700, 3 * 512 - 512 - 700), std::string(3 * 512 - 512 - 700, '\0'));
  EXPECT_EQ(file.substr(3 * 512), "mine\x1a\x1a");
  // A header that says block 0 never lets a text overwrite it.
  MemoFile* n = fresh("N.DBT");
  n->next_free = 0;
  std::memset(field, ' ', 10);
  ASSERT_EQ(memos_.write_text(n, "safe", field, 10, -1), 0);
  // The new file has 513 bytes and so reaches one byte into block 1, which makes 2 the first block
  // past its end.
  EXPECT_EQ(std::string(field, 10), "         2");
}

// A picture is a 32-byte head with the data length at offset 4, followed by the data. That length
// marks its end, so no 0x1A is needed.
TEST_F(MemoFileTest, PicturesAreStoredWithoutEndBytes) {
  MemoFile* m = fresh("M.DBT");
  std::string picture(32, '\0');
  picture[0] = 32;
  uint32_t length = 1000;
  std::memcpy(picture.data() + 4, &length, 4);
  picture += text_of(1000, 'p');
  char field[10];
  std::memset(field, ' ', 10);
  ASSERT_EQ(memos_.write_picture(m, picture, field, 10, -1), 0);
  EXPECT_EQ(m->next_free, 4u);  // 1032 bytes: three blocks, no end bytes
  std::string back;
  ASSERT_EQ(memos_.read_picture(m, std::string_view(field, 10), back), 0);
  EXPECT_EQ(back, picture);
  length = 64001;
  std::memcpy(picture.data() + 4, &length, 4);
  ASSERT_EQ(slots_.write_at(m->slot, 512, picture.data(), 32), 0);
  EXPECT_EQ(memos_.read_picture(m, std::string_view(field, 10), back), 130);
  length = 5000;  // more than the file holds
  std::memcpy(picture.data() + 4, &length, 4);
  ASSERT_EQ(slots_.write_at(m->slot, 512, picture.data(), 32), 0);
  // A text may end with the file, but a picture shorter than its stated length is an error.
  EXPECT_EQ(memos_.read_picture(m, std::string_view(field, 10), back), 97);
}

TEST_F(MemoFileTest, TenMemoFilesAtOnce) {
  std::vector<MemoFile*> open;
  for (int i = 0; i < 10; ++i) {
    std::string name = "M" + std::to_string(i) + ".DBT";
    open.push_back(fresh(name.c_str()));
    ASSERT_NE(open.back(), nullptr) << i;
  }
  // Creating a file takes no place in the table of open files, so this works while ten are open;
  // the open is what fails.
  EXPECT_EQ(memos_.create("M10.DBT"), 0);
  EXPECT_EQ(memos_.open("M10.DBT", 3, false), nullptr);
  EXPECT_EQ(memos_.error(), 38);
  EXPECT_EQ(memos_.open_count(), 10);
  ASSERT_EQ(memos_.close(open[3]), 0);
  EXPECT_NE(memos_.open("M10.DBT", 3, false), nullptr);
  EXPECT_EQ(memos_.open("NONE.DBT", 3, false), nullptr);
}

// With one slot for each table and one for each memo file, eleven tables could ask for 22, more
// than the fixture's 20.
TEST_F(MemoFileTest, ElevenTablesWithMemoFieldsCannotBeOpenAtOnce) {
  slots_.reset(40);  // file slots are not what runs out here
  std::vector<std::unique_ptr<TableFile>> tables;
  for (int i = 0; i < 11; ++i) {
    auto t = std::make_unique<TableFile>();
    std::string name = "T" + std::to_string(i);
    int r = t->create(name, {{"NOTES", 'M', 10, 0}}, 3, slots_, memos_);
    if (i < 10) {
      ASSERT_EQ(r, 0) << i;
      tables.push_back(std::move(t));
    } else {
      EXPECT_EQ(r, 38);
      EXPECT_FALSE(t->is_open());
    }
  }
  // Memo contents through the table: the field gets the block.
  TableFile& t = *tables[0];
  // The append comes first because write_memo puts the block number into the current record, which
  // flush_record then writes out.
  ASSERT_EQ(t.start_append(), 0);
  ASSERT_EQ(t.write_memo(0, "a note"), 0);
  EXPECT_EQ(t.field_bytes(0), "         1");
  ASSERT_EQ(t.flush_record(), 0);
  std::string back;
  ASSERT_EQ(t.read_memo(0, back), 0);
  EXPECT_EQ(back, "a note");
}

}  // namespace
