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

// Style bits (by hand): clip children 0x02000000, clip siblings 0x04000000,
// caption 0x00C00000 (border 0x00800000 with the title bar), system menu
// 0x00080000, minimize box 0x00020000, thick frame 0x00040000, vertical
// scroll bar 0x00200000.
TEST(MainWindowLayout, StyleFromBorderAndWindowType) {
  struct Case {
    int32_t value;
    unsigned style;
  } cases[] = {
      {0, 0x06CA0000},                         // default: caption, system menu, minimize box
      {-3, 0x06CA0000},                        // not above 0: the default as well
      {1, 0x06800000},                         // BORDER: a plain border only, no caption
      {0x10, 0x06C40000},                      // caption and thick frame
      {0x20, 0x06CA0000},                      // border, caption, system menu, minimize box
      {0x30, 0x06CE0000},                      // thick frame and system menu
      {0x40, 0x06E00000},                      // border, caption, vertical scroll bar
      {0x80, 0x06E00000}, {0xF0, 0x06EE0000},  // everything
  };
  for (const Case& c : cases) EXPECT_EQ(main_window_style(c.value), c.style) << c.value;
}

TEST(MainWindowLayout, RectangleFromWindowBegin) {
  EXPECT_FALSE(main_window_rect_from_config(0, 8, 12).has_value());
  // Top row 1, left column 2, bottom row 24, right column 80 in a cell of
  // 8 x 12: pixels 16, 12 to 640, 288.
  const auto r = main_window_rect_from_config(0x01021850, 8, 12);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->left, 16);
  EXPECT_EQ(r->top, 12);
  EXPECT_EQ(r->right, 640);
  EXPECT_EQ(r->bottom, 288);
  // Every byte is its own field: 0xFF in each gives 255 rows and columns.
  const auto full = main_window_rect_from_config(0xFFFFFFFF, 1, 1);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->left, 255);
  EXPECT_EQ(full->top, 255);
  EXPECT_EQ(full->right, 255);
  EXPECT_EQ(full->bottom, 255);
}

}  // namespace
}  // namespace kor::host
