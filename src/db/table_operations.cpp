/*
 * Sorting copies a table through the sort engine, while packing and zapping rewrite the open file
 * in place. The sort turns each record its source yields into an entry, and creates the target
 * only after the engine has taken and finished them all. Packing slides the live records down,
 * then cuts the file, updates the header and rebuilds the indexes, in that order. If no record
 * survives, it hands over to zapping, which also resets the memo file.
 */
#include "db/table_operations.h"

#include <algorithm>
#include <cstring>

#include "interp/long_operation.h"

namespace kor::db {

namespace {

// The sort key of the current record into out (length bytes).
void put_sort_key(const TableFile& table, const std::vector<int>& fields, size_t length, char* out) {
  // Code 31 lies just below the blank, so a minus sign sorts before padding and digits, and
  // complementing makes larger magnitudes smaller: " -2.5" becomes blank, 31, "7.4" and " -9.5"
  // becomes blank, 31, "0.4", which puts -9.5 first. A field that no longer fits is cut at length,
  // and any space left over is filled with zeros.
  size_t at = 0;
  for (int f : fields) {
    std::string_view bytes = table.field_bytes(f);
    size_t n = std::min(bytes.size(), length - at);
    std::memcpy(out + at, bytes.data(), n);
    char type = table.fields()[size_t(f)].type;
    if (type == 'N' || type == 'F') {
      size_t minus = bytes.substr(0, n).find('-');
      if (minus != std::string_view::npos) {
        out[at + minus] = char(31);
        for (size_t i = minus + 1; i < n; ++i)
          if (out[at + i] >= '0' && out[at + i] <= '9') out[at + i] = char('9' - (out[at + i] - '0'));
      }
    }
    at += n;
    if (at == length) return;
  }
  std::memset(out + at, 0, length - at);
}

}  // namespace

std::string sort_key_of(const TableFile& table, const std::vector<int>& fields, size_t length) {
  std::string key(length, '\0');
  put_sort_key(table, fields, length, key.data());
  return key;
}

int sort_table(TableFile& source, const SortOptions& options) {
  if (!source.is_open()) return kErrNoIndexOrder;
  size_t width = 0;
  char type = 0;
  for (int f : options.fields) {
    if (f < 0 || f >= source.field_count()) return kErrEmptySortKey;
    char t = source.fields()[size_t(f)].type;
    if (t == 'F') t = 'N';
    if (type && t != type) return kErrSortTypes;
    type = t;
    width += size_t(source.fields()[size_t(f)].width);
  }
  if (width == 0) return kErrEmptySortKey;
  // At least one zero byte follows the fields: widths of 10 and 11 both give a key of 12 bytes.
  const size_t key_length = (width + 1 + 1) & ~size_t(1);
  if (int r = source.flush_record()) return r;

  if (options.progress.message) {
    std::string text = kSortingFileText;
    text.replace(text.find("%s"), 2, source.file_name());
    options.progress.message(text);
  }
  // Without memo fields the entries carry the whole record after the key,
  // so that the sorted records are written out as the runs are read back,
  // without going back to the source record by record.
  std::vector<int> memo_fields;
  for (int i = 0; i < source.field_count(); ++i) {
    char t = source.fields()[size_t(i)].type;
    if (t == 'M' || t == 'P') memo_fields.push_back(i);
  }
  const bool carry = memo_fields.empty();
  const size_t record_length = size_t(source.record_length());
  SortLayout layout;
  // An entry is the 4-byte record number, the key and perhaps the record: with a 12-byte key and a
  // 50-byte record, the record starts at 16 and the entry takes 66 bytes.
  layout.entry_size = key_length + 4 + (carry ? record_length : 0);
  layout.record_offset = 0;
  layout.key_offset = 4;
  layout.key_length = key_length;
  layout.order = KeyOrder::CharacterAnyCase;
  layout.descending = options.descending;
  SortEngine sorted(layout, options.memory, options.temp_directory);
  RecordSource next = options.source ? options.source : all_records_source();
  std::vector<uint8_t> entry(layout.entry_size);
  uint64_t done = 0;
  for (;;) {
    int s = next(source);
    // The record source reports its end with this code; any other nonzero result abandons the sort
    // before a target exists.
    if (s == kErrShortRead) break;
    if (s) return s;
    uint32_t record = source.record_number();
    std::memcpy(entry.data(), &record, 4);
    put_sort_key(source, options.fields, key_length, reinterpret_cast<char*>(entry.data()) + 4);
    if (carry) std::memcpy(entry.data() + 4 + key_length, source.record(), record_length);
    if (int r = sorted.add(entry.data())) return r;
    if (options.progress.advance) options.progress.advance(++done);
    kor::interp::yield_step();
  }
  if (int r = sorted.finish()) return r;

  TableFile target;
  if (int r = target.create(options.target, source.field_specs())) return r;
  // The records are written in large blocks through the target's window.
  FileSlots& slots = target.slots();
  int result = slots.set_mode(target.slot(), slots.mode(target.slot()) | kModeWriteBuffer);
  const uint8_t* e = nullptr;
  while (!result) {
    // A run that cannot be read back ends the sort with its error, not with
    // a shorter table.
    int n = sorted.next(e);
    if (n == kErrShortRead) break;
    if ((result = n)) break;
    if (carry) {
      std::memcpy(target.record(), e + 4 + key_length, record_length);
      result = target.append_buffer();
      continue;
    }
    uint32_t record;
    std::memcpy(&record, e, 4);
    if ((result = source.read_record(record))) break;
    std::memcpy(target.record(), source.record(), record_length);
    // The copied bytes still name blocks of the source's memo file, so each such field is blanked
    // first and stays blank when the memo is empty. A failed write leaves result set, which skips
    // the append and ends the outer loop.
    for (int f : memo_fields) {
      // The copy's memo field gets its own block in the new memo file.
      std::memset(target.field_place(f), ' ', size_t(target.fields()[size_t(f)].width));
      std::string text;
      if (source.read_memo(f, text) == 0 && !text.empty())
        if ((result = target.write_memo(f, text))) break;
    }
    if (!result) result = target.append_buffer();
  }
  // The target is closed on failure too, and an earlier error takes precedence over one from
  // closing.
  int closed = target.close();
  return result ? result : closed;
}

int zap_table(TableFile& table, AreaIndexes* indexes, bool unique_switch) {
  if (!table.is_open()) return kErrNoTableForIndex;
  if (table.record_count() == 0) return 0;
  if (int r = table.truncate_records(0)) return r;
  if (int r = table.update_header()) return r;
  if (MemoFile* memo = table.memo()) {
    // The memo file as a new one: the header and the end byte.
    char bytes[kMemoBlock + 1] = {};
    bytes[0] = 1;  // next free block
    bytes[kMemoBlock] = 0x1a;
    if (int r = table.slots().write_at(memo->slot, 0, bytes, sizeof bytes)) return r;
    if (int r = table.slots().truncate(memo->slot, sizeof bytes)) return r;
    // The counters in memory must match the header just written, where the next free block is 1.
    memo->next_free = memo->header_next_free = 1;
  }
  if (indexes) return indexes->reindex(unique_switch);
  return 0;
}

int pack_table(TableFile& table, AreaIndexes* indexes, bool unique_switch, const IndexProgress& progress) {
  if (!table.is_open()) return kErrNoTableForIndex;
  if (table.record_count() == 0) return 0;
  if (int r = table.flush_record()) return r;
  if (progress.message) {
    std::string text = kPackingFileText;
    text.replace(text.find("%s"), 2, table.file_name());
    progress.message(text);
  }
  const size_t length = size_t(table.record_length());
  std::vector<char> record(length);
  const uint32_t count = table.record_count();
  uint32_t kept = 0;
  for (uint32_t n = 1; n <= count; ++n) {
    kor::interp::yield_step();
    // The offset is computed in 64 bits. With a 97-byte header and 20-byte records, record 3 lies
    // at 97 + 2 * 20 = 137.
    const int64_t at = table.header_length() + int64_t(n - 1) * int64_t(length);
    if (int r = table.slots().read_at(table.slot(), at, record.data(), length)) return r;
    // Every tenth record moves the display, deleted or not.
    if (progress.advance && n % 10 == 0) progress.advance(n);
    if (record[0] == kRecordDeleted) continue;
    ++kept;
    // kept never exceeds n, so a write lands only on a place already read. With record 2 of 4
    // deleted, record 1 stays, 3 moves to 2 and 4 to 3, and the cut leaves three.
    if (kept != n) {
      const int64_t to = table.header_length() + int64_t(kept - 1) * int64_t(length);
      if (int r = table.slots().write_at(table.slot(), to, record.data(), length)) return r;
    }
  }
  // Nothing has been moved or cut yet, so the record count is still above zero and zap_table does
  // not return early.
  if (kept == 0) return zap_table(table, indexes, unique_switch);
  if (int r = table.truncate_records(kept)) return r;
  if (int r = table.update_header()) return r;
  if (indexes) return indexes->reindex(unique_switch);
  return 0;
}

}  // namespace kor::db
