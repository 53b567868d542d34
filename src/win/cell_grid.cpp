// The text grid: window records, the cursor, writing, scrolling, clearing
// and the screen text.
#include "win/cell_grid.h"

#include <algorithm>
#include <cstdlib>

namespace kor::win {

namespace {

// Callers may pass unclipped positions: a row outside the cells is ignored, and columns are cut to
// the buffer, so -3 to 200 in an 80-column buffer empties 0 to 79. A range whose start lies past
// its end empties nothing.
void empty_cells(TextWindow& w, int row, int from_col, int to_col, int16_t attribute) {
  if (!w.has_buffer() || row < 0 || row >= w.cell_rows()) return;
  from_col = std::max(from_col, 0);
  to_col = std::min(to_col, w.buffer_cols - 1);
  for (int c = from_col; c <= to_col; ++c) w.cell(row, c) = Cell{0, static_cast<uint8_t>(attribute)};
}

// Stores a run without control characters at the cursor: at most up to the
// buffer's last column; the cursor advances by the number stored.
void store_run(TextWindow& w, const char* text, size_t len, int16_t attribute) {
  // The cursor may stand at or past buffer_cols, after a full row or after resize_grid has made
  // the buffer narrower; the room is then 0, not negative. With 80 columns and the cursor at 78, a
  // run of 5 stores 2 characters and leaves the cursor at 80.
  const int room = std::max(w.buffer_cols - w.cursor_col, 0);
  const int stored = static_cast<int>(std::min(len, static_cast<size_t>(room)));
  if (w.has_buffer() && w.cursor_row >= 0 && w.cursor_row < w.cell_rows()) {
    for (int k = 0; k < stored; ++k) {
      w.cell(w.cursor_row, w.cursor_col + k) =
          Cell{static_cast<uint8_t>(text[k]), static_cast<uint8_t>(attribute)};
    }
  }
  // Outside the buffer check on purpose: the column also advances in a window that remembers no
  // text.
  w.cursor_col = static_cast<int16_t>(w.cursor_col + stored);
}

// With 25 visible and 27 buffer rows, a feed on row 24 scrolls and the cursor stays on 24, while a
// feed on row 25 moves it to 26, then 27, where it stops.
void line_feed(TextWindow& w) {
  w.cursor_col = 0;
  if (w.cursor_row == w.visible_rows - 1) {
    scroll_up_one_line(w);
  } else if (w.cursor_row < w.buffer_rows) {
    // Below the last visible row the cursor goes down as far as the spare
    // row of the buffer and stays there.
    ++w.cursor_row;
  }
}

struct PixelRect {
  int left, top, right, bottom;  // right and bottom exclusive
};

bool segment_crosses(int x1, int y1, int x2, int y2, const PixelRect& r) {
  // Boxes and lines here are horizontal or vertical segments.
  const int lx = std::min(x1, x2), hx = std::max(x1, x2);
  const int ly = std::min(y1, y2), hy = std::max(y1, y2);
  // The segment includes both its ends, the rectangle excludes right and bottom: for left 4 and
  // right 12, a vertical segment at x = 11 crosses and one at x = 12 does not.
  return lx < r.right && hx >= r.left && ly < r.bottom && hy >= r.top;
}

// A box is tested edge by edge, so a region lying wholly inside its frame does not touch it. Other
// kinds are tested by the rectangle their two corners span, in whichever order the corners are
// stored.
bool object_touches(const ScreenObject& o, const PixelRect& r) {
  if (o.kind == kObjectBox) {
    return segment_crosses(o.left, o.top, o.right, o.top, r) ||
           segment_crosses(o.left, o.bottom, o.right, o.bottom, r) ||
           segment_crosses(o.left, o.top, o.left, o.bottom, r) ||
           segment_crosses(o.right, o.top, o.right, o.bottom, r);
  }
  return segment_crosses(o.left, o.top, o.right, o.bottom, r);
}

}  // namespace

// --- Windows -------------------------------------------------------------------

TextWindow make_text_window(int visible_rows, int visible_cols, int buffer_rows, int buffer_cols,
                            int16_t attribute) {
  TextWindow w;
  w.visible_rows = static_cast<int16_t>(std::max(visible_rows, 0));
  w.visible_cols = static_cast<int16_t>(std::max(visible_cols, 0));
  w.buffer_rows = static_cast<int16_t>(std::max(buffer_rows, visible_rows));
  w.buffer_cols = static_cast<int16_t>(std::max(buffer_cols, visible_cols));
  w.window_attribute = attribute;
  // The extra row is the one line_feed can reach below the buffer: 25 x 80 gives 26 x 80 = 2080
  // cells.
  w.cells.assign(static_cast<size_t>(w.buffer_rows + 1) * w.buffer_cols, Cell{});
  return w;
}

void resize_grid(TextWindow& w, int visible_rows, int visible_cols) {
  // Both dimensions are replaced even if only one was too small, so the other may shrink: a 25 x
  // 200 buffer resized to 40 x 80 visible becomes 42 x 82. The cursor is left where it was.
  if (visible_rows > w.buffer_rows || visible_cols > w.buffer_cols) {
    w.buffer_rows = static_cast<int16_t>(visible_rows + 2);
    w.buffer_cols = static_cast<int16_t>(visible_cols + 2);
    w.cells.assign(static_cast<size_t>(w.buffer_rows + 1) * w.buffer_cols, Cell{});
  }
  w.visible_rows = static_cast<int16_t>(visible_rows);
  w.visible_cols = static_cast<int16_t>(visible_cols);
}

// --- Cursor and writing ----------------------------------------------------------

bool place_cursor(TextWindow& w, int row, int col) {
  // The spare row is refused here; only a line feed takes the cursor there.
  if (row < 0 || row >= w.buffer_rows || col < 0 || col >= w.buffer_cols) return false;
  w.cursor_row = static_cast<int16_t>(row);
  w.cursor_col = static_cast<int16_t>(col);
  return true;
}

// The length alone ends the text; a zero byte is stored like any character and so leaves an empty
// cell.
void write_cells(TextWindow& w, const char* text, size_t len, int16_t attribute, void (*bell)()) {
  size_t i = 0;
  while (i < len) {
    size_t j = i;
    while (j < len && text[j] != 7 && text[j] != 10 && text[j] != 13) ++j;
    if (j > i) store_run(w, text + i, j - i, attribute);
    if (j == len) break;
    switch (text[j]) {
      case 7:
        if (bell) bell();
        break;
      case 13: w.cursor_col = 0; break;
      default: line_feed(w); break;
    }
    i = j + 1;
  }
}

void scroll_up_one_line(TextWindow& w) {
  if (!w.has_buffer() || w.visible_rows < 1) return;
  const int last = std::min<int>(w.visible_rows, w.cell_rows()) - 1;
  // Rows are copied from the top down, so each is read before the next copy overwrites it. Rows
  // below the visible ones, the cursor and the screen objects stay in place.
  for (int r = 1; r <= last; ++r) {
    std::copy_n(&w.cell(r, 0), w.buffer_cols, &w.cell(r - 1, 0));
  }
  empty_cells(w, last, 0, w.buffer_cols - 1, 0);
}

// --- Clearing ------------------------------------------------------------------

void erase_window(TextWindow& w, int16_t attribute) {
  std::fill(w.cells.begin(), w.cells.end(), Cell{0, static_cast<uint8_t>(attribute)});
  w.objects.clear();
  w.next_object_id = 2;
  w.window_attribute = attribute;
  w.cursor_row = 0;
  w.cursor_col = 0;
}

void clear_row_part(TextWindow& w, int row, int from_col, int to_col, int16_t attribute) {
  empty_cells(w, row, from_col, to_col, attribute);
}

void clear_region(TextWindow& w, int r1, int c1, int r2, int c2) {
  if (r1 > r2) std::swap(r1, r2);
  if (c1 > c2) std::swap(c1, c2);
  const int lh = w.line_height, cw = w.char_width, off = w.horizontal_offset;
  // One is added to the last column and row because right and bottom are exclusive. With 16 x 8
  // pixel cells and no offset, rows 1 to 2 and columns 3 to 5 give left 28, top 20, right 52,
  // bottom 52.
  const PixelRect region{(c1 - off) * cw + 4, r1 * lh + 4, (c2 + 1 - off) * cw + 4, (r2 + 1) * lh + 4};
  std::erase_if(w.objects, [&](const ScreenObject& o) { return object_touches(o, region); });
  for (int r = std::max(r1, 0); r <= r2 && r < w.buffer_rows; ++r) {
    empty_cells(w, r, c1, c2, w.window_attribute);
  }
}

void clear_to_end_of_window(TextWindow& w, int16_t attribute) {
  empty_cells(w, w.cursor_row, w.cursor_col, w.buffer_cols - 1, attribute);
  // Does nothing when the cursor is on or below the last visible row; then just the cursor's own
  // row is cleared.
  for (int r = w.cursor_row + 1; r < w.visible_rows; ++r) {
    empty_cells(w, r, 0, w.buffer_cols - 1, attribute);
  }
}

// --- Boxes ------------------------------------------------------------------------

PixelBox box_frame(int lh, int cw, int r1, int c1, int r2, int c2) {
  PixelBox b{c1 * cw + 4, r1 * lh + 4, c2 * cw + 4, 0};
  if (r1 == r2) {
    b.bottom = b.top + 2;
  } else {
    // Computed before top moves down, as it counts from the upper edge of the first row. For rows
    // 1 to 3 at lh 16, top starts at 20, bottom becomes 20 + 48 - 8 + 1 = 61, and top then becomes
    // 28.
    b.bottom = b.top + (std::abs(r2 - r1) + 1) * lh - lh / 2 + 1;
    b.top += lh / 2;
  }
  if (c1 != c2) {
    b.left += cw / 2;
    b.right += lh / 2 - 1;
    if (lh % 2 == 0) {
      b.left -= 1;
      b.right += 1;
    }
  }
  return b;
}

namespace {

// A new object of the window over the pixel rectangle (or, for a line, from
// its first corner to its second), its coordinates clamped to 16 bits.
ScreenObject& push_object(TextWindow& w, int left, int top, int right, int bottom, int16_t kind, int count,
                          int16_t attribute) {
  // Without the clamp a large coordinate would wrap to the other side: 40000 would become -25536
  // instead of 32767.
  auto clip = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
  ScreenObject o;
  o.id = w.next_object_id++;
  o.left = clip(left);
  o.top = clip(top);
  o.right = clip(right);
  o.bottom = clip(bottom);
  o.kind = kind;
  o.count = static_cast<int16_t>(count);
  o.attribute = attribute;
  w.objects.push_back(std::move(o));
  // The reference points into the vector, so it holds only until the list next grows or loses
  // objects.
  return w.objects.back();
}

}  // namespace

// The frame is stored in pixels, so a later change of line_height or char_width does not move the
// box.
ScreenObject& add_box(TextWindow& w, int r1, int c1, int r2, int c2, int frames, int16_t attribute) {
  const PixelBox b = box_frame(w.line_height, w.char_width, r1, c1, r2, c2);
  return push_object(w, b.left, b.top, b.right, b.bottom, kObjectBox, frames, attribute);
}

// --- Lines --------------------------------------------------------------------

Point16 cell_centre(int lh, int cw, int row, int col) {
  // At lh 16, row 1 gives y = 28, the same as the top edge box_frame gives a box of several rows
  // starting there.
  return {col * cw + cw / 2 + 4, row * lh + lh / 2 + 4};
}

ScreenObject& add_line(TextWindow& w, int r1, int c1, int r2, int c2, int thickness, int16_t attribute) {
  const Point16 a = cell_centre(w.line_height, w.char_width, r1, c1);
  const Point16 b = cell_centre(w.line_height, w.char_width, r2, c2);
  return push_object(w, a.x, a.y, b.x, b.y, kObjectLine, thickness, attribute);
}

// --- Screen text -------------------------------------------------------------------

std::string screen_text(const TextWindow& w) {
  // Without a buffer there are no rows to read, and the result is an empty string.
  const int rows = std::min<int>(w.visible_rows, w.has_buffer() ? w.cell_rows() : 0);
  const int from = std::max<int>(w.horizontal_offset, 0);
  const int cols = std::min<int>(w.visible_cols, w.buffer_cols - from);
  std::string out;
  out.reserve(static_cast<size_t>(std::max(rows, 0)) * (static_cast<size_t>(std::max(cols, 0)) + 1));
  size_t kept = 0;  // the text up to the last line that is not empty
  for (int r = 0; r < rows; ++r) {
    const size_t start = out.size();
    for (int c = 0; c < cols; ++c) {
      const uint8_t ch = w.cell(r, from + c).ch;
      out += ch ? static_cast<char>(ch) : ' ';
    }
    const size_t last = out.find_last_not_of(' ');
    // The search runs over the whole text, so on a blank row it finds the previous line's newline,
    // or nothing; both cases cut back to start.
    out.resize(last == std::string::npos || last < start ? start : last + 1);
    const bool empty = out.size() == start;
    out += '\n';
    if (!empty) kept = out.size();
  }
  // Rows "A", blank, "B", blank give "A\n\nB\n": the inner empty row stays, the last one goes.
  out.resize(kept);
  return out;
}

}  // namespace kor::win
