// Painting a text window: its background, its screen objects and its
// cells, through a device context on the window's client area.
//
// The cell (row r, column c) lies at x = (c - horizontal offset) x
// character width + 4, y = r x line height + 4.  Each row is drawn in runs:
// consecutive non-empty cells of one attribute go out in one ExtTextOut,
// opaque and clipped to the run's cells; an empty cell shows the window
// attribute's background.
#pragma once
#include <vector>

#include "win/cell_grid.h"
#include "win/device_context.h"
#include "win/font.h"
#include "win/message.h"

namespace kor::win {

inline constexpr int kGridMargin = 4;

// The client rectangle of cells (row, from_col) .. (row, to_col - 1).
Rect cell_rect(const TextWindow& w, int row, int from_col, int to_col);

// Paints the part of the window inside `update` (client pixels).
void paint_text_window(DeviceContext& dc, const TextWindow& w, const Rect& update,
                       const std::shared_ptr<Font>& font, bool colour_display);

// Remembers what a window showed when last painted, so that only rows that
// changed since are painted again.
class PaintedGrid {
 public:
  // The client rectangle that changed since the last call (empty when
  // nothing did); the first call covers every visible row.
  Rect changed_since_last(const TextWindow& w);
  void forget() { valid_ = false; }

 private:
  bool valid_ = false;
  std::vector<Cell> cells_;
  int rows_ = 0, cols_ = 0, offset_ = 0, attribute_ = 0;
  std::vector<ScreenObject> objects_;
};

}  // namespace kor::win
