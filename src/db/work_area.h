// Work areas: the table of 27 slots, each holding one open table with its
// fields as variable records, its filter, its locate conditions, its
// relations into other areas and its current position.
//
// Slots 0..25 are the work areas 1..26 that programs see; slot 12 (area 13)
// is the memory-variable area and never holds a table; slot 26 is the
// scratch area of COPY TO and APPEND FROM and cannot be selected.
//
// Record order goes through one seam, the Navigator: without one the area
// walks the table in record-number order; the index layer installs the
// master index as the area's navigator, and relations by key search it.
//
// Positions: on a record (1..count), at BOF (record 0, blank fields), at
// EOF (count + 1, blank fields), or with an append pending.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/table_file.h"

namespace kor::interp {
struct VariableRecord;
struct Value;
}  // namespace kor::interp

namespace kor::db {

inline constexpr int kWorkAreaSlots = 27;
inline constexpr int kMemoryVariableSlot = 12;
inline constexpr int kScratchSlot = 26;

// Scope kinds of the record loops (clause keyword values).
inline constexpr int kScopeAll = 0;
inline constexpr int kScopeNext = 1;
inline constexpr int kScopeRecord = 4;
inline constexpr int kScopeRest = 5;
inline constexpr int kScopeWhile = 15;
inline constexpr int kScopeCurrent = 90;

class WorkArea;

// Record order of an area.  Each call returns a record number (0: none)
// without reading it; the area reads the record and applies visibility.
class Navigator {
 public:
  virtual ~Navigator() = default;
  virtual uint32_t first(WorkArea& area) = 0;
  virtual uint32_t last(WorkArea& area) = 0;
  virtual uint32_t next(WorkArea& area, uint32_t current) = 0;
  virtual uint32_t previous(WorkArea& area, uint32_t current) = 0;
  // The area went to record n by number (GO n): the order follows it.
  virtual void follow(WorkArea&, uint32_t) {}
  // The record whose key equals the value (a relation by key, SEEK):
  // 0 when there is none.  soft: the next greater key is taken instead.
  virtual uint32_t seek(WorkArea&, const kor::interp::Value&, bool /*soft*/) { return 0; }
  // A starting key for a kind-1 filter is understood.
  virtual bool has_keys() const { return false; }
};

// What another layer keeps for an area (its open indexes); dropped when the
// table is closed.
class AreaAttachment {
 public:
  virtual ~AreaAttachment() = default;
  // Before the table closes: everything written.
  virtual void close(WorkArea&) {}
  // The first error met while following the records since the last call
  // (an index that could not take a key), then 0 again.
  virtual int take_error() { return 0; }
};

// A stored expression block, copied (the word 10, length word, items, end).
using Block = std::vector<uint16_t>;
Block copy_block(const uint16_t* block);

struct Relation {
  int child = -1;      // slot
  Block expression;    // compiled relation expression
  bool by_key = true;  // false: the value is the child's record number
};

struct LocateRecord {
  int scope = kScopeAll;
  int32_t remaining = 0;  // NEXT count still to go
  Block for_condition, while_condition;
};

struct Filter {
  int kind = 0;  // 0 plain condition, 1 with a starting key
  Block condition, start_key;
};

// The scope of a record loop as the statement's clauses give it.
struct Scope {
  int kind = kScopeCurrent;
  int32_t number = 0;                         // NEXT count, RECORD number
  const uint16_t* for_condition = nullptr;    // may be null
  const uint16_t* while_condition = nullptr;  // may be null
};

class WorkArea final : public TableListener {
 public:
  explicit WorkArea(int slot) : slot_(slot) {}
  ~WorkArea() override;

  int slot() const { return slot_; }
  TableFile& table() { return table_; }
  const std::string& alias() const { return alias_; }
  void set_alias(std::string alias) { alias_ = std::move(alias); }
  // Lock flags; bit 0 says the area holds locks.  Without host locks every
  // request succeeds at once and nothing sets the bit.
  int lock_flags() const { return lock_flags_; }
  void set_lock_flags(int flags) { lock_flags_ = flags; }
  // With host locks: the current record (RLOCK) or every record (FLOCK),
  // without waiting; false when another process holds a lock in the way
  // (or the area stands on no record).  Locks add up until unlock_all.
  bool lock_record();
  bool lock_file();
  void unlock_all();

  // Opens the table and builds its fields; 0 or the error number.
  int open(const std::string& dos_name);
  // Writes and closes everything; the area is empty afterwards.
  int close();

  // Fields as variable records (the interpreter reads and assigns them).
  int field_count() const { return table_.field_count(); }
  kor::interp::VariableRecord* field(int i) { return &fields_[static_cast<size_t>(i)]; }
  kor::interp::VariableRecord* find_field(const char* upper_name);
  // The number (from 0) of a field record of this area, or -1.
  int field_index(const kor::interp::VariableRecord* rec) const;

  // --- positioning (errors are raised) ----------------------------------
  void go_top();
  void go_bottom();
  void go_to(int64_t n);  // GO n
  // One step forward (+1) or back (-1) with visibility; false at an end.
  bool skip_one(int direction);
  void skip(int32_t n);
  bool visible();
  // Reads record n (raises the error of the read).
  void read(uint32_t n);
  void to_eof();
  void to_bof();
  void flush();
  // Raises what the indexes could not take since the last call.
  void raise_follow_error();

  // --- scope loops: first and next record of a scope ------------------
  // True when positioned on a record of the scope that passes FOR.
  bool scope_first(Scope& scope);
  bool scope_next(Scope& scope);

  // --- state ------------------------------------------------------------
  Navigator* navigator() { return navigator_.get(); }
  void set_navigator(std::unique_ptr<Navigator> n) { navigator_ = std::move(n); }
  AreaAttachment* attachment() { return attachment_.get(); }
  void set_attachment(std::unique_ptr<AreaAttachment> a) { attachment_ = std::move(a); }
  Filter* filter() { return filter_.get(); }
  void set_filter(std::unique_ptr<Filter> f) { filter_ = std::move(f); }
  LocateRecord* locate() { return locate_.get(); }
  void set_locate(std::unique_ptr<LocateRecord> l) { locate_ = std::move(l); }
  std::vector<Relation>& relations() { return relations_; }
  bool found = false;

  // Field values (decoded from the record buffer into the record).
  void load_field(kor::interp::VariableRecord& rec);
  int store_field(kor::interp::VariableRecord& rec, const kor::interp::Value& value);

  // What follows the records besides the area (the open indexes): the
  // table's listener is the area, which passes every notice on to it.
  void set_record_listener(TableListener* l) { record_listener_ = l; }

  // TableListener
  int before_record_write(TableFile& t) override {
    return record_listener_ ? record_listener_->before_record_write(t) : 0;
  }
  void after_record_write(TableFile& t) override {
    if (record_listener_) record_listener_->after_record_write(t);
  }
  void after_append(TableFile& t) override {
    if (record_listener_) record_listener_->after_append(t);
  }
  void after_read(TableFile&) override;

 private:
  uint32_t step(uint32_t from, int direction);
  void follow_relations();
  bool condition_true(const uint16_t* block);

  int slot_;
  TableFile table_;
  std::string alias_;
  int lock_flags_ = 0;
  std::unique_ptr<kor::interp::VariableRecord[]> fields_;
  std::unique_ptr<Navigator> navigator_;
  std::unique_ptr<AreaAttachment> attachment_;
  std::unique_ptr<Filter> filter_;
  std::unique_ptr<LocateRecord> locate_;
  std::vector<Relation> relations_;
  TableListener* record_listener_ = nullptr;
  bool following_ = false;  // relations are being followed (no recursion loops)
};

// The work-area table.
WorkArea* work_area(int slot);  // null when no table is open there

// The multi-user switch of the engine, off at start: memo files are then
// opened shared, and tables are read and written without the buffering
// that one machine allows.
bool multi_user();
void set_multi_user(bool on);
// The area of the slot, opening nothing; raises error 11 when empty.
WorkArea& area_with_table(int slot);
// Opens a table into a slot (closing what is there); raises on failure.
WorkArea& use_table(int slot, const std::string& dos_name);
void close_area(int slot);
// Slot of an alias, area letter or number; -1 for none.
int resolve_area_name(const char* name);
// The alias a file name gives: no drive, directory or extension, upper case.
std::string alias_of_file(const std::string& dos_name);

}  // namespace kor::db
