// DOS names on the host file system: drives, current directories,
// case-insensitive lookup, creation, "..", renaming, deleting and wildcards.
#include "win/dos_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;
using namespace kor::win;

namespace {

// Gives each test a fresh scratch tree on the host, maps its "c" subdirectory as drive C: and
// compares what the DOS name functions return with host paths built from the same tree. Drives,
// current directories and the file remembered from the command line live in the module under test,
// not in the fixture, so they carry over between calls within a test. SetUp therefore starts from
// a known drive table and TearDown puts the process's own back. Many tests are sequences in which
// a later expectation depends on an earlier change of directory, mapping or rename.
class DosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kor_dos_XXXXXX").string();
    // mkdtemp writes the generated name over the X's in place, so the pattern has to be a mutable
    // string. base_ is set only once the directory exists.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    c_ = base_ / "c";
    // dir.dbf is a directory with a table's extension. It shows whether lookups for files,
    // wildcard listings and deletion check the type of an entry and not just its name.
    fs::create_directories(c_ / "Data" / "dir.dbf");
    fs::create_directories(c_ / "Sub" / "DeepER");
    fs::create_directories(c_ / "Mixed");
    fs::create_directories(base_ / "d");
    touch(c_ / "Data" / "customer.dbf");
    touch(c_ / "Data" / "orders.DBF");
    touch(c_ / "Data" / "notes.txt");
    touch(c_ / "Data" / "README");
    touch(c_ / "Sub" / "DeepER" / "File.Txt");
    // These three names differ only in case, so the tests need a host file system that
    // distinguishes case; elsewhere the three calls would write a single file.
    touch(c_ / "Mixed" / "MIXED.TXT");
    touch(c_ / "Mixed" / "Mixed.txt");
    touch(c_ / "Mixed" / "mixed.txt");
    // The "d" directory is created but not mapped, so a test that wants it as a drive has to map
    // it itself.
    touch(base_ / "d" / "x.txt");
    touch(base_ / "secret.txt");
    initialise_drives(c_.string(), "");
  }
  // The drives are reset before the tree goes, so that none is left pointing at a deleted
  // directory. The error_code overload keeps a failed removal from throwing out of the teardown.
  void TearDown() override {
    initialise_drives();  // back to the process's own drives for other tests
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  // Truncates a file that exists already. It does not create directories and reports no failure,
  // so the parent has to be there first.
  static void touch(const fs::path& p, const std::string& text = "x") { std::ofstream(p) << text; }
  std::string host(const fs::path& p) const { return p.string(); }

  fs::path base_;
  fs::path c_;
};

TEST_F(DosPathTest, StartsOnDriveCAtTheStartDirectory) {
  EXPECT_EQ(current_drive(), 'C');
  EXPECT_EQ(current_directory(), "C:\\");
  EXPECT_EQ(start_directory(), "C:\\");
  EXPECT_EQ(drive_root('c'), host(c_));
  EXPECT_FALSE(drive_root('D'));
}

TEST_F(DosPathTest, LooksUpEveryComponentIgnoringCase) {
  const std::string file = host(c_ / "Sub" / "DeepER" / "File.Txt");
  // One file under five spellings: upper case, lower case, no drive letter, forward slashes, and a
  // relative name with a doubled separator and a "." component. Each has to give the host's own
  // spelling.
  for (const char* name :
       {"C:\\SUB\\DEEPER\\FILE.TXT", "c:\\sub\\deeper\\file.txt", "\\Sub\\DeepER\\File.Txt",
        "c:/SUB/deeper/FILE.txt", "SUB\\\\DEEPER\\.\\FILE.TXT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(resolve_existing(name), file);
  }
  // Names without a leading separator start from the current directory, here the root of C:. A
  // trailing backslash still finds the directory, and the result carries no trailing separator.
  EXPECT_EQ(resolve_existing("DATA\\CUSTOMER.DBF"), host(c_ / "Data" / "customer.dbf"));
  EXPECT_EQ(resolve_existing("C:\\DATA\\"), host(c_ / "Data"));
  EXPECT_EQ(resolve_existing("C:\\"), host(c_));
  EXPECT_FALSE(resolve_existing("C:\\DATA\\MISSING.DBF"));
  EXPECT_FALSE(resolve_existing("C:\\NODIR\\CUSTOMER.DBF"));
  // A file cannot stand for a directory in the middle of a path.
  EXPECT_FALSE(resolve_existing("C:\\DATA\\CUSTOMER.DBF\\X"));
  EXPECT_FALSE(resolve_existing(""));
}

TEST_F(DosPathTest, PrefersTheExactSpellingAmongCaseVariants) {
  EXPECT_EQ(resolve_existing("MIXED\\Mixed.txt"), host(c_ / "Mixed" / "Mixed.txt"));
  EXPECT_EQ(resolve_existing("MIXED\\mixed.txt"), host(c_ / "Mixed" / "mixed.txt"));
  EXPECT_EQ(resolve_existing("MIXED\\MIXED.TXT"), host(c_ / "Mixed" / "MIXED.TXT"));
  // No exact spelling: the first variant in byte order.
  EXPECT_EQ(resolve_existing("MIXED\\mIxEd.TxT"), host(c_ / "Mixed" / "MIXED.TXT"));
}

TEST_F(DosPathTest, TheListingLookupFindsTheSameEntries) {
  // Links: one to a file, one leading nowhere, spelled like each other.
  fs::create_directories(c_ / "Links");
  touch(c_ / "Links" / "b.txt");
  // A relative link target is taken from the link's own directory, so this one reaches
  // Links/b.txt. A.TXT and a.txt then differ only in case, and just the first leads to a file.
  fs::create_symlink("b.txt", c_ / "Links" / "A.TXT");
  fs::create_symlink("missing", c_ / "Links" / "a.txt");
  fs::create_symlink("missing", c_ / "Links" / "gone.txt");
  struct Case {
    const char* name;
    const char* found;  // relative to C:, nullptr: none
  };
  const Case cases[] = {
      {"MIXED\\Mixed.txt", "Mixed/Mixed.txt"},  // the exact spelling among variants
      {"MIXED\\mixed.txt", "Mixed/mixed.txt"},
      {"MIXED\\MIXED.TXT", "Mixed/MIXED.TXT"},
      {"MIXED\\mIxEd.TxT", "Mixed/MIXED.TXT"},  // none exact: the first in byte order
      {"MIXED\\NONE.TXT", nullptr},
      {"DATA\\dir.dbf", "Data/dir.dbf"},  // a directory exists as well
      {"DATA\\CUSTOMER.DBF", "Data/customer.dbf"},
      {"LINKS\\A.TXT", "Links/A.TXT"},        // a link to a file
      {"LINKS\\a.txt", "Links/A.TXT"},        // leads nowhere: the other spelling
      {"LINKS\\GONE.TXT", "Links/gone.txt"},  // leads nowhere but has the name
      {"LINKS\\gone.txt", "Links/gone.txt"},
      {"sub", "Sub"},
  };
  // The same table runs twice, first without and then with a ListingLookup object alive. The
  // object lasts for one pass of this loop, and both passes must give identical answers.
  for (bool listing : {false, true}) {
    std::optional<ListingLookup> lookup;
    if (listing) lookup.emplace();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (listing ? " (listing)" : " (exact first)"));
      if (c.found)
        EXPECT_EQ(resolve_existing(c.name), host(c_ / c.found));
      else
        EXPECT_FALSE(resolve_existing(c.name));
    }
  }
}

// The current directory is reported in upper case with a closing backslash, though the host
// directory is spelled Sub. "C:deeper" has no backslash after the colon and so starts from the
// drive's current directory, while "\\DATA" starts from the root.
TEST_F(DosPathTest, RelativeNamesUseTheDrivesCurrentDirectory) {
  ASSERT_EQ(change_directory("\\sub"), 0);
  EXPECT_EQ(current_directory(), "C:\\SUB\\");
  EXPECT_EQ(current_directory('c'), "C:\\SUB\\");
  const std::string file = host(c_ / "Sub" / "DeepER" / "File.Txt");
  EXPECT_EQ(resolve_existing("DEEPER\\FILE.TXT"), file);
  EXPECT_EQ(resolve_existing("C:deeper\\file.txt"), file);
  EXPECT_EQ(resolve_existing("..\\DATA\\CUSTOMER.DBF"), host(c_ / "Data" / "customer.dbf"));
  EXPECT_EQ(resolve_existing("\\DATA\\CUSTOMER.DBF"), host(c_ / "Data" / "customer.dbf"));
  ASSERT_EQ(change_directory("DEEPER"), 0);
  EXPECT_EQ(current_directory(), "C:\\SUB\\DEEPER\\");
  EXPECT_EQ(resolve_existing("file.txt"), file);
  ASSERT_EQ(change_directory(".."), 0);
  EXPECT_EQ(current_directory(), "C:\\SUB\\");
}

// A file used as a directory gives the same code as a missing one; an unmapped drive has its own
// code. None of the failed calls may move the current directory, which the last check confirms.
TEST_F(DosPathTest, ChangeDirectoryReportsDosCodes) {
  EXPECT_EQ(change_directory("\\NODIR"), kDosPathNotFound);
  EXPECT_EQ(change_directory("\\DATA\\CUSTOMER.DBF"), kDosPathNotFound);
  EXPECT_EQ(change_directory("Q:\\"), kDosInvalidDrive);
  EXPECT_EQ(current_directory(), "C:\\");
}

TEST_F(DosPathTest, DotDotStopsAtTheRootOfTheDrive) {
  EXPECT_EQ(resolve_existing("\\..\\..\\DATA\\CUSTOMER.DBF"), host(c_ / "Data" / "customer.dbf"));
  EXPECT_EQ(resolve_existing("C:\\..\\"), host(c_));
  // secret.txt lies beside the root of C:, out of reach.
  EXPECT_FALSE(resolve_existing("C:\\..\\SECRET.TXT"));
  EXPECT_FALSE(resolve_existing("..\\..\\secret.txt"));
  // Surplus ".." components are dropped without an error, so the change succeeds and stays at the
  // root. Creation follows the same rule: the path it returns lies inside C: and is not that of
  // the existing secret.txt one level up.
  ASSERT_EQ(change_directory("..\\..\\.."), 0);
  EXPECT_EQ(current_directory(), "C:\\");
  EXPECT_EQ(host_path_for_create("..\\..\\secret.txt"), host(c_ / "secret.txt"));
}

TEST_F(DosPathTest, CreationKeepsTheProgramsSpellingForNewFiles) {
  EXPECT_EQ(host_path_for_create("C:\\DATA\\NewFile.Dbf"), host(c_ / "Data" / "NewFile.Dbf"));
  EXPECT_EQ(host_path_for_create("c:\\sub\\deeper\\OUT.TXT"), host(c_ / "Sub" / "DeepER" / "OUT.TXT"));
  // An existing file keeps its own spelling, so it is replaced, not doubled.
  EXPECT_EQ(host_path_for_create("DATA\\CUSTOMER.DBF"), host(c_ / "Data" / "customer.dbf"));
  // A missing directory stays as spelled; creating there fails.
  std::string missing = host_path_for_create("\\NoDir\\A.TXT");
  // Asking for the path does not create NoDir, which is why opening the file afterwards fails. A
  // name that ends in a separator has no file part and gives an empty string, as does a drive that
  // is not mapped.
  EXPECT_EQ(missing, host(c_ / "NoDir" / "A.TXT"));
  EXPECT_FALSE(std::ofstream(missing).is_open());
  EXPECT_EQ(host_path_for_create("C:\\DATA\\"), "");
  EXPECT_EQ(host_path_for_create("Q:\\A.TXT"), "");
}

TEST_F(DosPathTest, DrivesMapOntoHostDirectories) {
  // Before it is mapped, D: resolves nothing and has an empty current directory. Once mapped it
  // starts at its root, and its letter is accepted in either case.
  EXPECT_FALSE(resolve_existing("D:\\X.TXT"));
  EXPECT_EQ(current_directory('D'), "");
  ASSERT_TRUE(set_drive('d', host(base_ / "d")));
  EXPECT_EQ(resolve_existing("D:\\X.TXT"), host(base_ / "d" / "x.txt"));
  EXPECT_EQ(resolve_existing("d:x.txt"), host(base_ / "d" / "x.txt"));
  EXPECT_EQ(current_directory('D'), "D:\\");
  // The current drive decides where names without a drive go.
  ASSERT_EQ(set_current_drive('D'), 0);
  EXPECT_EQ(current_drive(), 'D');
  EXPECT_EQ(resolve_existing("\\X.TXT"), host(base_ / "d" / "x.txt"));
  EXPECT_FALSE(resolve_existing("\\DATA\\CUSTOMER.DBF"));
  EXPECT_EQ(resolve_existing("C:\\DATA\\CUSTOMER.DBF"), host(c_ / "Data" / "customer.dbf"));
  EXPECT_EQ(set_current_drive('Q'), kDosInvalidDrive);
  // A digit is not a drive letter, so the mapping is refused even though the host directory
  // exists.
  EXPECT_FALSE(set_drive('1', "/"));
  ASSERT_TRUE(set_drive('D', ""));
  EXPECT_FALSE(drive_root('D'));
}

TEST_F(DosPathTest, EachDriveKeepsItsOwnCurrentDirectory) {
  // E: is rooted inside the tree of C:, so one host directory is reachable through two drives.
  // Moving E: into DEEPER must still leave the current directory of C: at its root.
  ASSERT_TRUE(set_drive('E', host(c_ / "Sub")));
  ASSERT_EQ(change_directory("E:\\DEEPER"), 0);
  EXPECT_EQ(current_drive(), 'C');  // as under DOS, CHDIR does not switch drives
  EXPECT_EQ(current_directory('E'), "E:\\DEEPER\\");
  EXPECT_EQ(current_directory('C'), "C:\\");
  EXPECT_EQ(resolve_existing("E:FILE.TXT"), host(c_ / "Sub" / "DeepER" / "File.Txt"));
  ASSERT_EQ(change_drive_and_directory("E:\\"), 0);
  EXPECT_EQ(current_drive(), 'E');
  EXPECT_EQ(current_directory(), "E:\\");
  EXPECT_EQ(change_drive_and_directory("Q:\\"), kDosInvalidDrive);
}

TEST_F(DosPathTest, DriveSettingsTextAndEnvironment) {
  std::string d = host(base_ / "d");
  // Entries are separated by semicolons, and blanks around them are ignored.
  initialise_drives(c_.string(), " D=" + d + " ; E=" + host(c_ / "Sub"));
  EXPECT_EQ(drive_root('D'), d);
  EXPECT_EQ(drive_root('E'), host(c_ / "Sub"));
  EXPECT_EQ(drive_root('C'), host(c_));
  // The result is false as soon as one entry is malformed, so a false return does not mean that
  // nothing was changed.
  EXPECT_FALSE(apply_drive_settings("F=" + d + ";nonsense;G"));
  EXPECT_EQ(drive_root('F'), d);  // the good entry still applies
  // A setting may move C: itself.
  initialise_drives(c_.string(), "C=" + d);
  EXPECT_EQ(resolve_existing("\\X.TXT"), host(base_ / "d" / "x.txt"));

  // Called without arguments, initialise_drives reads KOR_DRIVES and roots C: at the process's
  // working directory. The variable is removed before the expectations so that a failing check
  // cannot leave it set for later tests.
  ASSERT_EQ(setenv("KOR_DRIVES", ("D=" + d).c_str(), 1), 0);
  initialise_drives();
  unsetenv("KOR_DRIVES");
  EXPECT_EQ(drive_root('D'), d);
  EXPECT_EQ(drive_root('C'), fs::current_path().string());
}

TEST_F(DosPathTest, HostPathsShowAsDosNames) {
  EXPECT_EQ(to_dos_name(host(c_ / "Data" / "customer.dbf")), "C:\\DATA\\CUSTOMER.DBF");
  EXPECT_EQ(to_dos_name(host(c_)), "C:\\");
  // A host path that lies under no mapped drive has no DOS name, so the result is empty.
  EXPECT_FALSE(to_dos_name(host(base_ / "secret.txt")));
  // A drive mapped inside another one: the deeper root names the file.
  ASSERT_TRUE(set_drive('E', host(c_ / "Sub")));
  EXPECT_EQ(to_dos_name(host(c_ / "Sub" / "DeepER" / "File.Txt")), "E:\\DEEPER\\FILE.TXT");
}

TEST_F(DosPathTest, AHostFileIsReachedThroughTheFirstFreeDrive) {
  initialise_drives(c_.string(), "D=" + host(base_ / "d"));
  // The file's own directory becomes the root of the new drive, so the name needs only the letter
  // and the file name, in the host's spelling. A missing file gives no name and uses up no letter,
  // as the check on F: shows.
  auto name = dos_name_through_new_drive(host(c_ / "Data" / "notes.txt"));
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, "E:notes.txt");  // D: is taken
  EXPECT_EQ(drive_root('E'), host(c_ / "Data"));
  EXPECT_EQ(resolve_existing(*name), host(c_ / "Data" / "notes.txt"));
  EXPECT_FALSE(dos_name_through_new_drive(host(c_ / "Data" / "none.txt")));
  EXPECT_FALSE(drive_root('F'));
  std::string all;
  // D: and E: are in use by now, so mapping F: to Z: leaves no letter for another file.
  for (char letter = 'F'; letter <= 'Z'; ++letter) all += std::string(1, letter) + "=" + host(c_) + ";";
  apply_drive_settings(all);
  EXPECT_FALSE(dos_name_through_new_drive(host(c_ / "Data" / "notes.txt")));
}

TEST_F(DosPathTest, TheFileNamedOnTheCommandLineIsTakenAsNamedOnce) {
  // Two spellings of one DOS name; the upper-cased lookup has no exact entry.
  fs::create_directories(c_ / "Prog");
  touch(c_ / "Prog" / "Run.kvp");
  touch(c_ / "Prog" / "run.kvp");
  // The call also remembers this exact host file. The first lookup of its DOS name returns it,
  // although Run.kvp comes earlier in byte order; the second lookup no longer does.
  auto name = dos_name_through_new_drive(host(c_ / "Prog" / "run.kvp"));
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, "D:run.kvp");
  EXPECT_EQ(resolve_existing_file("D:\\RUN.KVP"), host(c_ / "Prog" / "run.kvp"));  // the file named
  // Afterwards the usual rule: the first match in byte order.
  EXPECT_EQ(resolve_existing_file("D:\\RUN.KVP"), host(c_ / "Prog" / "Run.kvp"));
  // An entry spelled exactly as asked still comes first.
  auto mixed = dos_name_through_new_drive(host(c_ / "Mixed" / "mixed.txt"));
  ASSERT_TRUE(mixed);
  EXPECT_EQ(*mixed, "E:mixed.txt");
  EXPECT_EQ(resolve_existing_file("E:\\MIXED.TXT"), host(c_ / "Mixed" / "MIXED.TXT"));
  // Forgotten, the name goes by the rule at once.
  auto again = dos_name_through_new_drive(host(c_ / "Prog" / "run.kvp"));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, "F:run.kvp");
  forget_command_line_file();
  EXPECT_EQ(resolve_existing_file("F:RUN.KVP"), host(c_ / "Prog" / "Run.kvp"));
  // A file removed after it was named is not found through the name.
  touch(c_ / "Prog" / "gone.kvp");
  auto gone = dos_name_through_new_drive(host(c_ / "Prog" / "gone.kvp"));
  ASSERT_TRUE(gone);
  fs::remove(c_ / "Prog" / "gone.kvp");
  EXPECT_EQ(resolve_existing_file(*gone), std::nullopt);
  // A directory named is looked up as any name.
  auto dir = dos_name_through_new_drive(host(c_ / "Data" / "dir.dbf"));
  ASSERT_TRUE(dir);
  EXPECT_EQ(resolve_existing_file("H:\\DIR.DBF"), std::nullopt);
  EXPECT_EQ(resolve_existing("H:\\DIR.DBF"), host(c_ / "Data" / "dir.dbf"));
}

TEST_F(DosPathTest, TheFirstLookupOfTheFileNamedOpensItForTheLoader) {
  fs::create_directories(c_ / "Prog");
  touch(c_ / "Prog" / "run.kvp", "12345");
  const std::string path = host(c_ / "Prog" / "run.kvp");
  ASSERT_EQ(dos_name_through_new_drive(path), "D:run.kvp");
  int64_t size = -1;
  // The descriptor exists only after resolve_existing_file has found the remembered file. Asking
  // too early, or for another path, gives -1 and does not use it up.
  EXPECT_EQ(take_command_line_file(path, size), -1);  // not looked up yet
  ASSERT_EQ(resolve_existing_file("D:\\RUN.KVP"), path);
  EXPECT_EQ(take_command_line_file(host(c_ / "Prog" / "other.kvp"), size), -1);
  // From here the descriptor belongs to the caller, who has to close it. The size comes back
  // through the second argument, 5 for "12345".
  const int fd = take_command_line_file(path, size);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(size, 5);
  char text[8] = {};
  EXPECT_EQ(::read(fd, text, sizeof text), 5);
  EXPECT_STREQ(text, "12345");
  ::close(fd);
  EXPECT_EQ(take_command_line_file(path, size), -1);  // taken once
  // An entry spelled exactly as the DOS name is found; the file named is not opened.
  touch(c_ / "Prog" / "two.kvp");
  touch(c_ / "Prog" / "TWO.KVP");
  // The drive is E: because D: still maps the same directory from the first half. The lookup then
  // settles on TWO.KVP, so neither path has a descriptor to hand out.
  ASSERT_EQ(dos_name_through_new_drive(host(c_ / "Prog" / "two.kvp")), "E:two.kvp");
  EXPECT_EQ(resolve_existing_file("E:\\TWO.KVP"), host(c_ / "Prog" / "TWO.KVP"));
  EXPECT_EQ(take_command_line_file(host(c_ / "Prog" / "two.kvp"), size), -1);
  EXPECT_EQ(take_command_line_file(host(c_ / "Prog" / "TWO.KVP"), size), -1);
  forget_command_line_file();
}

TEST_F(DosPathTest, ResolveUnderAnyHostDirectory) {
  EXPECT_EQ(resolve_under(host(c_ / "Sub"), "deeper\\FILE.TXT"), host(c_ / "Sub" / "DeepER" / "File.Txt"));
  // The given directory acts as the root, so ".." stays in Sub and DATA is looked for there, where
  // it does not exist.
  EXPECT_FALSE(resolve_under(host(c_ / "Sub"), "..\\DATA\\CUSTOMER.DBF"));
  EXPECT_FALSE(resolve_under(host(c_ / "Sub"), "nothing"));
}

TEST_F(DosPathTest, FileExistsIsForFilesOnly) {
  EXPECT_TRUE(file_exists("DATA\\CUSTOMER.DBF"));
  EXPECT_FALSE(file_exists("DATA"));
  EXPECT_FALSE(file_exists("DATA\\DIR.DBF"));
  EXPECT_FALSE(file_exists("DATA\\NONE.DBF"));
}

// The second removal of the same name fails because the first one worked. A missing directory is
// told apart from a missing file, and a directory is refused and left in place.
TEST_F(DosPathTest, RemoveFileReportsDosCodes) {
  EXPECT_EQ(remove_file("data\\CUSTOMER.DBF"), 0);
  EXPECT_FALSE(fs::exists(c_ / "Data" / "customer.dbf"));
  EXPECT_EQ(remove_file("data\\CUSTOMER.DBF"), kDosFileNotFound);
  EXPECT_EQ(remove_file("\\NODIR\\A.DBF"), kDosPathNotFound);
  EXPECT_EQ(remove_file("DATA\\DIR.DBF"), kDosAccessDenied);
  EXPECT_TRUE(fs::is_directory(c_ / "Data" / "dir.dbf"));
  EXPECT_EQ(remove_file("Q:\\A.DBF"), kDosInvalidDrive);
}

TEST_F(DosPathTest, RenameFileReportsLibraryCodes) {
  EXPECT_EQ(rename_file("DATA\\NOTES.TXT", "DATA\\Memo.Txt"), 0);
  EXPECT_TRUE(fs::exists(c_ / "Data" / "Memo.Txt"));
  EXPECT_FALSE(fs::exists(c_ / "Data" / "notes.txt"));
  // Moving to another directory of the same drive works.
  EXPECT_EQ(rename_file("DATA\\MEMO.TXT", "\\SUB\\MEMO.TXT"), 0);
  EXPECT_TRUE(fs::exists(c_ / "Sub" / "MEMO.TXT"));
  EXPECT_EQ(rename_file("DATA\\NOTES.TXT", "DATA\\X.TXT"), kDosFileNotFound);
  // An existing target is refused, not overwritten. A missing target directory, in the check on
  // NODIR, gives the file-not-found code and not the path-not-found code that remove_file uses.
  EXPECT_EQ(rename_file("DATA\\CUSTOMER.DBF", "DATA\\ORDERS.DBF"), kCrtAccessDenied);
  EXPECT_TRUE(fs::exists(c_ / "Data" / "orders.DBF"));
  EXPECT_EQ(rename_file("DATA\\CUSTOMER.DBF", "NODIR\\X.DBF"), kDosFileNotFound);
  ASSERT_TRUE(set_drive('D', host(base_ / "d")));
  // Both directories lie in one scratch tree, where a host rename could succeed, so the refusal
  // has to come from comparing the drives.
  EXPECT_EQ(rename_file("DATA\\CUSTOMER.DBF", "D:\\CUSTOMER.DBF"), kCrtCrossDrive);
  // A change of case only renames the file in place.
  EXPECT_EQ(rename_file("DATA\\customer.dbf", "DATA\\CUSTOMER.DBF"), 0);
  EXPECT_TRUE(fs::exists(c_ / "Data" / "CUSTOMER.DBF"));
  EXPECT_FALSE(fs::exists(c_ / "Data" / "customer.dbf"));
}

TEST(DosWildcard, MatchesLikeDos) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // Name and extension are matched separately, split at the last dot: "*" alone wants no
  // extension, and "*.T*" takes a.b.txt. A star swallows the rest of its part, so the X in "C*X"
  // is not checked. A question mark may match nothing at the end of a part ("AB?" takes ab) but
  // not in the middle ("A?C" refuses ac).
  const Case cases[] = {
      {"*.*", "customer.dbf", true},
      {"*.*", "README", true},
      {"*", "README", true},
      {"*", "customer.dbf", false},
      {"*.DBF", "orders.dbf", true},
      {"*.DBF", "orders.dbt", false},
      {"C*.DBF", "customer.dbf", true},
      {"C*X.DBF", "cust.dbf", true},
      {"A?C.DBF", "abc.dbf", true},
      {"A?C.DBF", "ac.dbf", false},
      {"AB?.DBF", "ab.dbf", true},
      {"AB?.DBF", "abcd.dbf", false},
      {"*.DB?", "a.db", true},
      {"*.DB?", "a.dbf", true},
      {"*.DB", "a.dbf", false},
      {"ABC.", "abc", true},
      {"ABC.", "abc.x", false},
      {"abc.dbf", "ABC.DBF", true},
      {"???.*", "abcd.x", false},
      {"*.T*", "a.b.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
    EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match);
  }
}

TEST_F(DosPathTest, FindMatchingListsFilesOfTheDirectory) {
  // The names come back with drive and directory but in the host's spelling, and the comparison
  // also fixes their order.
  std::vector<std::string> want = {"C:\\Data\\customer.dbf", "C:\\Data\\orders.DBF"};
  EXPECT_EQ(find_matching("C:\\DATA\\*.DBF"), want);  // the directory dir.dbf is left out
  ASSERT_EQ(change_directory("data"), 0);
  EXPECT_EQ(find_matching("*.dbf"), want);
  EXPECT_EQ(find_matching("*"), std::vector<std::string>{"C:\\Data\\README"});
  EXPECT_EQ(find_matching("N?TES.*"), std::vector<std::string>{"C:\\Data\\notes.txt"});
  EXPECT_TRUE(find_matching("\\NODIR\\*.*").empty());
  // ERASE: every name found can be removed as it stands.
  for (const std::string& name : find_matching("*.DBF")) EXPECT_EQ(remove_file(name), 0);
  EXPECT_TRUE(find_matching("*.DBF").empty());
  EXPECT_TRUE(fs::is_directory(c_ / "Data" / "dir.dbf"));
}

}  // namespace
