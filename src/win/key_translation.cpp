#include "win/key_translation.h"

#include "win/input_queue.h"

namespace kor::win {

namespace {

// The cursor key's code, plain or with Ctrl; 0 when vk is none.
int cursor_key(int vk, bool ctrl) {
  switch (vk) {
    case vkey::kHome: return ctrl ? key::kCtrlHome : key::kHome;
    case vkey::kUp: return ctrl ? key::kCtrlUp : key::kUp;
    case vkey::kPrior: return ctrl ? key::kCtrlPgUp : key::kPgUp;
    case vkey::kLeft: return ctrl ? key::kCtrlLeft : key::kLeft;
    case vkey::kRight: return ctrl ? key::kCtrlRight : key::kRight;
    case vkey::kEnd: return ctrl ? key::kCtrlEnd : key::kEnd;
    case vkey::kDown: return ctrl ? key::kCtrlDown : key::kDown;
    case vkey::kNext: return ctrl ? key::kCtrlPgDn : key::kPgDn;
    default: return 0;
  }
}

}  // namespace

int key_code_for_key_down(int vk, KeyModifiers m) {
  if (m.alt && vk >= vkey::kNumpad0 && vk <= vkey::kNumpad0 + 9) return 0;
  if (vk == vkey::kEscape && m.help_mode) return 0;
  if (vk == vkey::kReturn) return m.ctrl ? key::kCtrlEnter : key::kEnter;
  if (vk == vkey::kTab && m.shift) return key::kShiftTab;
  if (vk == vkey::kInsert || vk == vkey::kDelete) {
    if ((m.shift || m.ctrl) && !m.top_level) return 0;
    return vk == vkey::kInsert ? key::kIns : key::kDel;
  }
  const bool function_key = vk >= vkey::kF1 && vk <= vkey::kF1 + 15;
  if (m.ctrl) {
    if (function_key) return vk - vkey::kF1 >= 5 ? vk + 1438 : 0;
    return cursor_key(vk, true);
  }
  if (function_key) return m.shift ? vk + 1538 : vk + 438;
  if (vk == vkey::kMultiply && m.shift) return 1159;
  return cursor_key(vk, false);
}

}  // namespace kor::win
