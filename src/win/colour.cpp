/*
 * Turns a four-bit colour into RGB, or into black or white by its summed components.
 */
#include "win/colour.h"

namespace kor::win {

Colour nibble_colour(int nibble, bool colour_display) {
  const uint8_t level = (nibble & 8) ? 255 : 128;
  Colour c{static_cast<uint8_t>((nibble & 4) ? level : 0), static_cast<uint8_t>((nibble & 2) ? level : 0),
           static_cast<uint8_t>((nibble & 1) ? level : 0)};
  if (colour_display) return c;
  // Nibble 7 sums to 384, white; nibble 12 to 255, black.
  return c.red + c.green + c.blue >= 383 ? kWhite : kBlack;
}

}  // namespace kor::win
