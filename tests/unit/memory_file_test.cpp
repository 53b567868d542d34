// RESTORE FROM with damaged memory files.
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "interp_test_support.h"
#include "win/dos_path.h"

namespace fs = std::filesystem;
using namespace kor::interp;

namespace {

class MemoryFileTest : public kor::testing::InterpTest {
 protected:
  void SetUp() override {
    InterpTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "kor_mem_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(kor::win::set_drive('M', dir_.string()));
  }
  void TearDown() override {
    kor::win::set_drive('M', "");
    std::error_code ec;
    fs::remove_all(dir_, ec);
    InterpTest::TearDown();
  }
  // A memory file with one variable row: name, kind, width; then the value bytes.
  void write_file(const std::string& name, int kind, int width, const std::string& value) {
    std::string b = "\x0F\xFF\xFF\xFF";
    std::string row(44, '\0');
    row.replace(0, name.size(), name);
    row[11] = static_cast<char>(kind);
    row[12] = static_cast<char>(width & 0xFF);
    row[13] = static_cast<char>(width >> 8);
    row[15] = 0x03;
    b += row + value;
    std::ofstream(dir_ / "DAMAGED.MEM", std::ios::binary) << b;
  }
  void restore() {
    std::strcpy(g_clauses.file_name_1, "M:\\DAMAGED.MEM");
    g_clauses.flag_word = 0;
    g_statement_table[100 - kFirstOpcode]();
  }
  fs::path dir_;
};

TEST_F(MemoryFileTest, AShortValueKeepsTheWidthWithinTheText) {
  // Width 65535, but only "abc" follows: the restore ends with the file
  // error for the end of the file, and the variable holds "abc" with width 3.
  write_file("S", kCharacter, 65535, "abc");
  expect_error(39, [&] { restore(); });
  VariableRecord* rec = g_memory.find("S");
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->kind, kCharacter);
  EXPECT_EQ(rec->text, "abc");
  EXPECT_EQ(rec->width, 3);
}

TEST_F(MemoryFileTest, AValueWithANulInsideIsCutThere) {
  write_file("T", kCharacter, 5, std::string("ab\0cd", 5) + std::string(2, '\0'));
  restore();
  VariableRecord* rec = g_memory.find("T");
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->text, "ab");
  EXPECT_EQ(rec->width, 2);
}

}  // namespace
