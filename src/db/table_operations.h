// Whole-table operations over the sorting engine and the table file: SORT
// writes a sorted copy, PACK removes the deleted records and ZAP every
// record; both rebuild the open indexes of the area afterwards.
//
// Results are the engine's error numbers (0 for success), those of
// table_file.h and sort_engine.h and:
//   11 SORT without a table      81 PACK or ZAP without a table
//   93 sort fields of different types       109 an empty sort key
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "db/area_indexes.h"

namespace kor::db {

inline constexpr int kErrSortTypes = 93;
inline constexpr int kErrEmptySortKey = 109;
inline constexpr int kErrNoTableForIndex = 81;

struct SortOptions {
  std::string target;       // DOS name of the new table (".DBF" added)
  std::vector<int> fields;  // the sort fields, by number
  bool descending = false;
  // The records of the scope (SET DELETED and the filter applied by the
  // caller); empty means every record of the file.
  RecordSource source;
  size_t memory = kSortDefaultMemory;
  std::string temp_directory;
  IndexProgress progress;
};

// The sort key of the current record: the sort fields' bytes one after the
// other, a zero byte, the length rounded up to an even number.  In a numeric
// field a negative number's '-' becomes the code 31 and its digits are
// complemented ('0' <-> '9'), so that numbers compare in their order as
// texts of the same width.
std::string sort_key_of(const TableFile& table, const std::vector<int>& fields, size_t length);

// SORT TO target ON fields: the sorted copy, deletion flags and memo
// contents included; a scope without records gives an empty copy.
int sort_table(TableFile& source, const SortOptions& options);

// PACK: the records that are not deleted move down in physical order, the
// file is cut after them, and the open indexes are rebuilt.  A table without
// records is left alone; with every record deleted it is ZAP.
int pack_table(TableFile& table, AreaIndexes* indexes, bool unique_switch,
               const IndexProgress& progress = {});
// ZAP: every record removed, the memo file emptied as a new one, the open
// indexes rebuilt (empty).
int zap_table(TableFile& table, AreaIndexes* indexes, bool unique_switch);

}  // namespace kor::db
