/*
 * Keeps the console's font slots in one table that is set up on first use. Each slot holds a
 * description and, beside it, the font made from it, which slot_font creates when it is first
 * asked for. Defining a slot replaces the description and drops the font, so the next request
 * makes a new one.
 */
#include "win/font_slots.h"

#include <array>
#include <cctype>

#include "win/device_context.h"

namespace kor::win {

namespace {

// Both arrays share the slot number as index. A font already handed out lives on with its holder
// when its entry here is dropped.
struct Slots {
  std::array<FontSlot, kFontSlots> slot;
  std::array<std::shared_ptr<Font>, kFontSlots> font;  // made on first use
};

Slots initial_slots() {
  struct Start {
    int points, weight, family;
  };
  // The position in the table is the slot number.
  static constexpr Start kStart[kFontSlots] = {
      {10, 400, 0},
      {8, 400, kFamilySwiss},
      {10, 400, kFamilySwiss},
      {12, 400, kFamilySwiss},
      {8, 400, kFamilyRoman},
      {10, 400, kFamilyRoman},
      {12, 400, kFamilyRoman},
      {8, 700, kFamilySwiss},
      {10, 700, kFamilySwiss},
      {12, 700, kFamilySwiss},
      {18, 700, kFamilySwiss},
      {24, 700, kFamilySwiss},
      {8, 700, kFamilyRoman},
      {10, 700, kFamilyRoman},
      {12, 700, kFamilyRoman},
      {24, 700, kFamilyRoman},
  };
  Slots s;
  for (int i = 0; i < kFontSlots; ++i) {
    FontSlot& f = s.slot[static_cast<size_t>(i)];
    f.points = kStart[i].points;
    f.description.weight = kStart[i].weight;
    if (i == 0) {
      f.code = -1;
      f.description.face = "System";
      continue;
    }
    f.description.pitch_and_family = kVariablePitch | kStart[i].family;
    f.description.quality = 1;  // draft
  }
  return s;
}

Slots& slots() {
  static Slots s = initial_slots();
  return s;
}

// Reading a slot out of range falls back to slot 0, whereas define_font_slot refuses it.
size_t index_of(int slot) {
  return slot >= 0 && slot < kFontSlots ? static_cast<size_t>(slot) : 0;
}

}  // namespace

const FontSlot& font_slot(int slot) {
  return slots().slot[index_of(slot)];
}

std::shared_ptr<Font> slot_font(int slot) {
  Slots& s = slots();
  const size_t i = index_of(slot);
  const FontSlot& f = s.slot[i];
  // Null tells the caller to use the stock font.
  if (f.code == -1) return nullptr;
  if (!s.font[i]) {
    LogFont d = f.description;
    // Multiplies before the integer division to lose less: 10 points at 96 pixels per inch give
    // 960 / 72 = 13, so the height is -13. Negative asks for the character height.
    d.height = -(f.points * display_caps().log_pixels / 72);
    s.font[i] = Font::create(d);
  }
  return s.font[i];
}

bool define_font_slot(int slot, std::string_view face, int points, std::string_view style) {
  if (slot < 0 || slot >= kFontSlots) return false;
  // Starts from a fresh slot, so nothing of the earlier definition remains. Its code is 0, which
  // ends the use of the stock font when slot 0 is defined.
  FontSlot f;
  f.points = points;
  f.description.face = std::string(face);
  f.description.quality = 2;  // proof unless D says otherwise
  int letters = 0;
  for (char c : style) {
    if (c == ' ' || letters == 3) break;
    ++letters;
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case 'A': f.description.charset = kAnsiCharset; break;
      case 'B': f.description.weight = 700; break;
      case 'D': f.description.quality = 0; break;
      // Replaces only the two pitch bits, so the later of F and V wins.
      case 'F': f.description.pitch_and_family = (f.description.pitch_and_family & ~3) | kFixedPitch; break;
      case 'I': f.description.italic = true; break;
      case 'O': f.description.charset = kOemCharset; break;
      case 'V':
        f.description.pitch_and_family = (f.description.pitch_and_family & ~3) | kVariablePitch;
        break;
      default: break;
    }
  }
  Slots& s = slots();
  s.slot[static_cast<size_t>(slot)] = f;
  s.font[static_cast<size_t>(slot)].reset();
  return true;
}

void reset_font_slots() {
  slots() = initial_slots();
}

}  // namespace kor::win
