// The search for system files: name, run-time system's directory, start
// directory, root of the current drive, in that order.
#include "win/system_files.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "win/dos_path.h"

namespace fs = std::filesystem;
using namespace kor::win;

namespace {

class SystemFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kor_sys_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    fs::create_directories(base_ / "bin");
    fs::create_directories(base_ / "c" / "Work");
    fs::create_directories(base_ / "c" / "Start");
    fs::create_directories(base_ / "c" / "Work" / "dir.dat");
    touch(base_ / "bin" / "ERR.DAT");
    touch(base_ / "bin" / "both.dat");
    touch(base_ / "c" / "config.dat");
    touch(base_ / "c" / "Start" / "start.dat");
    touch(base_ / "c" / "Start" / "both.dat");
    touch(base_ / "c" / "Start" / "dir.dat");
    kor::win::initialise_drives((base_ / "c").string(), "");
    ASSERT_EQ(kor::win::change_directory("\\WORK"), 0);
    set_runtime_directory((base_ / "bin").string());
    set_start_directory("C:\\START\\");
  }
  void TearDown() override {
    set_runtime_directory("");
    set_start_directory("");
    kor::win::initialise_drives();
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  static void touch(const fs::path& p) { std::ofstream(p) << "x"; }
  std::string host(const fs::path& p) const { return p.string(); }
  fs::path base_;
};

// The same searches with each directory only listed (ListingLookup, as the
// start looks for config.dat): the same files are found.
class SystemFilesBothWays : public SystemFilesTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SystemFilesTest::SetUp();
    if (GetParam()) listing_.emplace();
  }
  void TearDown() override {
    listing_.reset();
    SystemFilesTest::TearDown();
  }
  std::optional<ListingLookup> listing_;
};
INSTANTIATE_TEST_SUITE_P(ExactFirstAndListingOnly, SystemFilesBothWays, ::testing::Bool());

TEST_P(SystemFilesBothWays, SearchesTheFourPlacesInOrder) {
  // Only in the run-time system's directory, in any case.
  EXPECT_EQ(open_system_file("ERR.DAT"), host(base_ / "bin" / "ERR.DAT"));
  EXPECT_EQ(last_system_file(), host(base_ / "bin" / "ERR.DAT"));
  EXPECT_EQ(open_system_file("err.dat"), host(base_ / "bin" / "ERR.DAT"));
  // In the start directory only.
  EXPECT_EQ(open_system_file("START.DAT"), host(base_ / "c" / "Start" / "start.dat"));
  // The run-time directory comes before the start directory.
  EXPECT_EQ(open_system_file("BOTH.DAT"), host(base_ / "bin" / "both.dat"));
  // In the root of the current drive only.
  EXPECT_EQ(open_system_file("CONFIG.DAT"), host(base_ / "c" / "config.dat"));
  // The name as it stands comes first: a copy in the current directory wins.
  touch(base_ / "c" / "Work" / "Err.Dat");
  EXPECT_EQ(open_system_file("ERR.DAT"), host(base_ / "c" / "Work" / "Err.Dat"));
  // A name with a directory is tried as it stands, then by its file part.
  EXPECT_EQ(open_system_file("\\START\\START.DAT"), host(base_ / "c" / "Start" / "start.dat"));
  EXPECT_EQ(open_system_file("C:\\CONFIG.DAT"), host(base_ / "c" / "config.dat"));
}

TEST_P(SystemFilesBothWays, TheCurrentDirectoryAsRunTimeDirectoryFindsTheSameFiles) {
  // The run-time system's directory is the current one (C:\WORK).
  set_runtime_directory((base_ / "c" / "Work").string());
  touch(base_ / "c" / "Work" / "Config.Dat");
  touch(base_ / "c" / "Work" / "CONFIG.DAT");
  EXPECT_EQ(open_system_file("config.dat"),
            host(base_ / "c" / "Work" / "CONFIG.DAT"));  // first in byte order
  EXPECT_EQ(open_system_file("Config.Dat"), host(base_ / "c" / "Work" / "Config.Dat"));  // exact spelling
  fs::remove(base_ / "c" / "Work" / "CONFIG.DAT");
  EXPECT_EQ(open_system_file("CONFIG.DAT"), host(base_ / "c" / "Work" / "Config.Dat"));
  fs::remove(base_ / "c" / "Work" / "Config.Dat");
  // Not there: the start directory, then the root.
  EXPECT_EQ(open_system_file("START.DAT"), host(base_ / "c" / "Start" / "start.dat"));
  EXPECT_EQ(open_system_file("CONFIG.DAT"), host(base_ / "c" / "config.dat"));
  // A name with a directory still goes through the run-time directory.
  fs::create_directories(base_ / "c" / "Work" / "Sub");
  touch(base_ / "c" / "Work" / "Sub" / "deep.dat");
  ASSERT_EQ(change_directory("\\START"), 0);
  EXPECT_EQ(open_system_file("\\SUB\\DEEP.DAT"), host(base_ / "c" / "Work" / "Sub" / "deep.dat"));
}

TEST_P(SystemFilesBothWays, DirectoriesDoNotCountAsFiles) {
  // Work\dir.dat is a directory; the file in Start is found instead.
  EXPECT_EQ(open_system_file("DIR.DAT"), host(base_ / "c" / "Start" / "dir.dat"));
}

TEST_F(SystemFilesTest, MissingFileLeavesTheRememberedNameAlone) {
  ASSERT_TRUE(open_system_file("CONFIG.DAT"));
  EXPECT_FALSE(open_system_file("NOWHERE.DAT"));
  EXPECT_FALSE(open_system_file(""));
  EXPECT_EQ(last_system_file(), host(base_ / "c" / "config.dat"));
}

TEST_F(SystemFilesTest, PureSearchUsesTheGivenPlaces) {
  SystemFilePlaces places;
  places.runtime_dir = "";
  places.start_dir = "C:\\START";  // a "\" is added
  places.drive = 'C';
  EXPECT_EQ(find_system_file("BOTH.DAT", places), host(base_ / "c" / "Start" / "both.dat"));
  places.start_dir = "";
  EXPECT_FALSE(find_system_file("BOTH.DAT", places));
  EXPECT_EQ(find_system_file("CONFIG.DAT", places), host(base_ / "c" / "config.dat"));
  // A drive that is not mapped finds nothing there.
  ASSERT_EQ(kor::win::change_directory("\\"), 0);
  places.drive = 'Q';
  EXPECT_EQ(find_system_file("CONFIG.DAT", places), host(base_ / "c" / "config.dat"));  // by its name
  EXPECT_FALSE(find_system_file("START.DAT", places));
}

TEST_F(SystemFilesTest, PlacesDefaultToTheExecutableAndTheDrives) {
  set_runtime_directory("");
  set_start_directory("");
  SystemFilePlaces places = system_file_places();
  // This test program runs from the directory the search takes by default.
  EXPECT_TRUE(fs::exists(fs::path(places.runtime_dir) / program_invocation_short_name)) << places.runtime_dir;
  EXPECT_EQ(places.start_dir, "C:\\");
  EXPECT_EQ(places.drive, 'C');
}

}  // namespace
