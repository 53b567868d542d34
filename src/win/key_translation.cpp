/*
 * Finds the key code of a key-down by a chain of tests in which the first match decides, so their
 * order is part of the result. It keeps no state: the modifiers and modes come in with the call.
 */
#include "win/key_translation.h"

#include "win/input_queue.h"
#include "win/virtual_keys.h"

namespace kor::win {

namespace {

// The cursor key's code, plain or with Ctrl; 0 when vk is none.
int cursor_key(int vk, bool ctrl) {
  switch (vk) {
    case vk::kHome: return ctrl ? key::kCtrlHome : key::kHome;
    case vk::kUp: return ctrl ? key::kCtrlUp : key::kUp;
    case vk::kPrior: return ctrl ? key::kCtrlPgUp : key::kPgUp;
    case vk::kLeft: return ctrl ? key::kCtrlLeft : key::kLeft;
    case vk::kRight: return ctrl ? key::kCtrlRight : key::kRight;
    case vk::kEnd: return ctrl ? key::kCtrlEnd : key::kEnd;
    case vk::kDown: return ctrl ? key::kCtrlDown : key::kDown;
    case vk::kNext: return ctrl ? key::kCtrlPgDn : key::kPgDn;
    default: return 0;
  }
}

}  // namespace

int key_code_for_key_down(int vk, KeyModifiers m) {
  if (m.alt && vk >= vk::kNumpad0 && vk <= vk::kNumpad0 + 9) return 0;
  if (vk == vk::kEscape && m.help_mode) return 0;
  if (vk == vk::kReturn) return m.ctrl ? key::kCtrlEnter : key::kEnter;
  if (vk == vk::kTab && m.shift) return key::kShiftTab;
  if (vk == vk::kInsert || vk == vk::kDelete) {
    // Insert and Delete are settled ahead of the Ctrl branch, which knows neither key and would
    // give 0 even with the top-level flag set.
    if ((m.shift || m.ctrl) && !m.top_level) return 0;
    return vk == vk::kInsert ? key::kIns : key::kDel;
  }
  const bool function_key = vk >= vk::kF1 && vk <= vk::kF1 + 15;
  if (m.ctrl) {
    // F6 is five past F1, virtual key 117, and 117 + 1438 = 1555. Ctrl is settled before Shift, so
    // Ctrl+Shift+F6 gives 1555 too.
    if (function_key) return vk - vk::kF1 >= 5 ? vk + 1438 : 0;
    return cursor_key(vk, true);
  }
  if (function_key) return m.shift ? vk + 1538 : vk + 438;
  if (vk == vk::kMultiply && m.shift) return 1159;
  // Shift makes no difference here: Shift+Up gives 529 like Up.
  return cursor_key(vk, false);
}

}  // namespace kor::win
