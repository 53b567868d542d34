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
constexpr int kErrAlreadyOpen = 87;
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
  for (;;) {
    int got = reader.next(line);
    if (got < 0) raise_error(kReadFailed);
    if (got == 0) break;
    kor::interp::yield_step();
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
  if (slot_holding_table(g_clauses.file_name_1) >= 0) raise_error(kErrAlreadyOpen);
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

void register_copy_statements() {
  set_statement_handler(op::kTotal, total_statement);
  set_statement_handler(op::kCopyToText, copy_to_text_statement);
  set_statement_handler(op::kAppendFromText, append_from_text_statement);
  register_move_statements();
}

}  // namespace kor::db
