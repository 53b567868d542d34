/*
 * Turns the compiled report and label definitions in a program's code words into layout records,
 * plus the word indexes of their expression blocks. Both readers first check that the fixed part
 * lies inside the code, then work out the byte position of the text base and resolve offsets
 * against it through Words, which bounds the reads. A text that runs off the code or a position
 * without a whole block makes the read return nothing, so a caller never gets a half-filled
 * record.
 */
#include "db/form_definitions.h"

#include <string>

namespace kor::db {

namespace {

constexpr uint16_t kAbsent = 0xFFFF;
constexpr uint16_t kBlockMark = 10;
constexpr uint16_t kEndItem = 0xFFFE;

// Reads inside the code only.
class Words {
 public:
  Words(const uint16_t* code, size_t words) : code_(code), words_(words) {}
  bool has(size_t i) const { return i < words_; }
  // Past the end this gives 0, which looks like a real value, so the readers check the extent with
  // has() before they rely on it.
  uint16_t at(size_t i) const { return has(i) ? code_[i] : 0; }
  // The text at a byte position of the code.
  std::optional<std::string> text(size_t byte) const {
    std::string s;
    for (;; ++byte) {
      if (!has(byte / 2)) return std::nullopt;
      uint16_t w = code_[byte / 2];
      // The low byte of a word comes first: 0x4241 reads as "A", then "B". A text may therefore
      // start at an odd byte, unlike a block.
      char c = static_cast<char>(byte % 2 ? w >> 8 : w & 0xFF);
      if (c == 0) return s;
      s += c;
    }
  }
  // The word index of the block at a byte position, when a whole block
  // stands there.
  std::optional<size_t> block(size_t byte) const {
    if (byte % 2) return std::nullopt;
    size_t i = byte / 2;
    if (!has(i + 1) || code_[i] != kBlockMark || code_[i + 1] < 2) return std::nullopt;
    // The length counts its own word and the end item, hence the minimum of 2. With the mark at
    // word 6 and a length of 4, the block covers words 6 to 10 and the end item must be word 10.
    size_t end = i + 1 + code_[i + 1];
    if (!has(end - 1) || code_[end - 1] != kEndItem) return std::nullopt;
    return i;
  }

 private:
  const uint16_t* code_;
  size_t words_;
};

}  // namespace

std::optional<ReportDefinitionRecord> read_report_definition(const uint16_t* code, size_t words, size_t pos) {
  Words w(code, words);
  if (!w.has(pos + 24)) return std::nullopt;
  auto word = [&](size_t byte) { return w.at(pos + byte / 2); };
  // pos counts words but the stored offsets count bytes, so the start is doubled before they are
  // added.
  const size_t start = 2 * pos;
  const size_t table = start + word(46), base = start + word(48);
  ReportDefinitionRecord r;
  ReportDefinition& d = r.layout;
  for (size_t b = 2; b <= 8 && word(b) != kAbsent; b += 2) {
    std::optional<std::string> t = w.text(base + word(b));
    if (!t) return std::nullopt;
    d.page_heading.push_back(*t);
  }
  for (int g = 0; g < 2; ++g) {
    uint16_t expr = word(g == 0 ? 10 : 12), heading = word(g == 0 ? 14 : 18);
    // Without an expression there is no group, and its heading is not even looked at.
    if (expr == kAbsent) continue;
    std::optional<size_t> block = w.block(base + expr);
    if (!block) return std::nullopt;
    std::string text;
    if (heading != kAbsent) {
      std::optional<std::string> t = w.text(base + heading);
      if (!t) return std::nullopt;
      text = *t;
    }
    (g == 0 ? r.group_block : r.subgroup_block) = *block;
    (g == 0 ? d.has_group : d.has_subgroup) = true;
    (g == 0 ? d.group_heading : d.subgroup_heading) = text;
  }
  d.new_page_after_group = word(22) != 0;
  d.page_width = word(24);
  d.lines_per_page = word(26);
  d.left_margin = word(28);
  d.right_margin = word(30);
  d.double_spacing = word(34) == 'Y';
  d.summary = word(36) == 'Y';
  d.eject_before = word(40) != 0;
  d.eject_after = word(42) != 0;
  const int columns = word(32);
  // Checks the last word of the last entry once, so the loop can read freely. A table at byte 100
  // with 2 columns ends at word (100 + 40) / 2 - 1 = 69.
  if (table % 2 || (columns > 0 && !w.has((table + 20 * static_cast<size_t>(columns)) / 2 - 1)))
    return std::nullopt;
  for (int k = 0; k < columns; ++k) {
    size_t e = table / 2 + 10 * static_cast<size_t>(k);
    ReportColumn c;
    c.width = w.at(e);
    c.totalled = w.at(e + 3) != 0;
    c.decimals = w.at(e + 4);
    std::optional<size_t> block = w.block(base + w.at(e + 5));
    if (!block) return std::nullopt;
    for (int i = 0; i < 4; ++i) {
      if (w.at(e + 6 + i) == kAbsent) continue;
      std::optional<std::string> t = w.text(base + w.at(e + 6 + i));
      if (!t) return std::nullopt;
      // Grows only up to a line that is present: absent lines before it stay as empty strings,
      // absent lines after it add nothing.
      c.heading.resize(static_cast<size_t>(i) + 1);
      c.heading[static_cast<size_t>(i)] = *t;
    }
    d.columns.push_back(std::move(c));
    r.column_blocks.push_back(*block);
  }
  return r;
}

std::optional<LabelDefinitionRecord> read_label_definition(const uint16_t* code, size_t words, size_t pos) {
  Words w(code, words);
  if (!w.has(pos + 23)) return std::nullopt;
  LabelDefinitionRecord r;
  LabelDefinition& d = r.layout;
  d.lines_per_label = w.at(pos + 1);
  d.width = w.at(pos + 2);
  d.left_margin = w.at(pos + 3);
  d.lines_between = w.at(pos + 4);
  d.spaces_between = w.at(pos + 5);
  d.across = w.at(pos + 6);
  // Only words 7 to 22 hold line expressions; a 17th line would take word 23, the text base
  // offset, for one.
  if (d.lines_per_label > 16 || d.across < 1) return std::nullopt;
  const size_t base = 2 * pos + w.at(pos + 23);
  for (int i = 0; i < d.lines_per_label; ++i) {
    std::optional<size_t> block = w.block(base + w.at(pos + 7 + static_cast<size_t>(i)));
    if (!block) return std::nullopt;
    r.line_blocks.push_back(*block);
  }
  return r;
}

}  // namespace kor::db
