/*
 * Keeps memory variables in an array of records filled from the bottom like a stack, and finds
 * them through an index from name to an ascending list of record positions, the last being the
 * visible one. Symbol rows cache the record they found and a hint to the name's list, so code that
 * hides, releases or moves records must also clear those caches. Values leave a record for the
 * value stack in push_record_value and come back in assign_value; records outside the memory area
 * go through the installed field access.
 */
#include "interp/variables.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "interp/display.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/operators.h"
#include "interp/program.h"
#include "interp/set_options.h"
#include "interp/table_lookup.h"
#include "interp/value_stack.h"

namespace kor::interp {

namespace {
// While this is null, assigning to a field returns kUnsupportedKind, and pushing one uses whatever
// the record already holds.
const FieldAccess* g_field_access = nullptr;  // installed by the database
}  // namespace

MemoryArea g_memory;

// dst needs 11 bytes: ten characters and the NUL. A null src gives an empty name.
void copy_name(char* dst, const char* src) {
  int n = 0;
  if (src) {
    for (; n < 10; ++n) {
      const char c = src[n];
      if (!c) break;
      // One unsigned comparison tests both ends of the range: 'A' - 'a' is -32, which becomes 224
      // and fails the test against 26.
      dst[n] = static_cast<unsigned char>(c - 'a') < 26 ? static_cast<char>(c - 'a' + 'A')
                                                        : c;  // only a-z change case
    }
  }
  dst[n] = '\0';
}

namespace {

// Number of in-use records below an old mark, its value after squeezing.
int squeezed_mark(const std::vector<VariableRecord>& recs, int mark) {
  int kept = 0;
  for (int i = 0; i < mark && i < static_cast<int>(recs.size()); ++i)
    if (recs[i].in_use) ++kept;
  return kept;
}

}  // namespace

MemoryArea::NameKey::NameKey(const char* name) {
  for (int n = 0; n < 10 && name[n]; ++n) text[n] = name[n];
}

// The whole array is compared, so the bytes after a short name's end count too and must match.
bool MemoryArea::NameKey::operator==(const NameKey& o) const {
  return std::memcmp(text, o.text, sizeof text) == 0;
}

size_t MemoryArea::NameKeyHash::operator()(const NameKey& k) const {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (char c : k.text) {
    if (!c) break;
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return static_cast<size_t>(h);
}

// Clearing the index destroys the lists that symbol hints point to, so each symbol has to drop its
// hint and cached record here as well.
void MemoryArea::reset(int capacity) {
  records_.clear();
  records_.resize(capacity);
  count_ = 0;
  index_.clear();
  forget_cached_record(nullptr);
}

// The name is not folded here and must already be upper case. With the list {3, 9} the result is
// record 9; record 3 shows again once 9 is released.
VariableRecord* MemoryArea::find(const char* name) {
  if (!name) return nullptr;
  auto it = index_.find(NameKey(name));
  if (it == index_.end() || it->second.empty()) return nullptr;
  return &records_[it->second.back()];
}

// The record the name found until now is hidden: a symbol that kept it (a
// qualified M->name) looks the name up again.
void MemoryArea::hide_named(const std::vector<int>& list) {
  forget_cached_record(&records_[static_cast<size_t>(list.back())]);
}

// A filled hint saves the hash lookup, and an empty one is filled for next time. The record's name
// must be set before the call, because it selects the list.
void MemoryArea::index_insert(int i, std::vector<int>** hint) {
  // Entries of the index are never erased while records or symbols point at
  // them: only the whole index is cleared, and then every record is inserted
  // again and every symbol forgets its hint (forget_cached_record).
  std::vector<int>* list = hint ? *hint : nullptr;
  if (!list) {
    list = &index_[NameKey(records_[i].name)];
    if (hint) *hint = list;
  }
  std::vector<int>& v = *list;
  records_[i].index_list = &v;
  // This has to come before the insertion, while the back of the list is still the record that was
  // visible until now.
  if (!v.empty()) hide_named(v);
  // Records are created at the top, so indexes stay ascending.
  if (v.empty() || v.back() < i) {
    v.push_back(i);
    return;
  }
  auto pos = v.end();
  while (pos != v.begin() && *(pos - 1) > i) --pos;
  // Keeps the list ascending, which find relies on: 5 put into {2, 9} gives {2, 5, 9}.
  v.insert(pos, i);
}

void MemoryArea::index_remove(int i) {
  std::vector<int>* list = records_[i].index_list;
  // Clearing the pointer first makes a second removal of the same record do nothing.
  records_[i].index_list = nullptr;
  if (!list) return;
  std::vector<int>& v = *list;
  if (!v.empty() && v.back() == i) {
    v.pop_back();
    return;
  }
  for (auto p = v.end(); p != v.begin();) {
    --p;
    if (*p == i) {
      v.erase(p);
      break;
    }
  }
  // An emptied entry stays: the name is likely to come again (a parameter).
}

// Closes the holes by moving live records down. The marks are converted first, since they are
// counted from the in_use flags at the old positions. With records 0, 2 and 3 live and 1 a hole, a
// mark of 2 becomes 1, which is where record 2 ends up.
void MemoryArea::squeeze() {
  // Marks kept by the frames and the program move with the records.
  for (int f = 0; f < g_frame_depth; ++f)
    g_frames[f].variable_mark = squeezed_mark(records_, g_frames[f].variable_mark);
  for (int f = 0; f < g_file_depth; ++f)
    g_file_frames[f].variable_mark = squeezed_mark(records_, g_file_frames[f].variable_mark);
  if (g_program) g_program->variable_mark = squeezed_mark(records_, g_program->variable_mark);
  // Old position to new, -1 for a hole; for live records 0, 2 and 3 it holds 0, -1, 1, 2.
  std::vector<int> new_index(count_, -1);
  int to = 0;
  for (int from = 0; from < count_; ++from) {
    if (!records_[from].in_use) continue;
    new_index[from] = to;
    if (to != from) records_[to] = std::move(records_[from]);
    ++to;
  }
  for (int i = to; i < count_; ++i) records_[i].reset();
  // Pointers into the area follow their records.
  VariableRecord* base = records_.data();
  for (int i = 0; i < to; ++i) {
    VariableRecord& r = records_[i];
    if (r.kind == kPointer && owns(r.target)) {
      int old = static_cast<int>(r.target - base);
      // A pointer whose target was a hole becomes null, which push_record_value reports as an
      // error instead of following it.
      r.target = old < count_ && new_index[old] >= 0 ? &records_[new_index[old]] : nullptr;
    }
  }
  count_ = to;
  // All positions may have changed, so the index is rebuilt from nothing. index_insert also
  // overwrites each record's index_list, which still points to a destroyed list.
  index_.clear();
  for (int i = 0; i < count_; ++i) index_insert(i);
  // Must follow the rebuild's clear: the rows still hold hints to the old lists and cached records
  // that may have moved.
  forget_cached_record(nullptr);
}

// Takes the slot at the top; holes are reused only when the array is full, by squeezing. That
// moves records, so a record pointer held across this call may afterwards name another variable.
VariableRecord* MemoryArea::create(const char* name, int16_t owner, std::vector<int>** hint,
                                   const char* key) {
  if (count_ >= capacity()) {
    bool holes = false;
    for (int i = 0; i < count_ && !holes; ++i) holes = !records_[i].in_use;
    if (!holes) raise_error(kNoVariableRoom);
    squeeze();
  }
  VariableRecord& r = records_[count_++];
  r.reset();
  // A key is copied at the full size of the name field, so it must be a buffer of at least that
  // size and already in upper case.
  if (key)
    std::memcpy(r.name, key, sizeof r.name);
  else
    copy_name(r.name, name);
  r.flags = 0x03;
  r.kind = kNoValue;
  r.area = kMemoryArea;
  r.owner = owner;
  r.in_use = true;
  index_insert(count_ - 1, hint);
  return &r;
}

// Leaves a hole: count_ stays as it is, so the positions of other records and the marks remain
// valid. The cache is cleared while the owner is still known.
void MemoryArea::release(VariableRecord* rec) {
  if (!owns(rec) || !rec->in_use) return;
  forget_cached_record(rec);
  index_remove(index_of(rec));
  rec->clear_value();
  rec->in_use = false;
  rec->kind = kNoValue;
}

// Only holes at the very top are given back; one below a live record waits for squeeze.
void MemoryArea::trim_top() {
  while (count_ > 0 && !records_[count_ - 1].in_use) {
    records_[count_ - 1].reset();
    --count_;
  }
}

// Mode 2 releases the names that match the pattern, mode 3 those that do not, and other modes
// release all names. Public records stay unless include_public is set, and records below the mark
// are not released.
void MemoryArea::release_above_mark(int mark, int mode, const char* pattern, bool include_public) {
  if (mark < 0) mark = 0;
  if (mode != 2 && mode != 3) {
    // The records at the top up to the first that stays (a public one kept):
    // released and given back one by one.
    SymbolEntry* const rows = g_view.symbols;  // the program's symbol rows and the zeroed one after them
    const int symbols = rows ? static_cast<int>(g_view.symbol_count) + 1 : 0;
    while (count_ > mark) {
      const int i = count_ - 1;
      VariableRecord& r = records_[i];
      if (r.in_use) {
        if ((r.flags & kFlagPublic) && !include_public) break;
        if (r.owner >= 0 && r.owner < symbols && rows[r.owner].cached == &r) rows[r.owner].cached = nullptr;
        if (std::vector<int>* list = r.index_list; list && !list->empty() && list->back() == i)
          list->pop_back();
        else
          index_remove(i);
      }
      r.reset();
      count_ = i;
    }
  }
  int highest_kept = -1;
  // Runs for every mode. After the quick loop above it has work only if that loop stopped at a
  // public record, with others still below it.
  for (int i = count_ - 1; i >= mark; --i) {
    VariableRecord& r = records_[i];
    if (!r.in_use) continue;
    bool selected = true;
    if (mode == 2) selected = wildcard_match(r.name, pattern ? pattern : "", WildcardTail::StarMatchesEmpty);
    if (mode == 3) selected = !wildcard_match(r.name, pattern ? pattern : "", WildcardTail::StarMatchesEmpty);
    if (selected && !((r.flags & kFlagPublic) && !include_public)) {
      release(&r);
      continue;
    }
    // The record was selected and stays only because it is public; its symbol must look the name
    // up again.
    if (selected) forget_cached_record(&r);
    if (highest_kept < 0) highest_kept = i;
  }
  // With mark 4, nine records and only record 6 kept, the new count is 7: records 7 and 8 are
  // cleared, while 4 and 5 stay behind as holes.
  int new_count = highest_kept >= 0 ? highest_kept + 1 : mark;
  if (new_count < count_) {
    for (int i = new_count; i < count_; ++i) records_[i].reset();
    count_ = new_count;
  }
  // If nothing was kept, the record just under the mark can be an older hole, so trimming may take
  // the count below the mark.
  if (count_ > 0 && !records_[count_ - 1].in_use) trim_top();
}

// Does the work of release_above_mark for mode 1 without public records, in a tighter loop that
// stops at the first hole or public record and leaves the rest to it.
void MemoryArea::release_frame_variables(int mark) {
  if (mark < 0) mark = 0;
  SymbolEntry* const rows = g_view.symbols;  // the program's symbol rows and the zeroed one after them
  const uint32_t symbols = rows ? g_view.symbol_count + 1 : 0;
  int n = count_;
  while (n > mark) {
    const int i = n - 1;
    VariableRecord& r = records_[i];
    // A hole or a public record: the general loop decides.
    if (!r.in_use || (r.flags & kFlagPublic)) break;
    // The unsigned cast folds two tests into one: owner -1 becomes 4294967295 and fails. Without
    // symbol rows the limit is 0, so rows is not read.
    if (static_cast<uint32_t>(static_cast<int>(r.owner)) < symbols && rows[r.owner].cached == &r)
      rows[r.owner].cached = nullptr;
    if (std::vector<int>* list = r.index_list; list && !list->empty() && list->back() == i)
      list->pop_back();
    else
      index_remove(i);
    r.reset();
    count_ = n = i;
  }
  if (n > mark) {
    release_above_mark(mark, 1, nullptr, false);
    return;
  }
  if (n > 0 && !records_[n - 1].in_use) trim_top();
}

// Null clears the cached record and the hint of every symbol. For one record it is enough to check
// the owner's row, because a row caches only records that it owns; the hint stays, as the list
// still exists.
void forget_cached_record(const VariableRecord* rec) {
  if (rec && rec->owner < 0) return;
  ProgramImage* p = g_program.get();
  if (!p) return;
  if (!rec) {
    for (SymbolEntry& row : p->symbols) {
      row.cached = nullptr;
      row.index_hint = nullptr;
    }
    return;
  }
  if (rec->owner >= 0 && rec->owner < static_cast<int>(p->symbols.size())) {
    SymbolEntry& row = p->symbols[rec->owner];
    if (row.cached == rec) row.cached = nullptr;
  }
}

// Returns null when the name is not found, but raises an error for an alias that names no area. A
// qualified name is sought in its one area; an unqualified one is sought among the fields of the
// target area first, so a field hides a memory variable of the same name.
VariableRecord* resolve_symbol(SymbolEntry& row, int symbol_index) {
  const char* name = row.name;
  if (!name) return nullptr;
  bool qualified = row.alias != nullptr || !(row.flags & 0x80);
  VariableRecord* rec = nullptr;
  if (qualified) {
    // 0xFFFF marks an area not worked out yet. The slot found for an alias is stored in the row,
    // so later calls skip that lookup.
    int slot = row.area == 0xFFFF ? -1 : row.area;
    if (slot == -1 && row.alias) {
      slot = area_of_name(row.alias);
      if (slot < 0) raise_error(kNoSuchAlias);  // the area-name rules' own error
      row.area = static_cast<uint16_t>(slot);
    }
    if (slot < 0 || slot > 26) return nullptr;
    rec = slot == kMemoryArea ? g_memory.find(name) : find_field(slot, name);
  } else {
    rec = find_field(g_clauses.target_area, name);
    if (rec) {
      row.area = static_cast<uint16_t>(g_clauses.target_area);
    } else {
      rec = g_memory.find(name);
      if (rec) row.area = kMemoryArea;
    }
  }
  if (!rec) return nullptr;
  // The first symbol that finds an unowned record claims it. Another symbol may still use the
  // record but must not cache it, since forget_cached_record clears the owner's row only.
  if (rec->owner == -1) rec->owner = static_cast<int16_t>(symbol_index);
  // A name looked up in an area that an IN clause chose holds for that
  // statement only: it is not kept for the next one.
  if (rec->owner == symbol_index && (qualified || g_clauses.target_area == g_clauses.selected_area))
    row.cached = rec;
  return rec;
}

// Resolves names that have no symbol row, so nothing is cached. A prefix such as B-> selects slot
// 1 and confines the search to that area; without one a field is preferred to a memory variable,
// as in resolve_symbol.
VariableRecord* resolve_name(const char* text) {
  char buf[11];
  int n = 0;
  for (; text[n] && n < 10; ++n) buf[n] = text[n];
  buf[n] = '\0';
  if (n >= 3 && buf[1] == '-' && buf[2] == '>') {
    int slot = buf[0] - 'A';
    char name[11];
    copy_name(name, buf + 3);
    if (slot < 0 || slot > 25) return nullptr;
    return slot == kMemoryArea ? g_memory.find(name) : find_field(slot, name);
  }
  char name[11];
  copy_name(name, buf);
  VariableRecord* rec = find_field(g_clauses.target_area, name);
  return rec ? rec : g_memory.find(name);
}

// Creates a new record even if the name already exists; the older variable is hidden until this
// one is released. A name qualified with any area but the memory area is an error.
VariableRecord* create_memory_variable(SymbolEntry* row, int symbol_index, const char* name) {
  if (row) {
    bool qualified = row->alias != nullptr || !(row->flags & 0x80);
    if (qualified) {
      int slot = row->area;
      if (row->alias && slot == 0xFFFF) slot = area_of_name(row->alias);
      if (slot != kMemoryArea) raise_error(kNotInMemoryArea);
    }
    row->area = kMemoryArea;
    // The quick path needs the row's own name, because key and hint belong to that name, and a
    // free slot, because making room would squeeze the area and destroy the list behind the hint.
    if (name == row->name && row->index_hint && g_memory.has_room()) {
      if (!row->key[0] && name) copy_name(row->key, name);
      if (row->key[0]) {
        VariableRecord* rec =
            g_memory.create_top(row->key, static_cast<int16_t>(symbol_index), *row->index_hint);
        row->cached = rec;
        return rec;
      }
    }
  }
  const char* key = nullptr;
  if (row && name == row->name) {
    if (!row->key[0] && name) copy_name(row->key, name);
    if (row->key[0]) key = row->key;
  }
  // The hint goes by address because create may squeeze, which sets it to null; index_insert then
  // sees the null and stores the new list.
  VariableRecord* rec =
      g_memory.create(name, static_cast<int16_t>(symbol_index), row ? &row->index_hint : nullptr, key);
  if (row) row->cached = rec;
  return rec;
}

void release_memory_variable(VariableRecord* rec) {
  g_memory.release(rec);
}

// For an array, width holds the rows and decimals the columns, with 0 columns meaning a single
// subscript. The subscripts are taken from the value stack, the column first because it was pushed
// last.
VariableRecord* take_array_element(VariableRecord* array) {
  int rows = array->width;
  int cols = array->decimals;
  int index;
  if (cols) {
    int c = pop_integer();
    int r = pop_integer();
    if (c < 1 || c > cols || r < 1 || r > rows)
      raise_variable_error(nullptr, array, 11, kSubscriptOutOfRange);
    // Elements lie row by row: in an array of 3 rows and 4 columns, element (2, 3) is at 1 * 4 + 2
    // = 6.
    index = (r - 1) * cols + (c - 1);
  } else {
    int r = pop_integer();
    if (r < 1 || r > rows) raise_variable_error(nullptr, array, 11, kSubscriptOutOfRange);
    index = r - 1;
  }
  if (!array->elements) raise_error(kSubscriptOutOfRange);
  return &array->elements[index];
}

// Subscripts of an array must already be on the stack, since they are popped before the value is
// pushed.
void push_record_value(VariableRecord* rec, const SymbolEntry* row, int) {
  if (rec->kind == kArray) rec = take_array_element(rec);
  int guard = 0;
  while (rec->kind == kPointer) {
    // The limit of 64 steps ends a chain of pointers that leads back to itself.
    if (!rec->target || ++guard > 64) raise_error(kCorruptCode);
    rec = rec->target;
    if (rec->kind == kArray) rec = take_array_element(rec);
  }
  // Done after the pointers are followed, so that a field reached by reference is loaded too.
  if (rec->area != kMemoryArea && rec->field_place && g_field_access) g_field_access->load(*rec);
  InterpreterState& st = g_interp;
  switch (rec->kind) {
    case kInteger: push_integer(rec->v.i); return;
    case kLogical: push_logical(rec->v.i != 0); return;
    case kDate: push_date(rec->v.date); return;
    case kNumeric:
      // Width and decimals only grow here, so they reach the largest among the numbers pushed,
      // whatever their order.
      if (rec->width > st.width) st.width = rec->width;
      if (rec->decimals > st.decimals) st.decimals = rec->decimals;
      push_number(rec->v.num);
      return;
    case kCharacter: {
      // The stack gets a copy, so assigning to the variable later in the expression cannot change
      // or free the text already pushed. Text beyond 2046 characters is cut off.
      char* t = new_string_temp();
      size_t n = rec->text.size();
      if (n > kMaxText) n = kMaxText;
      std::memcpy(t, rec->text.data(), n);
      t[n] = '\0';
      push_string(t);
      return;
    }
    case kExpression:
      if (g_leaf_running) abandon_leaf_routine();  // it runs code: the routine needs its frame
      if (rec->block.empty()) raise_error(kCorruptCode);
      evaluate_expression(rec->block.data(), false);
      return;
    case kMemo: {
      char* t = new_string_temp();
      std::strncpy(t, rec->text.c_str(), kMaxText);
      // strncpy writes no NUL when the memo fills the limit.
      t[kMaxText] = '\0';
      push_memo(t);
      return;
    }
    case kPicture: {
      Value v;
      v.kind = kPicture;
      v.picture = rec->memo;
      push_value(v);
      return;
    }
    default: raise_variable_error(row, rec, rec->kind <= 16 ? 3 : 4, kUnknownKind);
  }
}

namespace {

// Retypes a memory variable for a value of another kind.
void retype(VariableRecord& rec, int kind) {
  rec.clear_value();
  rec.kind = static_cast<uint8_t>(kind);
  switch (kind) {
    case kInteger:
      rec.width = 17;
      rec.decimals = 0;
      break;
    case kNumeric:
      rec.width = 17;
      // Taken from the setting only when the variable becomes Numeric; one that already is keeps
      // its decimals on later assignments.
      rec.decimals = static_cast<uint8_t>(set_value(kSetDecimals));
      break;
    case kLogical:
      rec.width = 1;
      rec.decimals = 0;
      break;
    case kDate:
      rec.width = 8;
      rec.decimals = 0;
      break;
    default:
      rec.width = 0;
      rec.decimals = 0;
      break;
  }
}

}  // namespace

void set_field_access(const FieldAccess* access) {
  g_field_access = access;
}

// Returns 0 on success and an error code otherwise, which the caller must check. A memo value
// becomes Character in a memory variable.
int assign_value(VariableRecord& rec, const Value& value) {
  if (rec.area != kMemoryArea) {
    if (!g_field_access || !rec.field_place) return kUnsupportedKind;
    return g_field_access->store(rec, value);
  }
  int kind = value.kind == kMemo ? static_cast<int>(kCharacter) : static_cast<int>(value.kind);
  if (rec.kind != kind) retype(rec, kind);
  switch (kind) {
    case kInteger:
    case kLogical:
      rec.v.num = 0;
      rec.v.i = value.i;
      break;
    case kDate:
      rec.v.num = 0;
      rec.v.date = value.date;
      break;
    case kNumeric: rec.v.num = value.num; break;
    case kCharacter: {
      size_t n = value.str ? std::strlen(value.str) : 0;
      // A text of 3000 characters is stored as its first 2045, and width records that shortened
      // length.
      if (n > 2045) n = 2045;
      rec.text.assign(value.str ? value.str : "", n);
      rec.width = static_cast<uint16_t>(n);
      break;
    }
    case kExpression: {
      const uint16_t* b = value.block;
      // Word 1 holds the number of words after word 0, so a value of 6 copies seven words and
      // gives a width of 12.
      rec.block.assign(b, b + b[1] + 1);
      rec.block.resize(rec.block.size() + kCodePadding, 0);  // spare words for the statement loop
      rec.width = static_cast<uint16_t>(b[1] * 2);
      break;
    }
    case kPicture: rec.memo = value.picture; break;
    default: return kUnsupportedKind;
  }
  rec.flags |= kFlagChanged;
  return 0;
}

// out needs room for len + 1 characters, and also for a number at the record's own width, because
// len does not limit the numeric cases. Kinds without a case give an empty text.
void variable_value_text(const VariableRecord& rec, char* out, int len) {
  out[0] = '\0';
  auto put = [&](const char* s) {
    std::strncpy(out, s, len);
    out[len] = '\0';
  };
  switch (rec.kind) {
    case kInteger: format_number(out, rec.v.i, rec.width, 0); break;
    case kNumeric: format_number(out, rec.v.num, rec.width, rec.decimals); break;
    case kLogical: put(rec.v.i ? "T" : "F"); break;
    case kDate: {
      char t[32];
      format_date_text(t, rec.v.date);
      put(t);
      break;
    }
    case kCharacter: put(rec.text.c_str()); break;
    case kExpression:
      if (!rec.block.empty()) put(evaluate_to_text(rec.block.data()));
      break;
    // Lower case shows a field whose memo pointer is null; a memory variable shows upper case
    // regardless.
    case kMemo: put(rec.area != kMemoryArea && !rec.memo ? "note" : "NOTE"); break;
    case kPicture: put(rec.area != kMemoryArea && !rec.memo ? "pict" : "PICT"); break;
    default: break;
  }
}

}  // namespace kor::interp
