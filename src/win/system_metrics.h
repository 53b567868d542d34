// System metrics of the virtual screen.  The screen size is a setting (800
// x 600 unless changed before the first window is made); the other metrics
// are those of a VGA display.
//
//   metric                      value
//   screen width, height        the setting
//   caption height              20
//   menu bar height             18
//   border (thin frame)          1
//   thick frame                  4
//   dialog frame                 4
//   scroll bar width, height    17
//   default caret width          1
//   double click span           4 x 4 pixels, 500 ms
#pragma once

namespace kor::win {

inline constexpr int kSmCxScreen = 0;
inline constexpr int kSmCyScreen = 1;
inline constexpr int kSmCxVScroll = 2;
inline constexpr int kSmCyHScroll = 3;
inline constexpr int kSmCyCaption = 4;
inline constexpr int kSmCxBorder = 5;
inline constexpr int kSmCyBorder = 6;
inline constexpr int kSmCxDlgFrame = 7;
inline constexpr int kSmCyDlgFrame = 8;
inline constexpr int kSmCyMenu = 15;
inline constexpr int kSmCxFrame = 32;
inline constexpr int kSmCyFrame = 33;
inline constexpr int kSmCxDoubleClk = 36;
inline constexpr int kSmCyDoubleClk = 37;

int get_system_metrics(int index);

// The virtual screen's size.  Changing it after the screen exists has no
// effect on the screen already made.
void set_screen_size(int width, int height);

// Milliseconds between two clicks that make a double click.
inline constexpr unsigned kDoubleClickTime = 500;

}  // namespace kor::win
