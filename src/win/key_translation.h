// Key codes from key messages.
//
// A key that produces a character reaches the program as that character
// (WM_CHAR, 1 to 255).  A key that produces none is mapped from its
// key-down message (WM_KEYDOWN) by virtual-key code and the modifiers held
// at that moment, in this order:
//   1. with Alt held, the numeric-pad digit keys give no key (Alt+digits
//      character entry goes on);
//   2. Esc while context help mode is on ends help mode: no key;
//   3. Enter gives 13, with Ctrl 513;
//   4. Shift+Tab gives -241;
//   5. Insert and Delete give 537 and 538; with Shift or Ctrl no key,
//      except while the top-level flag is set (the plain codes then);
//   6. with Ctrl only the eight cursor keys (539 .. 547) and F6 .. F16
//      (1555 .. 1565) give keys;
//   7. the cursor keys 528 .. 536, F1 .. F16 550 .. 565 (virtual key +
//      438), with Shift 1650 .. 1665, and Shift with the numeric-pad "*"
//      1159;
//   8. any other key-down gives no key here: its character follows as
//      WM_CHAR.
// The virtual-key codes are those of win/virtual_keys.h.
#pragma once

namespace kor::win {

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool help_mode = false;  // context help mode is on (Esc ends it)
  bool top_level = false;  // the host's top-level flag
};

// The key code of a key-down, or 0 when it gives none.
int key_code_for_key_down(int virtual_key, KeyModifiers modifiers);

// The key code of a character message: the character (1 .. 255), 0 for 0.
inline int key_code_for_char(int ch) {
  return ch > 0 && ch < 256 ? ch : 0;
}

}  // namespace kor::win
