// The lookup of a program's library name: the settings, the built-in table,
// then only the program's own directory.
#include "win/shared_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using kor::win::find_library;

namespace {

class FindLibrary : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kor_find_library_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
    std::ofstream(dir_ / "libown.so") << "x";
    std::ofstream(dir_ / "Plain.Dll") << "x";
    std::ofstream(dir_ / "sub" / "libhidden.so") << "x";
    fs::create_directories(dir_ / "libdir.so");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(FindLibrary, NamesResolveInOrder) {
  std::vector<std::pair<std::string, std::string>> settings = {{"mathlib", "libm.so.6"},
                                                               {"KERNEL", "/opt/k.so"}};
  const std::string d = dir_.string();
  struct Row {
    const char* name;
    std::optional<std::string> want;
  } rows[] = {
      {"MATHLIB", "libm.so.6"},
      {"mathlib.dll", "libm.so.6"},            // .DLL is the same as no extension
      {"KERNEL", "/opt/k.so"},                 // the settings before the built-in table
      {"kernel.exe", "libc.so.6"},             // the built-in table
      {"C:\\WINDOWS\\USER.EXE", "libc.so.6"},  // only the last component counts
      {"OWN.DLL", (dir_ / "libown.so").string()},
      {"own", (dir_ / "libown.so").string()},
      {"plain.dll", (dir_ / "Plain.Dll").string()},
      {"sub\\hidden", std::nullopt},  // a directory in the name is dropped
      {"../sub/libhidden.so", std::nullopt},
      {"DIR", std::nullopt},  // a directory is no library
      {"..", std::nullopt},
      {"", std::nullopt},
      {"NOSUCH.DLL", std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(find_library(r.name, settings, d), r.want) << r.name;
  EXPECT_EQ(find_library("own", settings, ""), std::nullopt);  // no program directory, no own libraries
}

TEST(ForeignCall, PassesArgumentsInOrderAndTakesTheResult) {
  kor::win::SharedLibrary libc = kor::win::SharedLibrary::load("libc.so.6");
  ASSERT_TRUE(libc.is_loaded());
  void* strncmp_fn = libc.function("strncmp");
  ASSERT_NE(strncmp_fn, nullptr);
  EXPECT_EQ(libc.function("no_such_function_here"), nullptr);
  char a[] = "abcx", b[] = "abcy";
  kor::win::ForeignValue args[3];
  args[0].type = args[1].type = kor::win::ForeignType::Pointer;
  args[0].p = a;
  args[1].p = b;
  args[2].type = kor::win::ForeignType::Int32;
  args[2].i32 = 3;
  kor::win::ForeignValue r;
  ASSERT_TRUE(kor::win::call_foreign(strncmp_fn, kor::win::ForeignType::Int32, args, r));
  EXPECT_EQ(r.i32, 0);
  args[2].i32 = 4;
  ASSERT_TRUE(kor::win::call_foreign(strncmp_fn, kor::win::ForeignType::Int32, args, r));
  EXPECT_LT(r.i32, 0);
  EXPECT_FALSE(kor::win::call_foreign(nullptr, kor::win::ForeignType::Int32, args, r));
}

}  // namespace
