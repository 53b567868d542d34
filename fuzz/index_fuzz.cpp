// Opens arbitrary bytes as an NDX index and walks it both ways, searches it,
// and on a copy inserts and deletes keys.  A damaged index must give its
// numbered error, never a crash or a hang.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/ndx_tree.h"
#include "win/dos_path.h"
#include "win/file_io.h"

using namespace kor::db;

namespace {

void prepare_directory() {
  static bool once = [] {
    char pattern[] = "/tmp/korndxfuzz.XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0) abort();
    kor::win::initialise_drives(pattern, "");
    return true;
  }();
  (void)once;
}

void write_file(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f) abort();
  if (size && std::fwrite(data, 1, size, f) != size) abort();
  std::fclose(f);
}

// Keys to search for and insert: pieces of the input itself.
std::vector<std::string> probes(const uint8_t* data, size_t size) {
  std::vector<std::string> out = {"", "A", "ZZZZ", std::string(8, '\0')};
  for (size_t off = 24; off + 6 <= size && out.size() < 12; off += 1 + size / 9)
    out.emplace_back(reinterpret_cast<const char*>(data + off), 6);
  return out;
}

void walk(NdxIndex& ix) {
  int steps = 0;
  for (int e = ix.first_key(); e == 0 && steps < 20000; e = ix.next_key()) ++steps;
  steps = 0;
  for (int e = ix.last_key(); e == 0 && steps < 20000; e = ix.prev_key()) ++steps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepare_directory();
  if (size > 64 * 1024) return 0;
  write_file("FUZZ.NDX", data, size);
  auto keys = probes(data, size);
  int err = 0;
  if (auto ix = NdxIndex::open("FUZZ.NDX", true, err)) {
    walk(*ix);
    for (const std::string& k : keys) {
      double d = 0;
      if (k.size() >= 8) std::memcpy(&d, k.data(), 8);
      NdxKey key = ix->key_type() == NdxKeyType::Numeric ? NdxKey::of_number(d) : NdxKey::of_text(k);
      ix->search(key);
      ix->next_key();
      ix->prev_key();
      ix->position_on_record(key, 1);
    }
    ix->close();
  }
  // Changes, on a file whose next free page lies near its end (a far one
  // would only grow a sparse file).
  if (auto ix = NdxIndex::open("FUZZ.NDX", false, err)) {
    if (ix->next_free_page() <= size / 512 + 8) {
      uint32_t record = 1;
      for (const std::string& k : keys) {
        double d = record * 1.5;
        NdxKey key = ix->key_type() == NdxKeyType::Numeric ? NdxKey::of_number(d) : NdxKey::of_text(k);
        ix->insert_key(key, record);
        if (record % 3 == 0) ix->delete_key(key, record);
        ++record;
      }
      for (int i = 0; i < 60; ++i) ix->insert_key(NdxKey::of_text(std::to_string(i * 7919 % 1000)), 100 + i);
      walk(*ix);
      for (int i = 0; i < 60; i += 2)
        ix->delete_key(NdxKey::of_text(std::to_string(i * 7919 % 1000)), 100 + i);
      walk(*ix);
    }
    ix->close();
  }
  return 0;
}
