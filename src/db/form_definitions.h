// The report and label definitions that the compiler writes into a
// program's code, read back for REPORT FORM and LABEL FORM: the layout for
// the engines of report_engine.h and label_engine.h, and where the compiled
// expressions stand in the code.
//
// Report definition (16-bit words from the definition's start; "offset" is
// a byte offset from the text base, 0xFFFF where absent):
//   byte 2, 4, 6, 8   page heading lines (texts; the list ends at the first absent)
//   10, 12            group and subgroup expressions
//   14, 18            group and subgroup heading texts
//   22                non-zero: a new page after each group
//   24 .. 32          page width, lines per page, left and right margin, columns
//   34, 36            'Y': double spacing, summary
//   40, 42            non-zero: eject before, eject after the report
//   46, 48            byte offsets of the column table and the text base
//                     from the definition's start
// Column entry (20 bytes): 0 width, 6 non-zero when totalled, 8 decimals
// (the compiler's choice for a word the layout leaves free), 10 the column
// expression, 12..18 up to four heading lines.
// Label definition: word 1 lines per label (at most 16), 2 width, 3 left
// margin, 4 empty lines between, 5 spaces between, 6 across, 7..22 the line
// expressions, 23 the text base's byte offset.
// Texts are NUL-terminated; expressions are expression blocks (the word 10,
// a length word L, items and the end item).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "db/label_engine.h"
#include "db/report_engine.h"

namespace kor::db {

inline constexpr size_t kNoBlock = static_cast<size_t>(-1);

struct ReportDefinitionRecord {
  ReportDefinition layout;
  size_t group_block = kNoBlock, subgroup_block = kNoBlock;  // word indexes into the code
  std::vector<size_t> column_blocks;                         // one per column
};

struct LabelDefinitionRecord {
  LabelDefinition layout;
  std::vector<size_t> line_blocks;  // one per line
};

// The definition at word pos of code (words long); nothing when it does not
// lie inside the code or its offsets, texts or blocks leave it.
std::optional<ReportDefinitionRecord> read_report_definition(const uint16_t* code, size_t words, size_t pos);
std::optional<LabelDefinitionRecord> read_label_definition(const uint16_t* code, size_t words, size_t pos);

}  // namespace kor::db
