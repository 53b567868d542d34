// How keys are ordered: the comparison routines shared by the index B-tree
// and the sorting engine.  Each gives negative, zero or positive.
//
//   character           bytes as unsigned characters
//   character, any case the same with the letters A..Z equal to a..z
//   numeric             8-byte IEEE doubles compared as numbers
//
// The tree compares a stored key with a search key over the shorter of the
// two lengths, so that a short search text finds the first key beginning
// with it.  The sort routines compare whole keys and stop after a zero byte
// (the end of a character key).
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kor::db {

enum class KeyOrder : uint8_t { Character, CharacterAnyCase, Numeric };

// Letters fold to upper case; every other byte stands for itself.
inline uint8_t fold_key_byte(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? uint8_t(c - 32) : c;
}

inline double load_key_double(const uint8_t* p) {
  double d;
  std::memcpy(&d, p, 8);
  return d;
}
inline void store_key_double(uint8_t* p, double d) {
  std::memcpy(p, &d, 8);
}

// Numbers in their order; a NaN (only a damaged file holds one) sorts after
// every number and equal to another NaN, so that the order stays total.
inline int compare_key_numbers(double a, double b) {
  if (a < b) return -1;
  if (a > b) return 1;
  if (a == b) return 0;
  bool an = a != a, bn = b != b;
  return an == bn ? 0 : (an ? 1 : -1);
}

// Stored key against search text over the first n bytes.
int compare_key_prefix(const uint8_t* stored, const uint8_t* search, size_t n, bool ignore_case);

// Two sort keys of the same length, by the routine (inline: the sorting
// engine calls it for every comparison).
namespace key_compare_detail {

inline constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;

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

}  // namespace key_compare_detail

inline int compare_sort_keys(KeyOrder order, const uint8_t* a, const uint8_t* b, size_t length) {
  if (order == KeyOrder::Numeric) {
    if (length < 8) return 0;
    return compare_key_numbers(load_key_double(a), load_key_double(b));
  }
  using namespace key_compare_detail;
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
