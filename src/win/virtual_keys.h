// Virtual-key codes of key messages and the keyboard state.
#pragma once

namespace kor::win {

namespace vk {
inline constexpr int kLButton = 0x01;
inline constexpr int kRButton = 0x02;
inline constexpr int kCancel = 0x03;
inline constexpr int kMButton = 0x04;
inline constexpr int kBack = 0x08;
inline constexpr int kTab = 0x09;
inline constexpr int kReturn = 0x0D;
inline constexpr int kShift = 0x10;
inline constexpr int kControl = 0x11;
inline constexpr int kMenu = 0x12;  // Alt
inline constexpr int kPause = 0x13;
inline constexpr int kCapital = 0x14;
inline constexpr int kEscape = 0x1B;
inline constexpr int kSpace = 0x20;
inline constexpr int kPrior = 0x21;  // PgUp
inline constexpr int kNext = 0x22;   // PgDn
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kInsert = 0x2D;
inline constexpr int kDelete = 0x2E;
// '0'..'9' and 'A'..'Z' are their characters.
inline constexpr int kNumpad0 = 0x60;  // .. 0x69
inline constexpr int kMultiply = 0x6A;
inline constexpr int kAdd = 0x6B;
inline constexpr int kSubtract = 0x6D;
inline constexpr int kDecimal = 0x6E;
inline constexpr int kDivide = 0x6F;
inline constexpr int kF1 = 0x70;  // .. kF1 + 15 for F16
inline constexpr int kNumLock = 0x90;
inline constexpr int kScroll = 0x91;
}  // namespace vk

// The state the presenter records as keys go down and up: bit 0x8000 while
// the key is down, bit 0x0001 toggled at each press (Caps Lock, Num Lock).
short get_key_state(int virtual_key);
void set_key_down(int virtual_key, bool down);
// Forgets every key (a new run, a lost focus).
void reset_key_state();

}  // namespace kor::win
