// The text grid: window records, the cursor, the console write, clearing,
// the colour state and the screen text.
#include "ui/console.h"

#include <algorithm>
#include <cstring>

#include "interp/set_options.h"

namespace kor::ui {

namespace {

using kor::interp::g_set;
using kor::interp::set_value;

TextWindow g_console = make_text_window(kConsoleRows, kConsoleCols, kConsoleRows + 1, kConsoleCols, 240);
TextWindow* g_current = nullptr;  // nullptr: the console

struct CursorCopy {
  int row = 0;
  int col = 0;
};
CursorCopy g_cursor_copy;

void mirror_cursor(const TextWindow& w) {
  if (&w != &current_output_window()) return;
  g_cursor_copy.row = w.cursor_row;
  g_cursor_copy.col = w.cursor_col;
}

void empty_cells(TextWindow& w, int row, int from_col, int to_col, int16_t attribute) {
  if (!w.has_buffer() || row < 0 || row >= w.cell_rows()) return;
  from_col = std::max(from_col, 0);
  to_col = std::min(to_col, w.buffer_cols - 1);
  for (int c = from_col; c <= to_col; ++c) w.cell(row, c) = Cell{0, static_cast<uint8_t>(attribute)};
}

// Stores a run without control characters at the cursor: at most up to the
// buffer's last column; the cursor advances by the number stored.
void store_run(TextWindow& w, const char* text, size_t len, int16_t attribute) {
  const int room = std::max(w.buffer_cols - w.cursor_col, 0);
  const int stored = static_cast<int>(std::min(len, static_cast<size_t>(room)));
  if (w.has_buffer() && w.cursor_row >= 0 && w.cursor_row < w.cell_rows()) {
    for (int k = 0; k < stored; ++k) {
      w.cell(w.cursor_row, w.cursor_col + k) =
          Cell{static_cast<uint8_t>(text[k]), static_cast<uint8_t>(attribute)};
    }
  }
  w.cursor_col = static_cast<int16_t>(w.cursor_col + stored);
}

// Rows 1 .. visible - 1 move up one row; the last visible row becomes empty.
void scroll_up_one_line(TextWindow& w) {
  if (!w.has_buffer() || w.visible_rows < 1) return;
  const int last = std::min<int>(w.visible_rows, w.cell_rows()) - 1;
  for (int r = 1; r <= last; ++r) {
    std::copy_n(&w.cell(r, 0), w.buffer_cols, &w.cell(r - 1, 0));
  }
  empty_cells(w, last, 0, w.buffer_cols - 1, 0);
}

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
  return lx < r.right && hx >= r.left && ly < r.bottom && hy >= r.top;
}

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

// --- Colours -------------------------------------------------------------------

ColourState g_colours;

int16_t standard_attribute() {
  return g_colours.standard;
}
int16_t say_attribute() {
  return set_value(kor::interp::kSetSayColor);
}
int16_t enhanced_attribute() {
  return set_value(kor::interp::kSetEnhancedColor);
}
int16_t saved_enhanced_attribute() {
  return set_value(kor::interp::kSetSavedEnhanced);
}
int16_t active_get_attribute() {
  return set_value(kor::interp::kSetActiveGetColor);
}

int16_t reduce_for_display(int16_t attribute) {
  if (g_colours.colour_display) return attribute;
  return (attribute & 0x0F) < 4 ? 15 : 240;
}

int colour_nibble(uint8_t red, uint8_t green, uint8_t blue) {
  int n = 0;
  if (red) n |= 4;
  if (green) n |= 2;
  if (blue) n |= 1;
  if (red > 128 || green > 128 || blue > 128) n |= 8;
  return n;
}

void set_default_colours(bool colour_display, Rgb window_colour, Rgb text_colour) {
  g_colours.colour_display = colour_display;
  int16_t normal = 240, enhanced = 15;
  if (colour_display) {
    const int back = colour_nibble(window_colour.red, window_colour.green, window_colour.blue);
    const int fore = colour_nibble(text_colour.red, text_colour.green, text_colour.blue);
    normal = static_cast<int16_t>((back << 4) | fore);
    enhanced = static_cast<int16_t>(~normal & 0xFF);
  }
  g_colours.standard = normal;
  g_set.value[kor::interp::kSetSayColor] = normal;
  g_set.value[kor::interp::kSetEnhancedColor] = enhanced;
  g_set.value[kor::interp::kSetSavedEnhanced] = enhanced;
  g_set.value[kor::interp::kSetActiveGetColor] = enhanced;
}

// --- Windows -------------------------------------------------------------------

TextWindow make_text_window(int visible_rows, int visible_cols, int buffer_rows, int buffer_cols,
                            int16_t attribute) {
  TextWindow w;
  w.visible_rows = static_cast<int16_t>(std::max(visible_rows, 0));
  w.visible_cols = static_cast<int16_t>(std::max(visible_cols, 0));
  w.buffer_rows = static_cast<int16_t>(std::max(buffer_rows, visible_rows));
  w.buffer_cols = static_cast<int16_t>(std::max(buffer_cols, visible_cols));
  w.window_attribute = attribute;
  w.cells.assign(static_cast<size_t>(w.buffer_rows + 1) * w.buffer_cols, Cell{});
  return w;
}

void resize_grid(TextWindow& w, int visible_rows, int visible_cols) {
  if (visible_rows > w.buffer_rows || visible_cols > w.buffer_cols) {
    w.buffer_rows = static_cast<int16_t>(visible_rows + 2);
    w.buffer_cols = static_cast<int16_t>(visible_cols + 2);
    w.cells.assign(static_cast<size_t>(w.buffer_rows + 1) * w.buffer_cols, Cell{});
  }
  w.visible_rows = static_cast<int16_t>(visible_rows);
  w.visible_cols = static_cast<int16_t>(visible_cols);
}

TextWindow& console() {
  return g_console;
}
TextWindow& current_output_window() {
  return g_current ? *g_current : g_console;
}

void set_current_output_window(TextWindow* w) {
  g_current = w;
  mirror_cursor(current_output_window());
}

void reset_console() {
  close_alternate();
  g_colours = ColourState{};
  g_console =
      make_text_window(kConsoleRows, kConsoleCols, kConsoleRows + 1, kConsoleCols, g_colours.standard);
  g_current = nullptr;
  g_cursor_copy = CursorCopy{};
}

// --- Cursor --------------------------------------------------------------------

void set_cursor(TextWindow& w, int row, int col) {
  if (row < 0 || row >= w.buffer_rows || col < 0 || col >= w.buffer_cols) return;
  w.cursor_row = static_cast<int16_t>(row);
  w.cursor_col = static_cast<int16_t>(col);
  mirror_cursor(w);
}

int cursor_copy_row() {
  return g_cursor_copy.row;
}
int cursor_copy_col() {
  return g_cursor_copy.col;
}

// --- Writing ---------------------------------------------------------------------

std::function<void()> g_beep_hook;

void beep() {
  if (g_beep_hook) g_beep_hook();
}

void write_text(TextWindow& w, int row, int col, const char* text, size_t len, int16_t attribute) {
  set_cursor(w, row, col);
  write_at_cursor(w, text, len, attribute);
}

void write_at_cursor(TextWindow& w, const char* text, size_t len, int16_t attribute) {
  g_colours.selected_attribute = attribute;
  size_t i = 0;
  while (i < len) {
    size_t j = i;
    while (j < len && text[j] != 7 && text[j] != 10 && text[j] != 13) ++j;
    if (j > i) store_run(w, text + i, j - i, attribute);
    if (j == len) break;
    switch (text[j]) {
      case 7: beep(); break;
      case 13: w.cursor_col = 0; break;
      default: line_feed(w); break;
    }
    i = j + 1;
  }
  mirror_cursor(w);
}

void write_message_text(const char* text) {
  TextWindow& w = current_output_window();
  write_at_cursor(w, text, std::strlen(text), say_attribute());
}

// --- Clearing ------------------------------------------------------------------

void clear_window(TextWindow& w, int16_t attribute) {
  std::fill(w.cells.begin(), w.cells.end(), Cell{0, static_cast<uint8_t>(attribute)});
  w.objects.clear();
  w.next_object_id = 2;
  w.window_attribute = attribute;
  w.cursor_row = 0;
  w.cursor_col = 0;
  mirror_cursor(w);
}

void clear_row_part(TextWindow& w, int row, int from_col, int to_col, int16_t attribute) {
  empty_cells(w, row, from_col, to_col, attribute);
}

void clear_region(TextWindow& w, int r1, int c1, int r2, int c2) {
  if (r1 > r2) std::swap(r1, r2);
  if (c1 > c2) std::swap(c1, c2);
  const int lh = w.line_height, cw = w.char_width, off = w.horizontal_offset;
  const PixelRect region{(c1 - off) * cw + 4, r1 * lh + 4, (c2 + 1 - off) * cw + 4, (r2 + 1) * lh + 4};
  std::erase_if(w.objects, [&](const ScreenObject& o) { return object_touches(o, region); });
  for (int r = std::max(r1, 0); r <= r2 && r < w.buffer_rows; ++r) {
    empty_cells(w, r, c1, c2, w.window_attribute);
  }
}

void clear_to_end_of_window(TextWindow& w, int16_t attribute) {
  empty_cells(w, w.cursor_row, w.cursor_col, w.buffer_cols - 1, attribute);
  for (int r = w.cursor_row + 1; r < w.visible_rows; ++r) {
    empty_cells(w, r, 0, w.buffer_cols - 1, attribute);
  }
}

void clear_output_window() {
  clear_window(current_output_window(), standard_attribute());
}

// --- Screen text -------------------------------------------------------------------

std::string screen_text(const TextWindow& w) {
  std::vector<std::string> lines;
  const int rows = std::min<int>(w.visible_rows, w.has_buffer() ? w.cell_rows() : 0);
  const int from = std::max<int>(w.horizontal_offset, 0);
  const int cols = std::min<int>(w.visible_cols, w.buffer_cols - from);
  for (int r = 0; r < rows; ++r) {
    std::string line;
    for (int c = 0; c < cols; ++c) {
      const uint8_t ch = w.cell(r, from + c).ch;
      line += ch ? static_cast<char>(ch) : ' ';
    }
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(std::move(line));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// --- GET list ----------------------------------------------------------------

void release_get_list() {}

}  // namespace kor::ui
