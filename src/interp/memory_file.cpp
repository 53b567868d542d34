// SAVE TO and RESTORE FROM: the memory file.
//
// Memory file (".MEM"):
//   part          size   content
//   header        4      the bytes 0F FF FF FF
//   per variable  44     the variable row below
//   per variable  width  the value as text of exactly width characters
//   end           2      two zero bytes
//
// Variable row (MemoryFileRow; the first 44 bytes of a variable record):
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
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "interp/display.h"
#include "interp/errors.h"
#include "interp/file_errors.h"
#include "interp/interpreter.h"
#include "interp/memvar_statements.h"
#include "interp/operators.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "win/byte_order.h"
#include "win/file_io.h"

namespace kor::interp {

namespace {

const unsigned char kHeader[4] = {0x0F, 0xFF, 0xFF, 0xFF};

struct MemoryFileRow {
  char name[11];
  uint8_t kind;
  kor::win::Le16 width;
  uint8_t decimals;
  uint8_t flags;
  uint8_t balance;
  uint8_t area;
  uint8_t pointers[16];  // zero
  kor::win::Le16 owner;
  uint8_t value[8];
};
static_assert(sizeof(MemoryFileRow) == 44);
static_assert(offsetof(MemoryFileRow, width) == 12 && offsetof(MemoryFileRow, owner) == 34 &&
              offsetof(MemoryFileRow, value) == 36);

MemoryFileRow encode_row(const VariableRecord& r) {
  MemoryFileRow row{};
  std::memcpy(row.name, r.name, sizeof row.name);
  row.kind = r.kind;
  row.width.set(r.width);
  row.decimals = r.decimals;
  row.flags = r.flags;
  row.balance = r.balance;
  row.area = r.area;
  row.owner.set(static_cast<uint16_t>(r.owner));
  std::memcpy(row.value, &r.v, sizeof row.value);
  return row;
}

bool savable(const VariableRecord& r) {
  return r.in_use && r.name[0] && ((r.kind >= kInteger && r.kind <= kCharacter) || r.kind == kPicture);
}

// SAVE TO writes the new file beside the old one and puts it in the old
// one's place only when every byte was written: a disk that fills up leaves
// the old file as it was and raises the write error.
HandlerResult save_statement() {
  const int mode = g_clauses.flag_word;
  const char* const file = g_clauses.file_name_1;
  char pattern[64] = {};
  if (mode != 0) {
    std::strncpy(pattern, pop_string(), sizeof pattern - 1);
    for (char* p = pattern; *p; ++p) *p = static_cast<char>(std::toupper((unsigned char)*p));
  }
  int error = 0;
  kor::win::ReplacementFile out = kor::win::ReplacementFile::create(file, error);
  if (!out.is_open()) return kHandlerNext;  // a file that cannot be created ends the statement
  // The first failed write; nothing more is written after it.
  int write_error = 0;
  auto put = [&out, &write_error](const void* data, size_t count) {
    if (write_error) return;
    if (out.file().write(data, count) != static_cast<int64_t>(count))
      write_error = out.file().error() ? out.file().error() : kor::win::kDosWriteFault;
  };
  put(kHeader, 4);
  std::vector<char> text;
  for (int i = 0; i < g_memory.count() && !write_error; ++i) {
    const VariableRecord& r = g_memory.record(i);
    if (!savable(r)) continue;
    if (mode == 2 && !wildcard_match(r.name, pattern, WildcardTail::StarMatchesEmpty)) continue;
    if (mode == 3 && wildcard_match(r.name, pattern, WildcardTail::StarMatchesEmpty)) continue;
    if (r.kind == kPicture) continue;  // picture data is written by the picture layer
    const MemoryFileRow row = encode_row(r);
    put(&row, sizeof row);
    text.assign(r.width + 2, ' ');
    variable_value_text(r, text.data(), r.width);
    size_t n = std::strlen(text.data());
    for (size_t k = n; k < r.width; ++k) text[k] = ' ';
    put(text.data(), r.width);
  }
  put("\0\0", 2);
  if (write_error) {
    out.discard();
    raise_error(file_error_number(write_error, kor::win::FileOperation::Write));
  }
  if (int e = out.commit()) raise_error(file_error_number(e, kor::win::FileOperation::Other));
  return kHandlerNext;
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
      if (!valid && !blank) return kInvalidDate;
      v.kind = kDate;
      v.date = valid ? d : 0;
      break;
    }
    case kCharacter:
      v.kind = kCharacter;
      v.str = text;
      break;
    default: return kUnsupportedKind;
  }
  uint16_t width = rec.width;
  uint8_t decimals = rec.decimals;
  int err = assign_value(rec, v);
  rec.width = rec.kind == kCharacter ? rec.width : width;
  rec.decimals = decimals;
  return err;
}

// Reads count bytes: 1 when all arrived, 0 at the end of the file (or when
// it comes up short), -1 when the read failed.
int read_part(kor::win::File& in, void* out, size_t count) {
  int64_t n = in.read(out, count);
  if (n < 0) return -1;
  return n == static_cast<int64_t>(count) ? 1 : 0;
}

HandlerResult restore_statement() {
  const char* const file = g_clauses.file_name_1;
  const bool additive = g_clauses.flag_word != 0;  // RESTORE ... ADDITIVE keeps the variables
  int error = 0;
  kor::win::File in = kor::win::File::open(file, kor::win::FileAccess::Read, error);
  if (!in.is_open()) raise_error(kCannotOpenFile);
  if (!additive) g_memory.release_above_mark(0, 1, nullptr, true);
  unsigned char header[4];
  if (read_part(in, header, 4) != 1 || std::memcmp(header, kHeader, 4) != 0) raise_error(kNotAMemoryFile);
  std::vector<char> text;
  for (;;) {
    MemoryFileRow row;
    int got = read_part(in, &row, sizeof row);
    if (got < 0) raise_error(file_error_number(in.error(), kor::win::FileOperation::Read));
    if (got == 0 || row.name[0] == 0) break;
    char name[11];
    std::memcpy(name, row.name, 10);
    name[10] = '\0';
    int kind = row.kind;
    uint16_t width = row.width.get();
    uint8_t decimals = row.decimals;
    VariableRecord* rec = g_memory.find(name);
    if (!rec) rec = g_memory.create(name, -1);
    if (rec->kind != kind || (kind == kCharacter && rec->width != width)) {
      rec->clear_value();
      rec->kind = static_cast<uint8_t>(kind);
    }
    rec->width = width;
    rec->decimals = decimals;
    rec->flags = static_cast<uint8_t>((rec->flags & ~kFlagPublic) | (row.flags & kFlagPublic));
    forget_cached_record(rec);
    rec->owner = -1;
    text.assign(width + 1, '\0');
    // A value cut short ends the restore with the file layer's error: 39
    // for the end of the file, 43 for a failed read.  What was read is kept:
    // a Character variable's width is the length of its text.
    got = read_part(in, text.data(), width);
    int err = store_text(*rec, text.data());
    if (got < 0) raise_error(file_error_number(in.error(), kor::win::FileOperation::Read));
    if (got == 0) raise_error(kEndOfFile);
    if (err) raise_error(err);
  }
  return kHandlerNext;
}

}  // namespace

void register_memory_file_statements() {
  set_statement_handler(op::kRestore, restore_statement);
  set_statement_handler(op::kSave, save_statement);
}

}  // namespace kor::interp
