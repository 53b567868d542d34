// The size of the main window: as many rows and columns of the character
// cell as the screen holds, at most 25 rows and 80 columns.
#pragma once
#include <cstdint>
#include <optional>

#include "win/geometry.h"

namespace kor::host {

struct ScreenFrame {
  int screen_width = 0, screen_height = 0;
  int caption = 0, menu = 0;     // caption and menu bar heights
  int frame_x = 0, frame_y = 0;  // frame widths
};

struct MainWindowLayout {
  int rows = 0;         // rows that fit (the console buffer gets one more)
  int columns = 0;      // columns that fit
  int cell_height = 0;  // the cell height used (one less when the screen is short)
  int width = 0, height = 0;
};

// The usable height is the screen height less caption, menu bar, two frames
// and 8 pixels; rows = usable height / cell height, columns = (screen width
// - two frames - 8) / cell width.  With fewer than 24 rows the cell height
// shrinks by one pixel and rows = usable height / new cell height + 1.
// With more than 25 rows the window is 25 rows high (plus the non-client
// height), else as high as the screen; with more than 80 columns it is 80
// columns wide (plus two frames and 8), else as wide as the screen.
MainWindowLayout size_main_window(const ScreenFrame& screen, int cell_width, int cell_height);

// The main window's style for the configuration value that BORDER and WTYPE
// share.  At 0 or below: caption, system menu, minimize box.  Above 0:
// caption and thick frame with bit 0x10, else a plain border; caption,
// system menu and minimize box with bit 0x20; caption and vertical scroll
// bar with bit 0x40 or 0x80.  Children and siblings are clipped always.
unsigned main_window_style(int32_t window_style);

// The main window's rectangle from the configuration's WBEGIN value (top
// row in bits 24-31, left column 16-23, bottom row 8-15, right column
// 0-7), in pixels of the cell; nothing when the value is 0.
std::optional<kor::win::Rect> main_window_rect_from_config(uint32_t packed, int cell_width, int cell_height);

}  // namespace kor::host
