// A report and a label layout packed here byte by byte, compiled by korc's
// compiler, and read back from the program's code as the run-time system
// reads its definitions: the compiler and the reader agree on every field.
#include "db/form_definitions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "interp/instructions.h"
#include "interp/program_file.h"

namespace {

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A report layout: texts 0 "Title;Sub", 1 "NAME", 2 "Who", 3 "QTY",
// 4 "Qty;n", 5 "REGION", 6 "Region"; two columns; a group with a heading.
std::vector<uint8_t> report_file() {
  std::vector<uint8_t> b(1990, 0);
  put16(b, 0, 2);
  put16(b, 1988, 2);
  const char* texts[] = {"Title;Sub", "NAME", "Who", "QTY", "Qty;n", "REGION", "Region"};
  size_t pool = 0;
  for (int n = 0; n < 7; ++n) {
    size_t len = std::strlen(texts[n]) + 1;
    put16(b, 4 + 2 * n, static_cast<uint16_t>(len));
    put16(b, 114 + 2 * n, static_cast<uint16_t>(pool));
    std::memcpy(&b[224 + pool], texts[n], len);
    pool += len;
  }
  put16(b, 2, static_cast<uint16_t>(pool));
  // Column 1 in slot 1 (slot 0 is never used), column 2 in slot 2.
  size_t c1 = 1664 + 12, c2 = 1664 + 24;
  put16(b, c1, 12);
  b[c1 + 5] = 'N';
  put16(b, c1 + 6, 0);
  put16(b, c1 + 8, 1);
  put16(b, c1 + 10, 2);
  put16(b, c2, 6);
  b[c2 + 5] = 'Y';
  put16(b, c2 + 6, 2);
  put16(b, c2 + 8, 3);
  put16(b, c2 + 10, 4);
  const uint16_t params[] = {0, 5, 0xFFFF, 6, 0xFFFF, 60, 40, 3, 1, 2};
  for (int i = 0; i < 10; ++i) put16(b, 1964 + 2 * i, params[i]);
  b[1984] = 'N';  // double spacing
  b[1985] = 'Y';  // summary
  b[1986] = 'N';  // new page after group
  b[1987] = 2;    // eject after
  return b;
}

std::vector<uint8_t> label_file() {
  std::vector<uint8_t> b(1034, ' ');
  b[0] = 2;
  b[1033] = 2;
  const uint16_t numbers[] = {3, 30, 4, 2, 1, 2};
  for (int i = 0; i < 6; ++i) put16(b, 61 + 2 * i, numbers[i]);
  std::memcpy(&b[73], "NAME", 4);
  std::memcpy(&b[73 + 120], "CITY", 4);  // line 2 stays blank
  return b;
}

// The code words of a compiled program and the definition positions its
// REPORT FORM and LABEL FORM statements push.
struct Compiled {
  std::vector<uint16_t> code;
  std::vector<size_t> positions;
};

Compiled compile(const std::string& source) {
  std::vector<uint8_t> image =
      kor::compiler::compile_program(source, "T", nullptr, [](const std::string& name) {
        if (name == "T.FRM") return std::optional<std::vector<uint8_t>>(report_file());
        if (name == "T.LBL") return std::optional<std::vector<uint8_t>>(label_file());
        return std::optional<std::vector<uint8_t>>();
      });
  kor::interp::ProgramHeader h;
  std::memcpy(&h, image.data(), sizeof h);
  size_t off = static_cast<size_t>(static_cast<int16_t>(h.code_offset.get()));
  Compiled c;
  c.code.resize(h.code_size.get() / 2);
  for (size_t i = 0; i < c.code.size(); ++i)
    c.code[i] = static_cast<uint16_t>(image[off + 2 * i] | (image[off + 2 * i + 1] << 8));
  for (size_t i = 0; i + 4 < c.code.size(); ++i)
    if (c.code[i] == kor::interp::item::kInteger && c.code[i + 2] == kor::interp::item::kFlagWord &&
        (c.code[i + 4] == kor::interp::op::kReportForm || c.code[i + 4] == kor::interp::op::kLabelForm))
      c.positions.push_back(c.code[i + 1]);
  return c;
}

// The items of the block at word i, without its mark, length and end item.
std::vector<uint16_t> items(const std::vector<uint16_t>& code, size_t i) {
  return std::vector<uint16_t>(code.begin() + static_cast<long>(i) + 2,
                               code.begin() + static_cast<long>(i) + 1 + code[i + 1] - 1);
}

TEST(FormDefinitions, TheCompiledReportReadsBackAsLaidOut) {
  Compiled c = compile("REPORT FORM t\n");
  ASSERT_EQ(c.positions.size(), 1u);
  auto r = kor::db::read_report_definition(c.code.data(), c.code.size(), c.positions[0]);
  ASSERT_TRUE(r);
  const kor::db::ReportDefinition& d = r->layout;
  EXPECT_EQ(d.page_heading, (std::vector<std::string>{"Title", "Sub"}));
  EXPECT_TRUE(d.has_group);
  EXPECT_FALSE(d.has_subgroup);
  EXPECT_EQ(d.group_heading, "Region");
  EXPECT_EQ(d.page_width, 60);
  EXPECT_EQ(d.lines_per_page, 40);
  EXPECT_EQ(d.left_margin, 3);
  EXPECT_EQ(d.right_margin, 1);
  EXPECT_FALSE(d.double_spacing);
  EXPECT_TRUE(d.summary);
  EXPECT_FALSE(d.new_page_after_group);
  EXPECT_FALSE(d.eject_before);
  EXPECT_TRUE(d.eject_after);
  ASSERT_EQ(d.columns.size(), 2u);
  EXPECT_EQ(d.columns[0].width, 12);
  EXPECT_FALSE(d.columns[0].totalled);
  EXPECT_EQ(d.columns[0].heading, std::vector<std::string>{"Who"});
  EXPECT_EQ(d.columns[1].width, 6);
  EXPECT_TRUE(d.columns[1].totalled);
  EXPECT_EQ(d.columns[1].decimals, 2);
  EXPECT_EQ(d.columns[1].heading, (std::vector<std::string>{"Qty", "n"}));
  // Each expression is one variable read.
  ASSERT_EQ(r->column_blocks.size(), 2u);
  for (size_t b : {r->group_block, r->column_blocks[0], r->column_blocks[1]}) {
    std::vector<uint16_t> it = items(c.code, b);
    ASSERT_EQ(it.size(), 2u);
    EXPECT_EQ(it[0], kor::interp::item::kSymbol);
  }
}

TEST(FormDefinitions, TheCompiledLabelReadsBackAsLaidOut) {
  Compiled c = compile("LABEL FORM t\nREPORT FORM t\nLABEL FORM T.LBL\n");
  ASSERT_EQ(c.positions.size(), 3u);
  EXPECT_EQ(c.positions[0], c.positions[2]);  // one definition for both statements
  auto l = kor::db::read_label_definition(c.code.data(), c.code.size(), c.positions[0]);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->layout.lines_per_label, 3);
  EXPECT_EQ(l->layout.width, 30);
  EXPECT_EQ(l->layout.left_margin, 4);
  EXPECT_EQ(l->layout.lines_between, 2);
  EXPECT_EQ(l->layout.spaces_between, 1);
  EXPECT_EQ(l->layout.across, 2);
  ASSERT_EQ(l->line_blocks.size(), 3u);
  EXPECT_EQ(items(c.code, l->line_blocks[0])[0], kor::interp::item::kSymbol);
  EXPECT_EQ(items(c.code, l->line_blocks[1])[0], kor::interp::item::kPoolString);  // the blank line: ""
  EXPECT_EQ(items(c.code, l->line_blocks[2])[0], kor::interp::item::kSymbol);
  // The report is not read as a label, nor the label as a report past its end.
  EXPECT_TRUE(kor::db::read_report_definition(c.code.data(), c.code.size(), c.positions[1]));
}

TEST(FormDefinitions, DefinitionsLeavingTheCodeAreRefused) {
  Compiled c = compile("REPORT FORM t\nLABEL FORM t\n");
  ASSERT_EQ(c.positions.size(), 2u);
  std::vector<uint16_t> code = c.code;
  // Cut short, the definitions lose their texts or blocks.
  EXPECT_FALSE(kor::db::read_report_definition(code.data(), c.positions[0] + 30, c.positions[0]));
  EXPECT_FALSE(kor::db::read_label_definition(code.data(), code.size() - 3, c.positions[1]));
  // A column expression offset that points at no block.
  std::vector<uint16_t> bad = code;
  size_t table = c.positions[0] + bad[c.positions[0] + 23] / 2;
  bad[table + 5] = 0xFFF0;
  EXPECT_FALSE(kor::db::read_report_definition(bad.data(), bad.size(), c.positions[0]));
  // Seventeen lines per label.
  bad = code;
  bad[c.positions[1] + 1] = 17;
  EXPECT_FALSE(kor::db::read_label_definition(bad.data(), bad.size(), c.positions[1]));
  EXPECT_FALSE(kor::db::read_report_definition(code.data(), code.size(), code.size() - 2));
}

}  // namespace
