// The NDX index file, byte by byte.  Every integer is little-endian.
//
// Page 0, the header (512 bytes):
//   offset width  meaning
//        0     4  root page number
//        4     4  next free page number (one more than the highest page in use)
//        8     4  reserved, zero
//       12     2  key length in bytes (read as one byte, the high byte is zero)
//       14     2  keys per page = 504 / (key length + 8), rounded down
//       16     2  key type: 0 character keys, 1 numeric keys (numbers and dates)
//       18     2  entry size = key length + 8
//       20     3  reserved, zero
//       23     1  flags: 0x01 unique, 0x10 a FOR condition is stored,
//                 0x20 character keys compare without regard to case
//       24   136  key expression text, NUL-terminated, at most 127 characters
//      160   352  FOR condition text, NUL-terminated (zero without flag 0x10)
//
// Page n (n >= 1) at file offset n * 512:
//        0     4  number of keys in the page (the low byte counts)
//        4   ...  entries, entry size bytes each
//
// Entry: child page (4 bytes, 0 in a leaf page), record number (4 bytes, 0 in
// an inner page), key (key-length bytes).  An inner page with n keys holds
// n + 1 entries: the one after the last key carries only a child page, the
// subtree of keys greater than every key of the page.  The key of every other
// inner entry is the largest key of its child's subtree.
//
// Character keys are the key text, padded with zero bytes to the key length;
// numeric keys are the 8-byte IEEE double of the value (a date as its julian
// day number).  A new index file is 1024 bytes: the header with root 1 and
// next free page 2, and an empty page 1.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kor::db {

static_assert(std::endian::native == std::endian::little, "the on-disk structs are read in place");

inline constexpr int kNdxPageSize = 512;
inline constexpr int kNdxEntryArea = 504;  // the bytes that keys-per-page is worked out from
inline constexpr int kNdxMaxKeyLength = 255;
inline constexpr int kNdxMaxKeyText = 127;
inline constexpr int kNdxMaxDepth = 32;  // levels of the path from the root to a leaf

inline constexpr uint8_t kNdxFlagUnique = 0x01;
inline constexpr uint8_t kNdxFlagFor = 0x10;
inline constexpr uint8_t kNdxFlagIgnoreCase = 0x20;

enum class NdxKeyType : uint16_t { Character = 0, Numeric = 1 };

#pragma pack(push, 1)
struct NdxHeader {
  uint32_t root_page;       // where every search starts
  uint32_t next_free_page;  // the page a split takes next
  uint32_t reserved0;
  uint16_t key_length;     // bytes of one key
  uint16_t keys_per_page;  // keys a page holds before it splits
  uint16_t key_type;       // NdxKeyType
  uint16_t entry_size;     // key length + 8
  uint8_t reserved1[3];
  uint8_t flags;       // kNdxFlag...
  char key_text[136];  // key expression, NUL-terminated
  char for_text[352];  // FOR condition, NUL-terminated
};

struct NdxPage {
  uint32_t key_count;  // keys in the page (an inner page has one entry more)
  uint8_t entries[kNdxPageSize - 4];
};
#pragma pack(pop)

static_assert(sizeof(NdxHeader) == kNdxPageSize);
static_assert(offsetof(NdxHeader, key_length) == 12);
static_assert(offsetof(NdxHeader, key_type) == 16);
static_assert(offsetof(NdxHeader, flags) == 23);
static_assert(offsetof(NdxHeader, key_text) == 24);
static_assert(offsetof(NdxHeader, for_text) == 160);
static_assert(sizeof(NdxPage) == kNdxPageSize);

inline constexpr int ndx_keys_per_page(int key_length) {
  return kNdxEntryArea / (key_length + 8);
}

// One entry of a page, in place.
inline uint32_t ndx_load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void ndx_store32(uint8_t* p, uint32_t v) {
  std::memcpy(p, &v, 4);
}

struct NdxEntryRef {
  uint8_t* p;
  uint32_t child() const { return ndx_load32(p); }
  uint32_t record() const { return ndx_load32(p + 4); }
  const uint8_t* key() const { return p + 8; }
  uint8_t* key() { return p + 8; }
  void set_child(uint32_t v) { ndx_store32(p, v); }
  void set_record(uint32_t v) { ndx_store32(p + 4, v); }
};

}  // namespace kor::db
