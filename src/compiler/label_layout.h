// The label layout file (.LBL) that LABEL FORM names, as the classic label
// designer writes it: 1,034 bytes, little-endian words.
//
//   offset  size  meaning
//   0       1     file signature, 2
//   1       60    remarks (blank padded)
//   61      2     lines per label (1 to 16)
//   63      2     label width in characters
//   65      2     left margin
//   67      2     empty lines between labels
//   69      2     spaces between labels across
//   71      2     labels across
//   73      960   16 line texts of 60 bytes, blank padded: each an expression
//   1033    1     file signature again, 2
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compiler/report_layout.h"

namespace kor::compiler {

inline constexpr int kLblFileSize = 1034;
inline constexpr int kLblLines = 16;
inline constexpr int kLblLineSize = 60;
inline constexpr uint8_t kLblSignature = 2;

#pragma pack(push, 1)
struct LblFile {
  uint8_t signature;                    // 0
  char remarks[60];                     // 1
  Le16 lines_per_label;                 // 61
  Le16 width;                           // 63
  Le16 left_margin;                     // 65
  Le16 lines_between;                   // 67
  Le16 spaces_between;                  // 69
  Le16 across;                          // 71
  char lines[kLblLines][kLblLineSize];  // 73
  uint8_t end_signature;                // 1033
};
#pragma pack(pop)

static_assert(sizeof(LblFile) == kLblFileSize);
static_assert(offsetof(LblFile, lines_per_label) == 61 && offsetof(LblFile, lines) == 73);

struct LabelLayout {
  std::string remarks;
  int lines_per_label = 0, width = 0, left_margin = 0, lines_between = 0, spaces_between = 0, across = 0;
  std::vector<std::string> lines;  // lines_per_label expressions, trailing blanks dropped
};

// Reads a label layout; a file that is not one gives the reason in *error.
std::optional<LabelLayout> read_label_layout(const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace kor::compiler
