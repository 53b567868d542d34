/*
 * Keeps the open .NDX indexes of one area in step with its table and answers moves and searches
 * through the master index. Opening compiles the key and FOR texts stored in the index, puts the
 * entry at the front of the list and enters its file in a registry shared by the areas. As the
 * table's listener, it works out old and new keys before a record write, applies the differences
 * after it, and passes the calls on to the forward listener. Building runs records from a source
 * through the same key evaluation, either straight into the index or by way of a sort.
 */
#include "db/area_indexes.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "db/ndx_build.h"
#include "interp/long_operation.h"
#include "win/dos_path.h"

namespace kor::db {

namespace {

// Which area holds each open index file, by the host file it names.
std::map<std::string, const AreaIndexes*>& open_files() {
  // Created on the first call, so it does not depend on the order in which other static objects
  // are set up.
  static std::map<std::string, const AreaIndexes*> files;
  return files;
}

// Changes a to z only, whatever the locale; other bytes stay as they are.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return out;
}

// An existing file goes by its resolved host name, so different spellings of one path can meet on
// one key. A name that resolves to nothing falls back on its upper-case text, so the key can
// change once the file is created.
std::string registry_key_of(std::string_view dos_name) {
  if (auto host = kor::win::resolve_existing(dos_name)) return *host;
  return upper(dos_name);
}

// index_name returns a reference, so its out-of-range case needs a string that outlives the call.
const std::string kNoName;

}  // namespace

// The counter sits behind a shared_ptr, so copies of the returned function go on from the same
// place. It reads records 1, 2 and so on up to record_count(), then kErrShortRead tells build that
// the source is used up.
RecordSource all_records_source() {
  auto next = std::make_shared<uint32_t>(0);
  return [next](TableFile& table) -> int {
    if (*next >= table.record_count()) return kErrShortRead;
    return table.read_record(++*next);
  };
}

// Cuts at the first dot after the last separator or drive colon: C:\DATA\sales.old.dbf gives
// SALES.
std::string file_base_name(std::string_view dos_name) {
  size_t slash = dos_name.find_last_of("\\/:");
  std::string_view base = slash == std::string_view::npos ? dos_name : dos_name.substr(slash + 1);
  size_t dot = base.find('.');
  if (dot != std::string_view::npos) base = base.substr(0, dot);
  return upper(base);
}

AreaIndexes::AreaIndexes(IndexCompiler compiler) : compiler_(std::move(compiler)) {}

// The table gets its former listener back, because it may outlive this object. An attached table
// must therefore still exist here.
AreaIndexes::~AreaIndexes() {
  close_all();
  if (table_) table_->set_listener(forward_);
}

// Changing tables first gives the old one its former listener back. A null table detaches; forward
// is the listener that gets the callbacks after the indexes have done their own work.
void AreaIndexes::attach(TableFile* table, TableListener* forward) {
  if (table_ && table_ != table) table_->set_listener(forward_);
  table_ = table;
  forward_ = forward;
  if (table_) table_->set_listener(this);
}

int AreaIndexes::open_one(std::string_view dos_name, bool read_only) {
  if (!table_ || !table_->is_open()) return kErrNoIndexOrder;
  std::string name = with_default_extension(dos_name, ".NDX");
  std::string key = registry_key_of(name);
  auto& files = open_files();
  if (auto it = files.find(key); it != files.end()) {
    if (it->second != this) return kErrIndexInOtherArea;
    // Already open in this area: the index becomes master but keeps its place in the list, and
    // fresh_ stays the same because nothing was added at the front.
    for (auto& o : list_)
      if (o->registry_key == key) master_ = o.get();
    if (!first_named_) first_named_ = master_;
    return 0;
  }
  int error = 0;
  auto ndx = NdxIndex::open(name, read_only, error);
  if (!ndx) return error ? error : kErrFileNotFound;
  std::unique_ptr<IndexExpressions> expr;
  // Compiled before the entry is registered or listed, so a failure has just the opened index to
  // undo.
  if (int r = compiler_(ndx->key_text(), ndx->has_for() ? ndx->for_text() : std::string(), *table_, expr)) {
    ndx->close();
    return r;
  }
  auto o = std::make_unique<Open>();
  o->name = name;
  o->registry_key = key;
  o->ndx = std::move(ndx);
  o->expr = std::move(expr);
  master_ = o.get();
  if (!first_named_) first_named_ = master_;
  // fresh_ counts the entries at the front that number_indexes has still to turn round.
  ++fresh_;
  files[key] = this;
  list_.insert(list_.begin(), std::move(o));
  return 0;
}

// Leaves the new index at the front. After a run of these calls, number_indexes puts them in the
// order they were named.
int AreaIndexes::open_index(std::string_view dos_name, bool read_only) {
  return open_one(dos_name, read_only);
}

// With X open, naming A and then B leaves B, A, X and fresh_ at 2. Reversing those two gives A, B,
// X, so A becomes order 1 and, as the first named, the master.
void AreaIndexes::number_indexes() {
  // Each one opened went to the front: the run stands there in reverse.
  std::reverse(list_.begin(), list_.begin() + std::ptrdiff_t(std::min(fresh_, list_.size())));
  if (first_named_) master_ = first_named_;
  fresh_ = 0;
  first_named_ = nullptr;
}

// Stops at the first failure but still numbers what was opened before it, so the next run starts
// with fresh_ at zero.
int AreaIndexes::open_indexes(const std::vector<std::string>& names, bool read_only) {
  int result = 0;
  for (const std::string& name : names)
    if ((result = open_one(name, read_only))) break;
  number_indexes();
  return result;
}

// The entry leaves the registry and the list even when closing its index reports an error, which
// is returned. first_named_ and master_ must let go of it before the erase destroys it; a lost
// master is replaced by the new front entry.
int AreaIndexes::close_entry(size_t i) {
  Open* o = list_[i].get();
  // Positions below fresh_ belong to the run not yet numbered, which is now one shorter.
  if (i < fresh_) --fresh_;
  if (first_named_ == o) first_named_ = nullptr;
  int r = o->ndx->close();
  open_files().erase(o->registry_key);
  if (master_ == o) master_ = nullptr;
  list_.erase(list_.begin() + std::ptrdiff_t(i));
  if (!master_ && !list_.empty()) master_ = list_.front().get();
  return r;
}

// Works from the back, so a removal shifts no other entry. It carries on after an error and
// returns the first one.
int AreaIndexes::close_all() {
  int first = 0;
  while (!list_.empty()) {
    int r = close_entry(list_.size() - 1);
    if (!first) first = r;
  }
  master_ = nullptr;
  return first;
}

// A name that is not open in this area gives 0, not an error.
int AreaIndexes::close_index(std::string_view dos_name) {
  std::string key = registry_key_of(with_default_extension(dos_name, ".NDX"));
  for (size_t i = 0; i < list_.size(); ++i)
    if (list_[i]->registry_key == key) return close_entry(i);
  return 0;
}

NdxIndex* AreaIndexes::index(int order) {
  if (order < 1 || size_t(order) > list_.size()) return nullptr;
  return list_[size_t(order - 1)]->ndx.get();
}

const std::string& AreaIndexes::index_name(int order) const {
  if (order < 1 || size_t(order) > list_.size()) return kNoName;
  return list_[size_t(order - 1)]->name;
}

int AreaIndexes::master_order() const {
  for (size_t i = 0; i < list_.size(); ++i)
    if (list_[i].get() == master_) return int(i + 1);
  return 0;
}

// Zero and negative numbers mean order 1, so an empty list still gives kErrNoIndexOrder.
int AreaIndexes::set_order(int n) {
  if (n <= 0) n = 1;
  if (size_t(n) > list_.size()) return kErrNoIndexOrder;
  master_ = list_[size_t(n - 1)].get();
  return 0;
}

// Swaps the compiled expressions and nothing else: the key text and the stored keys stay. Later
// updates look up old keys through the new expressions, so both must give the same keys.
int AreaIndexes::replace_key_expression(int n, std::unique_ptr<IndexExpressions> expressions) {
  if (n <= 0) n = 1;
  if (size_t(n) > list_.size() || !expressions) return kErrNoSuchIndex;
  list_[size_t(n - 1)]->expr = std::move(expressions);
  return 0;
}

// Order 0 means the master here, whereas index() and index_name() treat 0 as out of range.
std::string AreaIndexes::key_text(int order) const {
  if (order == 0) return master_ ? master_->ndx->key_text() : std::string();
  if (order < 1 || size_t(order) > list_.size()) return {};
  return list_[size_t(order - 1)]->ndx->key_text();
}

// --- keys -----------------------------------------------------------------

NdxKey AreaIndexes::as_key(const NdxIndex& ndx, const IndexKeyValue& v) {
  return ndx.key_type() == NdxKeyType::Numeric ? NdxKey::of_number(v.number) : NdxKey::of_text(v.text);
}

// Two keys the index would store alike: character keys over the key length
// (a longer text is cut, a shorter one filled with zero bytes).
bool AreaIndexes::same_key(const NdxIndex& ndx, const IndexKeyValue& a, const IndexKeyValue& b) {
  // Numbers are compared by their bits, so 0.0 and -0.0 count as different keys.
  if (ndx.key_type() == NdxKeyType::Numeric) return std::memcmp(&a.number, &b.number, sizeof(double)) == 0;
  // With key length 4, ABCDE and ABCDF are both cut to ABCD and count as the same key.
  size_t n = size_t(ndx.key_length());
  std::string_view x = std::string_view(a.text).substr(0, std::min(n, a.text.size()));
  std::string_view y = std::string_view(b.text).substr(0, std::min(n, b.text.size()));
  while (!x.empty() && x.back() == '\0') x.remove_suffix(1);
  while (!y.empty() && y.back() == '\0') y.remove_suffix(1);
  return x == y;
}

// The key of the table's current buffer and whether the index takes it.
int AreaIndexes::evaluate(Open& ix, bool& in, IndexKeyValue& key) {
  in = true;
  if (ix.ndx->has_for()) {
    bool cond = false;
    if (ix.expr->condition(*table_, cond)) return kErrBadForCondition;
    in = cond;
    // key is left untouched for a record the condition keeps out, so callers must look at in
    // first.
    if (!in) return 0;
  }
  if (ix.expr->key(*table_, key)) return kErrBadKey;
  // as_key picks the number or the text by the index's type alone, so a value of the other type
  // has to be stopped here.
  if (key.numeric != (ix.ndx->key_type() == NdxKeyType::Numeric)) return kErrBadKey;
  return 0;
}

// A shared table: what the other processes wrote into the indexes is read
// again (the header lock is held around this and the key changes after it).
void AreaIndexes::reload_shared(TableFile& table) {
  if (!table.shared() || &table != table_) return;
  for (auto& o : list_) note(o->ndx->reload());
}

// The old keys can be read from the file only until the write replaces the record, so they are
// collected now and applied in after_record_write. An error here comes back before any key has
// been changed.
int AreaIndexes::before_record_write(TableFile& table) {
  reload_shared(table);
  if (int r = collect_keys(table)) return r;
  return forward_ ? forward_->before_record_write(table) : 0;
}

void AreaIndexes::after_read(TableFile& table) {
  if (forward_) forward_->after_read(table);
}

int AreaIndexes::collect_keys(TableFile& table) {
  if (list_.empty() || &table != table_) return 0;
  // A mark left by a write that did not reach after_record_write must not be applied to this
  // record.
  for (auto& o : list_) o->pending = false;
  const size_t length = size_t(table.record_length());
  stored_.resize(length);
  changed_.assign(table.record(), table.record() + length);
  // Records count from 1: with a header of 97 bytes and records of 20, record 3 starts at 97 + 2 *
  // 20 = 137. The 64-bit product keeps large tables from overflowing.
  int64_t at = table.header_length() + int64_t(table.record_number() - 1) * table.record_length();
  if (int r = table.slots().read_at(table.slot(), at, stored_.data(), length)) return r;
  // The old keys from the stored bytes, then the new ones from the buffer.
  // The changed bytes go back into the buffer however the evaluation ends
  // (a key expression may raise a run-time error).
  struct Restore {
    TableFile& table;
    const std::vector<char>& bytes;
    ~Restore() { std::memcpy(table.record(), bytes.data(), bytes.size()); }
  };
  // The first failure makes the loop skip the remaining indexes; it is returned once the buffer
  // holds the changed bytes again.
  int failed = 0;
  {
    std::memcpy(table.record(), stored_.data(), length);
    Restore restore{table, changed_};
    for (auto& o : list_)
      if (!failed) failed = evaluate(*o, o->old_in, o->old_key);
  }
  if (failed) return failed;
  // An index has work to do when the record enters or leaves it, or stays in it under another key.
  // Changing SMITH to SMYTH in a key field marks it; changing a field used by neither key nor
  // condition does not.
  for (auto& o : list_) {
    if (int r = evaluate(*o, o->new_in, o->new_key)) return r;
    o->pending = o->old_in != o->new_in || (o->old_in && !same_key(*o->ndx, o->old_key, o->new_key));
  }
  return 0;
}

// The old key is deleted before the new one is inserted, both under the same record number. The
// record is already written and nothing can be returned, so results go to note() and the other
// indexes are still updated.
void AreaIndexes::after_record_write(TableFile& table) {
  if (&table == table_) {
    const uint32_t record = table.record_number();
    for (auto& o : list_) {
      if (!o->pending) continue;
      o->pending = false;
      if (o->old_in) note(o->ndx->delete_key(as_key(*o->ndx, o->old_key), record));
      if (o->new_in) note(o->ndx->insert_key(as_key(*o->ndx, o->new_key), record));
    }
  }
  if (forward_) forward_->after_record_write(table);
}

// A new record has no old key, so one evaluation of the buffer is enough. An index whose
// expression fails is passed over and the rest still get their keys.
void AreaIndexes::after_append(TableFile& table) {
  reload_shared(table);
  if (&table == table_) {
    const uint32_t record = table.record_number();
    IndexKeyValue key;
    for (auto& o : list_) {
      bool in = false;
      if (int r = evaluate(*o, in, key)) {
        note(r);
        continue;
      }
      if (in) note(o->ndx->insert_key(as_key(*o->ndx, key), record));
    }
  }
  if (forward_) forward_->after_append(table);
}

// Fetching the error also clears it, so a second call gives 0 until another is set.
int AreaIndexes::take_error() {
  int r = error_;
  error_ = 0;
  return r;
}

// --- the master order --------------------------------------------------------

int AreaIndexes::reload_if_shared(NdxIndex& ndx) {
  return table_ && table_->shared() ? ndx.reload() : 0;
}

// record stays 0 unless the move succeeds. On a shared table the index is reloaded first, so that
// the end found takes in other processes' changes.
int AreaIndexes::master_end(uint32_t& record, bool last) {
  record = 0;
  if (!master_) return kErrNoIndexOrder;
  NdxIndex& ndx = *master_->ndx;
  if (int r = reload_if_shared(ndx)) return r;
  int r = last ? ndx.last_key() : ndx.first_key();
  if (!r) record = ndx.record();
  return r;
}

int AreaIndexes::first(uint32_t& record) {
  return master_end(record, false);
}

int AreaIndexes::last(uint32_t& record) {
  return master_end(record, true);
}

// Finds the master's entry for the table's current record by evaluating its key from the buffer
// and searching for key and record number together, since several records may share a key. A
// record kept out by the FOR condition has no entry to stand on.
int AreaIndexes::position_on_current() {
  if (!master_) return kErrNoIndexOrder;
  if (!table_ || table_->eof() || table_->bof() || table_->record_number() == 0) return 31;
  bool in = false;
  IndexKeyValue key;
  if (int r = evaluate(*master_, in, key)) return r;
  if (!in) return 31;
  return master_->ndx->position_on_record(as_key(*master_->ndx, key), table_->record_number());
}

// The table may have moved without the index, so the step has to start from the current record's
// own entry. When the index already stands there, the evaluation and search are saved.
int AreaIndexes::next(uint32_t& record) {
  record = 0;
  if (!master_) return kErrNoIndexOrder;
  NdxIndex& ndx = *master_->ndx;
  if (ndx.position() != NdxPosition::OnKey || ndx.record() != table_->record_number())
    if (int r = position_on_current()) return r;
  int r = ndx.next_key();
  if (!r) record = ndx.record();
  return r;
}

// Like next, lines the index up with the table's record before stepping back.
int AreaIndexes::previous(uint32_t& record) {
  record = 0;
  if (!master_) return kErrNoIndexOrder;
  NdxIndex& ndx = *master_->ndx;
  if (ndx.position() != NdxPosition::OnKey || ndx.record() != table_->record_number())
    if (int r = position_on_current()) return r;
  int r = ndx.prev_key();
  if (!r) record = ndx.record();
  return r;
}

// Counts keys from the first one, so the cost grows with the record's place in the order. The
// index is left on the matching key; 0 means the walk ended without meeting the record.
uint64_t AreaIndexes::ordinal_position() {
  if (!master_ || !table_) return 0;
  const uint32_t want = table_->record_number();
  uint64_t n = 0;
  for (int r = master_->ndx->first_key(); r == 0; r = master_->ndx->next_key()) {
    ++n;
    if (master_->ndx->record() == want) return n;
  }
  return 0;
}

// The return value is for errors. A search that finds nothing also returns 0 and reports through
// out: Eof, Top, or Record with found telling whether the key matches.
int AreaIndexes::seek(const IndexKeyValue& value, bool soft_seek,
                      const std::function<bool(uint32_t)>& visible, SeekOutcome& out) {
  out = SeekOutcome{};
  if (!master_) return 0;
  NdxIndex& ndx = *master_->ndx;
  if (int r = reload_if_shared(ndx)) return r;
  if (value.numeric != (ndx.key_type() == NdxKeyType::Numeric)) return kErrBadSeekValue;
  const NdxKey key = as_key(ndx, value);
  int r = ndx.search(key);
  // 85 is the one nonzero result that goes on, as a search without an exact match.
  if (r != 0 && r != 85) return r;
  const bool exact = r == 0;
  if (!exact && !soft_seek) {
    out.move = SeekOutcome::Move::Eof;
    return 0;
  }
  if (!exact && ndx.record() == 0) {
    out.move = SeekOutcome::Move::Top;
    return 0;
  }
  // The index now stands on the matching key or, in a soft seek, on the key where the search
  // stopped.
  uint32_t record = ndx.record();
  bool stepped = false;
  while (visible && !visible(record)) {
    stepped = true;
    int s = ndx.next_key();
    if (s == 39) {
      out.move = SeekOutcome::Move::Eof;
      return 0;
    }
    if (s) return s;
    record = ndx.record();
  }
  bool matches = exact;
  // Stepping may have left the run of equal keys: with SMITH, SMITH, SNOW and both SMITH records
  // hidden, the walk ends on SNOW, which does not match the searched SMITH.
  if (stepped && exact) {
    // The visible record's key against the searched value again.
    if (ndx.key_type() == NdxKeyType::Numeric) {
      matches = ndx.number() == value.number;
    } else {
      std::string_view stored = ndx.key();
      // Compares over the shorter length, so the value SM matches a stored SMITH on its first two
      // bytes.
      size_t n = std::min(stored.size(), value.text.size());
      matches =
          compare_key_prefix(reinterpret_cast<const uint8_t*>(stored.data()),
                             reinterpret_cast<const uint8_t*>(value.text.data()), n, ndx.ignore_case()) == 0;
    }
  }
  // A plain seek gives up here, while a soft seek keeps the record it reached, with found false.
  if (!matches && !soft_seek) {
    out.move = SeekOutcome::Move::Eof;
    return 0;
  }
  out.move = SeekOutcome::Move::Record;
  out.record = record;
  out.found = matches;
  return 0;
}

// --- building --------------------------------------------------------------------

int AreaIndexes::build(Open& ix, const RecordSource& source_in, bool unique, const IndexProgress& progress,
                       size_t memory, const std::string& temp_directory) {
  if (table_->record_count() == 0) return 0;
  // An empty source stands for the whole table in record order.
  RecordSource source = source_in ? source_in : all_records_source();
  NdxIndex& ndx = *ix.ndx;
  IndexKeyValue key;
  uint64_t done = 0;
  if (unique) {
    // One by one, so that the first record of every key keeps it.
    for (;;) {
      int s = source(*table_);
      if (s == kErrShortRead) break;
      if (s) return s;
      bool in = false;
      if (int r = evaluate(ix, in, key)) return r;
      if (in)
        if (int r = ndx.insert_key(as_key(ndx, key), table_->record_number())) return r;
      if (progress.advance) progress.advance(++done);
      kor::interp::yield_step();
    }
    return 0;
  }
  // Without unique, the entries are sorted first and build_ndx makes the index from the sorted
  // run.
  SortEngine sorted(ndx_sort_layout(ndx), memory, temp_directory);
  std::vector<uint8_t> entry(size_t(ndx.entry_size()));
  const size_t key_length = size_t(ndx.key_length());
  for (;;) {
    int s = source(*table_);
    if (s == kErrShortRead) break;
    if (s) return s;
    bool in = false;
    if (int r = evaluate(ix, in, key)) return r;
    if (!in) continue;
    // The buffer is reused, so a short key would otherwise keep the tail of the one before. With
    // key length 4, AB is stored as A, B and two zero bytes.
    std::fill(entry.begin(), entry.end(), uint8_t(0));
    uint32_t record = table_->record_number();
    // The record number goes at offset 4 and the key at offset 8; the first four bytes stay zero.
    // This must agree with ndx_sort_layout.
    std::memcpy(entry.data() + 4, &record, 4);
    if (ndx.key_type() == NdxKeyType::Numeric)
      store_key_double(entry.data() + 8, key.number);
    else
      std::memcpy(entry.data() + 8, key.text.data(), std::min(key_length, key.text.size()));
    if (int r = sorted.add(entry.data())) return r;
    if (progress.advance) progress.advance(++done);
    kor::interp::yield_step();
  }
  if (int r = sorted.finish()) return r;
  NdxBuildOptions options;
  return build_ndx(ndx, sorted, options);
}

// Closes the area's open indexes before making the new one, which then stands alone as order 1 and
// master. A failure after that point leaves the area with no open index.
int AreaIndexes::index_on(const IndexOnOptions& options) {
  if (!table_ || !table_->is_open()) return 81;
  if (options.key_text.empty() || options.key_text.size() > size_t(kNdxMaxKeyText)) return kErrBadKey;
  // Comes before close_all, so that a write reported to the listener during the flush still finds
  // the indexes it has to update.
  if (int r = table_->flush_record()) return r;
  if (int r = close_all()) return r;
  std::unique_ptr<IndexExpressions> expr;
  if (int r = compiler_(options.key_text, options.for_text, *table_, expr)) return r;

  // The key length from the key of the current record (the blank record of
  // an empty table, or when the table stands at an end).
  IndexKeyValue key;
  if (expr->key(*table_, key)) return kErrBadKey;
  NdxCreateOptions create;
  create.key_type = key.numeric ? NdxKeyType::Numeric : NdxKeyType::Character;
  if (key.numeric) {
    create.key_length = 8;
  } else {
    if (key.text.empty() || key.text.size() > size_t(kNdxMaxKeyLength)) return kErrBadKey;
    // Rounds an odd length up to even: 5 becomes 6 and 10 stays 10. This can pass the limit only
    // if the limit is odd, hence the cap that follows.
    create.key_length = int((key.text.size() + 1) & ~size_t(1));
    if (create.key_length > kNdxMaxKeyLength) create.key_length = kNdxMaxKeyLength;
  }
  create.unique = options.unique;
  create.ignore_case = options.ignore_case;
  create.key_text = options.key_text;
  create.for_text = options.for_text;

  std::string name = with_default_extension(options.index_name, ".NDX");
  std::string registry_key = registry_key_of(name);
  // Has to come before create, so that a file held by another area is not made anew under it.
  if (auto it = open_files().find(registry_key); it != open_files().end() && it->second != this)
    return kErrIndexInOtherArea;
  int error = 0;
  auto ndx = NdxIndex::create(name, create, error);
  if (!ndx) return error ? error : kErrBadKey;
  auto o = std::make_unique<Open>();
  o->name = name;
  // Worked out again because the file exists now and can resolve to its host name, where the
  // earlier key may have been just the upper-case text.
  o->registry_key = registry_key_of(name);
  o->ndx = std::move(ndx);
  o->expr = std::move(expr);
  if (options.progress.message) {
    std::string text = kIndexToText;
    std::string table_base = file_base_name(table_->file_name()), index_base = file_base_name(name);
    text.replace(text.find("%s"), 2, table_base);
    text.replace(text.find("%s"), 2, index_base);
    options.progress.message(text);
  }
  int r = options.leave_empty ? 0
                              : build(*o, options.source, options.unique, options.progress, options.memory,
                                      options.temp_directory);
  if (r) {
    o->ndx->close();
    return r;
  }
  // Registered and listed only after a successful build, so a failed one leaves no entry behind.
  open_files()[o->registry_key] = this;
  master_ = o.get();
  list_.insert(list_.begin(), std::move(o));
  return 0;
}

// Makes each listed index again under its own name and in its present place, so order numbers and
// the master survive a successful run. Uniqueness comes from unique_switch, not from the old
// index.
int AreaIndexes::reindex(bool unique_switch, const IndexProgress& progress, size_t memory,
                         std::string_view temp_directory,
                         const std::function<RecordSource()>& visible_records) {
  if (!table_ || !table_->is_open()) return 81;
  if (int r = table_->flush_record()) return r;
  // Indexes opened read-only stay as they are: none is made again.
  for (auto& o : list_)
    if (o->ndx->read_only()) return kErrAccessDenied;
  for (auto& o : list_) {
    // The settings must be copied out before the old index is closed and replaced. The key length
    // is carried over, not measured again from a record as in index_on.
    NdxCreateOptions create;
    create.key_type = o->ndx->key_type();
    create.key_length = o->ndx->key_length();
    create.unique = unique_switch;
    create.ignore_case = o->ndx->ignore_case();
    create.key_text = o->ndx->key_text();
    create.for_text = o->ndx->has_for() ? o->ndx->for_text() : std::string();
    o->ndx->close();
    int error = 0;
    o->ndx = NdxIndex::create(o->name, create, error);
    if (!o->ndx) {
      // The index is gone from the list: its file could not be made again.
      for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i].get() == o.get()) {
          // o refers to a slot of list_, so its registry key and pointer are used before the
          // erase. The loop over list_ cannot go on after that, and the function returns.
          open_files().erase(o->registry_key);
          if (master_ == o.get()) master_ = nullptr;
          list_.erase(list_.begin() + std::ptrdiff_t(i));
          break;
        }
      if (!master_ && !list_.empty()) master_ = list_.front().get();
      return error ? error : kErrBadKey;
    }
    if (progress.message) {
      std::string text = kIndexToText;
      text.replace(text.find("%s"), 2, file_base_name(table_->file_name()));
      text.replace(text.find("%s"), 2, file_base_name(o->name));
      progress.message(text);
    }
    // A source is used up by one pass, so visible_records is asked for a new one per index.
    // Without unique_switch the source stays empty and build reads the whole table.
    RecordSource source = unique_switch && visible_records ? visible_records() : RecordSource{};
    if (int r = build(*o, source, unique_switch, progress, memory, std::string(temp_directory))) return r;
  }
  return 0;
}

}  // namespace kor::db
