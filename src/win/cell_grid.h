// The text grid of a window: cells that remember each character with its
// colour attribute, the cursor, and the screen objects drawn over the
// background.  This file holds the record and its pure operations; every
// colour comes in as an argument.  Drawing belongs to the presenter, which
// paints a window from its cells and objects.
//
// Colour attributes are one byte: low nibble foreground, high nibble
// background; within a nibble bit 0 blue, bit 1 green, bit 2 red, bit 3
// bright.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kor::win {

// --- Screen objects ----------------------------------------------------------

enum ObjectKind : int16_t {
  kObjectBox = 1,
  kObjectLine = 2,  // line between cells
  kObjectFontText = 9,
  kObjectBitmap = 10,
  kObjectPicture = 11,
  kObjectFreeLine = 12,  // DRAW
  kObjectRoundedRect = 14,
  kObjectFieldFrame = 15,  // the frame around the field being edited, drawn over the cells
  // 3 to 8: child controls
};

struct Point16 {
  int x = 0, y = 0;
  bool operator==(const Point16&) const = default;
};

// A pixel rectangle: left, top inclusive; right, bottom exclusive.
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PixelBox&) const = default;
};

// A shape drawn over the background when the window is painted, in creation
// order.  Rectangles are in client pixels (a line's are its two end points).
struct ScreenObject {
  int16_t id = 0;  // 0 or a running number; -1 text with transparent background
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  int16_t kind = 0;   // ObjectKind
  int16_t count = 0;  // box frames, line thickness, text length, corner radius
  int16_t style = 0;  // font slot (text), radius override and pen width (kind 14)
  int16_t attribute = 240;
  std::string text;  // kind 9
};

// --- Text-window record -----------------------------------------------------

inline constexpr int16_t kWindowNoBuffer = 0x800;  // text drawn, not remembered

// A cell: character 0 is an empty cell, which is not drawn (it shows the
// window attribute's background).
struct Cell {
  uint8_t ch = 0;
  uint8_t attribute = 0;
};

struct TextWindow {
  int16_t flags = 0;              // kWindowNoBuffer; other bits from the window definition
  int16_t buffer_rows = 0;        // rows of the cell buffer (at least the visible rows)
  int16_t buffer_cols = 0;        // columns of the cell buffer (at least the visible columns)
  int16_t visible_rows = 0;       // rows that fit into the client area
  int16_t visible_cols = 0;       // columns that fit into the client area
  int16_t cursor_row = 0;         // current output row
  int16_t cursor_col = 0;         // current output column (may equal buffer_cols)
  int16_t horizontal_offset = 0;  // first buffer column shown at the left edge
  int16_t reserved = 0;
  int16_t line_height = 16;           // pixels
  int16_t char_width = 8;             // pixels
  int16_t window_attribute = 240;     // its background fills the window when cleared
  int16_t font = 0;                   // font created for this window, 0 for a stock font
  std::vector<ScreenObject> objects;  // in creation order
  int16_t next_object_id = 2;         // restarts at 2 when the list is cleared
  const void* focus = nullptr;        // control or GET that last had the focus here
  // (buffer_rows + 1) x buffer_cols cells, row after row.  The spare row
  // takes a line feed below the last buffer row.
  std::vector<Cell> cells;

  bool has_buffer() const { return !(flags & kWindowNoBuffer) && !cells.empty(); }
  // Rows held in cells (buffer_rows + 1 when there is a buffer).
  int cell_rows() const { return buffer_cols > 0 ? static_cast<int>(cells.size()) / buffer_cols : 0; }
  Cell& cell(int row, int col) { return cells[static_cast<size_t>(row) * buffer_cols + col]; }
  const Cell& cell(int row, int col) const { return cells[static_cast<size_t>(row) * buffer_cols + col]; }
};

// A window record with an empty buffer of (buffer_rows + 1) x buffer_cols
// cells; the buffer is at least the visible grid.
TextWindow make_text_window(int visible_rows, int visible_cols, int buffer_rows, int buffer_cols,
                            int16_t attribute);

// A new visible grid after the window was resized.  When it exceeds the
// buffer in either direction the buffer is made (visible rows + 2) x (visible
// columns + 2) and starts empty; the visible size is updated in all cases.
void resize_grid(TextWindow& w, int visible_rows, int visible_cols);

// --- Cursor and writing --------------------------------------------------------

// Stores the cursor and returns true, unless row < 0, row >= buffer rows,
// col < 0 or col >= buffer columns: then the cursor stays and the result is
// false.
bool place_cursor(TextWindow& w, int row, int col);

// Writes text at the cursor.  Runs between the control characters 7, 10 and
// 13 are stored from the cursor, at most up to the buffer's last column, and
// the cursor column advances by the number stored.  7 calls bell (when
// given), 13 returns to column 0, 10 returns to column 0 and moves one row
// down; on the last visible row it scrolls instead (scroll_up_one_line).
// Below the last visible row the cursor goes down as far as the spare row of
// the buffer and stays there.
void write_cells(TextWindow& w, const char* text, size_t len, int16_t attribute, void (*bell)() = nullptr);

// Rows 1 .. visible - 1 move up one row; the last visible row becomes empty.
void scroll_up_one_line(TextWindow& w);

// --- Clearing ------------------------------------------------------------------

// All cells empty, all screen objects removed, the attribute becomes the
// window attribute, the cursor goes to 0, 0.
void erase_window(TextWindow& w, int16_t attribute);
// Cells from_col..to_col (inclusive, clipped to the buffer) of a row empty.
void clear_row_part(TextWindow& w, int row, int from_col, int to_col, int16_t attribute);
// Rows r1..r2, columns c1..c2 (inclusive, either order) empty in the window
// attribute; screen objects touching the region are removed first (boxes
// only when an edge crosses it).
void clear_region(TextWindow& w, int r1, int c1, int r2, int c2);
// From the cursor to the end of its row and every row below it to the last
// visible row.
void clear_to_end_of_window(TextWindow& w, int16_t attribute);

// --- Boxes -------------------------------------------------------------------

// The frame rectangle of a box from (r1, c1) to (r2, c2) in a grid of line
// height lh and character width cw, with the 4-pixel margin.  One row gives a
// frame two pixels high along the top edge of the row; otherwise the top and
// bottom edges run through the middle of the first and last rows.  With two
// columns or more the sides move half a cell right (one pixel further apart
// when lh is even).  Halves are rounded toward zero.
PixelBox box_frame(int lh, int cw, int r1, int c1, int r2, int c2);
// Adds a box object (kind 1, `frames` nested frames, the next running id) at
// the frame rectangle of (r1, c1) to (r2, c2) in the window's grid.
ScreenObject& add_box(TextWindow& w, int r1, int c1, int r2, int c2, int frames, int16_t attribute);

// --- Lines --------------------------------------------------------------------

// The pixel of a cell's centre: x = column x cw + cw/2 + 4, y = row x lh +
// lh/2 + 4 (halves rounded toward zero), so that lines meet the edges of
// boxes.
Point16 cell_centre(int lh, int cw, int row, int col);
// Adds a line object (kind 2, the next running id) from the centre of cell
// (r1, c1) to the centre of (r2, c2); thickness in pixels, -1 dotted.
ScreenObject& add_line(TextWindow& w, int r1, int c1, int r2, int c2, int thickness, int16_t attribute);

// --- Screen text -----------------------------------------------------------

// One line per visible row (rows 0 .. visible - 1, the visible columns from
// the horizontal offset), empty cells as blanks, trailing blanks and
// trailing empty rows removed; lines end with "\n".
std::string screen_text(const TextWindow& w);

}  // namespace kor::win
