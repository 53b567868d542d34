// The file-name builder: default directory, default extension, the two
// length limits, upper case, the current drive and separator conversion;
// the default directories of the file kinds and the wrappers.
#include "win/file_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "win/dos_path.h"

using namespace kor::win;

namespace {

// Checks how a typed name becomes a full DOS file name: build_file_name trims and upper-cases it,
// adds a directory and extension where it has none, converts separators and enforces the length
// limits. The directory is passed in or looked up by file kind, and the wrappers fix both kind and
// extension. Default directories and drives are process-wide, so each test resets them before and
// after. Drive C is mapped because a name with a leading separator takes the current drive.
class FileNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kor::win::initialise_drives(std::filesystem::temp_directory_path().string(), "");
    reset_default_directories();
  }
  void TearDown() override {
    reset_default_directories();
    kor::win::initialise_drives();
  }
};

// One row of the table: dir and ext may be null, ext includes its dot, and want is empty where rc
// is an error.
struct Case {
  const char* dir;
  const char* ext;
  std::string name;
  int rc;
  std::string want;
};

// Builds with the name's own length as name_len.
std::pair<int, std::string> build(const char* dir, const char* ext, const std::string& name) {
  char out[kFileNameBufferSize];
  // Filled with a visible letter so that a missing terminator, or a buffer left untouched on
  // failure, shows up in the comparison.
  std::memset(out, 'Z', sizeof out);
  int rc = build_file_name(out, dir, ext, name.c_str(), static_cast<int>(name.size()));
  return {rc, out};
}

const std::string k54(54, 'D');  // a directory of the longest usable length

TEST_F(FileNamesTest, BuildsNamesAsTheTableSays) {
  // 3 + 46 + 1 = 50 characters. With a 14-character name that makes 64, the longest that still
  // takes an extension.
  const std::string dir50 = "C:\\" + std::string(46, 'P') + "\\";  // 50 characters
  const std::string dir57 = k54 + "XYZ";
  // Two limits apply. With a directory in use the name may have 14 characters, since 14 + 54 = 68,
  // counted after trailing blanks are dropped. Adding an extension needs a joined name of at most
  // 64: 54 + 10 passes and 54 + 11 fails. A name that brings its own extension escapes the second
  // limit, and one with a drive or separator in it ignores the directory.
  const Case cases[] = {
      // directory and extension
      {"", ".DBF", "cust", 0, "CUST.DBF"},
      {nullptr, nullptr, "cust", 0, "CUST"},
      {"C:\\DATA\\", ".DBF", "cust", 0, "C:\\DATA\\CUST.DBF"},
      {"C:\\DATA\\", ".DBF", "cust.old", 0, "C:\\DATA\\CUST.OLD"},
      {"C:\\DATA\\", "", "cust", 0, "C:\\DATA\\CUST"},
      {"C:\\DATA\\", ".DBF", "sub\\cust", 0, "SUB\\CUST.DBF"},
      {"C:\\DATA\\", ".DBF", "d:cust", 0, "D:CUST.DBF"},
      {"C:\\DATA\\", ".DBF", "sub/cust", 0, "SUB\\CUST.DBF"},
      // the extension looks at the file part only
      {"", ".DBF", "..\\data\\cust", 0, "..\\DATA\\CUST.DBF"},
      {"", ".DBF", "..\\data\\cust.", 0, "..\\DATA\\CUST."},
      // trailing blanks go, leading ones stay
      {"C:\\DATA\\", ".DBF", "cust    ", 0, "C:\\DATA\\CUST.DBF"},
      {"", ".DBF", " cust", 0, " CUST.DBF"},
      // upper case, current drive in front, separators
      {"", ".TXT", "c:/data/x", 0, "C:\\DATA\\X.TXT"},
      {"", ".TXT", "\\data\\x", 0, "C:\\DATA\\X.TXT"},
      {"", ".TXT", "/data/x", 0, "C:\\DATA\\X.TXT"},
      {"", ".TXT", ":data:x", 0, "C:\\DATA\\X.TXT"},
      {"", "", "d:/x:y/z.txt", 0, "D:\\X\\Y\\Z.TXT"},
      {"", "", "ab:c", 0, "AB\\C"},
      // with a directory: name length + 54 may reach 68, not exceed it
      {"C:\\", ".DBF", std::string(14, 'n'), 0, "C:\\" + std::string(14, 'N') + ".DBF"},
      {"C:\\", ".DBF", std::string(15, 'n'), kErrorFileName, ""},
      {"C:\\", ".DBF", std::string(14, 'n') + "   ", 0, "C:\\" + std::string(14, 'N') + ".DBF"},
      {"", "", std::string(15, 'n'), 0, std::string(15, 'N')},
      // at most 54 characters of the directory
      {dir57.c_str(), "", "a", 0, k54 + "A"},
      // the extension needs a name of at most 64 characters
      {"", ".DBF", std::string(64, 'n'), 0, std::string(64, 'N') + ".DBF"},
      {"", ".DBF", std::string(65, 'n'), kErrorFileName, ""},
      {"", ".DBF", std::string(65, 'n') + ".X", 0, std::string(65, 'N') + ".X"},
      {"", "", std::string(65, 'n'), 0, std::string(65, 'N')},
      {k54.c_str(), ".DBF", std::string(10, 'n'), 0, k54 + std::string(10, 'N') + ".DBF"},
      {k54.c_str(), ".DBF", std::string(11, 'n'), kErrorFileName, ""},
      {dir50.c_str(), ".DBF", std::string(14, 'n'), 0, dir50 + std::string(14, 'N') + ".DBF"},
      // names that would not fit the buffer
      {"", "", "\\" + std::string(300, 'n'), kErrorFileName, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("dir=" + std::string(c.dir ? c.dir : "(null)") + " name=" + c.name);
    auto [rc, out] = build(c.dir, c.ext, c.name);
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(out, c.want);
  }
}

TEST_F(FileNamesTest, NameLengthBoundsTheCopiedName) {
  char out[kFileNameBufferSize];
  // The length wins over the terminator: 4 takes "cust" from "customers". A zero byte inside the
  // length still ends the name, so "ab\0cd" with 5 gives "ab", and length 0 gives an empty name.
  EXPECT_EQ(build_file_name(out, "", ".DBF", "customers", 4), 0);
  EXPECT_EQ(std::string(out), "CUST.DBF");
  EXPECT_EQ(build_file_name(out, "", ".DBF", "ab\0cd", 5), 0);
  EXPECT_EQ(std::string(out), "AB.DBF");
  EXPECT_EQ(build_file_name(out, "", "", "abc", 0), 0);
  EXPECT_EQ(std::string(out), "");
}

TEST_F(FileNamesTest, LeadingSeparatorTakesTheCurrentDrive) {
  // Maps D before making it current. Names that start with a backslash or colon then get D: in
  // front, while an explicit c: is kept.
  kor::win::set_drive('D', std::filesystem::temp_directory_path().string());
  ASSERT_EQ(kor::win::set_current_drive('D'), 0);
  EXPECT_EQ(build(nullptr, ".PRG", "\\prog\\main").second, "D:\\PROG\\MAIN.PRG");
  EXPECT_EQ(build(nullptr, ".PRG", ":main").second, "D:\\MAIN.PRG");
  EXPECT_EQ(build(nullptr, ".PRG", "c:\\main").second, "C:\\MAIN.PRG");
}

TEST_F(FileNamesTest, KindDirectories) {
  EXPECT_STREQ(default_directory(0), "");
  // Leading blanks are dropped before the directory is stored.
  EXPECT_EQ(set_default_directory(0, "  C:\\DB\\"), 0);
  EXPECT_STREQ(default_directory(0), "C:\\DB\\");
  EXPECT_EQ(build_file_name(0, ".DBF", "cust").name, "C:\\DB\\CUST.DBF");
  EXPECT_EQ(build_file_name(1, ".NDX", "cust").name, "CUST.NDX");
  // A kind out of range is refused when setting; asking for its directory gives an empty string,
  // and building with it gives an error and an empty name.
  EXPECT_EQ(set_default_directory(9, "X"), kErrorFileKind);
  EXPECT_EQ(set_default_directory(-1, "X"), kErrorFileKind);
  EXPECT_STREQ(default_directory(9), "");
  BuiltFileName bad = build_file_name(9, ".DBF", "cust");
  EXPECT_EQ(bad.error, kErrorFileKind);
  EXPECT_EQ(bad.name, "");
  // Fails because kind 0 has a directory by now; without one, 15 characters would be accepted.
  BuiltFileName long_name = build_file_name(0, ".DBF", std::string(15, 'n'));
  EXPECT_EQ(long_name.error, kErrorFileName);
  EXPECT_EQ(long_name.name, "");
  // A directory that is too long is cut to 54 characters and still reported as a success.
  EXPECT_EQ(set_default_directory(5, std::string(60, 'x')), 0);
  EXPECT_EQ(std::string(default_directory(5)), std::string(54, 'x'));
}

TEST_F(FileNamesTest, SetDefaultCoversKindsZeroToFourAndSeven) {
  // Set beforehand to show that the call for all kinds passes kind 5 by.
  set_default_directory(5, "FIVE\\");
  // Blanks are trimmed at both ends and a backslash is added. The case stays as typed, since
  // upper-casing happens when a name is built.
  set_default_directory_all("  c:\\work  ");
  for (int kind : {0, 1, 2, 3, 4, 7}) EXPECT_STREQ(default_directory(kind), "c:\\work\\") << kind;
  EXPECT_STREQ(default_directory(5), "FIVE\\");
  EXPECT_STREQ(default_directory(6), "");
  EXPECT_STREQ(default_directory(8), "");
  set_default_directory_all("");
  EXPECT_STREQ(default_directory(0), "");
}

TEST(CompleteDirectoryName, AddsWhatSetDefaultAdds) {
  // A single character is taken as a drive letter and gets a colon, so "d" becomes "d:" but "ab"
  // becomes "ab\". Nothing is added after a colon or separator at the end, or to a blank name.
  const std::pair<const char*, const char*> cases[] = {
      {"d", "d:"},
      {"D:", "D:"},
      {"C:\\DATA", "C:\\DATA\\"},
      {"C:\\DATA\\", "C:\\DATA\\"},
      {"data/", "data/"},
      {"  data  ", "data\\"},
      {"", ""},
      {"   ", ""},
      {"ab", "ab\\"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(complete_directory_name(in), want) << in;
}

TEST_F(FileNamesTest, WrappersUseTheirKindAndExtension) {
  // Gives each kind a directory that carries its number, so the built name reveals which kind a
  // wrapper used.
  for (int kind = 0; kind < kFileKindCount; ++kind)
    set_default_directory(kind, "K" + std::to_string(kind) + "\\");
  struct Wrapper {
    int (*fn)(char*, const char*, int);
    const char* want;
  };
  const Wrapper wrappers[] = {
      {build_prg_name, "K6\\MAIN.PRG"}, {build_fmt_name, "K4\\MAIN.FMT"}, {build_inc_name, "K6\\MAIN.INC"},
      {build_kvp_name, "K6\\MAIN.KVP"}, {build_lbl_name, "K3\\MAIN.LBL"}, {build_frm_name, "K3\\MAIN.FRM"},
      {build_dbt_name, "K0\\MAIN.DBT"}, {build_txt_name, "K2\\MAIN.TXT"},
  };
  for (const Wrapper& w : wrappers) {
    char out[kFileNameBufferSize];
    EXPECT_EQ(w.fn(out, "main", 4), 0);
    EXPECT_STREQ(out, w.want);
    EXPECT_EQ(w.fn(out, "main.x", 6), 0);
    // The first 7 characters are the directory and base name, as in "K6\MAIN"; the name's own
    // extension then stands in place of the wrapper's.
    EXPECT_STREQ(out, std::string(w.want).substr(0, 7).append(".X").c_str());
  }
}

}  // namespace
