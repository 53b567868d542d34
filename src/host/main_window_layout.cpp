#include "host/main_window_layout.h"

namespace kor::host {

MainWindowLayout size_main_window(const ScreenFrame& s, int cell_width, int cell_height) {
  MainWindowLayout l;
  if (cell_width < 1) cell_width = 1;
  if (cell_height < 2) cell_height = 2;
  const int non_client = s.caption + s.menu + 2 * s.frame_y + 8;
  const int usable = s.screen_height - non_client;
  l.cell_height = cell_height;
  l.rows = usable > 0 ? usable / cell_height : 0;
  l.columns = (s.screen_width - 2 * s.frame_x - 8) / cell_width;
  if (l.columns < 0) l.columns = 0;
  if (l.rows < 24) {
    l.cell_height = cell_height - 1;
    l.rows = (usable > 0 ? usable / l.cell_height : 0) + 1;
  }
  l.height = l.rows > 25 ? 25 * l.cell_height + non_client : s.screen_height;
  l.width = l.columns > 80 ? 80 * cell_width + 2 * s.frame_x + 8 : s.screen_width;
  return l;
}

}  // namespace kor::host
