// The sixteen font slots of the console (0 to 15).  Slot 0 is the
// console's own font: the stock cell font until a program defines it.
// Slots 1 to 15 start as draft-quality variable-pitch fonts:
//
//   slot        points            weight  family
//   1, 2, 3     8, 10, 12         400     Swiss (sans-serif)
//   4, 5, 6     8, 10, 12         400     Roman (serif)
//   7 .. 11     8, 10, 12, 18, 24 700     Swiss
//   12 .. 15    8, 10, 12, 24     700     Roman
//
// A slot is defined by a face, a size in points and up to three style
// letters (stopping at a blank): A ANSI character set, B bold, D default
// quality (otherwise proof quality), F fixed pitch, I italic, O OEM
// character set, V variable pitch.  Its font is created with the height
// -(points x LOGPIXELSY / 72) and kept until the slot changes.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "win/font.h"

namespace kor::win {

inline constexpr int kFontSlots = 16;

struct FontSlot {
  int code = 0;  // -1: the stock font (slot 0 until defined)
  int points = 0;
  LogFont description;  // height left 0: computed when the font is made
};

// The slot's description (slots outside 0..15: slot 0).
const FontSlot& font_slot(int slot);
// The font of a slot: slot 0 gives null while it is the stock font.
std::shared_ptr<Font> slot_font(int slot);
// SET FONT n TO face, size, style; slots outside 0..15 are ignored (false).
bool define_font_slot(int slot, std::string_view face, int points, std::string_view style);
// Back to the slots as they start.
void reset_font_slots();

}  // namespace kor::win
