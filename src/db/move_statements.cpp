// Moving records between tables: COPY TO a table, APPEND FROM a table, JOIN,
// UPDATE, the copy of the current record's fields into another area, and the
// form-letter merge.
//
// Statement records (clauses as compiler.h lists them):
//   COPY TO      file name 1 (the table), text_b the FIELDS names ("A,B,"),
//                scope, FOR, WHILE.
//   APPEND FROM  the same; the scope, FOR and WHILE walk the other table.
//   JOIN         the second area (the alias), file name 1, the FOR condition,
//                text_b the FIELDS names (ALIAS->NAME allowed).
//   UPDATE       the second area, text_a the key field's name, the REPLACE
//                pairs (variable and expression lists), flag word 1 RANDOM.
//   copy fields  the second area.
//   merge        file name 1 the template, the first expression of the list
//                the name of each output file, scope, FOR, WHILE.
#include "db/move_statements.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/statement_clauses.h"
#include "db/work_area.h"
#include "interp/display.h"
#include "interp/error_numbers.h"
#include "interp/errors.h"
#include "interp/instructions.h"
#include "interp/interpreter.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "win/file_io.h"

namespace kor::db {

using namespace kor::interp;

namespace {

constexpr int kRandom = 1;

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string file_part(const std::string& name) {
  size_t p = name.find_last_of("\\/:");
  return upper(p == std::string::npos ? name : name.substr(p + 1));
}

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return std::string(s.substr(b, e - b));
}

int slot_holding(const std::string& dos_name) {
  return slot_holding_table(dos_name);
}

// The names of the FIELDS list (text_b, "A,B,"), upper case.
std::vector<std::string> listed_names() {
  std::vector<std::string> out;
  std::string names = g_clauses.text_b;
  size_t p = 0;
  while (p < names.size()) {
    size_t e = names.find(',', p);
    if (e == std::string::npos) e = names.size();
    std::string name = upper(trim(std::string_view(names).substr(p, e - p)));
    p = e + 1;
    if (!name.empty()) out.push_back(name);
  }
  return out;
}

[[noreturn]] void not_a_field(const std::string& name) {
  set_detail_line("Not a field: " + name);
  raise_error(kNoSuchVariable);
}

// The fields of the list in the area, by number: every field without a list.
std::vector<int> field_list(WorkArea& a) {
  std::vector<int> out;
  std::vector<std::string> names = listed_names();
  if (names.empty()) {
    for (int i = 0; i < a.field_count(); ++i) out.push_back(i);
    return out;
  }
  for (const std::string& name : names) {
    int i = a.table().find_field(name);
    if (i < 0) not_a_field(name);
    // A field named twice is taken once: a table holds each name once.
    if (std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
  }
  return out;
}

bool blank(std::string_view bytes) {
  for (char c : bytes)
    if (c != ' ' && c != '\0') return false;
  return true;
}

// Two tables whose records can be copied byte for byte: the same fields in
// the same order (names, types, widths, decimals), none of them memo or
// picture fields.
bool same_structure(const TableFile& a, const TableFile& b) {
  if (a.field_count() != b.field_count() || a.record_length() != b.record_length()) return false;
  for (size_t i = 0; i < a.fields().size(); ++i) {
    const FieldInfo &f = a.fields()[i], &g = b.fields()[i];
    if (f.type == 'M' || f.type == 'P' || f.type != g.type || f.width != g.width ||
        f.decimals != g.decimals || upper(f.name) != upper(g.name))
      return false;
  }
  return true;
}

// Field i of the table's current record into field j of the area's record,
// converted as a field assignment converts it; memo and picture contents
// get blocks of their own in the target's memo file.  A value the target
// field cannot take leaves it as it is.  onto_blank: the target record is a
// new blank one, so a blank source field needs no assignment.  0 or the
// error number of a read or write that failed.
int move_field(TableFile& src, int i, WorkArea& to, int j, bool onto_blank) {
  const FieldInfo& f = src.fields()[static_cast<size_t>(i)];
  TableFile& dst = to.table();
  const FieldInfo& g = dst.fields()[static_cast<size_t>(j)];
  std::string_view bytes = src.field_bytes(i);
  if (onto_blank && blank(bytes)) return 0;
  if (f.type == 'P' || g.type == 'P') {
    if (f.type != g.type) return 0;
    std::string picture;
    if (int e = src.read_memo(i, picture)) return e;
    return picture.empty() && onto_blank ? 0 : dst.write_memo(j, picture);
  }
  Value v;
  std::string text;
  switch (f.type) {
    case 'M':
      if (int e = src.read_memo(i, text)) return e;
      v.kind = kMemo;
      v.str = text.c_str();
      break;
    case 'N':
    case 'F':
      v.kind = kNumeric;
      v.num = src.numeric_value(i);
      break;
    case 'D':
      v.kind = kDate;
      v.date = src.date_value(i);
      break;
    case 'L':
      v.kind = kLogical;
      v.i = src.logical_value(i) ? 1 : 0;
      break;
    default:
      text.assign(bytes);
      v.kind = kCharacter;
      v.str = text.c_str();
      break;
  }
  if (g.type == 'M') {
    if (v.kind != kCharacter && v.kind != kMemo) return 0;
    if (v.kind == kCharacter) text = trim(text);
    if (text.empty() && onto_blank) return 0;
    return dst.write_memo(j, text);
  }
  int e = to.store_field(*to.field(j), v);
  return e == kInvalidDate || e == kWrongFieldKind ? 0 : e;
}

// Makes a slot the current area while the record loop of another table
// runs, so that the names of its conditions are that table's fields.
class CurrentArea {
 public:
  explicit CurrentArea(int slot) : target_(g_clauses.target_area), selected_(g_clauses.selected_area) {
    g_clauses.target_area = g_clauses.selected_area = slot;
    forget_cached_record(nullptr);
  }
  ~CurrentArea() {
    g_clauses.target_area = target_;
    g_clauses.selected_area = selected_;
    forget_cached_record(nullptr);
  }
  CurrentArea(const CurrentArea&) = delete;
  CurrentArea& operator=(const CurrentArea&) = delete;

 private:
  int target_, selected_;
};

// The scratch area: the other table of COPY TO and APPEND FROM when it is
// not open in an area.  Closed again at the end, also after an error.
class Scratch {
 public:
  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    if (open_)
      if (WorkArea* a = work_area(kScratchSlot)) (void)a->close();
  }
  WorkArea& open(const std::string& dos_name) {
    WorkArea& a = use_table(kScratchSlot, dos_name);
    open_ = true;
    return a;
  }
  // The normal end: a failed close is the statement's error.
  void close() {
    if (!open_) return;
    open_ = false;
    close_area(kScratchSlot);
  }

 private:
  bool open_ = false;
};

// Appends one record to the area: a copy of the source record, or the
// listed fields by name (map[k]: the target field of fields[k], -1 none)
// and the deletion mark.
void append_copy(TableFile& src, const std::vector<int>& fields, const std::vector<int>& map, bool whole,
                 WorkArea& to) {
  TableFile& dst = to.table();
  if (int e = dst.start_append()) raise_error(e);
  if (whole) {
    std::memcpy(dst.record(), src.record(), static_cast<size_t>(src.record_length()));
    dst.mark_changed();
  } else {
    for (size_t k = 0; k < fields.size(); ++k)
      if (map[k] >= 0)
        if (int e = move_field(src, fields[k], to, map[k], true)) raise_error(e);
    // A deleted record stays deleted in the copy, whatever its fields.
    if (src.deleted()) dst.set_deleted(true);
  }
  to.flush();
}

// The target field of each source field: the field of the same name.
std::vector<int> by_name(const TableFile& src, const std::vector<int>& fields, const TableFile& dst) {
  std::vector<int> map;
  for (int i : fields) map.push_back(dst.find_field(src.fields()[static_cast<size_t>(i)].name));
  return map;
}

HandlerResult copy_to_table_statement() {
  ClauseReset reset;
  WorkArea& a = area_with_table(g_clauses.target_area);
  const std::vector<int> fields = field_list(a);
  a.flush();
  const std::string name = g_clauses.file_name_1;
  const int open_slot = slot_holding(name);
  if (open_slot == a.slot()) raise_error(kSameTable);
  Scratch scratch;
  WorkArea* to = open_slot >= 0 ? work_area(open_slot) : nullptr;
  if (!to) {
    std::vector<FieldSpec> all = a.table().field_specs(), specs;
    for (int i : fields) specs.push_back(all[static_cast<size_t>(i)]);
    TableFile made;
    if (int e = made.create(name, specs)) {
      set_detail_line(name);
      raise_error(e);
    }
    if (int e = made.close()) raise_error(e);
    to = &scratch.open(name);
  } else {
    to->flush();
  }
  const bool whole =
      static_cast<int>(fields.size()) == a.field_count() && same_structure(a.table(), to->table());
  const std::vector<int> map = by_name(a.table(), fields, to->table());
  Scope s = statement_scope();
  for (bool on = a.scope_first(s); on; on = a.scope_next(s)) append_copy(a.table(), fields, map, whole, *to);
  if (int e = to->table().commit()) raise_error(e);
  scratch.close();
  return kHandlerNext;
}

HandlerResult append_from_table_statement() {
  ClauseReset reset;
  WorkArea& to = area_with_table(g_clauses.target_area);
  const bool listed = !listed_names().empty();
  const std::vector<int> wanted = field_list(to);
  to.flush();
  const std::string name = g_clauses.file_name_1;
  const int open_slot = slot_holding(name);
  if (open_slot == to.slot()) raise_error(kSameTable);
  Scratch scratch;
  WorkArea* from = open_slot >= 0 ? work_area(open_slot) : nullptr;
  if (from)
    from->flush();
  else
    from = &scratch.open(name);
  TableFile& src = from->table();
  const bool whole = !listed && same_structure(src, to.table());
  // The source fields that have a listed target field of their name.
  std::vector<int> fields, map;
  for (int j : wanted) {
    int i = src.find_field(to.table().fields()[static_cast<size_t>(j)].name);
    if (i < 0) continue;
    fields.push_back(i);
    map.push_back(j);
  }
  Scope s = statement_scope();
  {
    CurrentArea current(from->slot());
    for (bool on = from->scope_first(s); on; on = from->scope_next(s))
      append_copy(src, fields, map, whole, to);
  }
  scratch.close();
  return kHandlerNext;
}

// --- JOIN ---------------------------------------------------------------------

HandlerResult join_statement() {
  ClauseReset reset;
  WorkArea& a = area_with_table(g_clauses.target_area);
  if (g_clauses.second_area == a.slot()) raise_error(kSameTable);
  WorkArea* b = work_area(g_clauses.second_area);
  if (!b) return kHandlerNext;
  // The fields of the new table and where each one comes from.
  struct Source {
    WorkArea* area;
    int field;
  };
  std::vector<Source> sources;
  std::vector<FieldSpec> specs;
  auto add = [&](WorkArea* w, int i) {
    FieldSpec f = w->table().field_specs()[static_cast<size_t>(i)];
    for (const FieldSpec& have : specs)
      if (upper(have.name) == upper(f.name)) return;
    specs.push_back(f);
    sources.push_back({w, i});
  };
  std::vector<std::string> names = listed_names();
  if (names.empty()) {
    for (int i = 0; i < a.field_count(); ++i) add(&a, i);
    for (int i = 0; i < b->field_count(); ++i) add(b, i);
  } else {
    for (const std::string& n : names) {
      size_t arrow = n.find("->");
      if (arrow != std::string::npos) {
        int slot = resolve_area_name(n.substr(0, arrow).c_str());
        std::string field = n.substr(arrow + 2);
        WorkArea* w = slot == a.slot() ? &a : slot == b->slot() ? b : nullptr;
        int i = w ? w->table().find_field(field) : -1;
        if (i < 0) not_a_field(n);
        add(w, i);
        continue;
      }
      if (int i = a.table().find_field(n); i >= 0)
        add(&a, i);
      else if (int k = b->table().find_field(n); k >= 0)
        add(b, k);
      else
        not_a_field(n);
    }
  }
  const std::string name = g_clauses.file_name_1;
  // Writing over a table that is open would destroy it under its area.
  if (slot_holding(name) >= 0) raise_error(kTableAlreadyOpen);
  a.flush();
  b->flush();
  {
    // A table that cannot be made ends the statement without a message.
    TableFile made;
    if (made.create(name, specs)) return kHandlerNext;
    if (made.close()) return kHandlerNext;
  }
  WorkArea out(kScratchSlot);
  if (out.open(name)) return kHandlerNext;
  struct Closer {
    WorkArea& w;
    bool done = false;
    ~Closer() {
      if (!done) (void)w.close();
    }
  } closer{out};
  Scope outer;
  outer.kind = kScopeAll;
  for (bool on = a.scope_first(outer); on; on = a.scope_next(outer)) {
    Scope inner;
    inner.kind = kScopeAll;
    inner.for_condition = g_clauses.condition;
    for (bool in = b->scope_first(inner); in; in = b->scope_next(inner)) {
      if (int e = out.table().start_append()) raise_error(e);
      for (size_t k = 0; k < sources.size(); ++k)
        if (int e = move_field(sources[k].area->table(), sources[k].field, out, static_cast<int>(k), true))
          raise_error(e);
      out.flush();
    }
  }
  closer.done = true;
  if (int e = out.close()) raise_error(e);
  return kHandlerNext;
}

// --- UPDATE -------------------------------------------------------------------

// The REPLACE pairs of the statement on the current record.
void replace_pairs() {
  const auto& exprs = g_clauses.expression_list;
  const auto& vars = g_clauses.variable_list;
  for (size_t k = 0; k < exprs.size() && k < vars.size(); ++k) {
    if (!exprs[k] || !vars[k]) continue;
    Value value = *evaluate_expression(exprs[k], true);
    if (int e = assign_value(*vars[k], value)) raise_error(e);
  }
}

char type_class(char t) {
  return t == 'F' ? 'N' : t;
}

// Compares the key fields of the two current records by value.
int compare_keys(const TableFile& x, int i, const TableFile& y, int j) {
  switch (type_class(x.fields()[static_cast<size_t>(i)].type)) {
    case 'N': {
      double p = x.numeric_value(i), q = y.numeric_value(j);
      return p < q ? -1 : p > q ? 1 : 0;
    }
    case 'D': {
      int32_t p = x.date_value(i), q = y.date_value(j);
      return p < q ? -1 : p > q ? 1 : 0;
    }
    case 'L': return static_cast<int>(x.logical_value(i)) - static_cast<int>(y.logical_value(j));
    default: {
      // Leading blanks count: only the trailing ones are dropped.
      std::string_view a = x.field_bytes(i), b = y.field_bytes(j);
      while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
      while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
      int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
      if (c) return c < 0 ? -1 : 1;
      return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }
  }
}

bool on_record(WorkArea& w) {
  const TableFile& t = w.table();
  return !t.eof() && !(t.bof() && t.record_number() == 0);
}

HandlerResult update_statement() {
  ClauseReset reset;
  WorkArea& a = area_with_table(g_clauses.target_area);
  WorkArea& b = area_with_table(g_clauses.second_area);
  if (b.slot() == a.slot()) raise_error(kSameTable);
  const std::string key = upper(trim(g_clauses.text_a));
  const int ka = a.table().find_field(key), kb = b.table().find_field(key);
  if (ka < 0 || kb < 0) return kHandlerNext;
  const char type = type_class(a.table().fields()[static_cast<size_t>(ka)].type);
  if (type != type_class(b.table().fields()[static_cast<size_t>(kb)].type) || type == 'M' || type == 'P')
    return kHandlerNext;
  const bool random = (g_clauses.flag_word & kRandom) != 0;
  Navigator* index = a.navigator();
  if (random && (!index || !index->has_keys())) raise_error(kNoMasterIndex);
  a.go_top();
  b.go_top();
  if (random) {
    Scope s;
    s.kind = kScopeAll;
    for (bool on = b.scope_first(s); on; on = b.scope_next(s)) {
      // The key as the other table holds it: a character key by its text
      // as stored, other keys by their value.
      Value v;
      std::string text;
      switch (type) {
        case 'N':
          v.kind = kNumeric;
          v.num = b.table().numeric_value(kb);
          break;
        case 'D':
          v.kind = kDate;
          v.date = b.table().date_value(kb);
          break;
        case 'L':
          v.kind = kLogical;
          v.i = b.table().logical_value(kb) ? 1 : 0;
          break;
        default:
          text.assign(b.table().field_bytes(kb));
          v.kind = kCharacter;
          v.str = text.c_str();
          break;
      }
      a.flush();
      uint32_t found = index->seek(a, v, false);
      if (!found) continue;
      a.read(found);
      replace_pairs();
      a.flush();
    }
    return kHandlerNext;
  }
  while (on_record(a) && on_record(b)) {
    int c = compare_keys(a.table(), ka, b.table(), kb);
    if (c == 0) {
      replace_pairs();
      if (!b.skip_one(1)) break;
    } else if (c < 0) {
      a.flush();
      if (!a.skip_one(1)) break;
    } else if (!b.skip_one(1)) {
      break;
    }
  }
  a.flush();
  return kHandlerNext;
}

// --- the fields of the current record into another area -----------------------

HandlerResult copy_fields_statement() {
  ClauseReset reset;
  WorkArea& a = area_with_table(g_clauses.target_area);
  WorkArea& b = area_with_table(g_clauses.second_area);
  if (b.slot() == a.slot()) return kHandlerNext;
  TableFile& t = b.table();
  if ((t.bof() || t.eof()) && !t.append_pending()) raise_error(kNotOnARecord);
  if (!on_record(a)) raise_error(kNotOnARecord);
  for (int i = 0; i < a.field_count(); ++i) {
    int j = t.find_field(a.table().fields()[static_cast<size_t>(i)].name);
    if (j < 0) continue;
    if (int e = move_field(a.table(), i, b, j, false)) raise_error(e);
  }
  return kHandlerNext;
}

// --- the form-letter merge ----------------------------------------------------------

// The text of a field or memory variable as the merge writes it: a memo
// by its text, anything else by its text form without outer blanks; false
// for a name that is neither.
bool merge_value(const std::string& name, std::string& out) {
  VariableRecord* rec = resolve_name(name.c_str());
  if (!rec) return false;
  WorkArea* w = rec->area == kMemoryArea ? nullptr : work_area(rec->area);
  if (rec->area != kMemoryArea) {
    if (!w) return false;
    w->load_field(*rec);
  }
  char buf[64];
  switch (rec->kind) {
    case kCharacter: out = trim(rec->text); return true;
    case kMemo: out = rec->text; return true;
    case kNumeric:
      if (w) {
        // A field as it stands in the record.
        int i = w->field_index(rec);
        if (i >= 0) {
          out = trim(w->table().field_bytes(i));
          return true;
        }
      }
      format_number_for_display(buf, rec->v.num);
      out = trim(buf);
      return true;
    case kInteger: out = std::to_string(rec->v.i); return true;
    case kDate:
      format_date_text(buf, rec->v.date);
      out = trim(buf);
      return true;
    case kLogical: out = rec->v.i ? ".T." : ".F."; return true;
    default: return false;
  }
}

bool ends_merge_name(char c) {
  return c == ' ' || c == ',' || c == '.' || c == ':' || c == ';';
}

std::string merged_line(std::string_view line) {
  std::string out;
  for (size_t p = 0; p < line.size();) {
    if (line[p] != '@') {
      out += line[p++];
      continue;
    }
    size_t e = p + 1;
    while (e < line.size() && e - (p + 1) < 14 && !ends_merge_name(line[e])) ++e;
    std::string name(line.substr(p + 1, e - (p + 1)));
    std::string value;
    if (!name.empty() && merge_value(upper(name), value))
      out += value;
    else
      out += line.substr(p, e - p);
    p = e;
  }
  return out;
}

HandlerResult form_letter_statement() {
  ClauseReset reset;
  WorkArea& a = area_with_table(g_clauses.target_area);
  const uint16_t* name_block = g_clauses.expression_list.empty() ? nullptr : g_clauses.expression_list[0];
  if (!name_block) raise_error(kCorruptCode);
  const std::string template_name = g_clauses.file_name_1;
  Scope s = statement_scope();
  for (bool on = a.scope_first(s); on; on = a.scope_next(s)) {
    std::string text;
    if (kor::win::read_whole_file(template_name, text)) {
      set_detail_line(template_name);
      raise_error(kCannotCreateFile);
    }
    const Value* v = evaluate_expression(name_block, true);
    std::string out_name = trim(v && (v->kind == kCharacter || v->kind == kMemo) && v->str ? v->str : "");
    if (out_name.empty()) raise_error(kCannotCreateFile);
    // The template's lines: a carriage return, a line feed or both end a
    // line; 0x1A ends the text.
    std::string output, line;
    for (size_t i = 0; i < text.size() && text[i] != '\x1a'; ++i) {
      char c = text[i];
      if (c == '\n' && i > 0 && text[i - 1] == '\r') continue;
      if (c == '\r' || c == '\n') {
        output += merged_line(line);
        output += "\r\n";
        line.clear();
        continue;
      }
      line += c;
    }
    if (!line.empty()) output += merged_line(line) + "\r\n";
    int error = 0;
    kor::win::File file = kor::win::File::create(out_name, error);
    if (!file.is_open()) {
      set_detail_line(out_name);
      raise_error(kCannotCreateFile);
    }
    bool short_write = file.write(output.data(), output.size()) != static_cast<int64_t>(output.size());
    if (file.close() || short_write) raise_error(kWriteFailed);
  }
  return kHandlerNext;
}

}  // namespace

int slot_holding_table(const std::string& dos_name) {
  const std::string want = file_part(dos_name);
  for (int s = 0; s < kWorkAreaSlots - 1; ++s)
    if (WorkArea* a = work_area(s); a && file_part(a->table().file_name()) == want) return s;
  return -1;
}

std::vector<int> listed_fields(WorkArea& a) {
  return field_list(a);
}

void register_move_statements() {
  set_statement_handler(op::kCopyTo, copy_to_table_statement);
  set_statement_handler(op::kAppendFrom, append_from_table_statement);
  set_statement_handler(op::kJoin, join_statement);
  set_statement_handler(op::kUpdate, update_statement);
  set_statement_handler(op::kCopyFields, copy_fields_statement);
  set_statement_handler(op::kFormLetter, form_letter_statement);
}

}  // namespace kor::db
