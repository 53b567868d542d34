// The size of the main window for a screen and a character cell.
#include "host/main_window_layout.h"

#include <gtest/gtest.h>

namespace kor::host {
namespace {

TEST(MainWindowLayout, Cases) {
  struct Case {
    const char* what;
    ScreenFrame screen;
    int cell_w, cell_h;
    MainWindowLayout expected;  // rows, columns, cell height, width, height
  } cases[] = {
      // Non-client height 20 + 18 + 2 * 4 + 8 = 54: (480 - 54) / 12 = 35
      // rows, more than 25, so 25 * 12 + 54 high; (640 - 16) / 8 = 78
      // columns, no more than 80, so the full width.
      {"640 x 480, cell 8 x 12", {640, 480, 20, 18, 4, 4}, 8, 12, {35, 78, 12, 640, 354}},
      // (600 - 54) / 17 = 32 rows, (800 - 16) / 8 = 98 columns: 80 x 25.
      {"800 x 600, cell 8 x 17", {800, 600, 20, 18, 4, 4}, 8, 17, {32, 98, 17, 656, 479}},
      // 23 rows fit: usable 54 + 23 * 16 + 10 = 432 - 54 = 378 -> 378 / 16 = 23;
      // the cell shrinks to 15: 378 / 15 + 1 = 26 rows; the window is then
      // 25 rows of 15 high.
      {"fits 23 rows", {640, 432, 20, 18, 4, 4}, 8, 16, {26, 78, 15, 640, 429}},
      // Exactly 25 rows and 80 columns: the window takes the whole screen.
      {"exactly 80 x 25", {656, 25 * 16 + 54, 20, 18, 4, 4}, 8, 16, {25, 80, 16, 656, 454}},
      // 24 rows: no shrink.
      {"24 rows", {656, 24 * 16 + 54, 20, 18, 4, 4}, 8, 16, {24, 80, 16, 656, 438}},
      // 81 columns: 80 wide.
      {"81 columns", {81 * 8 + 16, 600, 20, 18, 4, 4}, 8, 16, {34, 81, 16, 656, 454}},
  };
  for (const Case& c : cases) {
    const MainWindowLayout l = size_main_window(c.screen, c.cell_w, c.cell_h);
    EXPECT_EQ(l.rows, c.expected.rows) << c.what;
    EXPECT_EQ(l.columns, c.expected.columns) << c.what;
    EXPECT_EQ(l.cell_height, c.expected.cell_height) << c.what;
    EXPECT_EQ(l.height, c.expected.height) << c.what;
    EXPECT_EQ(l.width, c.expected.width) << c.what;
  }
}

}  // namespace
}  // namespace kor::host
