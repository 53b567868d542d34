#include "db/key_compare.h"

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

int compare_sort_keys(KeyOrder order, const uint8_t* a, const uint8_t* b, size_t length) {
  if (order == KeyOrder::Numeric) {
    if (length < 8) return 0;
    return compare_key_numbers(load_key_double(a), load_key_double(b));
  }
  bool fold = order == KeyOrder::CharacterAnyCase;
  for (size_t i = 0; i < length; ++i) {
    uint8_t x = a[i], y = b[i];
    if (fold) x = fold_key_byte(x), y = fold_key_byte(y);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) break;
  }
  return 0;
}

}  // namespace kor::db
