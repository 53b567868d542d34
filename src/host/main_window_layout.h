// The size of the main window: as many rows and columns of the character
// cell as the screen holds, at most 25 rows and 80 columns.
#pragma once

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

}  // namespace kor::host
