// Writes NDX files for the interchange test: the keys of a list (line n is
// record n: "text<TAB>number") by inserts and by the bulk build, character
// and numeric, plain and unique.  Another program then walks the files.
//
//   ndx_interop_writer KEYS_FILE OUT_DIR
//
// INS.NDX   character keys inserted one by one, then the keys of every fifth
//           record deleted again
// THIN.NDX  the same, then every key deleted but those of every tenth record
// BULK.NDX  the same keys built in one pass through the external merge
// UNIQ.NDX  built in one pass with UNIQUE
// NUMI.NDX  the numbers inserted one by one;  NUMB.NDX  built in one pass
// T.DBF     a table of the texts (NAME C(10)), appended with MAINT.NDX open
//           on NAME, then every seventh record's name changed to "Z" and
//           its text (cut to 10): MAINT.NDX follows the appends and changes;
//           AREA.NDX is then built by INDEX ON through the external merge
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "db/area_indexes.h"
#include "db/ndx_build.h"
#include "db/ndx_tree.h"
#include "db/sort_engine.h"
#include "win/dos_path.h"

using namespace kor::db;

namespace {

struct Row {
  std::string text;
  double number;
};

int fail(const char* what, int e) {
  std::fprintf(stderr, "ndx_interop_writer: %s: error %d\n", what, e);
  return 1;
}

std::unique_ptr<NdxIndex> make(const char* name, NdxKeyType type, bool unique) {
  NdxCreateOptions o;
  o.key_type = type;
  o.key_length = 10;
  o.unique = unique;
  o.key_text = type == NdxKeyType::Numeric ? "AMOUNT" : "NAME";
  int e = 0;
  auto ix = NdxIndex::create(name, o, e);
  if (!ix) fail(name, e);
  return ix;
}

int bulk(const char* name, const std::vector<Row>& rows, NdxKeyType type, bool unique) {
  auto ix = make(name, type, unique);
  if (!ix) return 1;
  SortEngine sort(ndx_sort_layout(*ix), 4096);
  std::vector<uint8_t> e(size_t(ix->entry_size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    std::fill(e.begin(), e.end(), 0);
    uint32_t r = uint32_t(i + 1);
    std::memcpy(e.data() + 4, &r, 4);
    if (type == NdxKeyType::Numeric)
      std::memcpy(e.data() + 8, &rows[i].number, 8);
    else
      std::memcpy(e.data() + 8, rows[i].text.data(), std::min<size_t>(rows[i].text.size(), 10));
    if (int x = sort.add(e.data())) return fail(name, x);
  }
  if (int x = sort.finish()) return fail(name, x);
  if (sort.runs_written() < 5) return fail("too few runs for a merge", 0);
  NdxBuildOptions opt;
  opt.unique = unique;
  if (int x = build_ndx(*ix, sort, opt)) return fail(name, x);
  if (int x = ix->close()) return fail(name, x);
  return 0;
}

// The key of the test table: the NAME field's bytes.
class NameKey : public IndexExpressions {
 public:
  int key(TableFile& t, IndexKeyValue& out) override {
    out = IndexKeyValue::of_text(t.field_bytes(0));
    return 0;
  }
  int condition(TableFile&, bool& out) override {
    out = true;
    return 0;
  }
};

int name_key(std::string_view, std::string_view, TableFile&, std::unique_ptr<IndexExpressions>& out) {
  out = std::make_unique<NameKey>();
  return 0;
}

int table_indexes(const std::vector<Row>& rows) {
  TableFile t;
  if (int e = t.create("T.DBF", {{"NAME", 'C', 10, 0}})) return fail("T.DBF", e);
  AreaIndexes area(name_key);
  area.attach(&t);
  IndexOnOptions on;
  on.key_text = "NAME";
  on.index_name = "MAINT";
  if (int e = area.index_on(on)) return fail("MAINT.NDX", e);
  for (const Row& r : rows) {
    if (int e = t.start_append()) return fail("append", e);
    t.set_character(0, r.text);
    if (int e = t.flush_record()) return fail("append", e);
  }
  for (uint32_t n = 7; n <= rows.size(); n += 7) {
    if (int e = t.read_record(n)) return fail("read", e);
    t.set_character(0, ("Z" + rows[n - 1].text).substr(0, 10));
    if (int e = t.flush_record()) return fail("replace", e);
  }
  if (int e = area.take_error()) return fail("MAINT.NDX", e);
  if (int e = area.close_all()) return fail("MAINT.NDX", e);
  on.index_name = "AREA";
  on.memory = 2048;
  if (int e = area.index_on(on)) return fail("AREA.NDX", e);
  if (int e = area.close_all()) return fail("AREA.NDX", e);
  if (int e = t.close()) return fail("T.DBF", e);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ndx_interop_writer KEYS_FILE OUT_DIR\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::vector<Row> rows;
  for (std::string line; std::getline(in, line);) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    rows.push_back({line.substr(0, tab), std::stod(line.substr(tab + 1))});
  }
  if (rows.empty()) return fail("no keys", 0);
  kor::win::initialise_drives(argv[2], "");

  {
    auto ix = make("INS.NDX", NdxKeyType::Character, false);
    if (!ix) return 1;
    for (size_t i = 0; i < rows.size(); ++i)
      if (int e = ix->insert_key(NdxKey::of_text(rows[i].text), uint32_t(i + 1))) return fail("insert", e);
    for (size_t i = 4; i < rows.size(); i += 5)
      if (int e = ix->delete_key(NdxKey::of_text(rows[i].text), uint32_t(i + 1))) return fail("delete", e);
    if (int e = ix->close()) return fail("INS.NDX", e);
  }
  {
    // Most keys deleted again, in key order of their records: emptied pages
    // are unlinked from their parents and the largest keys carried up.
    auto ix = make("THIN.NDX", NdxKeyType::Character, false);
    if (!ix) return 1;
    for (size_t i = 0; i < rows.size(); ++i)
      if (int e = ix->insert_key(NdxKey::of_text(rows[i].text), uint32_t(i + 1))) return fail("insert", e);
    for (size_t i = 0; i < rows.size(); ++i)
      if ((i + 1) % 10 != 0)
        if (int e = ix->delete_key(NdxKey::of_text(rows[i].text), uint32_t(i + 1))) return fail("delete", e);
    if (int e = ix->close()) return fail("THIN.NDX", e);
  }
  {
    auto ix = make("NUMI.NDX", NdxKeyType::Numeric, false);
    if (!ix) return 1;
    for (size_t i = 0; i < rows.size(); ++i)
      if (int e = ix->insert_key(NdxKey::of_number(rows[i].number), uint32_t(i + 1)))
        return fail("insert", e);
    if (int e = ix->close()) return fail("NUMI.NDX", e);
  }
  if (bulk("BULK.NDX", rows, NdxKeyType::Character, false)) return 1;
  if (bulk("UNIQ.NDX", rows, NdxKeyType::Character, true)) return 1;
  if (bulk("NUMB.NDX", rows, NdxKeyType::Numeric, false)) return 1;
  if (table_indexes(rows)) return 1;
  return 0;
}
