// Window messages: the record that the queue carries and the message
// numbers the run-time system uses.
#pragma once
#include <cstdint>

#include "win/geometry.h"

namespace kor::win {

using Hwnd = int;  // 0: no window
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

// Queue entry passed by value. The defaults spell WM_NULL for no window, which is also what
// get_message hands out when no more input can come.
struct Msg {
  Hwnd hwnd = 0;
  unsigned message = 0;
  WParam wparam = 0;
  LParam lparam = 0;
  uint32_t time = 0;  // tick count when posted
  Point pt;           // mouse position (screen) when posted
};

// Packs two 16-bit values, such as client coordinates, into one parameter. Masking keeps a
// negative low part from spilling into the high half, and the shift is done unsigned: low -1 and
// high 5 give 0x0005FFFF.
inline constexpr LParam make_lparam(int low, int high) {
  return static_cast<LParam>((static_cast<uint32_t>(high & 0xFFFF) << 16) |
                             static_cast<uint32_t>(low & 0xFFFF));
}
// The int16_t cast restores the sign, so 0x0005FFFF gives -1 and not 65535. Positions left of or
// above a client area are negative, for instance while the mouse is captured.
inline constexpr int low_word(LParam l) {
  return static_cast<int16_t>(static_cast<uint32_t>(l) & 0xFFFF);
}
// Signed like low_word: 0x0005FFFF gives 5, and 0xFFFE0000 gives -2.
inline constexpr int high_word(LParam l) {
  return static_cast<int16_t>((static_cast<uint32_t>(l) >> 16) & 0xFFFF);
}

// With window 0 this marks the end of input; a modal loop must test for it or it would ask
// forever.
inline constexpr unsigned kWmNull = 0x0000;
inline constexpr unsigned kWmCreate = 0x0001;
inline constexpr unsigned kWmDestroy = 0x0002;
inline constexpr unsigned kWmMove = 0x0003;
inline constexpr unsigned kWmSize = 0x0005;
inline constexpr unsigned kWmActivate = 0x0006;
inline constexpr unsigned kWmSetFocus = 0x0007;
inline constexpr unsigned kWmKillFocus = 0x0008;
inline constexpr unsigned kWmSetText = 0x000C;
inline constexpr unsigned kWmPaint = 0x000F;
inline constexpr unsigned kWmClose = 0x0010;
inline constexpr unsigned kWmQueryEndSession = 0x0011;
inline constexpr unsigned kWmQuit = 0x0012;
inline constexpr unsigned kWmEraseBkgnd = 0x0014;
inline constexpr unsigned kWmEndSession = 0x0016;
inline constexpr unsigned kWmShowWindow = 0x0018;
inline constexpr unsigned kWmSetCursor = 0x0020;
inline constexpr unsigned kWmMouseActivate = 0x0021;
inline constexpr unsigned kWmGetMinMaxInfo = 0x0024;
inline constexpr unsigned kWmNcLButtonDown = 0x00A1;
// The key messages from here to kWmSysChar are treated as one range by the modal message box.
inline constexpr unsigned kWmKeyDown = 0x0100;
inline constexpr unsigned kWmKeyUp = 0x0101;
inline constexpr unsigned kWmChar = 0x0102;
inline constexpr unsigned kWmSysKeyDown = 0x0104;
inline constexpr unsigned kWmSysKeyUp = 0x0105;
inline constexpr unsigned kWmSysChar = 0x0106;
inline constexpr unsigned kWmCommand = 0x0111;
inline constexpr unsigned kWmSysCommand = 0x0112;
inline constexpr unsigned kWmTimer = 0x0113;
inline constexpr unsigned kWmHScroll = 0x0114;
inline constexpr unsigned kWmVScroll = 0x0115;
inline constexpr unsigned kWmInitMenu = 0x0116;
// Mouse messages run without a gap up to kWmMButtonDblClk, and the message box tests them as a
// range too.
inline constexpr unsigned kWmMouseMove = 0x0200;
// Down, up and double click follow each other for every button; the queue turns a press into a
// double click by adding 2, so 0x0201 becomes 0x0203.
inline constexpr unsigned kWmLButtonDown = 0x0201;
inline constexpr unsigned kWmLButtonUp = 0x0202;
inline constexpr unsigned kWmLButtonDblClk = 0x0203;
inline constexpr unsigned kWmRButtonDown = 0x0204;
inline constexpr unsigned kWmRButtonUp = 0x0205;
inline constexpr unsigned kWmRButtonDblClk = 0x0206;
inline constexpr unsigned kWmMButtonDown = 0x0207;
inline constexpr unsigned kWmMButtonUp = 0x0208;
inline constexpr unsigned kWmMButtonDblClk = 0x0209;
inline constexpr unsigned kWmUser = 0x0400;

// WM_ACTIVATE states.
inline constexpr WParam kWaInactive = 0;
inline constexpr WParam kWaActive = 1;
inline constexpr WParam kWaClickActive = 2;

// WM_SIZE kinds.
inline constexpr WParam kSizeRestored = 0;
inline constexpr WParam kSizeMinimized = 1;
inline constexpr WParam kSizeMaximized = 2;

// WM_SYSCOMMAND commands.
inline constexpr WParam kScMinimize = 0xF020;
inline constexpr WParam kScMaximize = 0xF030;
// The low four bits of the parameter are not part of the command: mask with 0xFFF0 before
// comparing.
inline constexpr WParam kScClose = 0xF060;
inline constexpr WParam kScRestore = 0xF120;

// Mouse-message key flags.
inline constexpr WParam kMkLButton = 0x0001;
inline constexpr WParam kMkRButton = 0x0002;
inline constexpr WParam kMkShift = 0x0004;
inline constexpr WParam kMkControl = 0x0008;
inline constexpr WParam kMkMButton = 0x0010;

// WM_MOUSEACTIVATE answers.
inline constexpr LResult kMaActivate = 1;
inline constexpr LResult kMaNoActivate = 3;

}  // namespace kor::win
