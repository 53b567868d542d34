/*
 * Finds the report and label definitions in compiled code words and prints them as readable text
 * on standard output. find_form_positions collects their word positions from the statements that
 * name them; dump_form reads one position through a Definition, whose bounded reads the other
 * helpers share. The helpers print while they decode and return false on a fault, but dump_report
 * and dump_label carry on with the next item and combine the results, so one bad text does not cut
 * the listing short. Offsets stored in a definition count bytes while Definition is indexed by
 * words, hence the halving.
 */
#include "compiler/form_dump.h"

#include <cstdio>

#include "interp/instructions.h"

namespace kor::compiler {

namespace {

namespace ki = kor::interp;

// Marks an unused offset slot. It cannot clash with a real one, since emit_form writes offsets as
// twice a word count and they are therefore even.
constexpr uint16_t kAbsent = 0xFFFF;

FILE* out() {
  return stdout;
}

// A definition's words, every read checked against its length.
class Definition {
 public:
  // A position past the code, or a length that would run past it, leaves length 0; has() is then
  // false for every index and at() gives 0.
  Definition(const uint16_t* code, size_t words, size_t pos) : code_(code + pos) {
    length_ = pos < words ? code_[0] : 0;
    if (pos + length_ > words) length_ = 0;
  }
  size_t length() const { return length_; }
  bool has(size_t word) const { return word < length_; }
  uint16_t at(size_t word) const { return has(word) ? code_[word] : 0; }
  // The NUL-terminated text at byte offset off of the text base.
  bool text(size_t base, uint16_t off, std::string* s) const {
    s->clear();
    // Characters are packed low byte first: "AB" is the word 0x4241 followed by a zero word.
    // Leaving the definition before a NUL is found ends the loop with false.
    for (size_t b = base + off;; ++b) {
      if (!has(b / 2)) return false;
      uint16_t w = code_[b / 2];
      char c = static_cast<char>(b % 2 ? w >> 8 : w & 0xFF);
      if (c == 0) return true;
      *s += c;
    }
  }
  const uint16_t* words() const { return code_; }

 private:
  const uint16_t* code_;
  size_t length_;
};

// The items of the expression block at byte offset off of the text base.
bool list_block(const Definition& d, size_t base, uint16_t off, const DumpNames& names) {
  // Prints the items on the current line without a newline; the caller ends the line, also after a
  // fault.
  if (off % 2 || base % 2) {
    std::fprintf(out(), " (not on a word)");
    return false;
  }
  size_t i = (base + off) / 2;
  if (!d.has(i + 1) || d.at(i) != ki::kBlockMark) {
    std::fprintf(out(), " (no expression block)");
    return false;
  }
  // The length word counts itself and the end item but not the mark. A mark at word 40 with length
  // 4 covers words 40 to 44, so end is 45.
  size_t end = i + 1 + d.at(i + 1);
  if (!d.has(end - 1) || d.at(i + 1) < 2) {
    std::fprintf(out(), " (block runs past the definition)");
    return false;
  }
  for (i += 2; i < end; ++i) {
    uint16_t c = d.at(i);
    // The end item has to be the block's last word; meeting it earlier means that the length and
    // the contents disagree.
    if (c == ki::kEndItem) {
      if (i + 1 != end) {
        std::fprintf(out(), " (end item inside the block)");
        return false;
      }
      return true;
    }
    const ki::Instruction* row = ki::find_instruction(c);
    if (!row || row->kind != ki::InstructionKind::Expression) {
      std::fprintf(out(), " ?%u", c);
      return false;
    }
    std::fprintf(out(), " %s", row->name);
    int n = row->operands == ki::Operands::Word     ? 1
            : row->operands == ki::Operands::Words2 ? 2
            : row->operands == ki::Operands::Words4 ? 4
                                                    : 0;
    // These operands have no fixed word count here, so the start of the next item is unknown and
    // the walk has to stop.
    if (row->operands == ki::Operands::Text || row->operands == ki::Operands::Block) {
      std::fprintf(out(), " (not listed here)");
      return false;
    }
    // The last operand must still lie inside the block. With end 45, an item at word 43 may take
    // one operand word but not two.
    if (i + n >= end) {
      std::fprintf(out(), " (operands run past the block)");
      return false;
    }
    // Pool and symbol operands are resolved through names; other words are shown signed, so 0xFFFF
    // prints as -1.
    for (int k = 0; k < n; ++k) {
      uint16_t w = d.at(++i);
      if (c == ki::item::kPoolString)
        std::fprintf(out(), " \"%s\"", names.pool_text(w).c_str());
      else if (c == ki::item::kPoolDouble)
        std::fprintf(out(), " %g", names.pool_double(w));
      else if (c == ki::item::kSymbol || c == ki::item::kRef)
        std::fprintf(out(), " %s", names.symbol_name(w).c_str());
      else
        std::fprintf(out(), " %d", static_cast<int16_t>(w));
    }
  }
  std::fprintf(out(), " (no end item)");
  return false;
}

bool show_text(const Definition& d, size_t base, uint16_t off) {
  std::string s;
  if (!d.text(base, off, &s)) {
    std::fprintf(out(), " (text runs past the definition)");
    return false;
  }
  std::fprintf(out(), " \"%s\"", s.c_str());
  return true;
}

bool dump_report(const Definition& d, const DumpNames& names) {
  size_t table = d.at(23), base = d.at(24);
  int columns = d.at(16);
  // The table cannot start before byte 50, the end of the 25 header words. Two columns starting at
  // word 25 fill words 25 to 44, and word 45, where the text base follows, must exist too.
  if (table % 2 || table < 50 || !d.has(table / 2 + columns * 10) || base % 2) {
    std::fprintf(out(), "       (column table outside the definition)\n");
    return false;
  }
  bool ok = true;
  std::fprintf(out(), "       page %d wide, %d lines, margins %d and %d, %d column%s\n", d.at(12), d.at(13),
               d.at(14), d.at(15), columns, columns == 1 ? "" : "s");
  // Headings are filled from the front, so the first absent slot ends them.
  for (int i = 1; i <= 4 && d.at(i) != kAbsent; ++i) {
    std::fprintf(out(), "       page heading");
    // The call stands before && ok so that it still runs, and prints, after an earlier fault.
    ok = show_text(d, base, d.at(i)) && ok;
    std::fprintf(out(), "\n");
  }
  const char* level[] = {"group", "subgroup"};
  for (int g = 0; g < 2; ++g) {
    if (d.at(5 + g) == kAbsent) continue;
    std::fprintf(out(), "       %s:", level[g]);
    ok = list_block(d, base, d.at(5 + g), names) && ok;
    uint16_t heading = d.at(g == 0 ? 7 : 9);
    if (heading != kAbsent) {
      std::fprintf(out(), "  heading");
      ok = show_text(d, base, heading) && ok;
    }
    std::fprintf(out(), "\n");
  }
  std::string options;
  auto add = [&options](bool on, const char* what) {
    if (!on) return;
    if (!options.empty()) options += ", ";
    options += what;
  };
  // Words 17 and 18 hold the letters 'Y' or 'N', both nonzero, so they are compared with 'Y'; the
  // other options are plain 0 or 1.
  add(d.at(17) == 'Y', "double spacing");
  add(d.at(18) == 'Y', "summary");
  add(d.at(11) != 0, "new page after each group");
  add(d.at(20) != 0, "eject before");
  add(d.at(21) != 0, "eject after");
  std::fprintf(out(), "       options: %s\n", options.empty() ? "none" : options.c_str());
  for (int k = 0; k < columns; ++k) {
    // Word index of the column's entry: with the table at byte 50, the second column (k = 1)
    // starts at word 35.
    size_t e = table / 2 + 10 * k;
    std::fprintf(out(), "       column %d: width %d, decimals %d%s:", k + 1, d.at(e), d.at(e + 4),
                 d.at(e + 3) ? ", totalled" : "");
    ok = list_block(d, base, d.at(e + 5), names) && ok;
    std::fprintf(out(), "\n");
    for (int i = 0; i < 4; ++i) {
      if (d.at(e + 6 + i) == kAbsent) continue;
      std::fprintf(out(), "         heading %d", i + 1);
      ok = show_text(d, base, d.at(e + 6 + i)) && ok;
      std::fprintf(out(), "\n");
    }
  }
  return ok;
}

bool dump_label(const Definition& d, const DumpNames& names) {
  size_t base = d.at(23);
  int lines = d.at(1);
  // Words 7 to 22 give room for 16 line expressions; a 17th would read word 23, the text base, as
  // an expression offset.
  if (lines > 16) {
    std::fprintf(out(), "       (%d lines per label)\n", lines);
    return false;
  }
  std::fprintf(out(),
               "       %d lines per label, %d wide, margin %d, %d lines and %d spaces between, %d across\n",
               lines, d.at(2), d.at(3), d.at(4), d.at(5), d.at(6));
  bool ok = true;
  for (int i = 0; i < lines; ++i) {
    std::fprintf(out(), "       line %d:", i + 1);
    ok = list_block(d, base, d.at(7 + i), names) && ok;
    std::fprintf(out(), "\n");
  }
  return ok;
}

}  // namespace

FormPositions find_form_positions(const uint16_t* code, size_t words) {
  FormPositions p;
  size_t pos = 0;
  while (pos < words) {
    size_t len = code[pos];
    // A length below 2 would stall or misalign the walk, and one past the end would read outside
    // the code, so the search keeps what it has found and stops.
    if (len < 2 || pos + len > words) break;
    // Looks for five words in a row: Integer item, position, flag word item, flags, form opcode.
    // In a record at 10 with length 8, i runs from 11 to 13, so that code[i + 4] stays within word
    // 17.
    for (size_t i = pos + 1; i + 4 < pos + len; ++i) {
      if (code[i] != ki::item::kInteger || code[i + 2] != ki::item::kFlagWord) continue;
      if (code[i + 4] == ki::op::kReportForm) p.reports.insert(code[i + 1]);
      if (code[i + 4] == ki::op::kLabelForm) p.labels.insert(code[i + 1]);
    }
    pos += len;
  }
  return p;
}

size_t dump_form(const uint16_t* code, size_t words, size_t pos, bool report, const DumpNames& names) {
  Definition d(code, words, pos);
  // The fixed header sizes that emit_form writes. Checking them first puts the header words read
  // by dump_report and dump_label inside the definition.
  size_t header = report ? 25 : 24;
  if (d.length() < header) {
    std::fprintf(out(), "%5zu  %s definition that does not fit the code\n", pos, report ? "report" : "label");
    return 0;
  }
  std::fprintf(out(), "%5zu  %s definition [%zu]\n", pos, report ? "report" : "label", d.length());
  bool ok = report ? dump_report(d, names) : dump_label(d, names);
  return ok ? d.length() : 0;
}

}  // namespace kor::compiler
