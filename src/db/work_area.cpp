/*
 * Keeps open tables in numbered slots and moves through their records for the interpreter.
 * use_table builds a WorkArea whose variable records mirror the table's fields; load_field and
 * store_field convert between these and the record buffer. A move first flushes the current
 * record, then gets a record number from the navigator or plain counting, then reads it. Top,
 * bottom and skip moves also pass over records hidden by the deleted switch or the filter. The
 * table reports a read through after_read, which moves the related areas. Scope loops are built on
 * skip_one.
 */
#include "db/work_area.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/field_codec.h"
#include "db/host_locks.h"
#include "db/work_areas.h"
#include "expr/number_format.h"
#include "interp/display.h"
#include "interp/error_numbers.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/set_options.h"
#include "interp/table_lookup.h"
#include "interp/value_stack.h"
#include "interp/variables.h"

namespace kor::db {

using namespace kor::interp;

namespace {

std::unique_ptr<WorkArea> g_areas[kWorkAreaSlots];

// Read and write buffering bits of the open mode.
constexpr uint16_t kSingleUserBuffering = 0x60;

// The text a number takes in a Character field: its display text without the
// leading blanks, left-aligned.  When that is wider than the field, the
// number is printed again with as many of its decimals as fit; a number whose
// whole part does not fit gives asterisks across the field.
std::string number_text_for_field(const Value& value, int width) {
  char buf[kMaxText + 2];
  double x = value.kind == kInteger ? value.i : value.num;
  if (value.kind == kInteger)
    std::snprintf(buf, sizeof buf, "%d", value.i);
  else
    format_number_for_display(buf, x);
  const char* p = buf;
  while (*p == ' ') ++p;
  std::string text(p);
  // A display text without any digit, such as one of asterisks, is not taken even when it fits;
  // the number is then printed afresh below.
  if (static_cast<int>(text.size()) <= width && text.find_first_of("0123456789") != std::string::npos)
    return text;
  int decimals = 0;
  size_t point = text.find('.');
  if (point != std::string::npos && text.find_first_of("eE*") == std::string::npos)
    decimals = static_cast<int>(text.size() - point - 1);
  // Leaves room for one digit and the point. For 12.346 in width 5 the text has 3 decimals and the
  // limit is 3; d = 3 needs six characters, d = 2 needs five and fits.
  if (decimals > width - 2) decimals = width - 2;
  if (std::isfinite(x))
    for (int d = decimals; d >= 0; --d) {
      // Negative zero compares equal to 0, so this replaces it by plain zero and no minus sign
      // takes up width.
      std::string fitted = kor::expr::print_fixed(x == 0 ? 0.0 : x, d);
      if (static_cast<int>(fitted.size()) <= width) return fitted;
    }
  return std::string(static_cast<size_t>(width > 0 ? width : 0), '*');
}

}  // namespace

Block copy_block(const uint16_t* block) {
  if (!block || block[0] != kBlockMark) return {};
  // The length word counts itself and what follows but not the mark, hence the + 1: a length of 5
  // copies six words.
  return Block(block, block + block[1] + 1);
}

// --- the area -------------------------------------------------------------

WorkArea::~WorkArea() {
  // A destructor has nobody to report to, so the result of close is dropped here; callers that
  // need the error call close themselves first.
  if (table_.is_open()) close();
}

int WorkArea::open(const std::string& dos_name) {
  // The open mode decides access (0 read-only) and buffering (0x20, 0x40).
  // On one machine no other station reads the table while it is open, so
  // reads and writes stay buffered there: scans and appends go through the
  // file layer's window in large blocks.
  // With host locks another run-time system may change the table at any
  // time: nothing is buffered beyond what the open mode asks for, and the
  // changes go through the header lock.
  lock_flags_ = 0;
  const bool shared = multi_user() || host_locks();
  uint16_t mode = static_cast<uint16_t>(g_set.value[kSetOpenMode]);
  if (!shared) mode |= kSingleUserBuffering;
  int err = table_.open(dos_name, mode, shared);
  if (err) return err;
  table_.set_shared(host_locks());
  table_.set_listener(this);
  int n = table_.field_count();
  // Element i belongs to table field i. load_field, store_field and field_index depend on that,
  // and pointers into this array die when close frees it.
  fields_ = std::make_unique<VariableRecord[]>(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const FieldInfo& f = table_.fields()[static_cast<size_t>(i)];
    VariableRecord& r = fields_[static_cast<size_t>(i)];
    size_t len = std::min<size_t>(f.name.size(), 10);
    // find_field compares with strcmp against an upper-case name, so names are stored in upper
    // case and cut to 10 characters plus the terminator.
    for (size_t k = 0; k < len; ++k)
      r.name[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(f.name[k])));
    r.name[len] = '\0';
    r.kind = static_cast<uint8_t>(f.kind < 0 ? kCharacter : f.kind);
    r.width = static_cast<uint16_t>(f.width);
    r.decimals = static_cast<uint8_t>(f.decimals);
    // The slot number is the way back from a lone field record to its area; load_field_value and
    // store_field_value look the area up by it.
    r.area = static_cast<uint8_t>(slot_);
    r.in_use = true;
    r.field_place = table_.field_place(i);
  }
  alias_ = alias_of_file(table_.file_name());
  return 0;
}

// The order matters: the attachment closes while table, navigator and fields still exist, and the
// fields go only after the table has closed. Only the table's own error is returned. Calling it on
// an area without an open table just clears the state.
int WorkArea::close() {
  forget_cached_record(nullptr);
  int err = 0;
  if (attachment_) {
    attachment_->close(*this);
    attachment_.reset();
  }
  record_listener_ = nullptr;
  navigator_.reset();
  filter_.reset();
  locate_.reset();
  relations_.clear();
  if (table_.is_open()) err = table_.close();
  fields_.reset();
  alias_.clear();
  return err;
}

// Compares addresses, not names, so a record of another area with the same field name gives -1.
int WorkArea::field_index(const VariableRecord* rec) const {
  if (!fields_) return -1;
  for (int i = 0; i < field_count(); ++i)
    if (rec == &fields_[static_cast<size_t>(i)]) return i;
  return -1;
}

VariableRecord* WorkArea::find_field(const char* upper_name) {
  for (int i = 0; i < field_count(); ++i)
    if (std::strcmp(fields_[static_cast<size_t>(i)].name, upper_name) == 0)
      return &fields_[static_cast<size_t>(i)];
  return nullptr;
}

void WorkArea::load_field(VariableRecord& rec) {
  // The index comes from the record's place in the array, so rec must be an element of this area's
  // fields_. The range check also covers an area without fields.
  int i = static_cast<int>(&rec - fields_.get());
  if (i < 0 || i >= field_count()) return;
  const FieldInfo& f = table_.fields()[static_cast<size_t>(i)];
  switch (f.type) {
    case 'N':
    case 'F':
      rec.kind = kNumeric;
      rec.v.num = table_.numeric_value(i);
      break;
    case 'D':
      rec.kind = kDate;
      rec.v.num = 0;
      rec.v.date = table_.date_value(i);
      break;
    case 'L':
      rec.kind = kLogical;
      rec.v.num = 0;
      rec.v.i = table_.logical_value(i) ? 1 : 0;
      break;
    case 'M': {
      rec.kind = kMemo;
      rec.text.clear();
      // A memo is fetched only on a real record whose field holds a block number above 0;
      // otherwise the text stays empty.
      if (!table_.bof() && !table_.eof() && read_memo_block(table_.field_bytes(i)) > 0)
        table_.read_memo(i, rec.text);
      break;
    }
    default:
      rec.kind = kCharacter;
      rec.text.assign(table_.field_bytes(i));
      break;
  }
}

// Converts the value to the field's type and puts it in the record buffer. Returns 0 or an error
// number and raises nothing itself; a value of the wrong kind leaves the field as it was.
int WorkArea::store_field(VariableRecord& rec, const Value& value) {
  int i = static_cast<int>(&rec - fields_.get());
  if (i < 0 || i >= field_count()) return kWrongFieldKind;
  // At either end there is no record to change, unless an append is pending and its new record is
  // being filled.
  if ((table_.bof() || table_.eof()) && !table_.append_pending()) return kNotOnARecord;
  const FieldInfo& f = table_.fields()[static_cast<size_t>(i)];
  switch (f.type) {
    case 'L':
      if (value.kind == kLogical) {
        table_.set_logical(i, value.i != 0);
      } else if (value.kind == kCharacter) {
        // Only the first character counts: "Yes" stores true, while "No", an empty text and a null
        // pointer store false.
        char c = value.str ? value.str[0] : '\0';
        table_.set_logical(i, c == 'T' || c == 't' || c == 'Y' || c == 'y');
      } else {
        return kWrongFieldKind;
      }
      break;
    case 'D':
      if (value.kind == kDate) {
        table_.set_date(i, value.date);
      } else if (value.kind == kCharacter) {
        bool valid = false;
        int32_t day = parse_date_text(value.str ? value.str : "", &valid);
        // Returns before set_date, so an unreadable date does not overwrite the stored one.
        if (!valid) return kInvalidDate;
        table_.set_date(i, day);
      } else {
        return kWrongFieldKind;
      }
      break;
    case 'N':
    case 'F':
      if (value.kind == kNumeric)
        table_.set_numeric(i, value.num);
      else if (value.kind == kInteger)
        table_.set_numeric(i, value.i);
      else if (value.kind == kCharacter)
        table_.set_numeric(i, parse_number_text(value.str ? value.str : ""));
      else
        return kWrongFieldKind;
      break;
    case 'M':
      if (value.kind != kCharacter && value.kind != kMemo) return kMemoNotText;
      if (int err = table_.write_memo(i, value.str ? value.str : "")) return err;
      break;
    case 'C': {
      char buf[64];
      switch (value.kind) {
        case kCharacter:
        case kMemo: table_.set_character(i, value.str ? value.str : ""); break;
        case kLogical: table_.set_character(i, value.i ? "Y" : "N"); break;
        case kDate:
          format_date_text(buf, value.date);
          table_.set_character(i, buf);
          break;
        case kNumeric:
        case kInteger: table_.set_character(i, number_text_for_field(value, f.width).c_str()); break;
        default: return kWrongFieldKind;
      }
      break;
    }
    default: return kWrongFieldKind;
  }
  // Reached only after a successful store; each failure above has already returned, so a refused
  // value does not mark the record as changed.
  rec.flags |= kFlagChanged;
  table_.mark_changed();
  return 0;
}

// --- positioning ----------------------------------------------------------

void WorkArea::flush() {
  if (int err = table_.flush_record()) {
    // In multi-user mode the area's locks go before the error is shown, so
    // that the other stations are not held up while the user decides.
    if (multi_user()) unlock_all();
    raise_error(err);
  }
  raise_follow_error();
}

// take_error hands out an error once and then gives 0, so the same index failure is not raised
// again by the next move.
void WorkArea::raise_follow_error() {
  if (attachment_)
    if (int err = attachment_->take_error()) raise_error(err);
}

// --- host locks -------------------------------------------------------------

namespace {

// A table opened read-only holds its locks shared: they keep writers off
// (and see their locks) but not other readers.
kor::win::LockKind lock_kind(TableFile& t) {
  return (t.slots().mode(t.slot()) & kModeAccessMask) ? kor::win::LockKind::Exclusive
                                                      : kor::win::LockKind::Shared;
}

}  // namespace

bool WorkArea::lock_record() {
  kor::win::File* f = table_.slots().file(table_.slot());
  // A pending append has no number yet, so the number it will get is locked: with 10 records that
  // is 11. At BOF the number is 0 and the request fails.
  uint32_t n = table_.append_pending() ? table_.record_count() + 1 : table_.record_number();
  if (!f || n == 0 || table_.eof()) return false;
  if (f->lock(record_lock_offset(n), 1, lock_kind(table_))) return false;
  lock_flags_ |= 1;
  return true;
}

bool WorkArea::lock_file() {
  kor::win::File* f = table_.slots().file(table_.slot());
  if (!f || f->lock(kFileLockOffset, kFileLockLength, lock_kind(table_))) return false;
  lock_flags_ |= 1;
  return true;
}

void WorkArea::unlock_all() {
  if (!(lock_flags_ & 1)) return;
  // One unlock over the file-lock range has to release record locks too, as they are not listed
  // anywhere; their offsets must therefore lie inside that range.
  if (kor::win::File* f = table_.slots().file(table_.slot())) f->unlock(kFileLockOffset, kFileLockLength);
  lock_flags_ &= ~1;
}

void WorkArea::read(uint32_t n) {
  if (int err = table_.read_record(n)) raise_error(err);
}

void WorkArea::to_eof() {
  table_.position_at_eof();
  // Related areas go to the end along with this one, so their fields are blank while the parent
  // stands on no record. Slots without an open table are skipped.
  for (Relation& r : relations_)
    if (WorkArea* c = work_area(r.child)) c->table().position_at_eof();
}

void WorkArea::to_bof() {
  table_.position_at_bof();
  for (Relation& r : relations_)
    if (WorkArea* c = work_area(r.child)) c->table().position_at_bof();
}

bool WorkArea::condition_true(const uint16_t* block) {
  const Value* v = evaluate_expression(block, true);
  // There is no conversion to a truth value: a numeric or missing result is an error, even where 0
  // or 1 might seem clear.
  if (!v || v->kind != kLogical) raise_error(kNotALogical);
  return v->i != 0;
}

bool WorkArea::visible() {
  // Tested first, so the filter expression is not evaluated for a record that is hidden anyway.
  if (g_set.value[kSetDeleted] && table_.deleted()) return false;
  if (filter_ && !filter_->condition.empty()) return condition_true(filter_->condition.data());
  return true;
}

uint32_t WorkArea::step(uint32_t from, int direction) {
  if (navigator_) return direction > 0 ? navigator_->next(*this, from) : navigator_->previous(*this, from);
  if (direction > 0) {
    // Another process may have appended since the count was taken. From record 10 of 10 the count
    // is refreshed; if it is now 12, the step gives 11 instead of 0.
    if (from >= table_.record_count() && table_.shared())
      if (int err = table_.refresh_record_count()) raise_error(err);
    return from < table_.record_count() ? from + 1 : 0;
  }
  return from > 1 ? from - 1 : 0;
}

void WorkArea::go_top() {
  // Changes must be written before the position moves, since the next read brings another record
  // into the buffer.
  flush();
  if (table_.shared())
    if (int err = table_.refresh_record_count()) raise_error(err);
  if (table_.record_count() == 0) {
    to_bof();  // an empty table is at both ends
    return;
  }
  uint32_t n = 0;
  if (filter_ && filter_->kind == 1 && navigator_ && navigator_->has_keys()) {
    // A filter with a starting key: its range begins where SEEK of the key
    // stops (the soft-seek switch decides about a missing key).
    const Value* key = evaluate_expression(filter_->start_key.data(), true);
    if (!key) raise_error(kNotALogical);
    // Copied before the seek, because the navigator may evaluate expressions of its own and the
    // result pointer belongs to the evaluator.
    const Value start = *key;
    n = navigator_->seek(*this, start, g_set.value[kSetSoftSeek] != 0);
  } else {
    n = navigator_ ? navigator_->first(*this) : 1;
  }
  if (n == 0) {
    to_eof();
    return;
  }
  read(n);
  // The result can be ignored: when no visible record follows, skip_one has already put the area
  // at EOF.
  if (!visible()) skip_one(1);
}

void WorkArea::go_bottom() {
  flush();
  if (table_.shared())
    if (int err = table_.refresh_record_count()) raise_error(err);
  if (table_.record_count() == 0) {
    to_bof();
    return;
  }
  uint32_t n = navigator_ ? navigator_->last(*this) : table_.record_count();
  if (n == 0) {
    to_eof();
    return;
  }
  read(n);
  if (!visible()) {
    // A failed backward skip leaves the area at BOF, so it has to be moved to the end explicitly.
    if (!skip_one(-1)) {
      // Nothing visible: the area is at the end.
      to_eof();
    }
  }
}

void WorkArea::go_to(int64_t n) {
  flush();
  if (table_.shared() && n > table_.record_count())
    if (int err = table_.refresh_record_count()) raise_error(err);
  if (n < 1 || n > table_.record_count()) {
    // Too large a number moves to EOF before the error is raised; a number below 1 raises it with
    // the position unchanged. A record hidden by the deleted switch or the filter can still be
    // reached by number.
    if (n > table_.record_count()) to_eof();
    raise_error(kGoOutOfRange);
  }
  read(static_cast<uint32_t>(n));
  // Tells the navigator where the area now stands, so that the next skip goes on from this record
  // in index order.
  if (navigator_) navigator_->follow(*this, static_cast<uint32_t>(n));
}

bool WorkArea::skip_one(int direction) {
  if (direction > 0) {
    if (table_.eof()) return false;
    // From BOF, going to the first visible record is itself the step. Going back from EOF to the
    // last visible record works the same way below.
    if (table_.bof() && table_.record_number() == 0) {
      go_top();
      return !table_.eof();
    }
  } else {
    if (table_.bof() && table_.record_number() == 0) return false;
    if (table_.eof()) {
      go_bottom();
      return !table_.eof() && !table_.bof();
    }
  }
  flush();
  uint32_t cur = table_.record_number();
  for (;;) {
    uint32_t n = step(cur, direction);
    if (n == 0) {
      if (direction > 0)
        to_eof();
      else
        to_bof();
      return false;
    }
    // The record must be read before it can be judged, since the deleted mark and the filter's
    // fields come from the buffer.
    read(n);
    cur = n;
    if (g_set.value[kSetDeleted] && table_.deleted()) continue;
    if (filter_ && !filter_->condition.empty() && !condition_true(filter_->condition.data())) {
      // In a kind-1 filter the matching records form one run from the starting key, so going
      // forward the first failure ends it. Deleted records were passed over above and do not end
      // the run.
      if (filter_->kind == 1 && direction > 0) {
        to_eof();
        return false;
      }
      continue;
    }
    return true;
  }
}

void WorkArea::skip(int32_t n) {
  int dir = n > 0 ? 1 : -1;
  // Counted in 64 bits because the lowest int32_t has no positive counterpart in 32 bits. A count
  // of 0 does nothing, not even a flush.
  for (int64_t k = n > 0 ? n : -static_cast<int64_t>(n); k > 0; --k)
    if (!skip_one(dir)) return;
}

void WorkArea::after_read(TableFile& t) {
  if (record_listener_) record_listener_->after_read(t);
  follow_relations();
}

void WorkArea::follow_relations() {
  // With relations from A to B and back to A, reading B reads A again; the flag stops A from
  // following a second time. Reset clears it on every way out, an exception included.
  if (relations_.empty() || following_) return;
  if (g_set.value[kSetDeleted] && table_.deleted()) return;
  following_ = true;
  struct Reset {
    bool& f;
    ~Reset() { f = false; }
  } reset{following_};
  for (Relation& r : relations_) {
    WorkArea* child = work_area(r.child);
    if (!child || r.expression.empty()) continue;
    const Value* v = evaluate_expression(r.expression.data(), true);
    Value value = *v;
    if (!r.by_key) {
      // A value that is not a number counts as 0 and sends the child to EOF. Fractions are cut
      // when read, so 3.7 goes to record 3.
      double x = value.kind == kInteger ? value.i : value.kind == kNumeric ? value.num : 0;
      child->flush();
      if (x >= 1 && x <= child->table().record_count())
        child->read(static_cast<uint32_t>(x));
      else
        child->to_eof();
    } else {
      child->flush();
      // The key must match exactly, as soft is false here; a child without a navigator cannot be
      // searched and goes to EOF.
      uint32_t n = child->navigator() ? child->navigator()->seek(*child, value, false) : 0;
      if (n)
        child->read(n);
      else
        child->to_eof();
    }
  }
}

// --- scopes ---------------------------------------------------------------

bool WorkArea::scope_first(Scope& s) {
  switch (s.kind) {
    case kScopeAll: go_top(); break;
    case kScopeRecord: go_to(s.number); break;
    default: break;
  }
  if (table_.eof() || (table_.bof() && table_.record_number() == 0)) return false;
  if (g_set.value[kSetDeleted] && table_.deleted()) return scope_next(s);
  if (s.while_condition && !condition_true(s.while_condition)) return false;
  if (s.for_condition && !condition_true(s.for_condition)) return scope_next(s);
  return true;
}

bool WorkArea::scope_next(Scope& s) {
  for (;;) {
    switch (s.kind) {
      case kScopeAll:
      case kScopeRest:
      case kScopeWhile:
        if (!skip_one(1)) return false;
        break;
      case kScopeNext:
        // The count includes the starting record: NEXT 3 steps at 3 and at 2 and ends at 1, giving
        // three records. Records that fail FOR use up the count too.
        if (s.number <= 1) return false;
        --s.number;
        if (!skip_one(1)) return false;
        break;
      default: return false;  // RECORD and the current record end at once
    }
    if (s.while_condition && !condition_true(s.while_condition)) return false;
    if (s.for_condition && !condition_true(s.for_condition)) continue;
    return true;
  }
}

// --- the table of areas ---------------------------------------------------

// The switch is entry 60 of the SET option table (SET MULTIUSER ON), off
// at the start of every run.
bool multi_user() {
  return g_set.value[kSetMultiUser] != 0;
}
void set_multi_user(bool on) {
  g_set.value[kSetMultiUser] = on ? 1 : 0;
}

WorkArea* work_area(int slot) {
  if (slot < 0 || slot >= kWorkAreaSlots) return nullptr;
  WorkArea* a = g_areas[slot].get();
  return a && a->table().is_open() ? a : nullptr;
}

WorkArea& area_with_table(int slot) {
  WorkArea* a = work_area(slot);
  if (!a) raise_error(kNoTableOpen);
  // Relies on raise_error not returning, since a would be null here.
  return *a;
}

void close_area(int slot) {
  if (slot < 0 || slot >= kWorkAreaSlots || !g_areas[slot]) return;
  // Relations from other areas into this one go with it.
  for (auto& a : g_areas)
    if (a) {
      auto& rel = a->relations();
      // After an erase the next relation has moved into place k, so k advances only when nothing
      // was removed.
      for (size_t k = 0; k < rel.size();)
        if (rel[k].child == slot)
          rel.erase(rel.begin() + static_cast<long>(k));
        else
          ++k;
    }
  // Taken out of the table before closing, so the slot is already empty if the close fails and
  // raises its error.
  std::unique_ptr<WorkArea> area = std::move(g_areas[slot]);
  int err = area->close();
  if (err) raise_error(err);
}

WorkArea& use_table(int slot, const std::string& dos_name) {
  // The old table goes first. If the new one cannot be opened, the slot stays empty, because the
  // area is put into it only after open has succeeded.
  close_area(slot);
  auto area = std::make_unique<WorkArea>(slot);
  if (int err = area->open(dos_name)) {
    set_detail_line(dos_name);
    raise_error(err);
  }
  forget_cached_record(nullptr);
  g_areas[slot] = std::move(area);
  return *g_areas[slot];
}

// Cuts at the first dot and then to 10 characters: c:\data\orders_2nd_half.dbf gives ORDERS_2ND.
std::string alias_of_file(const std::string& dos_name) {
  size_t p = dos_name.find_last_of("\\/:");
  std::string base = p == std::string::npos ? dos_name : dos_name.substr(p + 1);
  size_t dot = base.find('.');
  if (dot != std::string::npos) base.resize(dot);
  for (char& c : base)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (base.size() > 10) base.resize(10);
  return base;
}

int resolve_area_name(const char* name) {
  if (!name || !name[0]) return -1;
  char up[16];
  size_t n = 0;
  for (; name[n] && n < sizeof up - 1; ++n)
    up[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[n])));
  up[n] = '\0';
  while (n > 0 && up[n - 1] == ' ') up[--n] = '\0';
  // Aliases come before letters and numbers, so an open table with the alias B wins over area
  // letter B. The memory-variable and scratch slots are not searched.
  for (int s = 0; s < 26; ++s)
    if (s != kMemoryVariableSlot && g_areas[s] && g_areas[s]->table().is_open() && g_areas[s]->alias() == up)
      return s;
  if (n == 2 && std::isdigit(static_cast<unsigned char>(up[0])) &&
      std::isdigit(static_cast<unsigned char>(up[1]))) {
    // Area numbers start at 1 and slots at 0, so "14" gives slot 13.
    int v = (up[0] - '0') * 10 + (up[1] - '0');
    if (v >= 1 && v <= 25) return v - 1;
  }
  if (n == 1) {
    // A letter or digit names its slot whether or not a table is open there; callers check that
    // through work_area.
    if (up[0] >= 'A' && up[0] <= 'Z') return up[0] - 'A';
    if (up[0] >= '1' && up[0] <= '9') return up[0] - '1';
  }
  return -1;
}

// --- what the interpreter asks --------------------------------------------

int area_of_name(const char* upper_name) {
  return resolve_area_name(upper_name);
}

namespace {

VariableRecord* field_of_area(int slot, const char* upper_name) {
  WorkArea* a = work_area(slot);
  return a ? a->find_field(upper_name) : nullptr;
}

}  // namespace

bool area_in_use(int slot) {
  return work_area(slot) != nullptr;
}

void close_all_tables() {
  for (int s = 0; s < kWorkAreaSlots; ++s)
    if (g_areas[s]) {
      std::unique_ptr<WorkArea> area = std::move(g_areas[s]);
      // Errors are not raised here, so one failing table does not keep the others from being
      // closed.
      area->close();
    }
  forget_cached_record(nullptr);
}

namespace {

void load_field_value(VariableRecord& rec) {
  if (WorkArea* a = work_area(rec.area)) a->load_field(rec);
}

int store_field_value(VariableRecord& rec, const Value& value) {
  WorkArea* a = work_area(rec.area);
  if (!a) return kNoTableOpen;
  return a->store_field(rec, value);
}

}  // namespace

void install_table_lookup() {
  // Static because only the address is handed over, and the interpreter uses it after this
  // function has returned.
  static constexpr TableLookup lookup{area_of_name, field_of_area, close_all_tables};
  set_table_lookup(&lookup);
  static constexpr FieldAccess access{load_field_value, store_field_value};
  set_field_access(&access);
}

}  // namespace kor::db
