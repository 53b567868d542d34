/*
 * Turns the bytes of a report form into a ReportLayout, or into a reason for refusing them. The
 * parameter block and the column slots name their texts by number, and frm_text follows a number
 * through the length and offset tables into the pool. Headings are then split or trimmed, while
 * expressions are kept as stored. The first failure ends the reading, so no partly filled layout
 * is returned.
 */
#include "compiler/report_layout.h"

#include <cstring>

namespace kor::compiler {

namespace {

// Other bytes, a blank or zero among them, count as no.
bool affirmative(uint8_t c) {
  return c == 'Y' || c == 'y' || c == 'T' || c == 't';
}

// Leading blanks stay, so an indented heading keeps its indent.
std::string trim_right(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Text number n of the file: its bytes up to the NUL or the end of its
// length; false when the number or its place lies outside the tables.
bool frm_text(const FrmFile& f, uint16_t n, std::string* out, std::string* error, const std::string& what) {
  // The caller reuses one string for several headings; without this, a column with no heading
  // would take over the text read before it.
  out->clear();
  if (n == kFrmNoText) return true;
  if (n >= kFrmTexts) {
    *error = what + " names text " + std::to_string(n) + " of 55";
    return false;
  }
  size_t length = f.lengths[n].get(), offset = f.offsets[n].get();
  if (length == 0) return true;
  // The end may touch the pool's end: offset 1430 with length 10 gives 1440 and passes, 1431 does
  // not. The sum is made in size_t, so two 16-bit values cannot wrap.
  if (offset >= kFrmPoolSize || offset + length > kFrmPoolSize) {
    *error = what + " lies outside the text pool";
    return false;
  }
  const char* p = reinterpret_cast<const char*>(f.pool + offset);
  // The length normally counts the closing NUL, which must not enter the string; a text without
  // one stops at its length.
  out->assign(p, strnlen(p, length));
  return true;
}

}  // namespace

std::vector<std::string> heading_lines(const std::string& text) {
  std::vector<std::string> lines;
  // A text of blanks alone has no lines, but an empty part between others counts: "A;;B" gives
  // "A", "" and "B".
  if (trim_right(text).empty()) return lines;
  size_t start = 0;
  // Parts after the fourth are dropped: "A;B;C;D;E" ends with "D". A closing ";" adds an empty
  // line while there is room for it.
  while (lines.size() < 4) {
    size_t semi = text.find(';', start);
    lines.push_back(
        trim_right(text.substr(start, semi == std::string::npos ? std::string::npos : semi - start)));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return lines;
}

std::optional<ReportLayout> read_report_layout(const std::vector<uint8_t>& bytes, std::string* error) {
  if (bytes.size() != kFrmFileSize) {
    *error = "is not a report form (" + std::to_string(bytes.size()) + " bytes, 1990 expected)";
    return std::nullopt;
  }
  FrmFile f;
  std::memcpy(&f, bytes.data(), sizeof f);
  if (f.signature.get() != kFrmSignature || f.end_signature.get() != kFrmSignature) {
    *error = "is not a report form (no signature 2 at its start and end)";
    return std::nullopt;
  }
  const FrmParameters& p = f.parameters;
  ReportLayout r;
  // This must be checked before the column loop, which uses the count as an index into the 25
  // slots. Zero columns is accepted and gives an empty list.
  int columns = p.columns.get();
  if (columns > kFrmMaxColumns) {
    *error = "has " + std::to_string(columns) + " columns (at most 24)";
    return std::nullopt;
  }
  std::string text;
  if (!frm_text(f, p.page_heading.get(), &text, error, "the page heading")) return std::nullopt;
  r.page_heading = heading_lines(text);
  if (!frm_text(f, p.group.get(), &r.group, error, "the group expression") ||
      !frm_text(f, p.subgroup.get(), &r.subgroup, error, "the subgroup expression") ||
      !frm_text(f, p.group_heading.get(), &r.group_heading, error, "the group heading") ||
      !frm_text(f, p.subgroup_heading.get(), &r.subgroup_heading, error, "the subgroup heading"))
    return std::nullopt;
  r.group_heading = trim_right(r.group_heading);
  r.subgroup_heading = trim_right(r.subgroup_heading);
  r.page_width = p.page_width.get();
  r.lines_per_page = p.lines_per_page.get();
  r.left_margin = p.left_margin.get();
  r.right_margin = p.right_margin.get();
  if (r.page_width > 255 || r.left_margin > 255 || r.right_margin > 255 || r.lines_per_page > 255) {
    *error = "has a page of " + std::to_string(r.page_width) + " columns by " +
             std::to_string(r.lines_per_page) + " lines, margins " + std::to_string(r.left_margin) + " and " +
             std::to_string(r.right_margin) + " (at most 255 each)";
    return std::nullopt;
  }
  r.double_spacing = affirmative(p.double_spacing);
  r.summary = affirmative(p.summary);
  r.group_eject = affirmative(p.group_eject);
  // The two bits are independent: 3 ejects both before and after the report.
  r.eject_before = (p.options & 1) != 0;
  r.eject_after = (p.options & 2) != 0;
  for (int k = 1; k <= columns; ++k) {
    const FrmColumn& c = f.slots[k];
    ReportLayout::Column col;
    col.width = c.width.get();
    col.decimals = c.decimals.get();
    col.totalled = affirmative(c.totalled);
    std::string what = "column " + std::to_string(k);
    // Both values come from unsigned words, so no test for negative decimals is needed.
    if (col.width < 1 || col.width > 255 || col.decimals > 15) {
      *error = what + " has width " + std::to_string(col.width) + " and " + std::to_string(col.decimals) +
               " decimals (1 to 255, at most 15)";
      return std::nullopt;
    }
    if (!frm_text(f, c.contents.get(), &col.contents, error, what + "'s expression") ||
        !frm_text(f, c.heading.get(), &text, error, what + "'s heading"))
      return std::nullopt;
    col.heading = heading_lines(text);
    r.columns.push_back(std::move(col));
  }
  return r;
}

}  // namespace kor::compiler
