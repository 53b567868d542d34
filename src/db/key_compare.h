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

// Two sort keys of the same length, by the routine.
int compare_sort_keys(KeyOrder order, const uint8_t* a, const uint8_t* b, size_t length);

}  // namespace kor::db
