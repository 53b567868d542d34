/*
 * Keeps one 16-bit word for each virtual key, with bit 15 set while the key is down and bit 0
 * flipped at each new press.
 */
#include <array>
#include <cstddef>

#include "win/virtual_keys.h"

namespace kor::win {

namespace {
std::array<unsigned short, 256> g_state{};
}

short get_key_state(int virtual_key) {
  if (virtual_key < 0 || virtual_key > 255) return 0;
  return static_cast<short>(g_state[static_cast<size_t>(virtual_key)]);
}

void set_key_down(int virtual_key, bool down) {
  if (virtual_key < 0 || virtual_key > 255) return;
  unsigned short& s = g_state[static_cast<size_t>(virtual_key)];
  if (down) {
    // Flips only when the key was up, so repeated key-downs of a held key leave it alone. From 0,
    // press, release, press give 0x8001, 0x0001, 0x8000.
    if (!(s & 0x8000)) s ^= 0x0001;
    s |= 0x8000;
  } else {
    s &= static_cast<unsigned short>(~0x8000);
  }
}

void reset_key_state() {
  g_state.fill(0);
}

}  // namespace kor::win
