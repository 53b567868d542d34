#include "db/ndx_tree.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "db/key_compare.h"

namespace kor::db {

namespace {

// Pages beyond this would lie past the 2 GiB a DOS file can reach.
constexpr uint32_t kMaxPages = 1u << 22;

std::string with_default_extension(std::string_view name) {
  std::string s(name);
  size_t cut = s.find_last_of("\\/:");
  size_t base = cut == std::string::npos ? 0 : cut + 1;
  if (s.find('.', base) == std::string::npos) s += ".NDX";
  return s;
}

}  // namespace

std::unique_ptr<NdxIndex> NdxIndex::open(std::string_view dos_name, bool read_only, int& error) {
  std::unique_ptr<NdxIndex> ix(new NdxIndex);
  ix->read_only_ = read_only;
  error = ix->file_.open(with_default_extension(dos_name), read_only);
  if (error == 0) error = ix->read_header();
  if (error) return nullptr;
  return ix;
}

std::unique_ptr<NdxIndex> NdxIndex::create(std::string_view dos_name, const NdxCreateOptions& o, int& error) {
  error = 0;
  int length = o.key_type == NdxKeyType::Numeric ? 8 : (o.key_length + 1) / 2 * 2;
  if (o.key_text.empty() || o.key_text.size() > size_t(kNdxMaxKeyText) || length <= 0 ||
      length > kNdxMaxKeyLength || o.for_text.size() >= sizeof(NdxHeader::for_text)) {
    error = 92;
    return nullptr;
  }
  std::unique_ptr<NdxIndex> ix(new NdxIndex);
  error = ix->file_.create(with_default_extension(dos_name));
  if (error) return nullptr;
  std::array<uint8_t, 2 * kNdxPageSize> bytes{};
  NdxHeader h{};
  h.root_page = 1;
  h.next_free_page = 2;
  h.key_length = uint16_t(length);
  h.keys_per_page = uint16_t(ndx_keys_per_page(length));
  h.key_type = uint16_t(o.key_type);
  h.entry_size = uint16_t(length + 8);
  h.flags = uint8_t((o.unique ? kNdxFlagUnique : 0) | (o.for_text.empty() ? 0 : kNdxFlagFor) |
                    (o.ignore_case ? kNdxFlagIgnoreCase : 0));
  std::memcpy(h.key_text, o.key_text.data(), o.key_text.size());
  std::memcpy(h.for_text, o.for_text.data(), o.for_text.size());
  std::memcpy(bytes.data(), &h, sizeof h);
  error = ix->file_.write_header_bytes(0, bytes.data(), bytes.size());
  if (error == 0) error = ix->read_header();
  if (error) return nullptr;
  return ix;
}

NdxIndex::~NdxIndex() {
  close();
}

int NdxIndex::close() {
  if (!file_.is_open()) return 0;
  int err = read_only_ ? 0 : flush();
  int c = file_.close();
  return err ? err : c;
}

int NdxIndex::reload() {
  if (!file_.is_open()) return 0;
  if (!read_only_)
    if (int e = flush()) return e;
  forget_path();
  if (int e = file_.remeasure()) return e;
  return read_header();
}

int NdxIndex::read_header() {
  if (!file_.has_header()) return 39;
  NdxHeader h;
  uint8_t raw[kNdxPageSize];
  if (int e = file_.read_page(0, raw)) return e;
  std::memcpy(&h, raw, sizeof h);
  if (h.key_type != 0 && h.key_type != 1) return 80;
  key_type_ = NdxKeyType(h.key_type);
  // The sizes are single bytes; the high bytes are not looked at.
  key_length_ = h.key_length & 0xFF;
  keys_per_page_ = h.keys_per_page & 0xFF;
  entry_size_ = h.entry_size & 0xFF;
  if (key_length_ == 0 || entry_size_ < key_length_ + 8 || keys_per_page_ == 0 ||
      keys_per_page_ * entry_size_ > kNdxEntryArea || (key_type_ == NdxKeyType::Numeric && key_length_ != 8))
    return 92;
  root_ = written_root_ = h.root_page;
  next_free_ = written_next_free_ = h.next_free_page;
  if (root_ == 0 || root_ >= next_free_ || next_free_ > kMaxPages) return 92;
  unique_ = h.flags & kNdxFlagUnique;
  ignore_case_ = h.flags & kNdxFlagIgnoreCase;
  has_for_ = h.flags & kNdxFlagFor;
  key_text_.assign(h.key_text, strnlen(h.key_text, sizeof h.key_text));
  for_text_ = has_for_ ? std::string(h.for_text, strnlen(h.for_text, sizeof h.for_text)) : std::string();
  forget_path();
  return 0;
}

double NdxIndex::number() const {
  return key_type_ == NdxKeyType::Numeric ? load_key_double(reinterpret_cast<const uint8_t*>(current_key_))
                                          : 0;
}

// ---- keys

int NdxIndex::compare(const uint8_t* stored, const uint8_t* key, size_t length) const {
  if (key_type_ == NdxKeyType::Character && !ignore_case_)
    return std::memcmp(stored, key, std::min(length, size_t(key_length_)));
  if (key_type_ == NdxKeyType::Numeric)
    return compare_key_numbers(load_key_double(stored), load_key_double(key));
  return compare_key_prefix(stored, key, std::min(length, size_t(key_length_)), ignore_case_);
}

size_t NdxIndex::make_full_key(const NdxKey& key, uint8_t* out) const {
  std::memset(out, 0, size_t(key_length_));
  if (key_type_ == NdxKeyType::Numeric) {
    store_key_double(out, key.number);
  } else {
    std::memcpy(out, key.text.data(), std::min(key.text.size(), size_t(key_length_)));
  }
  return size_t(key_length_);
}

size_t NdxIndex::make_search_key(const NdxKey& key, uint8_t* out) const {
  if (key_type_ == NdxKeyType::Numeric) return make_full_key(key, out);
  size_t n = std::min(key.text.size(), size_t(key_length_));
  std::memcpy(out, key.text.data(), n);
  return n;
}

// ---- page cache of the path

int NdxIndex::write_level(Level& lv) {
  if (!lv.dirty) return 0;
  if (read_only_) return 10;
  if (int e = file_.write_page(lv.page, lv.buf)) return e;
  lv.dirty = false;
  forget_page(lv.page, &lv);
  return 0;
}

// Another level that holds a copy of the page no longer does.
void NdxIndex::forget_page(uint32_t page, const Level* keep) {
  for (int l = 0; l < used_; ++l) {
    Level& lv = path_[l];
    if (&lv != keep && lv.loaded && lv.page == page) lv.loaded = lv.dirty = false;
  }
}

void NdxIndex::forget_path() {
  for (Level& lv : path_) lv.loaded = lv.dirty = false;
  used_ = 0;
  depth_ = 0;
  position_ = NdxPosition::None;
}

int NdxIndex::load(int level, uint32_t page) {
  Level& lv = path_[level];
  if (lv.loaded && lv.page == page) return 0;
  if (int e = write_level(lv)) return e;
  lv.loaded = false;
  if (page == 0) return 92;
  // A page that a dirty level holds is taken from there.
  for (int l = 0; l < used_; ++l) {
    Level& other = path_[l];
    if (other.dirty && &other != &lv && other.loaded && other.page == page) {
      if (int e = write_level(other)) return e;
    }
  }
  if (int e = file_.read_page(page, lv.buf)) return e;
  used_ = std::max(used_, level + 1);
  std::memset(lv.buf + kNdxPageSize, 0, kBufferSize - kNdxPageSize);
  if (count(lv) > keys_per_page_) return 92;
  lv.page = page;
  lv.loaded = true;
  lv.dirty = false;
  return 0;
}

int NdxIndex::flush() {
  for (int l = 0; l < used_; ++l) {
    Level& lv = path_[l];
    if (lv.loaded && lv.dirty)
      if (int e = write_level(lv)) return e;
  }
  if (root_ != written_root_ || next_free_ != written_next_free_) {
    if (read_only_) return 10;
    uint8_t b[8];
    ndx_store32(b, root_);
    ndx_store32(b + 4, next_free_);
    if (file_.write_header_bytes(0, b, 8)) return 62;
    written_root_ = root_;
    written_next_free_ = next_free_;
  }
  return 0;
}

// ---- descending and stepping

int NdxIndex::descend(const uint8_t* key, size_t length, Bound bound) {
  uint32_t page = root_;
  for (int level = 0;; ++level) {
    if (level >= kNdxMaxDepth) return 92;
    for (int l = 0; l < level; ++l)
      if (path_[l].page == page) return 92;  // a cycle of pages
    if (int e = load(level, page)) return e;
    Level& lv = path_[level];
    // The first entry whose key is >= the key (or > it): the keys of a page
    // are in order, so a binary search finds the entry a scan would.
    int lo = 0, hi = count(lv);
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      int c = compare(ref(lv, mid).key(), key, length);
      if (bound == Bound::First ? c >= 0 : c > 0)
        hi = mid;
      else
        lo = mid + 1;
    }
    lv.pos = lo;
    if (!is_inner(lv)) {
      depth_ = level + 1;
      return 0;
    }
    page = ref(lv, lo).child();
    if (page == 0) return 92;
  }
}

// From the entry at path_[level - 1] down to a leaf along the first (or last)
// entries, starting with the page given.
int NdxIndex::descend_edge(int level, uint32_t page, bool first) {
  for (;; ++level) {
    if (level >= kNdxMaxDepth) return 92;
    for (int l = 0; l < level; ++l)
      if (path_[l].page == page) return 92;
    if (int e = load(level, page)) return e;
    Level& lv = path_[level];
    int n = count(lv);
    if (!is_inner(lv)) {
      lv.pos = first ? 0 : n - 1;
      depth_ = level + 1;
      return 0;
    }
    lv.pos = first ? 0 : n;
    page = ref(lv, lv.pos).child();
    if (page == 0) return 92;
  }
}

int NdxIndex::count_step() {
  // A sound tree holds at most keys-per-page keys in each of its pages.
  // A walk of the whole tree takes a step per key and one per leaf.
  uint64_t bound = uint64_t(std::max(file_.page_count(), next_free_)) * uint64_t(keys_per_page_ + 1) + 1;
  return ++steps_ > bound ? 92 : 0;
}

// The leaf position may lie past its last entry: move on to the next key.
int NdxIndex::settle_forward() {
  for (;;) {
    Level& leaf = path_[depth_ - 1];
    if (leaf.pos >= 0 && leaf.pos < count(leaf)) return 0;
    int l = depth_ - 2;
    while (l >= 0 && path_[l].pos >= count(path_[l])) --l;
    if (l < 0) return 39;
    if (int e = count_step()) return e;
    ++path_[l].pos;
    uint32_t child = ref(path_[l], path_[l].pos).child();
    if (child == 0) return 92;
    if (int e = descend_edge(l + 1, child, true)) return e;
  }
}

int NdxIndex::settle_backward() {
  for (;;) {
    Level& leaf = path_[depth_ - 1];
    if (leaf.pos >= 0 && leaf.pos < count(leaf)) return 0;
    int l = depth_ - 2;
    while (l >= 0 && path_[l].pos <= 0) --l;
    if (l < 0) return 40;
    if (int e = count_step()) return e;
    --path_[l].pos;
    uint32_t child = ref(path_[l], path_[l].pos).child();
    if (child == 0) return 92;
    if (int e = descend_edge(l + 1, child, false)) return e;
  }
}

void NdxIndex::stand_on_leaf() {
  Level& leaf = path_[depth_ - 1];
  NdxEntryRef e = ref(leaf, leaf.pos);
  record_ = e.record();
  std::memcpy(current_key_, e.key(), size_t(key_length_));
  position_ = NdxPosition::OnKey;
}

int NdxIndex::search(const NdxKey& key) {
  steps_ = 0;
  position_ = NdxPosition::None;
  uint8_t k[kNdxMaxKeyLength];
  size_t n = make_search_key(key, k);
  if (int e = descend(k, n, Bound::First)) return e;
  int e = settle_forward();
  if (e == 39) {
    position_ = NdxPosition::AtEnd;
    return 85;
  }
  if (e) return e;
  stand_on_leaf();
  return compare(reinterpret_cast<const uint8_t*>(current_key_), k, n) == 0 ? 0 : 85;
}

int NdxIndex::first_key() {
  steps_ = 0;
  position_ = NdxPosition::None;
  if (int e = descend_edge(0, root_, true)) return e;
  int e = settle_forward();
  if (e == 39) return 85;
  if (e) return e;
  stand_on_leaf();
  return 0;
}

int NdxIndex::last_key() {
  steps_ = 0;
  position_ = NdxPosition::None;
  if (int e = descend_edge(0, root_, false)) return e;
  int e = settle_backward();
  if (e == 40) return 85;
  if (e) return e;
  stand_on_leaf();
  return 0;
}

int NdxIndex::next_key() {
  if (position_ == NdxPosition::AtEnd) return 39;
  if (position_ != NdxPosition::OnKey) {
    int e = first_key();
    return e == 85 ? 39 : e;
  }
  if (int e = count_step()) return e;
  ++path_[depth_ - 1].pos;
  int e = settle_forward();
  if (e == 39) {
    position_ = NdxPosition::AtEnd;
    return 39;
  }
  if (e) {
    position_ = NdxPosition::None;
    return e;
  }
  stand_on_leaf();
  return 0;
}

int NdxIndex::prev_key() {
  if (position_ == NdxPosition::AtStart) return 40;
  if (position_ != NdxPosition::OnKey) {
    int e = last_key();
    return e == 85 ? 40 : e;
  }
  if (int e = count_step()) return e;
  --path_[depth_ - 1].pos;
  int e = settle_backward();
  if (e == 40) {
    position_ = NdxPosition::AtStart;
    return 40;
  }
  if (e) {
    position_ = NdxPosition::None;
    return e;
  }
  stand_on_leaf();
  return 0;
}

int NdxIndex::position_on_record(const NdxKey& key, uint32_t record) {
  return find_entry(key, record, /*equal_keys_only=*/false);
}

// Searches for the key and steps forward until the record number matches:
// to the end of the index, or only over the entries whose whole key equals.
int NdxIndex::find_entry(const NdxKey& key, uint32_t record, bool equal_keys_only) {
  uint8_t k[kNdxMaxKeyLength];
  size_t n = make_full_key(key, k);
  int e = search(key);
  if (e != 0 && e != 85) return e;
  while (position_ == NdxPosition::OnKey) {
    if (equal_keys_only && compare(reinterpret_cast<const uint8_t*>(current_key_), k, n) != 0) break;
    if (record_ == record) return 0;
    e = next_key();
    if (e != 0 && e != 39) return e;
  }
  return 31;
}

// ---- changing the tree

int NdxIndex::allocate_page(uint32_t& page) {
  if (next_free_ >= kMaxPages) return 92;
  page = next_free_++;
  return 0;
}

int NdxIndex::insert_key(const NdxKey& key, uint32_t record, bool* inserted) {
  if (inserted) *inserted = false;
  if (record == 0) return 104;
  if (read_only_) return 10;
  uint8_t k[kNdxMaxKeyLength];
  make_full_key(key, k);
  // A unique index keeps the key it has.
  if (unique_) {
    steps_ = 0;
    position_ = NdxPosition::None;
    if (int e = descend(k, size_t(key_length_), Bound::First)) return e;
    int e = settle_forward();
    if (e != 0 && e != 39) return e;
    if (e == 0) {
      stand_on_leaf();
      if (compare(reinterpret_cast<const uint8_t*>(current_key_), k, size_t(key_length_)) == 0) return 0;
    }
  }
  position_ = NdxPosition::None;
  if (int e = descend(k, size_t(key_length_), Bound::After)) return e;
  // The same record under an equal key in the leaf is not entered twice.
  {
    Level& leaf = path_[depth_ - 1];
    for (int i = leaf.pos - 1; i >= 0; --i) {
      NdxEntryRef x = ref(leaf, i);
      if (compare(x.key(), k, size_t(key_length_)) != 0) break;
      if (x.record() == record) return 0;
    }
  }
  uint8_t ent[kNdxMaxKeyLength + 8] = {};
  ndx_store32(ent, 0);
  ndx_store32(ent + 4, record);
  std::memcpy(ent + 8, k, size_t(key_length_));
  int leaf = depth_ - 1;
  if (int e = insert_entry(leaf, path_[leaf].pos, ent, path_[leaf].pos)) {
    forget_path();
    return e;
  }
  if (int e = flush()) return e;
  stand_on_leaf();
  if (inserted) *inserted = true;
  return 0;
}

// Puts an entry at pos of the page at this level, splitting the page when it
// is full.  Afterwards the level stands on what was entry `track` of the
// page with the new entry in place (the new entry or the child the path
// leads through), in whichever half it ended up.
int NdxIndex::insert_entry(int level, int pos, const uint8_t* new_entry, int track) {
  Level& lv = path_[level];
  const int es = entry_size_;
  int n = count(lv);
  bool inner = is_inner(lv);
  int present = inner ? n + 1 : n;
  if (pos < 0 || pos > present) return 92;
  if (n < keys_per_page_) {
    std::memmove(entry(lv.buf, pos + 1), entry(lv.buf, pos), size_t(present - pos) * es);
    std::memcpy(entry(lv.buf, pos), new_entry, size_t(es));
    set_count(lv, n + 1);
    lv.dirty = true;
    lv.pos = track;
    return 0;
  }
  if (level == 0 && depth_ >= kNdxMaxDepth) return 92;

  // Split: the entries in order with the new one among them.
  std::array<uint8_t, kNdxPageSize + 2 * (kNdxMaxKeyLength + 8)> all{};
  const int m = present + 1;
  std::memcpy(all.data(), entry(lv.buf, 0), size_t(pos) * es);
  std::memcpy(all.data() + size_t(pos) * es, new_entry, size_t(es));
  std::memcpy(all.data() + size_t(pos + 1) * es, entry(lv.buf, pos), size_t(present - pos) * es);
  // Of the existing keys the lower half stays, one more when their number
  // is odd and the new key falls into the upper half.
  int half = n / 2;
  bool new_upper = pos > half;
  int lower_keys = half + ((n % 2 == 1 && new_upper) ? 1 : 0);
  int lower_with_new = lower_keys + (new_upper ? 0 : 1);
  // Entries of the lower page: its keys, and in an inner page the child
  // after them as its extra last pointer.
  int a = std::clamp(lower_with_new + (inner ? 1 : 0), 1, m - 1);
  uint8_t lower_largest[kNdxMaxKeyLength];
  uint8_t upper_largest[kNdxMaxKeyLength];
  std::memcpy(lower_largest, all.data() + size_t(a - 1) * es + 8, size_t(key_length_));
  if (!inner) {
    std::memcpy(upper_largest, all.data() + size_t(m - 1) * es + 8, size_t(key_length_));
  } else if (level > 0) {
    Level& parent = path_[level - 1];
    std::memcpy(upper_largest, ref(parent, parent.pos).key(), size_t(key_length_));
  } else {
    std::memset(upper_largest, 0, size_t(key_length_));
  }

  uint32_t page_p = lv.page, page_q = 0;
  if (int e = allocate_page(page_q)) return e;
  Level lower, upper;
  std::memset(lower.buf, 0, sizeof lower.buf);
  std::memset(upper.buf, 0, sizeof upper.buf);
  std::memcpy(entry(lower.buf, 0), all.data(), size_t(a) * es);
  std::memcpy(entry(upper.buf, 0), all.data() + size_t(a) * es, size_t(m - a) * es);
  set_count(lower, inner ? a - 1 : a);
  set_count(upper, inner ? m - a - 1 : m - a);
  lower.page = page_p;
  upper.page = page_q;
  lower.loaded = upper.loaded = true;
  lower.dirty = upper.dirty = true;
  bool in_upper = track >= a;
  lower.pos = track;
  upper.pos = track - a;
  // The level keeps the half the path goes through; the other is written now.
  if (in_upper) {
    forget_page(page_p, &lv);
    if (int e = write_level(lower)) return e;
    lv = upper;
  } else {
    if (int e = write_level(upper)) return e;
    lv = lower;
  }

  if (level == 0) {
    // A new root over the two halves: the lower half's largest key, and the
    // sibling in the extra last pointer.
    uint32_t page_r = 0;
    if (int e = allocate_page(page_r)) return e;
    for (int l = depth_ - 1; l >= 0; --l) path_[l + 1] = path_[l];
    ++depth_;
    used_ = std::max(used_, depth_);
    Level& root = path_[0];
    std::memset(root.buf, 0, sizeof root.buf);
    set_count(root, 1);
    ref(root, 0).set_child(page_p);
    std::memcpy(ref(root, 0).key(), lower_largest, size_t(key_length_));
    ref(root, 1).set_child(page_q);
    root.page = page_r;
    root.loaded = root.dirty = true;
    root.pos = in_upper ? 1 : 0;
    root_ = page_r;
    return 0;
  }
  Level& parent = path_[level - 1];
  int p = parent.pos;
  std::memcpy(ref(parent, p).key(), lower_largest, size_t(key_length_));
  ref(parent, p).set_record(0);
  parent.dirty = true;
  uint8_t up[kNdxMaxKeyLength + 8] = {};
  ndx_store32(up, page_q);
  std::memcpy(up + 8, upper_largest, size_t(key_length_));
  return insert_entry(level - 1, p + 1, up, in_upper ? p + 1 : p);
}

int NdxIndex::delete_key(const NdxKey& key, uint32_t record) {
  if (read_only_) return 10;
  int e = find_entry(key, record, /*equal_keys_only=*/true);
  if (e == 31) return 101;
  if (e) return e;
  int leaf = depth_ - 1;
  e = remove_leaf_entry(leaf, path_[leaf].pos);
  position_ = NdxPosition::None;
  if (e) {
    forget_path();
    return e;
  }
  return flush();
}

int NdxIndex::remove_leaf_entry(int level, int pos) {
  Level& lv = path_[level];
  int n = count(lv);
  std::memmove(entry(lv.buf, pos), entry(lv.buf, pos + 1), size_t(n - pos - 1) * entry_size_);
  set_count(lv, n - 1);
  lv.dirty = true;
  if (n - 1 == 0) return unlink_page(level);
  if (pos == n - 1) carry_up(level, ref(lv, n - 2).key());
  return 0;
}

// The page at this level has no key left: its parent forgets it.
int NdxIndex::unlink_page(int level) {
  if (level == 0) return reset_empty();
  Level& parent = path_[level - 1];
  int n = count(parent);
  int p = parent.pos;
  if (n == 0) return unlink_page(level - 1);
  if (p < n) {
    std::memmove(entry(parent.buf, p), entry(parent.buf, p + 1), size_t(n - p) * entry_size_);
    set_count(parent, n - 1);
    parent.dirty = true;
    return 0;
  }
  // The extra last pointer goes: the last key's child takes its place, and
  // that key is now the largest below the parent.
  set_count(parent, n - 1);
  parent.dirty = true;
  carry_up(level - 1, ref(parent, n - 1).key());
  return 0;
}

// The largest key below the page at this level changed: the first ancestor
// that holds it as an entry's key (not as its extra last pointer) takes it.
void NdxIndex::carry_up(int level, const uint8_t* key) {
  uint8_t k[kNdxMaxKeyLength];
  std::memcpy(k, key, size_t(key_length_));
  for (int l = level - 1; l >= 0; --l) {
    Level& lv = path_[l];
    if (lv.pos < count(lv)) {
      std::memcpy(ref(lv, lv.pos).key(), k, size_t(key_length_));
      lv.dirty = true;
      return;
    }
  }
}

// The last key is gone: page 1 is the empty root again.
int NdxIndex::reset_empty() {
  forget_path();
  uint8_t empty[kNdxPageSize] = {};
  if (int e = file_.write_page(1, empty)) return e;
  root_ = 1;
  next_free_ = 2;
  return 0;
}

int NdxIndex::replace_key(const NdxKey& old_key, const NdxKey& new_key, uint32_t record) {
  int d = delete_key(old_key, record);
  if (d != 0 && d != 101) return d;
  if (int e = insert_key(new_key, record)) return e;
  return d;
}

int NdxIndex::adopt_tree(uint32_t root, uint32_t next_free) {
  forget_path();
  root_ = root;
  next_free_ = next_free;
  return flush();
}

}  // namespace kor::db
