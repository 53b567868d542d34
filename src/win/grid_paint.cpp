/*
 * Paints a text window from its objects and character cells, and works out which part of it has to
 * be painted again. Painting goes in layers: background, objects, cell text, then field frames.
 * PaintedGrid keeps a copy of what it saw at the last call and compares the window with it, giving
 * a rectangle that can serve as the update area. Both parts take cell positions from cell_rect, so
 * the changed area and the painted rows agree.
 */
#include "win/grid_paint.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "win/font_slots.h"

namespace kor::win {

// to_col is exclusive, and columns count from the start of the buffer, not from the visible edge.
// With an offset of 2 and characters 8 wide, column 5 starts at (5 - 2) * 8 = 24 plus the margin.
// Rows are not shifted.
Rect cell_rect(const TextWindow& w, int row, int from_col, int to_col) {
  const int x0 = (from_col - w.horizontal_offset) * w.char_width + kGridMargin;
  const int x1 = (to_col - w.horizontal_offset) * w.char_width + kGridMargin;
  const int y = row * w.line_height + kGridMargin;
  return {x0, y, x1, y + w.line_height};
}

namespace {

void paint_object(DeviceContext& dc, const ScreenObject& o, bool colour) {
  const Colour fg = foreground_colour(o.attribute, colour);
  const Colour bg = background_colour(o.attribute, colour);
  switch (o.kind) {
    case kObjectBox: {
      // Frames are nested, each 2 pixels further in: a count of 3 draws them at insets 0, 2 and 4.
      // A count below 1 still draws one.
      const int frames = o.count < 1 ? 1 : o.count;
      for (int i = 0; i < frames; ++i)
        dc.frame_rect({o.left + 2 * i, o.top + 2 * i, o.right - 2 * i, o.bottom - 2 * i}, Brush{false, fg});
      break;
    }
    case kObjectLine:
    case kObjectFreeLine: {
      // count selects the pen: negative is dotted and 1 wide, 0 is solid and 1 wide, and a
      // positive count is the width of a solid line.
      const Pen old = dc.select_pen(o.count < 0 ? Pen{PenStyle::kDot, 1, fg}
                                                : Pen{PenStyle::kSolid, o.count == 0 ? 1 : o.count, fg});
      dc.move_to(o.left, o.top);
      dc.line_to(o.right, o.bottom);
      dc.select_pen(old);
      break;
    }
    case kObjectFontText: {
      std::shared_ptr<Font> font = o.style >= 1 && o.style <= 15 ? slot_font(o.style) : nullptr;
      // Without a slot font the current one is remembered instead, so selecting old_font at the
      // end is right in both cases.
      const auto old_font = font ? dc.select_font(font) : dc.font();
      dc.set_text_colour(fg);
      dc.set_background_colour(bg);
      const auto old_mode =
          dc.set_background_mode(o.id == -1 ? BackgroundMode::kTransparent : BackgroundMode::kOpaque);
      dc.text_out(o.left, o.top, o.text);
      dc.set_background_mode(old_mode);
      dc.select_font(old_font);
      break;
    }
    default: break;  // bitmaps, pictures and controls draw themselves
  }
}

}  // namespace

void paint_text_window(DeviceContext& dc, const TextWindow& w, const Rect& update,
                       const std::shared_ptr<Font>& font, bool colour) {
  if (update.empty()) return;
  dc.save();
  dc.intersect_clip_rect(update);
  dc.fill_rect(update, Brush{false, background_colour(w.window_attribute, colour)});
  // Objects come before the cell text, so text covers them where the two meet. Field frames match
  // no case in paint_object and are left for the last step.
  for (const ScreenObject& o : w.objects) paint_object(dc, o, colour);
  dc.select_font(font);
  if (w.has_buffer()) {
    // Limited by the buffer as well as the window, so the column index below stays inside the row.
    // When the offset lies beyond the buffer the result is negative and no cell is drawn.
    const int cols = std::min<int>(w.visible_cols, w.buffer_cols - w.horizontal_offset);
    const int rows = std::min<int>(w.visible_rows, w.cell_rows());
    std::string run;
    for (int r = 0; r < rows; ++r) {
      const Rect row_rect = cell_rect(w, r, w.horizontal_offset, w.horizontal_offset + cols);
      // The bottom edge is exclusive, so a row that only touches the update area is skipped.
      if (row_rect.bottom <= update.top || row_rect.top >= update.bottom) continue;
      int c = 0;
      while (c < cols) {
        const Cell& first = w.cell(r, w.horizontal_offset + c);
        // A cell holding 0 is not drawn, which leaves the background and the objects beneath it
        // visible.
        if (first.ch == 0) {
          ++c;
          continue;
        }
        int end = c;
        run.clear();
        // Collects neighbouring cells with the same attribute into one output call. If columns 0
        // to 2 have one attribute and 3 and 4 another, the runs are 0 to 3 and 3 to 5, end
        // exclusive. The first cell always matches itself, so end moves past c and the outer loop
        // advances.
        while (end < cols) {
          const Cell& cell = w.cell(r, w.horizontal_offset + end);
          if (cell.ch == 0 || cell.attribute != first.attribute) break;
          run += static_cast<char>(cell.ch);
          ++end;
        }
        const Rect rect = cell_rect(w, r, w.horizontal_offset + c, w.horizontal_offset + end);
        dc.set_text_colour(foreground_colour(first.attribute, colour));
        dc.set_background_colour(background_colour(first.attribute, colour));
        dc.ext_text_out(rect.left, rect.top, kEtoOpaque | kEtoClipped, &rect, run);
        c = end;
      }
    }
  }
  // A field frame lies partly over the neighbouring cells.
  for (const ScreenObject& o : w.objects)
    if (o.kind == kObjectFieldFrame)
      dc.frame_rect({o.left, o.top, o.right, o.bottom}, Brush{false, foreground_colour(o.attribute, colour)});
  dc.restore();
}

namespace {

// Order matters: the same objects in a different order count as changed, and they would also paint
// differently where they overlap.
bool same_objects(const std::vector<ScreenObject>& a, const std::vector<ScreenObject>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const ScreenObject &x = a[i], &y = b[i];
    if (x.id != y.id || x.left != y.left || x.top != y.top || x.right != y.right || x.bottom != y.bottom ||
        x.kind != y.kind || x.count != y.count || x.style != y.style || x.attribute != y.attribute ||
        x.text != y.text)
      return false;
  }
  return true;
}

}  // namespace

// Gives an empty rectangle when nothing changed. Changed rows are joined into one full-width band,
// so changes in rows 2 and 5 also cover 3 and 4. Each call replaces the stored copy, so a change
// is reported once and the caller must not discard the result.
Rect PaintedGrid::changed_since_last(const TextWindow& w) {
  const int rows = std::min<int>(w.visible_rows, w.cell_rows());
  const int cols = w.buffer_cols;
  Rect changed;
  // The cell comparison below uses the same row and column counts for both buffers, so it may run
  // only when these match the stored ones.
  const bool same_shape = valid_ && rows == rows_ && cols == cols_ && w.horizontal_offset == offset_ &&
                          w.window_attribute == attribute_ && same_objects(w.objects, objects_);
  if (!same_shape) {
    // Stands for the whole window, since a new offset, size, attribute or object can affect any
    // part of it.
    changed = {0, 0, 32767, 32767};
  } else {
    for (int r = 0; r < rows; ++r) {
      const auto row_begin = cells_.begin() + static_cast<ptrdiff_t>(r) * cols;
      const auto cur = w.cells.begin() + static_cast<ptrdiff_t>(r) * cols;
      bool differs = false;
      // Compares the full buffer width, so a change in a column scrolled out of view also marks
      // its row.
      for (int c = 0; c < cols && !differs; ++c)
        differs = row_begin[c].ch != cur[c].ch || row_begin[c].attribute != cur[c].attribute;
      if (differs)
        changed = unite(changed, {0, cell_rect(w, r, 0, 0).top, 32767, cell_rect(w, r, 0, 0).bottom});
    }
  }
  valid_ = true;
  rows_ = rows;
  cols_ = cols;
  offset_ = w.horizontal_offset;
  attribute_ = w.window_attribute;
  objects_ = w.objects;
  // Copies only the rows that are compared, and no more cells than the window holds.
  cells_.assign(w.cells.begin(),
                w.cells.begin() + std::min<ptrdiff_t>(static_cast<ptrdiff_t>(rows) * cols,
                                                      static_cast<ptrdiff_t>(w.cells.size())));
  return changed;
}

}  // namespace kor::win
