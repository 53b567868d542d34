#include "db/key_compare.h"

#include <bit>
#include <cstring>

namespace kor::db {

int compare_key_prefix(const uint8_t* stored, const uint8_t* search, size_t n, bool ignore_case) {
  if (!ignore_case) {
    int c = std::memcmp(stored, search, n);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  for (size_t i = 0; i < n; ++i) {
    uint8_t a = fold_key_byte(stored[i]), b = fold_key_byte(search[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;

inline uint64_t load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The eight bytes with a..z made A..Z, as fold_key_byte does one by one.
inline uint64_t fold8(uint64_t x) {
  const uint64_t low7 = x & ~kHigh;
  const uint64_t at_least_a = (low7 + (0x80 - 'a') * kOnes) & kHigh;
  const uint64_t above_z = (low7 + (0x80 - 'z' - 1) * kOnes) & kHigh;
  const uint64_t lower = at_least_a & ~above_z & ~(x & kHigh);
  return x & ~(lower >> 2);  // bit 0x80 of a marked byte is its 0x20
}

// The lowest set bit marks the first zero byte (bits above it may be wrong).
inline uint64_t zero_bytes(uint64_t x) {
  return (x - kOnes) & ~x & kHigh;
}

}  // namespace

int compare_sort_keys(KeyOrder order, const uint8_t* a, const uint8_t* b, size_t length) {
  if (order == KeyOrder::Numeric) {
    if (length < 8) return 0;
    return compare_key_numbers(load_key_double(a), load_key_double(b));
  }
  bool fold = order == KeyOrder::CharacterAnyCase;
  // Eight bytes at a time (the bytes of a word in memory order are its low
  // to high bytes): equal words go on unless one holds the zero byte that
  // ends the key; at the first differing byte the key has ended when a zero
  // byte came before it.
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t x = load8(a + i), y = load8(b + i);
    if (fold) x = fold8(x), y = fold8(y);
    const uint64_t zeros = zero_bytes(x);
    if (x == y) {
      if (zeros) return 0;
      continue;
    }
    const int at = std::countr_zero(x ^ y) / 8;
    if (zeros && std::countr_zero(zeros) / 8 < at) return 0;
    const uint8_t p = uint8_t(x >> (8 * at)), q = uint8_t(y >> (8 * at));
    return p < q ? -1 : 1;
  }
  for (; i < length; ++i) {
    uint8_t x = a[i], y = b[i];
    if (fold) x = fold_key_byte(x), y = fold_key_byte(y);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) break;
  }
  return 0;
}

}  // namespace kor::db
