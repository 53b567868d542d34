// The report layout file (.FRM) that REPORT FORM names, as the classic report
// designer writes it: 1,990 bytes, little-endian words.
//
//   offset  size  meaning
//   0       2     file signature, 2
//   2       2     end of the used part of the text pool
//   4       110   55 text lengths, each counting the NUL that ends the text
//   114     110   55 text offsets into the text pool
//   224     1440  the text pool: expressions and headings, NUL-terminated
//   1664    300   25 column slots of 12 bytes (FrmColumn); slot 0 is never
//                 used, column k (from 1) is slot k, so at most 24 columns
//   1964    24    the parameter block (FrmParameters)
//   1988    2     file signature again, 2
//
// Texts are named by their number 0..54 in the two tables; 0xFFFF names no
// text.  A heading (the page heading, a column heading) holds up to four
// lines separated by ";".
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kor::compiler {

// A little-endian word of a layout file: no alignment, no padding.
struct Le16 {
  uint8_t bytes[2];
  constexpr uint16_t get() const { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }
};
static_assert(sizeof(Le16) == 2 && alignof(Le16) == 1);

inline constexpr int kFrmFileSize = 1990;
inline constexpr int kFrmTexts = 55;
inline constexpr int kFrmPoolSize = 1440;
inline constexpr int kFrmColumnSlots = 25;
inline constexpr int kFrmMaxColumns = kFrmColumnSlots - 1;
inline constexpr uint16_t kFrmNoText = 0xFFFF;
inline constexpr uint16_t kFrmSignature = 2;

#pragma pack(push, 1)
struct FrmColumn {
  Le16 width;         // 0: width in characters
  uint8_t unused[3];  // 2
  uint8_t totalled;   // 5: 'Y' when the column is totalled
  Le16 decimals;      // 6: decimals of numbers and totals
  Le16 contents;      // 8: text number of the column expression
  Le16 heading;       // 10: text number of the column heading
};

struct FrmParameters {
  Le16 page_heading;       // 0: text number of the page heading
  Le16 group;              // 2: text number of the group expression
  Le16 subgroup;           // 4: text number of the subgroup expression
  Le16 group_heading;      // 6: text number of the group heading
  Le16 subgroup_heading;   // 8: text number of the subgroup heading
  Le16 page_width;         // 10
  Le16 lines_per_page;     // 12
  Le16 left_margin;        // 14
  Le16 right_margin;       // 16
  Le16 columns;            // 18: number of columns
  uint8_t double_spacing;  // 20: 'Y' for double spacing
  uint8_t summary;         // 21: 'Y' for a summary report
  uint8_t group_eject;     // 22: 'Y' for a new page after each group
  uint8_t options;         // 23: bit 1 eject before the report, bit 2 after it
};

struct FrmFile {
  Le16 signature;                    // 0
  Le16 pool_used;                    // 2
  Le16 lengths[kFrmTexts];           // 4
  Le16 offsets[kFrmTexts];           // 114
  uint8_t pool[kFrmPoolSize];        // 224
  FrmColumn slots[kFrmColumnSlots];  // 1664
  FrmParameters parameters;          // 1964
  Le16 end_signature;                // 1988
};
#pragma pack(pop)

static_assert(sizeof(FrmColumn) == 12);
static_assert(sizeof(FrmParameters) == 24);
static_assert(sizeof(FrmFile) == kFrmFileSize);
static_assert(offsetof(FrmFile, pool) == 224 && offsetof(FrmFile, slots) == 1664 &&
              offsetof(FrmFile, parameters) == 1964);

// A report layout as read: texts as written in the file.
struct ReportLayout {
  struct Column {
    int width = 0;
    int decimals = 0;
    bool totalled = false;
    std::string contents;              // the column expression
    std::vector<std::string> heading;  // up to four lines
  };
  std::vector<std::string> page_heading;  // up to four lines
  std::string group, subgroup;            // expressions, empty for none
  std::string group_heading, subgroup_heading;
  int page_width = 0, lines_per_page = 0, left_margin = 0, right_margin = 0;
  bool double_spacing = false, summary = false, group_eject = false;
  bool eject_before = false, eject_after = false;
  std::vector<Column> columns;
};

// Reads a report layout; a file that is not one gives the reason in *error.
std::optional<ReportLayout> read_report_layout(const std::vector<uint8_t>& bytes, std::string* error);

// A heading text split into its lines at ";" (at most four; trailing blanks
// of each line dropped; an empty text has no lines).
std::vector<std::string> heading_lines(const std::string& text);

}  // namespace kor::compiler
