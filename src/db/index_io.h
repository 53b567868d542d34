// File access of the index and sorting code: whole index pages by number,
// and the sequential run files of the sort.  Both sit on kor::win::File and
// report the engine's error numbers; this is the one place that changes when
// they move onto the buffered file slots.
//
// Error numbers:
//   10 access denied           26 write failed (disk full)
//   29 sharing or lock violation
//   31 an index page that cannot be reached (beyond the end of the file)
//   38 too many open files     39 short read      43 read failed
//   79 file or path not found, invalid drive      83 seek failed
//   98 a network error
//   101 close failed           160 invalid handle
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "win/file_io.h"

namespace kor::db {

// The engine's number for a DOS code of a failed operation (the mapping of
// interp/file_errors.h).
int engine_error_from_dos(int dos_code, kor::win::FileOperation op);

// Pages of the open index files kept in memory between searches: one pool
// for every index, bounded whatever the number and size of the indexes.
// Inner pages (those whose first entry has a child) and leaf pages have
// budgets of their own, each filled and emptied least recently used first,
// so that searches keep the upper levels of the trees while the leaves they
// pass through come and go.  Every page written through an IndexPageFile
// goes to the file at once and updates the copy the pool holds: what the
// pool holds is always what this process last read or wrote.
struct IndexPageCacheLimits {
  size_t inner_pages = 8192;  // 4 MiB
  size_t leaf_pages = 256;    // 128 KiB
};
// The budgets from now on (pages held beyond them are dropped); 0 and 0
// keep no page at all, so that every read goes to the file.
void set_index_page_cache_limits(const IndexPageCacheLimits& limits);
IndexPageCacheLimits index_page_cache_limits();
// Pages the pool holds now.
size_t index_page_cache_pages();

class IndexPageFile {
 public:
  IndexPageFile();
  ~IndexPageFile();
  IndexPageFile(const IndexPageFile&) = delete;
  IndexPageFile& operator=(const IndexPageFile&) = delete;

  // 0 or the error number; create truncates an existing file.
  int open(std::string_view dos_name, bool read_only);
  int create(std::string_view dos_name);
  bool is_open() const { return file_.is_open(); }
  // Page n into buf (512 bytes): 0, 31 when the page lies past the end of
  // the file, 43 or 39 when the read fails or comes up short.
  int read_page(uint32_t n, uint8_t* buf);
  // Page n from buf: 0 or the error number.
  int write_page(uint32_t n, const uint8_t* buf);
  // count consecutive pages from page n on, in one write.
  int write_pages(uint32_t n, const uint8_t* buf, uint32_t count);
  // Bytes of the header page: 0 or the error number.
  int write_header_bytes(uint32_t offset, const void* data, size_t count);
  // Pages the file holds, the header included (a partial last page counts).
  uint32_t page_count() const { return pages_; }
  // Measures the file again (another process may have extended it) and
  // forgets the pages the pool holds of it: 0 or the error number.
  int remeasure();
  // True when the file holds a whole header page.
  bool has_header() const { return whole_header_; }
  // 0, or 101 when the close fails.
  int close();

 private:
  void drop_cached();
  int measure();
  kor::win::File file_;
  uint32_t id_ = 0;  // this file's pages in the pool; a new one for every open
  uint32_t pages_ = 0;
  bool whole_header_ = false;
};

// A run of sort entries, written once from the start and then read back.
class RunFile {
 public:
  RunFile() = default;
  RunFile(RunFile&&) = default;
  RunFile& operator=(RunFile&&) = default;
  int create(const std::string& dos_name);
  int open(const std::string& dos_name);
  bool is_open() const { return file_.is_open(); }
  int write(const void* data, size_t count);
  // Reads up to count bytes: got receives the number read (0 at the end).
  int read(void* data, size_t count, size_t& got);
  int rewind();
  int close();

 private:
  kor::win::File file_;
};

}  // namespace kor::db
