/*
 * Reduces a memcmp or a folded byte-by-byte comparison to -1, 0 or 1; zero bytes to compare count
 * as equal.
 */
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

}  // namespace kor::db
