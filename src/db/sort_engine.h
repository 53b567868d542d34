// The sorting engine of SORT, INDEX ON and REINDEX: fixed-size entries (a
// 4-byte record number and a key somewhere in each) ordered by a comparison
// routine, with equal keys in record-number order (a descending sort negates
// the whole comparison, so equal keys then come in falling record order).
//
// Entries are gathered in one buffer of a given size; when it is full it is
// sorted and written out as a run ("t1$.000", "t1$.001", ... in the
// temporary directory).  At the end the runs are merged four at a time into
// runs of the other stem ("t2$.nnn", then "t1$.nnn" again, ...), and the
// last four or fewer into "ot$.000", from which the entries are read back in
// order.  When every entry fits into the buffer no file is used.  Memory is
// the buffer alone, however many entries there are.  Every temporary file
// is closed and deleted when the sort ends, also after an error.
//
// Results are the engine's error numbers: 9 a buffer smaller than 2048
// bytes, 83 a temporary file that cannot be positioned, 101 an input run
// that cannot be opened, and the numbers of index_io.h for failed reads and
// writes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/index_io.h"
#include "db/key_compare.h"

namespace kor::db {

inline constexpr size_t kSortMinimumMemory = 2048;
// The buffer the statements use: bounded, whatever the number of entries.
inline constexpr size_t kSortDefaultMemory = 1 << 20;

struct SortLayout {
  size_t entry_size = 0;
  size_t record_offset = 0;  // where the 4-byte record number lies in an entry
  size_t key_offset = 0;
  size_t key_length = 0;
  KeyOrder order = KeyOrder::Character;
  bool descending = false;
};

// Compares two entries by the layout: key, then record number.
int compare_sort_entries(const SortLayout& layout, const uint8_t* a, const uint8_t* b);

// Sorts the pointers by the layout (a quicksort that moves only pointers).
void sort_entry_pointers(const SortLayout& layout, uint8_t** items, size_t count);

enum class SortEvent { RunWritten, RunMerged };

class SortEngine {
 public:
  // temp_directory: a DOS directory prefix for the run files ("" for the
  // current directory, else ending in "\").
  SortEngine(const SortLayout& layout, size_t memory = kSortDefaultMemory, std::string temp_directory = "");
  ~SortEngine();
  SortEngine(const SortEngine&) = delete;
  SortEngine& operator=(const SortEngine&) = delete;

  // Called as runs are written and merged, with the number done so far.
  void set_progress(std::function<void(SortEvent, int)> hook) { progress_ = std::move(hook); }

  // Takes a copy of one entry (entry-size bytes).
  int add(const void* entry);
  // Sorts what is left and merges the runs; after it the entries are read.
  int finish();
  // The next entry in order: 0 with entry pointing at it (valid until the
  // next call), 39 after the last.
  int next(const uint8_t*& entry);
  // Reads from the first entry again.
  int rewind();

  uint64_t count() const { return count_; }
  // Runs the first pass wrote (0 when everything fitted into memory).
  int runs_written() const { return runs_written_; }

 private:
  struct Input;
  std::string run_name(const char* stem, int n) const;
  int allocate();
  int write_buffer_as_run();
  int merge_group(const std::vector<std::string>& inputs, const std::string& output);
  int merge_all();
  void remove_temporaries();

  SortLayout layout_;
  size_t memory_;
  std::string temp_dir_;
  std::function<void(SortEvent, int)> progress_;

  std::unique_ptr<uint8_t[]> buffer_;
  uint8_t** items_ = nullptr;  // pointer array at the start of the buffer
  uint8_t* entries_ = nullptr;
  uint8_t* staging_ = nullptr;  // gathers sorted entries for writing
  size_t staging_entries_ = 0;
  size_t capacity_ = 0;  // entries the buffer holds
  size_t held_ = 0;      // entries in the buffer now
  uint64_t count_ = 0;
  int error_ = 0;
  bool finished_ = false;
  int runs_written_ = 0;
  int merged_ = 0;
  std::vector<std::string> temporaries_;  // every file created and not yet deleted

  // Reading back.
  bool from_memory_ = true;
  size_t read_index_ = 0;
  RunFile final_;
  size_t chunk_have_ = 0, chunk_pos_ = 0;
};

}  // namespace kor::db
