// Colours: 24-bit RGB values and the colour of a nibble of a colour
// attribute.
#pragma once
#include <cstdint>

namespace kor::win {

struct Colour {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Colour&) const = default;
};

inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWhite{255, 255, 255};

// The colour of an attribute nibble (bit 0 blue, 1 green, 2 red, 3 bright).
// On a colour display each colour bit gives its component 255 when the
// bright bit is set and 128 otherwise (7 is grey, 15 white, 8 black).  On a
// monochrome display the colour is white when those three components add up
// to at least 383, else black.
Colour nibble_colour(int nibble, bool colour_display);

// Foreground (low nibble) and background (high nibble) of an attribute.
inline Colour foreground_colour(int attribute, bool colour_display) {
  return nibble_colour(attribute & 0x0F, colour_display);
}
inline Colour background_colour(int attribute, bool colour_display) {
  return nibble_colour((attribute >> 4) & 0x0F, colour_display);
}

}  // namespace kor::win
