#include "db/index_io.h"

#include <deque>
#include <unordered_map>

#include "db/ndx_layout.h"
#include "interp/file_errors.h"
#include "win/dos_path.h"

namespace kor::db {

using kor::win::FileOperation;

int engine_error_from_dos(int dos, FileOperation op) {
  return kor::interp::file_error_number(dos, op);
}

namespace {

int64_t page_offset(uint32_t n) {
  return int64_t(n) * kNdxPageSize;
}

bool page_is_inner(const uint8_t* page) {
  return ndx_load32(page + 4) != 0;
}

// The pool of index pages: frames in two sets (inner and leaf pages), found
// through a map from file and page number.  A full set makes room by
// dropping a frame chosen at random: unlike dropping the least recently used
// one, that keeps most of what it holds when searches sweep over more pages
// than it can hold (a cycle through the keys), and what is used often is
// soon back.
class PagePool {
 public:
  const uint8_t* find(uint32_t file, uint32_t page) {
    auto it = map_.find(key(file, page));
    if (it == map_.end()) return nullptr;
    return frames_[it->second].data;
  }

  // Keeps a copy of the page: always when the pool holds the page already,
  // otherwise when take_new is set.
  void put(uint32_t file, uint32_t page, const uint8_t* data, bool take_new) {
    const uint64_t k = key(file, page);
    const int set = page_is_inner(data) ? kInner : kLeaf;
    auto it = map_.find(k);
    uint32_t i;
    if (it != map_.end()) {
      i = it->second;
      if (frames_[i].set != set) {
        leave_set(i);
        join_set(i, set);
      }
    } else {
      if (!take_new || limit_[set] == 0) return;
      if (members_[set].size() >= limit_[set]) {
        i = members_[set][next_random() % members_[set].size()];
        map_.erase(frames_[i].key);
      } else {
        i = new_frame();
        join_set(i, set);
      }
      frames_[i].key = k;
      map_.emplace(k, i);
    }
    std::memcpy(frames_[i].data, data, kNdxPageSize);
    trim(set);
  }

  void erase(uint32_t file, uint32_t page) {
    auto it = map_.find(key(file, page));
    if (it == map_.end()) return;
    release(it->second);
  }

  void drop_file(uint32_t file) {
    if (map_.empty()) return;
    for (uint32_t i = 0; i < frames_.size(); ++i)
      if (frames_[i].set != kFree && uint32_t(frames_[i].key >> 32) == file) release(i);
  }

  void set_limits(const IndexPageCacheLimits& limits) {
    limit_[kInner] = limits.inner_pages;
    limit_[kLeaf] = limits.leaf_pages;
    trim(kInner);
    trim(kLeaf);
  }
  IndexPageCacheLimits limits() const { return {limit_[kInner], limit_[kLeaf]}; }
  size_t held() const { return members_[kInner].size() + members_[kLeaf].size(); }

 private:
  static constexpr int kInner = 0, kLeaf = 1, kFree = 2;
  struct Frame {
    uint64_t key = 0;
    uint32_t member = 0;  // place in its set's member list
    int set = kFree;
    uint8_t data[kNdxPageSize];
  };
  static uint64_t key(uint32_t file, uint32_t page) { return uint64_t(file) << 32 | page; }

  uint32_t next_random() {
    // xorshift32: any fixed sequence will do.
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    return random_;
  }
  uint32_t new_frame() {
    if (!free_.empty()) {
      uint32_t i = free_.back();
      free_.pop_back();
      return i;
    }
    frames_.emplace_back();
    return uint32_t(frames_.size() - 1);
  }
  void join_set(uint32_t i, int set) {
    frames_[i].set = set;
    frames_[i].member = uint32_t(members_[set].size());
    members_[set].push_back(i);
  }
  void leave_set(uint32_t i) {
    Frame& f = frames_[i];
    std::vector<uint32_t>& m = members_[f.set];
    uint32_t last = m.back();
    m[f.member] = last;
    frames_[last].member = f.member;
    m.pop_back();
    f.set = kFree;
  }
  void release(uint32_t i) {
    map_.erase(frames_[i].key);
    leave_set(i);
    free_.push_back(i);
  }
  void trim(int set) {
    while (members_[set].size() > limit_[set]) release(members_[set][next_random() % members_[set].size()]);
  }

  std::deque<Frame> frames_;  // frames stay where they are as the pool grows
  std::vector<uint32_t> free_;
  std::vector<uint32_t> members_[2];
  std::unordered_map<uint64_t, uint32_t> map_;
  size_t limit_[2] = {IndexPageCacheLimits{}.inner_pages, IndexPageCacheLimits{}.leaf_pages};
  uint32_t random_ = 2463534242u;
};

// Never destroyed: index files closed by the destructors of other static
// objects at the end of the process still find it.
PagePool& pool() {
  static PagePool* p = new PagePool;
  return *p;
}

uint32_t g_next_file_id = 1;

}  // namespace

void set_index_page_cache_limits(const IndexPageCacheLimits& limits) {
  pool().set_limits(limits);
}

IndexPageCacheLimits index_page_cache_limits() {
  return pool().limits();
}

size_t index_page_cache_pages() {
  return pool().held();
}

IndexPageFile::IndexPageFile() = default;

IndexPageFile::~IndexPageFile() {
  drop_cached();
}

void IndexPageFile::drop_cached() {
  if (id_) pool().drop_file(id_);
  id_ = 0;
}

int IndexPageFile::open(std::string_view dos_name, bool read_only) {
  drop_cached();
  int err = 0;
  file_ = kor::win::File::open(dos_name,
                               read_only ? kor::win::FileAccess::Read : kor::win::FileAccess::ReadWrite, err);
  if (!file_.is_open()) return engine_error_from_dos(err, FileOperation::Open);
  id_ = g_next_file_id++;
  return measure();
}

int IndexPageFile::remeasure() {
  if (!file_.is_open()) return 0;
  // What the pool holds of the file may be what another process replaced.
  drop_cached();
  id_ = g_next_file_id++;
  return measure();
}

int IndexPageFile::measure() {
  int64_t size = file_.size();
  if (size < 0) return engine_error_from_dos(file_.error(), FileOperation::Other);
  pages_ = uint32_t((size + kNdxPageSize - 1) / kNdxPageSize);
  whole_header_ = size >= kNdxPageSize;
  return 0;
}

int IndexPageFile::create(std::string_view dos_name) {
  drop_cached();
  int err = 0;
  file_ = kor::win::File::create(dos_name, err);
  if (!file_.is_open()) return engine_error_from_dos(err, FileOperation::Open);
  id_ = g_next_file_id++;
  pages_ = 0;
  return 0;
}

int IndexPageFile::read_page(uint32_t n, uint8_t* buf) {
  if (n >= pages_) return 31;
  if (n != 0)
    if (const uint8_t* held = pool().find(id_, n)) {
      std::memcpy(buf, held, kNdxPageSize);
      return 0;
    }
  int64_t got = file_.read_at(page_offset(n), buf, size_t(kNdxPageSize));
  if (got < 0) return 43;
  if (got < kNdxPageSize) {
    if (got == 0) return 31;
    // The last page of a file cut short: what is missing reads as zero
    // (and the page is not kept).
    std::memset(buf + got, 0, size_t(kNdxPageSize - got));
    return 0;
  }
  // The header page is read when the file is opened and nowhere else.
  if (n != 0) pool().put(id_, n, buf, true);
  return 0;
}

int IndexPageFile::write_page(uint32_t n, const uint8_t* buf) {
  return write_pages(n, buf, 1);
}

int IndexPageFile::write_pages(uint32_t n, const uint8_t* buf, uint32_t count) {
  int64_t bytes = int64_t(count) * kNdxPageSize;
  int64_t put = file_.write_at(page_offset(n), buf, size_t(bytes));
  if (put != bytes) {
    // What the file now holds there is not known.
    for (uint32_t i = 0; i < count; ++i) pool().erase(id_, n + i);
    return engine_error_from_dos(file_.error(), FileOperation::Write);
  }
  // Pages that the pool holds take the new contents; new inner pages (the
  // upper levels of a tree being built) are taken in too.
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* page = buf + size_t(i) * kNdxPageSize;
    if (n + i != 0) pool().put(id_, n + i, page, page_is_inner(page));
  }
  if (n + count > pages_) pages_ = n + count;
  if (n == 0) whole_header_ = true;
  return 0;
}

int IndexPageFile::write_header_bytes(uint32_t offset, const void* data, size_t count) {
  int64_t put = file_.write_at(offset, data, count);
  int64_t end = int64_t(offset) + int64_t(count);
  for (int64_t p = offset / kNdxPageSize; p * kNdxPageSize < end; ++p) pool().erase(id_, uint32_t(p));
  if (put != int64_t(count)) return engine_error_from_dos(file_.error(), FileOperation::Write);
  if (end >= kNdxPageSize) whole_header_ = true;
  if (uint32_t((end + kNdxPageSize - 1) / kNdxPageSize) > pages_)
    pages_ = uint32_t((end + kNdxPageSize - 1) / kNdxPageSize);
  return 0;
}

int IndexPageFile::close() {
  drop_cached();
  if (!file_.is_open()) return 0;
  return file_.close() == 0 ? 0 : 101;
}

int RunFile::create(const std::string& dos_name) {
  int err = 0;
  file_ = kor::win::File::create(dos_name, err);
  return file_.is_open() ? 0 : engine_error_from_dos(err, FileOperation::Open);
}

int RunFile::open(const std::string& dos_name) {
  int err = 0;
  file_ = kor::win::File::open(dos_name, kor::win::FileAccess::Read, err);
  return file_.is_open() ? 0 : 101;
}

int RunFile::write(const void* data, size_t count) {
  int64_t put = file_.write(data, count);
  if (put != int64_t(count)) return engine_error_from_dos(file_.error(), FileOperation::Write);
  return 0;
}

int RunFile::read(void* data, size_t count, size_t& got) {
  got = 0;
  auto* out = static_cast<uint8_t*>(data);
  while (got < count) {
    int64_t n = file_.read(out + got, count - got);
    if (n < 0) return 43;
    if (n == 0) break;
    got += size_t(n);
  }
  return 0;
}

int RunFile::rewind() {
  return file_.seek(0, kor::win::SeekOrigin::Begin) < 0 ? 83 : 0;
}

int RunFile::close() {
  if (!file_.is_open()) return 0;
  return file_.close() == 0 ? 0 : 101;
}

}  // namespace kor::db
