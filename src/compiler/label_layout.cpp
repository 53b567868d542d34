/*
 * Turns the bytes of a label form into a LabelLayout, or into a reason for refusing them. Size,
 * signatures and ranges are checked in that order, and the first failure ends the reading with no
 * layout. The reason has no subject ("is not...", "has..."), and *error is left alone on success.
 */
#include "compiler/label_layout.h"

#include <cstring>

namespace kor::compiler {

namespace {

// strnlen bounds the read because a text that fills its field has no NUL after it.
std::string field_text(const char* p, size_t size) {
  std::string s(p, strnlen(p, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

std::optional<LabelLayout> read_label_layout(const std::vector<uint8_t>& bytes, std::string* error) {
  if (bytes.size() != kLblFileSize) {
    *error = "is not a label form (" + std::to_string(bytes.size()) + " bytes, 1034 expected)";
    return std::nullopt;
  }
  // The packed struct is as long as the accepted input, so one copy fills every field.
  LblFile f;
  std::memcpy(&f, bytes.data(), sizeof f);
  if (f.signature != kLblSignature || f.end_signature != kLblSignature) {
    *error = "is not a label form (no signature 2 at its start and end)";
    return std::nullopt;
  }
  LabelLayout l;
  l.remarks = field_text(f.remarks, sizeof f.remarks);
  l.lines_per_label = f.lines_per_label.get();
  l.width = f.width.get();
  l.left_margin = f.left_margin.get();
  l.lines_between = f.lines_between.get();
  l.spaces_between = f.spaces_between.get();
  l.across = f.across.get();
  // Every label takes room across the page: a label of no width, or none
  // across, would print nothing while the records never advance.
  if (l.lines_per_label < 1 || l.lines_per_label > kLblLines) {
    *error = "has " + std::to_string(l.lines_per_label) + " lines per label (1 to 16)";
    return std::nullopt;
  }
  if (l.width < 1 || l.width > 255 || l.across < 1 || l.across > 255 || l.left_margin > 255 ||
      l.spaces_between > 255 || l.lines_between > 255) {
    *error = "has labels " + std::to_string(l.width) + " wide, " + std::to_string(l.across) +
             " across, margin " + std::to_string(l.left_margin) + ", " + std::to_string(l.spaces_between) +
             " spaces and " + std::to_string(l.lines_between) +
             " lines between (width and across 1 to 255, the rest at most 255)";
    return std::nullopt;
  }
  // The range check above keeps i inside the 16 slots. A blank line stays as an empty string, so
  // the list has exactly lines_per_label entries.
  for (int i = 0; i < l.lines_per_label; ++i) l.lines.push_back(field_text(f.lines[i], kLblLineSize));
  return l;
}

}  // namespace kor::compiler
