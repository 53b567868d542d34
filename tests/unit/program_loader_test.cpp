#include <gtest/gtest.h>

#include "compiler/compiler.h"
#include "interp/program.h"

using kor::interp::parse_image;

namespace {

std::vector<uint8_t> sample() {
  return kor::compiler::compile_program("x = 1\n? x\nPROCEDURE p\nRETURN\n", "SAMPLE");
}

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

TEST(ProgramLoader, CorruptFilesGiveTheLoaderErrors) {
  auto good = sample();
  struct Case {
    const char* what;
    size_t keep;  // bytes kept
    int error;
  };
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
  bytes[symbol_offset] = 0xF0;
  bytes[symbol_offset + 1] = 0xFF;
  auto r = parse_image(bytes, 0);
  ASSERT_TRUE(r.image);
  ASSERT_NE(r.image->symbols[0].name, nullptr);
  EXPECT_STREQ(r.image->symbols[0].name, "");
}

}  // namespace
