/*
 * Checks that compiled programs are loaded correctly and that damaged ones are refused with the
 * right error. The first tests compile a small source in memory, change or cut its bytes and hand
 * them to parse_image. The file tests write the same bytes to a temporary drive and call
 * load_program, with read faults or cut files, and watch the return code, the message boxes and
 * the console. The last test installs an image by hand to check the argument count of calls.
 * Loaded programs live in the global g_program, so tests unload them when they finish.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "compiler/compiler.h"
#include "interp/program.h"
#include "interp_test_support.h"
#include "win/dos_path.h"
#include "win/file_io.h"

using kor::interp::parse_image;

namespace {

// The tests count on exactly one variable and one procedure in this source, and on their names
// coming back in upper case.
std::vector<uint8_t> sample() {
  return kor::compiler::compile_program("x = 1\n? x\nPROCEDURE p\nRETURN\n", "SAMPLE");
}

// Reads four bytes with the lowest first. The top byte is cast before the shift, since shifting an
// int by 24 would overflow for values from 0x80 up.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

TEST(ProgramLoader, ReadsTheCompiledLayout) {
  auto bytes = sample();
  auto r = parse_image(bytes, 0);
  ASSERT_TRUE(r.image) << r.error;
  EXPECT_EQ(r.image->symbol_count(), 1);
  EXPECT_STREQ(r.image->symbols[0].name, "X");
  EXPECT_EQ(r.image->symbols[0].flags & 0x80, 0x80);  // an unqualified name
  EXPECT_EQ(r.image->symbols[1].name, nullptr);       // the extra zeroed row
  ASSERT_EQ(r.image->procedures.size(), 1u);
  EXPECT_STREQ(r.image->procedures[0].name, "P");
  EXPECT_NE(r.image->procedures[0].entry, 0);
}

// The magic value is the first two bytes. The second stays 0xF8 after the first change, so the
// failure comes from the single altered byte 0x31.
TEST(ProgramLoader, BothMagicValuesLoadAndOthersFail) {
  auto bytes = sample();
  bytes[0] = 0x30;
  bytes[1] = 0xF8;
  EXPECT_TRUE(parse_image(bytes, 0).image);
  bytes[0] = 0x31;
  auto r = parse_image(bytes, 0);
  EXPECT_FALSE(r.image);
  EXPECT_EQ(r.error, 135);
}

// A file with its code cut short gives no image but error 0, so a caller has to test the image and
// not the error number.
TEST(ProgramLoader, CorruptFilesGiveTheLoaderErrors) {
  auto good = sample();
  struct Case {
    const char* what;
    size_t keep;  // bytes kept
    int error;
  };
  // The cut points are read from the header of the good image, so they move along when the sample
  // program changes.
  uint32_t pool_end = u32(good, 14);
  uint32_t symbol_offset = u32(good, 6);
  Case cases[] = {
      {"short header", 20, 43},
      {"pool cut off", pool_end, 135},
      {"symbol table cut off", symbol_offset + 5, 109},
      {"code shorter than code_size", good.size() - 2, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(good.begin(), good.begin() + c.keep);
    auto r = parse_image(bytes, 0);
    EXPECT_FALSE(r.image) << c.what;
    EXPECT_EQ(r.error, c.error) << c.what;
  }
}

// Even without symbols the table holds one row, the extra zeroed one, which is why its size is one
// more than symbol_count.
TEST(ProgramLoader, EmptyTablesAreValid) {
  auto bytes = kor::compiler::compile_program("", "EMPTY");
  auto r = parse_image(bytes, 0);
  ASSERT_TRUE(r.image);
  EXPECT_EQ(r.image->symbol_count(), 0);
  EXPECT_EQ(r.image->symbols.size(), 1u);
  EXPECT_TRUE(r.image->procedures.empty());
}

TEST(ProgramLoader, OffsetsOutsideThePoolGiveEmptyNames) {
  auto bytes = sample();
  uint32_t symbol_offset = u32(bytes, 6);
  // The low word of the first symbol row becomes 0xFFF0, far behind the end of this small pool.
  // The name must then be an empty string and not null, because null marks the extra row at the
  // end.
  bytes[symbol_offset] = 0xF0;
  bytes[symbol_offset + 1] = 0xFF;
  auto r = parse_image(bytes, 0);
  ASSERT_TRUE(r.image);
  ASSERT_NE(r.image->symbols[0].name, nullptr);
  EXPECT_STREQ(r.image->symbols[0].name, "");
}

// The loader reads a file step by step; a read that fails or comes up short
// at a step gives that step's box, and every failure the overlay message.
class ProgramLoaderFile : public kor::testing::InterpTest {
 protected:
  void SetUp() override {
    InterpTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "kor_loader_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    kor::win::initialise_drives(dir_.string(), "");
    auto bytes = sample();
    std::ofstream(dir_ / "SAMPLE.KVP", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The presenter takes the place of a real box: it notes caption and text and answers OK at
    // once, so the tests can compare the boxes and never wait for a user.
    kor::win::set_message_box_presenter(
        [this](const std::string& text, const std::string& caption, unsigned) {
          boxes_.push_back(caption + "|" + text);
          return kor::win::kIdOk;
        });
  }
  // The faults go first, so that they cannot hit the later cleanup, and the program is unloaded
  // because it is global and would outlive the test.
  void TearDown() override {
    kor::win::clear_file_faults();
    kor::interp::unload_program();
    kor::win::initialise_drives();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    InterpTest::TearDown();
  }
  std::filesystem::path dir_;
  std::vector<std::string> boxes_;
};

TEST_F(ProgramLoaderFile, LoadsFromItsFile) {
  // The name is given in lower case and without an extension; the loader has to make SAMPLE.KVP of
  // it.
  ASSERT_EQ(kor::interp::load_program("sample"), 0);
  EXPECT_TRUE(boxes_.empty());
  ASSERT_TRUE(kor::interp::g_program);
  EXPECT_EQ(kor::interp::g_program->file_name, "SAMPLE.KVP");
  ASSERT_EQ(kor::interp::g_program->procedures.size(), 1u);
  EXPECT_STREQ(kor::interp::g_program->procedures[0].name, "P");
}

TEST_F(ProgramLoaderFile, AFailingOrShortReadGivesTheBoxOfItsStep) {
  struct Case {
    const char* step;
    // Read 1 is the whole file, reads 2 to 6 are header, pool, symbols, procedures and code. Each
    // fault field holds one number, so one kind spoils read 1 and the other the step under test:
    // fail_read 1 with short_read 3 cuts the pool.
    kor::win::FileFaults faults;
    const char* box;  // empty: no box
  };
  // The file is read whole at first; when that read fails or comes up short,
  // it is read again step by step: header, pool, symbols, procedures, code.
  const Case cases[] = {
      {"open", {.fail_open = 1}, "File cannot be opened"},
      {"header short", {.fail_read = 1, .short_read = 2}, "File read error"},
      {"header fails", {.fail_read = 2, .short_read = 1}, "File read error"},
      {"pool short", {.fail_read = 1, .short_read = 3}, "Not a valid program file"},
      {"symbols short", {.fail_read = 1, .short_read = 4}, "Incomplete expression or missing data"},
      {"procedures fail", {.fail_read = 5, .short_read = 1}, "Required item missing or operation failed"},
      {"code short", {.fail_read = 1, .short_read = 6}, ""},
  };
  for (const Case& c : cases) {
    boxes_.clear();
    kor::ui::reset_console();
    kor::win::set_file_faults(c.faults);
    // The code is 79 whichever step fails; the step shows in the box alone.
    EXPECT_EQ(kor::interp::load_program("SAMPLE"), 79) << c.step;
    kor::win::clear_file_faults();
    EXPECT_FALSE(kor::interp::g_program) << c.step;
    // A short code part brings up no box, so the console message is the one sign of it.
    if (*c.box) {
      ASSERT_EQ(boxes_.size(), 1u) << c.step;
      EXPECT_EQ(boxes_[0], std::string("!!!Fehler !!!|") + c.box + ". \nFile SAMPLE.KVP") << c.step;
    } else {
      EXPECT_TRUE(boxes_.empty()) << c.step;
    }
    EXPECT_NE(kor::ui::screen_text(kor::ui::console()).find("The overlay file SAMPLE.KVP does not exist."),
              std::string::npos)
        << c.step;
  }
  // The same file loads once the faults are gone.
  EXPECT_EQ(kor::interp::load_program("SAMPLE"), 0);
}

TEST_F(ProgramLoaderFile, OneReadOfTheWholeFileAndTheStepsWhenItFails) {
  // A whole read that fails or comes up short leaves the steps to read it.
  for (kor::win::FileFaults faults :
       {kor::win::FileFaults{.fail_read = 1}, kor::win::FileFaults{.short_read = 1}}) {
    // Setting faults starts the counters again, which is why the second round expects 6 reads too
    // and not 12.
    kor::win::set_file_faults(faults);
    EXPECT_EQ(kor::interp::load_program("SAMPLE"), 0);
    EXPECT_EQ(kor::win::file_operation_counts().reads, 6);  // the whole file, then the five steps
    kor::win::clear_file_faults();
    ASSERT_TRUE(kor::interp::g_program);
    EXPECT_STREQ(kor::interp::g_program->procedures[0].name, "P");
  }
  EXPECT_TRUE(boxes_.empty());
  // An empty set of faults injects nothing but still restarts the counters, so the single read and
  // open below belong to this load.
  kor::win::set_file_faults({});
  EXPECT_EQ(kor::interp::load_program("SAMPLE"), 0);
  EXPECT_EQ(kor::win::file_operation_counts().reads, 1);
  EXPECT_EQ(kor::win::file_operation_counts().opens, 1);
}

// Here the file itself is too short, with no injected faults, and the outcome must match that of
// the failing steps: code 79, no program, the same boxes and the console message.
TEST_F(ProgramLoaderFile, ACutFileGivesTheBoxOfTheMissingPart) {
  const auto good = sample();
  const uint32_t pool_end = u32(good, 14);
  const uint32_t symbol_offset = u32(good, 6);
  struct Case {
    const char* what;
    size_t keep;      // bytes kept
    const char* box;  // empty: no box
  };
  const Case cases[] = {
      {"empty file", 0, "File read error"},
      {"short header", 20, "File read error"},
      {"pool cut off", pool_end, "Not a valid program file"},
      {"symbol table cut off", symbol_offset + 5, "Incomplete expression or missing data"},
      {"code shorter than code_size", good.size() - 2, ""},
  };
  for (const Case& c : cases) {
    // Truncating matters, since the file of the case before may be longer than this one.
    std::ofstream(dir_ / "SAMPLE.KVP", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(c.keep));
    boxes_.clear();
    kor::ui::reset_console();
    EXPECT_EQ(kor::interp::load_program("SAMPLE"), 79) << c.what;
    EXPECT_FALSE(kor::interp::g_program) << c.what;
    if (*c.box) {
      ASSERT_EQ(boxes_.size(), 1u) << c.what;
      EXPECT_EQ(boxes_[0], std::string("!!!Fehler !!!|") + c.box + ". \nFile SAMPLE.KVP") << c.what;
    } else {
      EXPECT_TRUE(boxes_.empty()) << c.what;
    }
    EXPECT_NE(kor::ui::screen_text(kor::ui::console()).find("The overlay file SAMPLE.KVP does not exist."),
              std::string::npos)
        << c.what;
  }
}

}  // namespace

namespace {

class CallArgumentsTest : public kor::testing::InterpTest {};

TEST_F(CallArgumentsTest, ACountBeyondTheStackTakesNoFrame) {
  using namespace kor::interp;
  auto bytes = sample();
  auto r = parse_image(bytes, 0);
  ASSERT_TRUE(r.image);
  // The image is installed without load_program, so the view and the interpreter state have to be
  // set up by the two calls that follow. After the move r.image is empty, and the entry is read
  // through g_program.
  g_program = std::move(r.image);
  refresh_program_view();
  reset_interpreter_for_load();
  const uint16_t entry = g_program->procedures[0].entry;
  // Two values on the stack, a call that claims five arguments: corrupt
  // code, and neither a procedure frame nor a file frame is left behind.
  push_integer(1);
  push_integer(2);
  g_call_argument_count = 5;
  expect_error(44, [&] { enter_procedure(entry); });
  EXPECT_EQ(g_frame_depth, 0);
  push_integer(1);
  // One value is on the stack and three are claimed. The file named does not exist, yet error 44
  // is expected, so the bad count has to be what stops the call.
  g_call_argument_count = 3;
  std::strcpy(g_clauses.file_name_1, "NOSUCH.KVP");
  expect_error(44, [&] { run_program_file(); });
  EXPECT_EQ(g_file_depth, 0);
  // A count that fits: the arguments start below the top.
  push_integer(7);
  push_integer(8);
  push_integer(9);
  // With 7, 8 and 9 at positions 0 to 2 and two arguments claimed, the base is 3 - 2 = 1, so the
  // arguments are 8 and 9. This also shows that the failed calls above left nothing on the stack.
  g_call_argument_count = 2;
  enter_procedure(entry);
  ASSERT_EQ(g_frame_depth, 1);
  EXPECT_EQ(g_frames[0].arguments.base, 1);
  EXPECT_EQ(g_frames[0].arguments.count, 2);
  // Entering the procedure uses up the count; -1 keeps it from being applied to a later call.
  EXPECT_EQ(g_call_argument_count, -1);
  // The procedure never runs to its RETURN here, so its frame is dropped by hand before the
  // program goes.
  g_frame_depth = 0;
  unload_program();
}

}  // namespace
