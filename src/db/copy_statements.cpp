// COPY TO name SDF / DELIMITED, APPEND FROM name SDF / DELIMITED, TOTAL.
//
// Statement record: the file name (clause kFileTxt), text_b the field
// names of a FIELDS list separated by commas (empty: every field), the flag
// word (bit 0 SDF, bit 1 DELIMITED, bit 2 WITH BLANK) and the second word
// the WITH character (the double quote when none).  COPY TO also carries
// the scope, FOR and WHILE.
#include "db/copy_statements.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/field_codec.h"
#include "db/move_statements.h"
#include "db/statement_clauses.h"
#include "db/text_lines.h"
#include "db/work_area.h"
#include "expr/date_math.h"
#include "expr/number_format.h"
#include "interp/display.h"
#include "interp/error_numbers.h"
#include "interp/errors.h"
#include "interp/instructions.h"
#include "interp/interpreter.h"
#include "interp/long_operation.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "win/file_io.h"

namespace kor::db {

using namespace kor::interp;

namespace {

constexpr int kSdf = 1, kDelimited = 2, kBlank = 4;
// The configured tab width when reading text lines.
constexpr int kTabSize = 4;

// The numbers of the fields of the FIELDS list, or of every field.
std::vector<int> field_list(WorkArea& a) {
  std::vector<int> out;
  std::string names = g_clauses.text_b;
  if (names.empty()) {
    for (int i = 0; i < a.field_count(); ++i) out.push_back(i);
    return out;
  }
  size_t p = 0;
  while (p < names.size()) {
    size_t e = names.find(',', p);
    if (e == std::string::npos) e = names.size();
    std::string name = names.substr(p, e - p);
    p = e + 1;
    if (name.empty()) continue;
    VariableRecord* rec = a.find_field(name.c_str());
    if (!rec) {
      set_detail_line("Not a field: " + name);
      raise_error(kNoSuchVariable);
    }
    out.push_back(a.field_index(rec));
  }
  return out;
}

TextField text_field(WorkArea& a, int i) {
  TableFile& t = a.table();
  const FieldInfo& f = t.fields()[static_cast<size_t>(i)];
  std::string_view stored = t.field_bytes(i);
  TextField out;
  out.type = f.type;
  switch (f.type) {
    case 'D': {
      char buf[32];
      format_date_text(buf, read_date(stored));
      out.text = buf;
      break;
    }
    case 'L': out.text = read_logical(stored) ? "Y" : "N"; break;
    case 'M': out.text = read_memo_block(stored) != 0 ? "NOTE" : "note"; break;
    case 'P': out.text = read_memo_block(stored) != 0 ? "PICT" : "pict"; break;
    default: out.text = std::string(stored); break;
  }
  return out;
}

// The SDF text of one stored field appended to out, as text_field makes it.
// The display texts of dates are kept by their eight stored bytes (a table
// holds few distinct dates, and the date format stays for the statement);
// at most a few thousand are kept.
struct DateTexts {
  std::unordered_map<uint64_t, std::string> texts;
};
void append_sdf_text(std::string& out, char type, std::string_view stored, DateTexts& dates) {
  switch (type) {
    case 'D': {
      char buf[32];
      if (stored.size() != 8) {
        format_date_text(buf, read_date(stored));
        out += buf;
        break;
      }
      uint64_t key;
      std::memcpy(&key, stored.data(), 8);
      auto it = dates.texts.find(key);
      if (it == dates.texts.end()) {
        if (dates.texts.size() >= 4096) dates.texts.clear();
        format_date_text(buf, read_date(stored));
        it = dates.texts.emplace(key, buf).first;
      }
      out += it->second;
      break;
    }
    case 'L': out += read_logical(stored) ? 'Y' : 'N'; break;
    case 'M': out += read_memo_block(stored) != 0 ? "NOTE" : "note"; break;
    case 'P': out += read_memo_block(stored) != 0 ? "PICT" : "pict"; break;
    default: out.append(stored); break;
  }
}

HandlerResult copy_to_text_statement() {
  ClauseReset reset;
  WorkArea& a = area_with_table(g_clauses.target_area);
  const int flags = g_clauses.flag_word;
  const std::vector<int> fields = field_list(a);
  char with = static_cast<char>(g_clauses.second_word ? g_clauses.second_word : '"');
  if (flags & kBlank) with = 0;
  a.flush();
  int error = 0;
  kor::win::File file = kor::win::File::create(g_clauses.file_name_1, error);
  // A file that cannot be created ends the statement quietly.
  if (!file.is_open()) return kHandlerNext;
  if (!(flags & (kSdf | kDelimited))) return kHandlerNext;
  std::string buffer;
  bool failed = false;
  auto drain = [&](size_t above) {
    if (buffer.size() <= above || failed) return;
    if (file.write(buffer.data(), buffer.size()) != static_cast<int64_t>(buffer.size())) failed = true;
    buffer.clear();
  };
  Scope s = statement_scope();
  std::vector<TextField> values(fields.size());
  DateTexts dates;
  buffer.reserve((1 << 20) + 8192);
  TableFile& t = a.table();
  const bool whole = s.kind == kScopeAll && !s.for_condition && !s.while_condition && !a.filter() &&
                     !a.navigator() && a.relations().empty() && !g_set.value[kSetDeleted];
  if ((flags & kSdf) && whole) {
    // Every record in file order, each visible: read straight from the file
    // in large blocks, and the area left past the last record as the scope
    // loop leaves it.
    const size_t length = static_cast<size_t>(t.record_length());
    const uint32_t count = t.record_count();
    const uint32_t per_block = static_cast<uint32_t>(std::max<size_t>(1, (1 << 20) / length));
    std::vector<char> block(static_cast<size_t>(per_block) * length);
    for (uint32_t n = 1; n <= count && !failed; n += per_block) {
      const uint32_t k = std::min(per_block, count - n + 1);
      const int64_t at = t.header_length() + int64_t(n - 1) * int64_t(length);
      if (int err = t.slots().read_at(t.slot(), at, block.data(), size_t(k) * length)) raise_error(err);
      for (uint32_t r = 0; r < k; ++r) {
        const char* record = block.data() + size_t(r) * length;
        for (int i : fields) {
          const FieldInfo& f = t.fields()[static_cast<size_t>(i)];
          append_sdf_text(buffer, f.type, std::string_view(record + f.offset, static_cast<size_t>(f.width)),
                          dates);
        }
        buffer += "\r\n";
        drain(1 << 20);
        kor::interp::yield_step();
      }
    }
    if (count == 0) {
      a.go_top();
    } else {
      a.read(count);
      a.to_eof();
    }
  } else {
    for (bool on = a.scope_first(s); on; on = a.scope_next(s)) {
      if (flags & kSdf) {
        // The line straight into the buffer, as sdf_line makes it.
        for (int i : fields)
          append_sdf_text(buffer, t.fields()[static_cast<size_t>(i)].type, t.field_bytes(i), dates);
        buffer += "\r\n";
      } else {
        for (size_t k = 0; k < fields.size(); ++k) values[k] = text_field(a, fields[k]);
        buffer += delimited_line(values, with);
      }
      drain(1 << 20);
      kor::interp::yield_step();
    }
  }
  drain(0);
  if (file.close() || failed) raise_error(kWriteFailed);
  return kHandlerNext;
}

bool g_items_by_assignment = false;

// The item up to a NUL byte: what the field assignment sees of it (it takes
// the item as a C text).
std::string_view up_to_nul(std::string_view s) {
  if (const void* z = std::memchr(s.data(), '\0', s.size()))
    return s.substr(0, static_cast<size_t>(static_cast<const char*>(z) - s.data()));
  return s;
}

// A number item that is already the formatted text of the number it reads
// as (blanks, an optional "-", the integer digits without leading zeros,
// and exactly the field's decimals after a point; not a negative zero; at
// most 15 digits, so that the nearest double prints back to the same
// digits; blanks after it) is written right-aligned as it stands: what
// reading it and formatting it in the width gives.  False for any other
// text.
bool store_formatted_number(char* place, int width, int decimals, std::string_view text) {
  if (width < 1 || decimals < 0 || width + decimals > kor::expr::max_width_plus_decimals) return false;
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  const char* p = text.data() + b;
  const char* end = text.data() + e;
  const char* core = p;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* digits = p;
  bool nonzero = false;
  while (p < end && *p >= '0' && *p <= '9') nonzero |= *p++ != '0';
  const size_t integer_digits = static_cast<size_t>(p - digits);
  if (integer_digits == 0 || (integer_digits > 1 && *digits == '0')) return false;
  if (decimals > 0) {
    if (p == end || *p != '.') return false;
    ++p;
    const char* fraction = p;
    while (p < end && *p >= '0' && *p <= '9') nonzero |= *p++ != '0';
    if (p - fraction != decimals) return false;
  }
  if (p != end || (negative && !nonzero) || integer_digits + static_cast<size_t>(decimals) > 15) return false;
  const size_t length = static_cast<size_t>(end - core);
  if (length > static_cast<size_t>(width)) return false;
  std::memset(place, ' ', static_cast<size_t>(width) - length);
  std::memcpy(place + (static_cast<size_t>(width) - length), core, length);
  return true;
}

// The items of a line into the fields of the record being appended, byte
// for byte as WorkArea::store_field stores each item as a Character value:
//   C     the item (up to a NUL), cut or padded to the width
//   N, F  the number the item reads as (VAL's reading), formatted in the
//         width and decimals by the field formatter; an item already in
//         that form is copied
//   D     the item read as a date in the current date style, stored as
//         YYYYMMDD; an item that is no date leaves the field as it is
//   L     true for T, t, Y or y first
//   M, P  through the field assignment
// The dates of eight-byte fields are kept by their texts (a text file holds
// few distinct dates); the kept ones go when the date style changes.
class ItemStore {
 public:
  ItemStore(WorkArea& area, const std::vector<int>& fields) : area_(area), fields_(fields) {}

  void store(const std::vector<std::string_view>& items, size_t count) {
    TableFile& t = area_.table();
    const std::vector<FieldInfo>& info = t.fields();
    bool any = false;
    for (size_t k = 0; k < count && k < fields_.size(); ++k) {
      const int i = fields_[k];
      const FieldInfo& f = info[static_cast<size_t>(i)];
      char* place = t.field_place(i);
      const std::string_view text = up_to_nul(items[k]);
      switch (f.type) {
        case 'C': store_character(place, f.width, text); break;
        case 'N':
        case 'F':
          if (!store_formatted_number(place, f.width, f.decimals, text))
            store_numeric(place, f.width, f.decimals, kor::expr::parse_number(text));
          break;
        case 'D':
          if (!store_date_text(place, f.width, text)) continue;
          break;
        case 'L': {
          const char c = text.empty() ? '\0' : text[0];
          store_logical(place, f.width, c == 'T' || c == 't' || c == 'Y' || c == 'y');
          break;
        }
        default: {
          scratch_.assign(text);
          Value v;
          v.kind = kCharacter;
          v.str = scratch_.c_str();
          (void)area_.store_field(*area_.field(i), v);
          continue;
        }
      }
      area_.field(i)->flags |= kFlagChanged;
      any = true;
    }
    if (any) t.mark_changed();
  }

 private:
  // False when the text is no date (the field left as it is).
  bool store_date_text(char* place, int width, std::string_view text) {
    const kor::expr::DateFormat format{set_value(kSetDateStyle), set_value(kSetCentury) != 0};
    if (width != 8 || text.size() > 16) {
      const auto day = kor::expr::text_to_date(text, format);
      if (!day) return false;
      store_date(place, width, *day);
      return true;
    }
    if (format.style != style_ || format.century != century_) {
      for (DateEntry& d : dates_) d.used = false;
      style_ = format.style;
      century_ = format.century;
    }
    uint64_t key[2] = {0, 0};
    std::memcpy(key, text.data(), text.size());
    const uint64_t h = (key[0] * 0x9E3779B97F4A7C15ull) ^ (key[1] * 0xC2B2AE3D27D4EB4Full) ^ text.size();
    DateEntry& d = dates_[h >> 52];
    if (!d.used || d.length != text.size() || d.key[0] != key[0] || d.key[1] != key[1]) {
      d.used = true;
      d.length = static_cast<uint8_t>(text.size());
      d.key[0] = key[0];
      d.key[1] = key[1];
      const auto day = kor::expr::text_to_date(text, format);
      d.valid = day.has_value();
      if (d.valid) store_date(d.stored, 8, *day);
    }
    if (!d.valid) return false;
    std::memcpy(place, d.stored, 8);
    return true;
  }

  struct DateEntry {
    uint64_t key[2] = {0, 0};
    uint8_t length = 0;
    bool used = false, valid = false;
    char stored[8] = {};
  };
  static constexpr size_t kDateEntries = 4096;

  WorkArea& area_;
  const std::vector<int>& fields_;
  std::string scratch_;
  int style_ = -1;
  bool century_ = false;
  std::vector<DateEntry> dates_ = std::vector<DateEntry>(kDateEntries);
};

HandlerResult append_from_text_statement() {
  ClauseReset reset;
  WorkArea& a = area_with_table(g_clauses.target_area);
  const int flags = g_clauses.flag_word;
  if (!(flags & (kSdf | kDelimited))) raise_error(kNotAvailable);
  const std::vector<int> fields = field_list(a);
  char with = static_cast<char>(g_clauses.second_word ? g_clauses.second_word : '"');
  if (flags & kBlank) with = ' ';
  a.flush();
  int open_error = 0;
  kor::win::File file = kor::win::File::open(g_clauses.file_name_1, kor::win::FileAccess::Read, open_error);
  if (!file.is_open()) raise_error(kCannotCreateFile);
  std::vector<int> widths;
  for (int i : fields) widths.push_back(a.table().fields()[static_cast<size_t>(i)].width);
  // The file is read in blocks, one line at a time: a text of any size.
  TextLineReader reader([&](char* buffer, size_t count) { return file.read(buffer, count); }, kTabSize);
  std::string line;
  std::vector<std::string> items;
  std::vector<std::string_view> views;
  ItemStore store(a, fields);
  for (;;) {
    int got = reader.next(line);
    if (got < 0) raise_error(kReadFailed);
    if (got == 0) break;
    kor::interp::yield_step();
    if (!g_items_by_assignment) {
      const size_t count = (flags & kSdf) ? sdf_item_views(line, widths, views)
                                          : delimited_item_views(line, fields.size(), with, views);
      if (int err = a.table().start_append()) raise_error(err);
      store.store(views, count);
      a.flush();
      continue;
    }
    size_t count = 0;
    if (flags & kSdf) {
      count = sdf_items(line, widths, items);
    } else {
      items = delimited_items(line, fields.size(), with);
      count = items.size();
    }
    if (int err = a.table().start_append()) raise_error(err);
    for (size_t k = 0; k < count && k < fields.size(); ++k) {
      Value v;
      v.kind = kCharacter;
      v.str = items[k].c_str();
      // An item its field cannot take (a date that is no date) leaves the
      // field blank; the append goes on.
      (void)a.store_field(*a.field(fields[k]), v);
    }
    a.flush();
  }
  return kHandlerNext;
}

std::string key_text(const Value& v) {
  char buf[64];
  switch (v.kind) {
    case kNumeric: std::snprintf(buf, sizeof buf, "%.10g", v.num); return buf;
    case kInteger: std::snprintf(buf, sizeof buf, "%d", v.i); return buf;
    case kLogical: return v.i ? "T" : "F";
    case kDate: std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(v.date)); return buf;
    case kCharacter:
    case kMemo: return v.str ? v.str : "";
    default: return value_to_text(v);
  }
}

// TOTAL ON key TO name: one record of the new table (the structure of the
// current one) per run of equal keys, the numeric fields of the list (every
// numeric field without one) summed.  Memo and picture contents of a group's
// first record get blocks of their own in the new memo file.  A target that
// is open in an area is refused (87): making it anew would destroy it.
HandlerResult total_statement() {
  ClauseReset reset;
  WorkArea& a = area_with_table(g_clauses.target_area);
  TableFile& src = a.table();
  std::vector<bool> summed(static_cast<size_t>(src.field_count()), false);
  {
    std::vector<int> list = field_list(a);
    for (int i : list) {
      char type = src.fields()[static_cast<size_t>(i)].type;
      if (type == 'N' || type == 'F') summed[static_cast<size_t>(i)] = true;
    }
  }
  const uint16_t* key = g_clauses.expression_list.empty() ? nullptr : g_clauses.expression_list[0];
  if (!key) raise_error(kCorruptCode);
  a.flush();
  if (slot_holding_table(g_clauses.file_name_1) >= 0) raise_error(kTableAlreadyOpen);
  TableFile out;
  if (int err = out.create(g_clauses.file_name_1, src.field_specs())) raise_error(err);
  struct Closer {
    TableFile& t;
    ~Closer() {
      if (t.is_open()) (void)t.close();
    }
  } closer{out};
  Scope s = statement_scope();
  std::string previous;
  bool any = false;
  for (bool on = a.scope_first(s); on; on = a.scope_next(s)) {
    kor::interp::yield_step();
    std::string k = key_text(*evaluate_expression(key, true));
    if (!any || k != previous) {
      if (int err = out.start_append()) raise_error(err);
      for (int i = 0; i < src.field_count(); ++i) {
        char type = src.fields()[static_cast<size_t>(i)].type;
        if (type == 'M' || type == 'P') {
          std::string contents;
          if (int err = src.read_memo(i, contents)) raise_error(err);
          if (!contents.empty())
            if (int err = out.write_memo(i, contents)) raise_error(err);
          continue;
        }
        std::string_view bytes = src.field_bytes(i);
        std::memcpy(out.field_place(i), bytes.data(), bytes.size());
      }
      out.mark_changed();
      previous = k;
      any = true;
    } else {
      for (int i = 0; i < src.field_count(); ++i)
        if (summed[static_cast<size_t>(i)]) out.set_numeric(i, out.numeric_value(i) + src.numeric_value(i));
    }
  }
  if (int err = out.close()) raise_error(err);
  return kHandlerNext;
}

}  // namespace

void set_append_items_by_assignment(bool on) {
  g_items_by_assignment = on;
}

void register_copy_statements() {
  set_statement_handler(op::kTotal, total_statement);
  set_statement_handler(op::kCopyToText, copy_to_text_statement);
  set_statement_handler(op::kAppendFromText, append_from_text_statement);
  register_move_statements();
}

}  // namespace kor::db
