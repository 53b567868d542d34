#include "db/ndx_build.h"

#include <array>
#include <cstring>
#include <vector>

#include "db/key_compare.h"

namespace kor::db {

SortLayout ndx_sort_layout(const NdxIndex& index) {
  SortLayout l;
  l.entry_size = size_t(index.key_length()) + 8;
  l.record_offset = 4;
  l.key_offset = 8;
  l.key_length = size_t(index.key_length());
  l.order = index.key_type() == NdxKeyType::Numeric
                ? KeyOrder::Numeric
                : (index.ignore_case() ? KeyOrder::CharacterAnyCase : KeyOrder::Character);
  return l;
}

namespace {

constexpr uint32_t kLeafBatch = 64;  // leaf pages gathered into one write

// Children of the next page of a level that has `left` children still to place.
uint64_t page_target(uint64_t left, uint64_t per_page) {
  if (left <= per_page) return left;
  if (left < 2 * per_page) return (left + 1) / 2;
  return per_page;
}

uint64_t pages_for(uint64_t children, uint64_t per_page) {
  uint64_t pages = 0;
  while (children > 0) {
    children -= page_target(children, per_page);
    ++pages;
  }
  return pages;
}

class Builder {
 public:
  Builder(NdxIndex& ix, uint64_t keys) : ix_(ix), es_(size_t(ix.entry_size())), kl_(size_t(ix.key_length())) {
    const uint64_t kpp = uint64_t(ix.keys_per_page());
    uint64_t below = keys == 0 ? 1 : (keys + kpp - 1) / kpp;  // leaf pages
    leaves_ = below;
    uint64_t first = 1 + below;
    while (below > 1) {
      Level lv;
      lv.left = below;
      lv.next_page = first;
      below = pages_for(below, kpp + 1);
      first += below;
      levels_.push_back(lv);
    }
    total_pages_ = first - 1;
    batch_.resize(size_t(kLeafBatch) * kNdxPageSize);
  }
  uint64_t total_pages() const { return total_pages_; }

  // One entry of the leaf level, in order.
  int add(const uint8_t* entry, bool last) {
    uint8_t* page = batch_.data() + size_t(batched_) * kNdxPageSize;
    uint8_t* slot = page + 4 + in_leaf_ * es_;
    ndx_store32(slot, 0);
    std::memcpy(slot + 4, entry + 4, 4 + kl_);
    ++in_leaf_;
    if (in_leaf_ == size_t(ix_.keys_per_page()) || last) return close_leaf(page, slot + 8);
    return 0;
  }
  // An index without keys: the empty page 1.
  int empty() {
    std::memset(batch_.data(), 0, kNdxPageSize);
    return ix_.page_file().write_page(1, batch_.data());
  }
  int flush_leaves() {
    if (batched_ == 0) return 0;
    int e = ix_.page_file().write_pages(uint32_t(leaf_page_ - batched_), batch_.data(), batched_);
    std::memset(batch_.data(), 0, batch_.size());
    batched_ = 0;
    return e;
  }
  uint64_t keys_written() const { return keys_written_; }

 private:
  struct Level {
    std::array<uint8_t, kNdxPageSize + 8> buf{};  // room for the last pointer of a full page
    uint64_t left = 0;                            // children still to come
    uint64_t target = 0;                          // children of the page being filled
    uint64_t in_page = 0;                         // children placed in it
    uint64_t next_page = 0;                       // its page number
  };

  int close_leaf(uint8_t* page, const uint8_t* largest) {
    ndx_store32(page, uint32_t(in_leaf_));
    keys_written_ += in_leaf_;
    in_leaf_ = 0;
    uint32_t number = uint32_t(leaf_page_++);
    ++batched_;
    // The largest key lies in the batch: keep it before the batch is reused.
    std::memcpy(last_key_, largest, kl_);
    if (batched_ == kLeafBatch)
      if (int e = flush_leaves()) return e;
    if (!levels_.empty()) return push(0, number, last_key_);
    return 0;
  }

  int push(size_t level, uint64_t child, const uint8_t* largest) {
    Level& lv = levels_[level];
    const uint64_t per = uint64_t(ix_.keys_per_page()) + 1;
    if (lv.in_page == 0) {
      lv.target = page_target(lv.left, per);
      std::memset(lv.buf.data(), 0, lv.buf.size());
    }
    uint8_t* slot = lv.buf.data() + 4 + lv.in_page * es_;
    ndx_store32(slot, uint32_t(child));
    ++lv.in_page;
    --lv.left;
    if (lv.in_page < lv.target) {
      ndx_store32(slot + 4, 0);
      std::memcpy(slot + 8, largest, kl_);
      return 0;
    }
    // The last child goes into the extra last pointer; the page is done.
    ndx_store32(lv.buf.data(), uint32_t(lv.in_page - 1));
    uint64_t number = lv.next_page++;
    lv.in_page = 0;
    if (int e = ix_.page_file().write_page(uint32_t(number), lv.buf.data())) return e;
    if (level + 1 < levels_.size()) return push(level + 1, number, largest);
    return 0;
  }

  NdxIndex& ix_;
  size_t es_, kl_;
  uint64_t leaves_ = 0;
  uint64_t total_pages_ = 1;
  std::vector<Level> levels_;  // the levels above the leaves, lowest first
  std::vector<uint8_t> batch_;
  uint32_t batched_ = 0;
  uint64_t leaf_page_ = 1;
  size_t in_leaf_ = 0;
  uint64_t keys_written_ = 0;
  uint8_t last_key_[kNdxMaxKeyLength] = {};
};

bool same_key(const NdxIndex& ix, const uint8_t* a, const uint8_t* b) {
  if (ix.key_type() == NdxKeyType::Numeric)
    return compare_key_numbers(load_key_double(a), load_key_double(b)) == 0;
  return compare_key_prefix(a, b, size_t(ix.key_length()), ix.ignore_case()) == 0;
}

}  // namespace

int build_ndx(NdxIndex& index, SortEngine& sorted, const NdxBuildOptions& options) {
  const size_t kl = size_t(index.key_length());
  uint8_t previous[kNdxMaxKeyLength];
  // The number of keys decides the shape of the levels: with UNIQUE a first
  // pass counts the keys that stay.
  uint64_t keys = sorted.count();
  if (options.unique) {
    keys = 0;
    const uint8_t* e = nullptr;
    int r = 0;
    while ((r = sorted.next(e)) == 0) {
      if (keys == 0 || !same_key(index, previous, e + 8)) {
        ++keys;
        std::memcpy(previous, e + 8, kl);
      }
    }
    if (r != 39) return r;
    if (int x = sorted.rewind()) return x;
  }
  Builder b(index, keys);
  if (keys == 0) {
    if (int e = b.empty()) return e;
    return index.adopt_tree(1, 2);
  }
  uint64_t placed = 0;
  const uint8_t* e = nullptr;
  int r = 0;
  while (placed < keys && (r = sorted.next(e)) == 0) {
    if (options.unique) {
      if (placed > 0 && same_key(index, previous, e + 8)) continue;
      std::memcpy(previous, e + 8, kl);
    }
    ++placed;
    if (int x = b.add(e, placed == keys)) return x;
    if (options.progress && placed % uint64_t(index.keys_per_page()) == 0) options.progress(placed);
  }
  if (placed < keys) return r == 39 ? 101 : r;
  if (int x = b.flush_leaves()) return x;
  if (options.progress) options.progress(placed);
  return index.adopt_tree(uint32_t(b.total_pages()), uint32_t(b.total_pages() + 1));
}

}  // namespace kor::db
