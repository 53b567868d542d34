// The indexes of one work area: the list of open NDX indexes in order (the
// first is order number 1), the master index that orders GO TOP, GO BOTTOM,
// SKIP and SEEK, the keys that follow every change of a record, and the
// building of whole indexes (INDEX ON, REINDEX) from a table.
//
// The key and FOR texts of an index are compiled by an IndexCompiler that
// the work area supplies; what it gives back evaluates them for the table's
// current record buffer.  So this module knows tables and indexes only, and
// the work area decides how expressions reach fields.
//
// Keys follow the records through TableListener: before a changed record is
// written its stored bytes are read back and the old key of every index is
// evaluated for them beside the new key of the buffer; after the write every
// index whose key changed (or whose FOR condition now says otherwise) gets
// the old key deleted and the new one inserted.  An appended record's key
// goes into every index in list order.  A failure while the keys are
// evaluated stops the write; failures after it are kept in last_error().
//
// Results are the engine's error numbers (0 for success), those of
// ndx_tree.h and sort_engine.h and:
//   11 no index with that order number
//   23 a SEEK value that cannot be a key of the master index
//   64 a key that names something that is not a field (from the compiler)
//   87 the index file is open in another work area
//   92 a key that cannot be evaluated or gives an empty text
//    5 a FOR condition that cannot be evaluated
//   82 no open index with that number (replacing a key expression)
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/ndx_tree.h"
#include "db/sort_engine.h"
#include "db/table_file.h"

namespace kor::db {

inline constexpr int kErrNoIndexOrder = 11;
inline constexpr int kErrBadSeekValue = 23;
inline constexpr int kErrIndexInOtherArea = 87;
inline constexpr int kErrBadKey = 92;
inline constexpr int kErrBadForCondition = 5;
inline constexpr int kErrNoSuchIndex = 82;

// The value of a key expression: a text (character and logical keys) or a
// number (numeric keys, dates as their julian day number).
struct IndexKeyValue {
  bool numeric = false;
  std::string text;
  double number = 0;
  static IndexKeyValue of_text(std::string_view t) { return {false, std::string(t), 0}; }
  static IndexKeyValue of_number(double d) { return {true, {}, d}; }
};

// A compiled key expression and FOR condition, evaluated for the current
// record buffer of the table they were compiled for.
class IndexExpressions {
 public:
  virtual ~IndexExpressions() = default;
  // 0 with the key's value, or 92.
  virtual int key(TableFile& table, IndexKeyValue& out) = 0;
  // Only asked when the index has a FOR condition: 0 with the result, or 5.
  virtual int condition(TableFile& table, bool& out) = 0;
};

// Compiles an index's key text and FOR text (empty for none) for the table:
// 0 with the expressions, or the error number (64, 92, ...).
using IndexCompiler = std::function<int(std::string_view key_text, std::string_view for_text,
                                        TableFile& table, std::unique_ptr<IndexExpressions>& out)>;

// The records an operation visits: positions the table on the next one and
// gives 0, or 39 when there are no more (any other number is an error).
using RecordSource = std::function<int(TableFile& table)>;
// Every record of the file in physical order, deleted ones included.
RecordSource all_records_source();

// Messages shown while an operation runs (when the progress switch is on).
inline constexpr const char* kSortingFileText = "Sorting File %s";
inline constexpr const char* kIndexToText = "Index %s to %s";
inline constexpr const char* kPackingFileText = "Packing File %s";
// The base name of a DOS file name: no directory, no extension, upper case.
std::string file_base_name(std::string_view dos_name);

struct IndexProgress {
  // The message, once at the start ("Index CUST to CUSTNAME").
  std::function<void(const std::string&)> message;
  // Entries gathered or keys written so far.
  std::function<void(uint64_t)> advance;
};

struct IndexOnOptions {
  std::string key_text;
  std::string index_name;
  std::string for_text;  // empty for none
  bool unique = false;   // the statement's UNIQUE or the unique switch
  bool ignore_case = false;
  bool leave_empty = false;  // create the file only, with no keys
  // Where the records come from; empty means every record of the file.  A
  // unique index takes its keys one by one in this order (the first record
  // of a key keeps it), any other is built through the sorting engine.
  RecordSource source;
  size_t memory = kSortDefaultMemory;
  std::string temp_directory;  // DOS prefix of the sort's run files
  IndexProgress progress;
};

struct SeekOutcome {
  enum class Move { None, Record, Top, Eof } move = Move::None;
  uint32_t record = 0;  // for Record
  bool found = false;
};

class AreaIndexes : public TableListener {
 public:
  explicit AreaIndexes(IndexCompiler compiler);
  ~AreaIndexes() override;
  AreaIndexes(const AreaIndexes&) = delete;
  AreaIndexes& operator=(const AreaIndexes&) = delete;

  // The table whose records the indexes follow: they become its listener
  // and pass every event on to forward afterwards (the work area's own
  // listener).  Null detaches, giving the table back to forward.  Indexes
  // are opened only with a table.
  void attach(TableFile* table, TableListener* forward = nullptr);
  TableFile* table() const { return table_; }

  // Opens one index (".NDX" added): put at the front of the list, where it
  // is the master index.  An index already open in this area becomes the
  // master; one open in another area is error 87.
  int open_index(std::string_view dos_name, bool read_only = false);
  // After a run of open_index calls (USE ... INDEX a, b; SET INDEX TO a, b):
  // the indexes opened by the run take the order they were named in, ahead
  // of those open before, and the first named becomes the master.
  void number_indexes();
  // open_index for each name, then number_indexes: the first error stops it.
  int open_indexes(const std::vector<std::string>& names, bool read_only = false);
  // Closes every index: the first error met.
  int close_all();
  // Closes the index of that name (".NDX" added); 0 when it is not open.
  int close_index(std::string_view dos_name);

  size_t count() const { return list_.size(); }
  // Order number n (1 = first of the list); null when none.
  NdxIndex* index(int order);
  const std::string& index_name(int order) const;  // "" when none
  NdxIndex* master() { return master_ ? master_->ndx.get() : nullptr; }
  // The master's order number, 0 without one.
  int master_order() const;
  // The index with that order number (n <= 0 means 1) becomes the master: 11
  // when there is none.
  int set_order(int n);

  // Puts a newly compiled key expression in the place of the n-th index's
  // (0 and 1 both the first); the key text in its file stays.  82 when
  // there is no such index.
  int replace_key_expression(int n, std::unique_ptr<IndexExpressions> expressions);

  // --- the functions about indexes ---------------------------------------
  // INDEXKEY(n): key text of order n, 0 = the master; "" when none.
  std::string key_text(int order) const;
  // NDX(n): the file name of the n-th index, "" when none.
  std::string file_name(int order) const { return index_name(order); }

  // --- the master order ---------------------------------------------------
  // The first / last record in key order: 0 with the record number; 85 for
  // an empty index, 11 without a master.
  int first(uint32_t& record);
  int last(uint32_t& record);
  // The record after / before the table's current one in key order: 0, or
  // 39 / 40 off the end.  The master is positioned on the current record's
  // key first when it stands elsewhere (31 when that key is missing).
  int next(uint32_t& record);
  int previous(uint32_t& record);
  // Puts the master on the current record's key: 0 or 31.
  int position_on_current();
  // The number of keys from the first up to the current record (1-based),
  // 0 when the record is not in the master.
  uint64_t ordinal_position();

  // SEEK: searches the master for the value.  visible tells whether a
  // record is visible (filter, SET DELETED); a record found but not visible
  // is stepped over in key order.  What the area then does is the outcome.
  int seek(const IndexKeyValue& value, bool soft_seek, const std::function<bool(uint32_t)>& visible,
           SeekOutcome& out);

  // --- building -----------------------------------------------------------
  // INDEX ON: closes every index of the area, creates the file and builds
  // it; the new index is then the only one, and the master.  The caller goes
  // to the top afterwards.
  int index_on(const IndexOnOptions& options);
  // REINDEX: rebuilds every open index in list order (10 when one of them
  // was opened read-only; nothing is changed then) from its key and FOR
  // texts (the unique flag from the unique switch at that moment).  Other
  // indexes take every record of the file; unique ones take their keys one
  // by one from a source that visible_records makes for each (the records
  // the area shows), or from every record when it is empty.
  int reindex(bool unique_switch, const IndexProgress& progress = {}, size_t memory = kSortDefaultMemory,
              std::string_view temp_directory = "",
              const std::function<RecordSource()>& visible_records = {});

  // --- following the records ---------------------------------------------
  int before_record_write(TableFile& table) override;
  void after_record_write(TableFile& table) override;
  void after_append(TableFile& table) override;
  void after_read(TableFile& table) override;
  // The first error of keeping the keys since the last call, then 0 again.
  int take_error();

 private:
  // A table shared with other runs may have changed an index since it was
  // last read: its header and pages are read again.
  int reload_if_shared(NdxIndex& ndx);
  // The first (or last) record of the master order.
  int master_end(uint32_t& record, bool last);

  struct Open {
    std::string name;  // with the extension, as given
    std::string registry_key;
    std::unique_ptr<NdxIndex> ndx;
    std::unique_ptr<IndexExpressions> expr;
    // Filled by before_record_write for after_record_write.
    bool pending = false;
    bool old_in = false, new_in = false;
    IndexKeyValue old_key, new_key;
  };
  int open_one(std::string_view dos_name, bool read_only);
  int collect_keys(TableFile& table);
  void reload_shared(TableFile& table);
  int close_entry(size_t i);
  int evaluate(Open& ix, bool& in, IndexKeyValue& key);
  int build(Open& ix, const RecordSource& source, bool unique, const IndexProgress& progress, size_t memory,
            const std::string& temp_directory);
  static NdxKey as_key(const NdxIndex& ndx, const IndexKeyValue& v);
  static bool same_key(const NdxIndex& ndx, const IndexKeyValue& a, const IndexKeyValue& b);
  void note(int error) {
    if (error && !error_) error_ = error;
  }

  IndexCompiler compiler_;
  TableFile* table_ = nullptr;
  TableListener* forward_ = nullptr;
  std::vector<std::unique_ptr<Open>> list_;
  Open* master_ = nullptr;
  size_t fresh_ = 0;             // opened at the front since the last numbering
  Open* first_named_ = nullptr;  // the first index of that run
  std::vector<char> stored_;     // the record as the file holds it
  std::vector<char> changed_;
  int error_ = 0;
};

// The indexes of the target work area, as the work areas hand them out
// (null when it has no table); the work areas install the hook.
using TargetIndexesHook = AreaIndexes* (*)();
void set_target_indexes_hook(TargetIndexesHook hook);
AreaIndexes* target_indexes();
// Installs DESCEND, INDEXEXT, INDEXKEY, INDEXORD and NDX.
void register_index_functions();

}  // namespace kor::db
