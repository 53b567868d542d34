/*
 * Plain arithmetic turns the screen's measurements, the cell size and packed configuration values
 * into the main window's grid, size, style and rectangle. No state is kept between calls, so the
 * functions can be called in any order.
 */
#include "host/main_window_layout.h"

#include "win/window.h"

namespace kor::host {

MainWindowLayout size_main_window(const ScreenFrame& s, int cell_width, int cell_height) {
  MainWindowLayout l;
  if (cell_width < 1) cell_width = 1;
  // At least 2, because the short-screen branch below divides by this height less one.
  if (cell_height < 2) cell_height = 2;
  const int non_client = s.caption + s.menu + 2 * s.frame_y + 8;
  const int usable = s.screen_height - non_client;
  l.cell_height = cell_height;
  l.rows = usable > 0 ? usable / cell_height : 0;
  l.columns = (s.screen_width - 2 * s.frame_x - 8) / cell_width;
  if (l.columns < 0) l.columns = 0;
  // With 424 usable pixels, a cell of 18 gives 23 rows, so the cell becomes 17 and rows 424 / 17 +
  // 1 = 25.
  if (l.rows < 24) {
    l.cell_height = cell_height - 1;
    l.rows = (usable > 0 ? usable / l.cell_height : 0) + 1;
  }
  // Exactly 25 rows still takes the whole screen height.
  l.height = l.rows > 25 ? 25 * l.cell_height + non_client : s.screen_height;
  l.width = l.columns > 80 ? 80 * cell_width + 2 * s.frame_x + 8 : s.screen_width;
  return l;
}

unsigned main_window_style(int32_t window_style) {
  namespace win = kor::win;
  const unsigned clip = win::kWsClipChildren | win::kWsClipSiblings;
  if (window_style <= 0)
    return win::kWsOverlapped | win::kWsCaption | win::kWsSysMenu | win::kWsMinimizeBox | clip;
  unsigned style = clip;
  style |= (window_style & 0x10) ? win::kWsCaption | win::kWsThickFrame : win::kWsBorder;
  if (window_style & 0x20) style |= win::kWsCaption | win::kWsSysMenu | win::kWsMinimizeBox;
  if (window_style & 0xC0) style |= win::kWsCaption | win::kWsVScroll;
  return style;
}

// For example, 0x01021950 with a cell 8 wide and 16 high gives left 16, top 16, right 640, bottom
// 400.
std::optional<kor::win::Rect> main_window_rect_from_config(uint32_t packed, int cell_width, int cell_height) {
  if (packed == 0) return std::nullopt;
  const int top = static_cast<int>((packed >> 24) & 0xFF);
  const int left = static_cast<int>((packed >> 16) & 0xFF);
  const int bottom = static_cast<int>((packed >> 8) & 0xFF);
  const int right = static_cast<int>(packed & 0xFF);
  return kor::win::Rect{left * cell_width, top * cell_height, right * cell_width, bottom * cell_height};
}

}  // namespace kor::host
