// Opens arbitrary bytes as a table and its memo file, reads every record,
// every field value and every memo, then appends a record with a memo and
// closes; the memo bytes are also read as a text file, line by line.  A corrupt file must end in a numbered
// error, never a crash or a hang.
//
// Input: two bytes (little-endian) giving the length of the table part,
// the table bytes, then the memo file bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "db/field_codec.h"
#include "db/table_file.h"
#include "harness.h"

using namespace kor::db;

namespace {

void put(const char* name, const uint8_t* data, size_t size) {
  std::ofstream(name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void walk(TableFile& t) {
  std::string memo;
  volatile double sink = 0;
  // A header may count billions of records that an append then makes
  // readable (as zero bytes); a bounded walk covers what matters.
  uint32_t last = std::min<uint32_t>(t.record_count(), 2000);
  for (uint32_t n = 1; n <= last; ++n) {
    if (t.read_record(n)) break;
    for (int i = 0; i < t.field_count(); ++i) {
      switch (t.fields()[i].type) {
        case 'N': sink = sink + t.numeric_value(i); break;
        case 'D': sink = sink + t.date_value(i); break;
        case 'L': sink = sink + t.logical_value(i); break;
        case 'M':
        case 'P': t.read_memo(i, memo); break;
        default: sink = sink + static_cast<double>(t.character_value(i).size());
      }
    }
  }
  (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kor::fuzz::prepare_sandbox("kortablefuzz");
  if (size < 2) return 0;
  size_t table_size = std::min<size_t>(size - 2, data[0] | data[1] << 8);
  put("FZ.DBF", data + 2, table_size);
  put("FZ.DBT", data + 2 + table_size, size - 2 - table_size);

  // Every memo block of the file, read as a text and as a picture.
  if (MemoFile* m = memo_files().open("FZ.DBT", 3, false)) {
    std::string contents;
    int64_t blocks = std::min<int64_t>(file_slots().size(m->slot) / kMemoBlock + 1, 200);
    for (int64_t b = 1; b <= blocks; ++b) {
      std::string field = std::to_string(b);
      field.insert(0, 10 - field.size(), ' ');
      memo_files().read_text(m, field, contents);
      memo_files().read_picture(m, field, contents);
    }
    memo_files().close(m);
  }

  // The same bytes as a text file, line by line.
  int text = file_slots().open("FZ.DBT", kModeReadBuffer);
  if (text >= 0) {
    std::string line;
    for (int n = 0; n < 20000 && file_slots().read_line(text, line, 80, true, data[0] % 9) > 0; ++n) {
    }
    file_slots().close(text);
  }

  for (int mode : {3 | kModeReadBuffer, 3}) {
    TableFile t;
    if (t.open("FZ", mode) != 0) return 0;
    walk(t);
    // Change a record and append one with a memo.
    if (t.record_count() > 0 && t.read_record(1) == 0) {
      t.set_deleted(true);
      t.flush_record();
    }
    if (t.start_append() == 0) {
      for (int i = 0; i < t.field_count(); ++i) {
        const FieldInfo& f = t.fields()[i];
        if (f.type == 'C') t.set_character(i, "fuzz");
        if (f.type == 'N') t.set_numeric(i, 12.5);
        if (f.type == 'M') t.write_memo(i, std::string(700, 'm'));
      }
      t.flush_record();
    }
    t.insert_blank_before();
    walk(t);
    t.truncate_records(t.record_count() / 2);
    walk(t);
    t.close();
  }
  return 0;
}
