// SAVE TO and RESTORE FROM: the memory file.
//
// Memory file (".MEM"):
//   part          size   content
//   header        4      the bytes 0F FF FF FF
//   per variable  44     the variable row below
//   per variable  width  the value as text of exactly width characters
//   end           2      two zero bytes
//
// Variable row (the first 44 bytes of a variable record):
//   off size meaning
//   0   11   name, NUL-terminated, upper case
//   11  1    kind
//   12  2    width
//   14  1    decimals
//   15  1    flags (0x04 public)
//   16  1    balance ("3" for an array element)
//   17  1    work-area slot
//   18  4    left child   } pointers of the writing run; written as zero and
//   22  4    right child  } ignored when read
//   26  4    value pointer}
//   30  4    memo pointer }
//   34  2    owning symbol
//   36  8    value: Integer and Logical in the first word, Date in the first
//            4 bytes, Numeric as a double
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "interp/display.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/memvar_statements.h"
#include "interp/operators.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "win/dos_path.h"

namespace kor::interp {

namespace {

constexpr int kRowSize = 44;
const unsigned char kHeader[4] = {0x0F, 0xFF, 0xFF, 0xFF};

void put16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
uint16_t get16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void encode_row(const VariableRecord& r, unsigned char* row) {
  std::memset(row, 0, kRowSize);
  std::memcpy(row, r.name, 11);
  row[11] = r.kind;
  put16(row + 12, r.width);
  row[14] = r.decimals;
  row[15] = r.flags;
  row[16] = r.balance;
  row[17] = r.area;
  put16(row + 34, static_cast<uint16_t>(r.owner));
  std::memcpy(row + 36, &r.v, 8);
}

bool savable(const VariableRecord& r) {
  return r.in_use && r.name[0] && ((r.kind >= kInteger && r.kind <= kCharacter) || r.kind == kPicture);
}

int save_statement() {
  int mode = g_clauses.flag_word;
  char pattern[64] = {};
  if (mode != 0) {
    std::strncpy(pattern, pop_string(), sizeof pattern - 1);
    for (char* p = pattern; *p; ++p) *p = static_cast<char>(std::toupper((unsigned char)*p));
  }
  std::string path = kor::win::host_path_for_create(g_clauses.file_name_1);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return 0;  // a file that cannot be created ends the statement
  out.write(reinterpret_cast<const char*>(kHeader), 4);
  std::vector<char> text;
  for (int i = 0; i < g_memory.count(); ++i) {
    const VariableRecord& r = g_memory.record(i);
    if (!savable(r)) continue;
    if (mode == 2 && !wildcard_match(r.name, pattern, WildcardTail::StarMatchesEmpty)) continue;
    if (mode == 3 && wildcard_match(r.name, pattern, WildcardTail::StarMatchesEmpty)) continue;
    if (r.kind == kPicture) continue;  // picture data is written by the picture layer
    unsigned char row[kRowSize];
    encode_row(r, row);
    out.write(reinterpret_cast<const char*>(row), kRowSize);
    text.assign(r.width + 2, ' ');
    variable_value_text(r, text.data(), r.width);
    size_t n = std::strlen(text.data());
    for (size_t k = n; k < r.width; ++k) text[k] = ' ';
    out.write(text.data(), r.width);
  }
  out.write("\0\0", 2);
  return 0;
}

// Stores a value text into a variable of its restored kind.
int store_text(VariableRecord& rec, const char* text) {
  Value v;
  switch (rec.kind) {
    case kInteger: {
      double d = parse_number_text(text);
      if (d >= -32768 && d <= 32767) {
        v.kind = kInteger;
        v.i = static_cast<int16_t>(d);
      } else {
        v.kind = kNumeric;
        v.num = d;
      }
      break;
    }
    case kNumeric:
      v.kind = kNumeric;
      v.num = parse_number_text(text);
      break;
    case kLogical:
      v.kind = kLogical;
      v.i = (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y') ? 1 : 0;
      break;
    case kDate: {
      bool valid = false;
      int32_t d = parse_date_text(text, &valid);
      bool blank = true;
      for (const char* p = text; *p; ++p)
        if (*p != ' ' && *p != '.' && *p != '/' && *p != '-') blank = false;
      if (!valid && !blank) return 74;
      v.kind = kDate;
      v.date = valid ? d : 0;
      break;
    }
    case kCharacter:
      v.kind = kCharacter;
      v.str = text;
      break;
    default: return 99;
  }
  uint16_t width = rec.width;
  uint8_t decimals = rec.decimals;
  int err = assign_value(rec, v);
  rec.width = rec.kind == kCharacter ? rec.width : width;
  rec.decimals = decimals;
  return err;
}

int restore_statement() {
  auto path = kor::win::resolve_existing(g_clauses.file_name_1);
  std::ifstream in;
  if (path) in.open(*path, std::ios::binary);
  if (!path || !in) raise_error(79);
  if (g_clauses.flag_word == 0) g_memory.release_above_mark(0, 1, nullptr, true);
  unsigned char header[4];
  if (!in.read(reinterpret_cast<char*>(header), 4) || std::memcmp(header, kHeader, 4) != 0) raise_error(70);
  std::vector<char> text;
  for (;;) {
    unsigned char row[kRowSize];
    if (!in.read(reinterpret_cast<char*>(row), kRowSize) || row[0] == 0) break;
    char name[11];
    std::memcpy(name, row, 10);
    name[10] = '\0';
    int kind = row[11];
    uint16_t width = get16(row + 12);
    uint8_t decimals = row[14];
    VariableRecord* rec = g_memory.find(name);
    if (!rec) rec = g_memory.create(name, -1);
    if (rec->kind != kind || (kind == kCharacter && rec->width != width)) {
      rec->clear_value();
      rec->kind = static_cast<uint8_t>(kind);
    }
    rec->width = width;
    rec->decimals = decimals;
    rec->flags = static_cast<uint8_t>((rec->flags & ~kFlagPublic) | (row[15] & kFlagPublic));
    forget_cached_record(rec);
    rec->owner = -1;
    text.assign(width + 1, '\0');
    if (!in.read(text.data(), width)) raise_error(79);
    int err = store_text(*rec, text.data());
    if (err) raise_error(err);
  }
  return 0;
}

}  // namespace

void register_memory_file_statements() {
  set_statement_handler(100, restore_statement);
  set_statement_handler(102, save_statement);
}

}  // namespace kor::interp
