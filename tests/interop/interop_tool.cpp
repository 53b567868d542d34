// The table layer's side of the interchange tests.
//   interop_tool write DIR   writes DIR/OURS.DBF and OURS.DBT: every field
//                            type, blank values, a deleted and an inserted
//                            record, memos short, long and moved
//   interop_tool read FILE   lists every record of a table, one line each:
//                            number|deleted|NAME=value|... with C as the
//                            stored text in brackets, N with 4 decimals, L
//                            as T or F, D as YYYYMMDD or "empty", M as the
//                            length and the text in brackets
#include <cstdio>
#include <string>

#include "db/table_file.h"
#include "expr/date_math.h"
#include "win/dos_path.h"

using namespace kor::db;

namespace {

int32_t day(int y, int m, int d) {
  return *kor::expr::encode_date(y, m, d);
}

int fail(const char* what, int error) {
  std::fprintf(stderr, "%s: error %d\n", what, error);
  return 1;
}

struct Row {
  const char* name;
  double qty;
  int cnt;
  bool ok;
  int32_t due;
  std::string notes;
  bool deleted;
};

int write_tables(const char* dir) {
  kor::win::initialise_drives(dir, "");
  TableFile t;
  if (int r = t.create("OURS", {{"NAME", 'C', 12, 0},
                                {"QTY", 'N', 10, 2},
                                {"CNT", 'N', 4, 0},
                                {"OK", 'L', 1, 0},
                                {"DUE", 'D', 8, 0},
                                {"NOTES", 'M', 10, 0}}))
    return fail("create", r);
  std::string long_text;
  for (int i = 0; i < 60; ++i) long_text += "0123456789";
  const Row rows[] = {
      {"Apple", 12.5, 3, true, day(2024, 2, 29), "short note", false},
      {"Pear", -3.25, 0, false, 0, long_text, false},
      {"Fig & Co", 1234567.89, 9999, true, day(1901, 1, 1), "", false},
      {"Gone", 1, 1, false, day(1999, 12, 31), "deleted note", true},
      {"Plum", 0.5, -12, true, day(2038, 1, 19), "first", false},
  };
  for (const Row& r : rows) {
    if (int e = t.start_append()) return fail("append", e);
    t.set_character(0, r.name);
    t.set_numeric(1, r.qty);
    t.set_numeric(2, r.cnt);
    t.set_logical(3, r.ok);
    t.set_date(4, r.due);
    if (int e = t.write_memo(5, r.notes, 0)) return fail("memo", e);
    t.set_deleted(r.deleted);
    if (int e = t.flush_record()) return fail("flush", e);
  }
  // The last memo grows past its block and moves to the end of the file.
  if (int e = t.write_memo(5, std::string(1100, 'm'), 5)) return fail("memo", e);
  if (int e = t.flush_record()) return fail("flush", e);
  // A blank record with only its name, then one inserted before the second.
  if (int e = t.start_append()) return fail("append", e);
  t.set_character(0, "Blank");
  if (int e = t.flush_record()) return fail("flush", e);
  if (int e = t.read_record(2)) return fail("read", e);
  if (int e = t.insert_blank_before()) return fail("insert", e);
  t.set_character(0, "Inserted");
  t.set_numeric(2, 7);
  if (int e = t.close()) return fail("close", e);
  return 0;
}

int read_table(const char* path) {
  std::string p(path);
  size_t cut = p.find_last_of('/');
  std::string dir = cut == std::string::npos ? "." : p.substr(0, cut);
  std::string name = cut == std::string::npos ? p : p.substr(cut + 1);
  kor::win::initialise_drives(dir, "");
  TableFile t;
  if (int r = t.open(name, 0)) return fail("open", r);
  for (uint32_t n = 1; n <= t.record_count(); ++n) {
    if (int r = t.read_record(n)) return fail("read", r);
    std::printf("%u|%s", n, t.deleted() ? "deleted" : "live");
    for (int i = 0; i < t.field_count(); ++i) {
      const FieldInfo& f = t.fields()[i];
      std::printf("|%s=", f.name.c_str());
      switch (f.type) {
        case 'C': std::printf("[%s]", std::string(t.character_value(i)).c_str()); break;
        case 'N': std::printf("%.4f", t.numeric_value(i)); break;
        case 'L': std::printf("%c", t.logical_value(i) ? 'T' : 'F'); break;
        case 'D': {
          int32_t d = t.date_value(i);
          std::printf("%s", d ? kor::expr::date_to_dtos(d).c_str() : "empty");
          break;
        }
        case 'M': {
          std::string text;
          if (int r = t.read_memo(i, text)) return fail("memo", r);
          std::printf("%zu[%s]", text.size(), text.c_str());
          break;
        }
        default: std::printf("?");
      }
    }
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "write") return write_tables(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "read") return read_table(argv[2]);
  std::fprintf(stderr, "usage: interop_tool write DIR | read FILE\n");
  return 2;
}
