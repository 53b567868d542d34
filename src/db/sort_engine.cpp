/*
 * Sorts any number of fixed-size entries within one buffer, spilling to files when it overflows.
 * add() copies entries in, and write_buffer_as_run() empties a full buffer into a sorted file;
 * finish() sorts the rest and, if there are files, merges them down to one; next() then reads from
 * memory or from that file. The same buffer serves in turn as entry store, merge buffers and
 * read-back chunk, so each phase must be over before the next begins. A failure in add() or
 * finish() is kept in error_ and returned by later calls.
 */
#include "db/sort_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "win/dos_path.h"

namespace kor::db {

int compare_sort_entries(const SortLayout& l, const uint8_t* a, const uint8_t* b) {
  int c = compare_sort_keys(l.order, a + l.key_offset, b + l.key_offset, l.key_length);
  // The record numbers are copied out because an entry may lie at any address in the buffer. Equal
  // keys fall back on them, so the order does not depend on the sort being stable.
  if (c == 0) {
    uint32_t ra, rb;
    std::memcpy(&ra, a + l.record_offset, 4);
    std::memcpy(&rb, b + l.record_offset, 4);
    c = ra < rb ? -1 : (ra > rb ? 1 : 0);
  }
  return l.descending ? -c : c;
}

namespace {

void insertion_sort(const SortLayout& l, uint8_t** items, size_t lo, size_t hi) {
  for (size_t i = lo + 1; i <= hi; ++i) {
    uint8_t* x = items[i];
    size_t j = i;
    while (j > lo && compare_sort_entries(l, items[j - 1], x) > 0) {
      items[j] = items[j - 1];
      --j;
    }
    items[j] = x;
  }
}

}  // namespace

void sort_entry_pointers(const SortLayout& l, uint8_t** items, size_t count) {
  if (count < 2) return;
  // Bounds as signed positions: j may step below lo.
  struct Range {
    ptrdiff_t lo, hi;
  };
  Range r{0, ptrdiff_t(count) - 1};
  std::vector<Range> pending;
  for (;;) {
    // Parts of 8 or more entries are split around the middle entry; smaller ones are left to
    // insertion_sort. The pivot is a copy of the pointer, so it stays good while the swaps move
    // the pointers about.
    while (r.hi - r.lo + 1 >= 8) {
      const uint8_t* pivot = items[r.lo + (r.hi - r.lo) / 2];
      ptrdiff_t i = r.lo, j = r.hi;
      while (i <= j) {
        while (i < r.hi && compare_sort_entries(l, items[i], pivot) < 0) ++i;
        while (j > r.lo && compare_sort_entries(l, items[j], pivot) > 0) --j;
        if (i <= j) {
          std::swap(items[i], items[j]);
          ++i;
          --j;
        }
      }
      // The smaller part waits (or is done at once when it is tiny); the
      // larger part goes on, so the waiting list stays logarithmic.
      Range left{r.lo, j}, right{i, r.hi};
      if (left.hi - left.lo < right.hi - right.lo) {
        if (left.hi > left.lo) pending.push_back(left);
        r = right;
      } else {
        if (right.hi > right.lo) pending.push_back(right);
        r = left;
      }
    }
    if (r.hi > r.lo) insertion_sort(l, items, size_t(r.lo), size_t(r.hi));
    if (pending.empty()) break;
    r = pending.back();
    pending.pop_back();
  }
}

SortEngine::SortEngine(const SortLayout& layout, size_t memory, std::string temp_directory)
    : layout_(layout), memory_(memory), temp_dir_(std::move(temp_directory)) {}

SortEngine::~SortEngine() {
  remove_temporaries();
}

void SortEngine::remove_temporaries() {
  // The final file is closed before the deletions because it is itself listed in temporaries_.
  final_.close();
  for (const std::string& name : temporaries_) kor::win::remove_file(name);
  temporaries_.clear();
}

std::string SortEngine::run_name(const char* stem, int n) const {
  char tail[32];
  std::snprintf(tail, sizeof tail, "%s.%03d", stem, n);
  return temp_dir_ + tail;
}

// Splits the buffer into the pointer array, the entries and a staging area of about an eighth.
// With 2048 bytes, 20-byte entries and 8-byte pointers, staging takes 12 entries (240 bytes) and
// capacity_ is (2048 - 240) / 28 = 64. The pointers come first because the start of the block is
// aligned for them, while entries can have any size.
int SortEngine::allocate() {
  const size_t es = layout_.entry_size;
  if (memory_ < kSortMinimumMemory || es == 0 || es > memory_ / 8) return 9;
  staging_entries_ = std::max<size_t>(1, memory_ / 8 / es);
  capacity_ = (memory_ - staging_entries_ * es) / (es + sizeof(uint8_t*));
  if (capacity_ < 2) return 9;
  buffer_.reset(new (std::nothrow) uint8_t[memory_]);
  if (!buffer_) return 9;
  items_ = reinterpret_cast<uint8_t**>(buffer_.get());
  entries_ = buffer_.get() + capacity_ * sizeof(uint8_t*);
  staging_ = entries_ + capacity_ * es;
  return 0;
}

int SortEngine::add(const void* entry) {
  if (error_) return error_;
  if (finished_) return error_ = 101;
  if (!buffer_)
    if ((error_ = allocate())) return error_;
  // The full buffer is written only when a further entry arrives, so exactly capacity_ entries
  // still sort without a file.
  if (held_ == capacity_)
    if ((error_ = write_buffer_as_run())) return error_;
  uint8_t* slot = entries_ + held_ * layout_.entry_size;
  std::memcpy(slot, entry, layout_.entry_size);
  items_[held_++] = slot;
  ++count_;
  return 0;
}

int SortEngine::write_buffer_as_run() {
  sort_entry_pointers(layout_, items_, held_);
  std::string name = run_name("t1$", runs_written_);
  RunFile run;
  // Noted before create(), so that a file left by a failed create or write is still deleted by
  // remove_temporaries().
  temporaries_.push_back(name);
  if (int e = run.create(name)) return e;
  const size_t es = layout_.entry_size;
  size_t staged = 0;
  for (size_t i = 0; i < held_; ++i) {
    // Only the pointers were sorted, so the entries are gathered in pointer order to be written in
    // blocks.
    std::memcpy(staging_ + staged * es, items_[i], es);
    if (++staged == staging_entries_) {
      if (int e = run.write(staging_, staged * es)) return e;
      staged = 0;
    }
  }
  if (staged)
    if (int e = run.write(staging_, staged * es)) return e;
  if (int e = run.close()) return e;
  held_ = 0;
  ++runs_written_;
  if (progress_) progress_(SortEvent::RunWritten, runs_written_);
  return 0;
}

int SortEngine::finish() {
  if (error_) return error_;
  if (finished_) return 0;
  finished_ = true;
  if (!buffer_)
    if ((error_ = allocate())) return error_;
  if (runs_written_ == 0) {
    sort_entry_pointers(layout_, items_, held_);
    from_memory_ = true;
    read_index_ = 0;
    return 0;
  }
  // The merge divides the whole buffer among its files, so entries still held must be in a run
  // first.
  if (held_ > 0)
    if ((error_ = write_buffer_as_run())) return error_;
  if ((error_ = merge_all())) return error_;
  from_memory_ = false;
  std::string name = run_name("ot$", 0);
  if ((error_ = final_.open(name))) return error_;
  chunk_have_ = chunk_pos_ = 0;
  return 0;
}

struct SortEngine::Input {
  RunFile file;
  uint8_t* buf = nullptr;
  size_t cap = 0;  // entries the buffer holds
  size_t have = 0, pos = 0;
  const uint8_t* head() const { return buf; }
};

int SortEngine::merge_group(const std::vector<std::string>& inputs, const std::string& output) {
  const size_t es = layout_.entry_size;
  const size_t k = inputs.size();
  // Equal shares of the buffer for the inputs and the output; a share
  // smaller than 2048 bytes reads or writes one entry at a time.
  size_t share = memory_ / (k + 1);
  // With 1048576 bytes, 4 inputs and 20-byte entries, a share is 209715 bytes and per is 10485.
  // allocate() limits an entry to an eighth of the buffer and at most four inputs come in, so the
  // views fit even at one entry each.
  size_t per = share >= kSortMinimumMemory ? share / es : 1;
  std::vector<Input> in(k);
  uint8_t* base = buffer_.get();
  for (size_t i = 0; i < k; ++i) {
    in[i].buf = base + i * per * es;
    in[i].cap = per;
  }
  uint8_t* out_buf = base + k * per * es;
  size_t out_cap = per, out_have = 0;

  // Reads the next entry of input i into the front of its buffer view.
  auto advance = [&](Input& x, bool& ok) -> int {
    ok = false;
    if (x.pos + 1 < x.have) {
      ++x.pos;
    } else {
      size_t got = 0;
      // The entries are read into the buffer from its start; the head is
      // always buf + pos * es.
      if (int e = x.file.read(x.buf, x.cap * es, got)) return e;
      x.have = got / es;
      x.pos = 0;
      if (x.have == 0) return 0;
    }
    ok = true;
    return 0;
  };
  auto head = [&](const Input& x) { return x.buf + x.pos * es; };

  std::vector<size_t> order;  // inputs with an entry, smallest head first
  auto place = [&](size_t i) {
    auto at = std::upper_bound(order.begin(), order.end(), i, [&](size_t a, size_t b) {
      return compare_sort_entries(layout_, head(in[a]), head(in[b])) < 0;
    });
    order.insert(at, i);
  };
  for (size_t i = 0; i < k; ++i) {
    if (in[i].file.open(inputs[i])) return 101;
    in[i].have = in[i].pos = 0;
    bool ok = false;
    if (int e = advance(in[i], ok)) return e;
    if (ok) place(i);
  }
  RunFile out;
  temporaries_.push_back(output);
  if (int e = out.create(output)) return e;
  while (!order.empty()) {
    size_t i = order.front();
    // The input leaves the order before it advances: its head is about to change, and place() can
    // search only among heads that are in order.
    order.erase(order.begin());
    std::memcpy(out_buf + out_have * es, head(in[i]), es);
    if (++out_have == out_cap) {
      if (int e = out.write(out_buf, out_have * es)) return e;
      out_have = 0;
    }
    bool ok = false;
    if (int e = advance(in[i], ok)) return e;
    if (ok) place(i);
  }
  if (out_have)
    if (int e = out.write(out_buf, out_have * es)) return e;
  if (int e = out.close()) return e;
  // Inputs are deleted only once the output is closed without error; until then they stay in
  // temporaries_ for the destructor.
  for (size_t i = 0; i < k; ++i) {
    in[i].file.close();
    kor::win::remove_file(inputs[i]);
    temporaries_.erase(std::remove(temporaries_.begin(), temporaries_.end(), inputs[i]), temporaries_.end());
    ++merged_;
    if (progress_) progress_(SortEvent::RunMerged, merged_);
  }
  return 0;
}

// Each pass turns groups of up to four runs into one and swaps the stems: 17 runs become 5, then
// 2, and these go into the final file. Names of an earlier pass can be used again because
// merge_group() has deleted its inputs.
int SortEngine::merge_all() {
  const char* stem_in = "t1$";
  const char* stem_out = "t2$";
  int runs = runs_written_;
  for (;;) {
    if (runs <= 4) {
      std::vector<std::string> names;
      for (int i = 0; i < runs; ++i) names.push_back(run_name(stem_in, i));
      return merge_group(names, run_name("ot$", 0));
    }
    int out = 0;
    for (int g = 0; g < runs; g += 4) {
      std::vector<std::string> names;
      for (int i = g; i < std::min(runs, g + 4); ++i) names.push_back(run_name(stem_in, i));
      if (int e = merge_group(names, run_name(stem_out, out++))) return e;
    }
    runs = out;
    std::swap(stem_in, stem_out);
  }
}

int SortEngine::next(const uint8_t*& entry) {
  if (error_) return error_;
  if (!finished_) return 101;
  const size_t es = layout_.entry_size;
  if (from_memory_) {
    if (read_index_ >= held_) return 39;
    entry = items_[read_index_++];
    return 0;
  }
  // Refills the buffer with as many whole entries as fit, which ends the life of the pointer
  // handed out before. The 39 is not kept in error_, so rewind() can still start over.
  if (chunk_pos_ >= chunk_have_) {
    size_t got = 0;
    size_t want = memory_ / es;
    if (int e = final_.read(buffer_.get(), want * es, got)) return error_ = e;
    chunk_have_ = got / es;
    chunk_pos_ = 0;
    if (chunk_have_ == 0) return 39;
  }
  entry = buffer_.get() + chunk_pos_++ * es;
  return 0;
}

int SortEngine::rewind() {
  if (error_) return error_;
  if (!finished_) return 101;
  if (from_memory_) {
    read_index_ = 0;
    return 0;
  }
  // An empty chunk makes next() read from the file again.
  chunk_have_ = chunk_pos_ = 0;
  return final_.rewind();
}

}  // namespace kor::db
