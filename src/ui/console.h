// The console's text grid and text output.
//
// Every window that receives text carries a TextWindow: a grid of character
// cells (row 0, column 0 at the top left) that remembers each character with
// its colour attribute, the cursor, and the screen objects drawn over the
// background.  This file holds the model only; drawing belongs to the
// presenter, which paints a window from its cells and objects.
//
// One window at a time is the current output window: ?, ??, @ ... SAY,
// CLEAR and the cursor functions act on it.  It is the console unless a
// user window has been made current.
//
// Text reaches the grid in two ways:
//   - the output router (output_text and the SAY form), used by ?, ??,
//     @ ... SAY, LIST/DISPLAY and report lines: to the console when SET
//     CONSOLE is on, and appended to the alternate file when SET ALTERNATE is
//     on and one is open;
//   - the message form (write_message_text): the console only, at the
//     cursor, in the SAY attribute.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kor::ui {

// --- Colour attributes -----------------------------------------------------
//
// One byte: low nibble foreground, high nibble background; within a nibble
// bit 0 blue, bit 1 green, bit 2 red, bit 3 bright.

// The colours that are not SET options.  The SAY, enhanced, active-GET and
// saved-enhanced attributes are SET options 9, 10, 37 and 38 and are read
// from the SET option table (say_attribute() and friends below), so that
// SET statements and the configuration change them in one place.
struct ColourState {
  int16_t standard = 240;            // ? and ?? items, CR/LF, clearing, new windows
  bool colour_display = false;       // decided by the host from the display
  int16_t selected_attribute = 240;  // the attribute last selected for output
};
extern ColourState g_colours;

int16_t standard_attribute();
int16_t say_attribute();
int16_t enhanced_attribute();
int16_t saved_enhanced_attribute();
int16_t active_get_attribute();

// A colour request on a monochrome display: 15 (white on black) when the
// foreground nibble is below 4, else 240 (black on white).  Unchanged on a
// colour display.
int16_t reduce_for_display(int16_t attribute);

// The nibble of a Windows colour: red 4, green 2, blue 1 for each non-zero
// component, bright 8 when any component exceeds 128.
int colour_nibble(uint8_t red, uint8_t green, uint8_t blue);

struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
};
// Sets the default colours: on a monochrome display standard and SAY 240 and
// the three enhanced attributes 15; on a colour display standard and SAY
// (background << 4) | foreground from the window and window-text colours, and
// the enhanced attributes its complement (low 8 bits).
void set_default_colours(bool colour_display, Rgb window_colour, Rgb text_colour);

// --- Screen objects ----------------------------------------------------------

enum ObjectKind : int16_t {
  kObjectBox = 1,
  kObjectLine = 2,  // line between cells
  kObjectFontText = 9,
  kObjectBitmap = 10,
  kObjectPicture = 11,
  kObjectFreeLine = 12,  // DRAW
  kObjectRoundedRect = 14,
  // 3 to 8: child controls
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

// The console's grid without a display: 25 x 80 visible, a buffer of 26 rows
// (the host creates one row more than fits) and 80 columns.
inline constexpr int kConsoleRows = 25;
inline constexpr int kConsoleCols = 80;

TextWindow& console();
TextWindow& current_output_window();
// Makes a window the current output window (nullptr: the console again).
void set_current_output_window(TextWindow* w);

// A fresh console for a new run: empty grid, cursor at 0, 0, default colours,
// the console current, the alternate file closed.
void reset_console();

// --- Cursor ------------------------------------------------------------------

// Ignored when row < 0, row >= buffer rows, col < 0 or col >= buffer columns;
// otherwise stores the cursor (and the copy below for the current output
// window).
void set_cursor(TextWindow& w, int row, int col);

// The cursor copy that ROW() and COL() return.
int cursor_copy_row();
int cursor_copy_col();

// --- Writing -----------------------------------------------------------------

// Sounds the beep (character 7, BEEP).  The headless run leaves it empty.
extern std::function<void()> g_beep_hook;
void beep();

// The console write: moves the cursor to (row, col) by the rules of
// set_cursor, selects the attribute and writes the text at the cursor.
// Runs between the control characters 7, 10 and 13 are stored from the
// cursor, at most up to the buffer's last column, and the cursor column
// advances by the number stored.  7 beeps, 13 returns to column 0, 10
// returns to column 0 and moves one row down; on the last visible row it
// scrolls instead: rows 1 .. visible - 1 move up one row and the last
// visible row becomes empty.
void write_text(TextWindow& w, int row, int col, const char* text, size_t len, int16_t attribute);
// The same at the window's cursor.
void write_at_cursor(TextWindow& w, const char* text, size_t len, int16_t attribute);

// The message form: the current output window's cursor, the SAY attribute.
void write_message_text(const char* text);

// --- Clearing ------------------------------------------------------------------

// All cells empty, all screen objects removed, the attribute becomes the
// window attribute, the cursor goes to 0, 0.
void clear_window(TextWindow& w, int16_t attribute);
// Cells from_col..to_col (inclusive, clipped to the buffer) of a row empty.
void clear_row_part(TextWindow& w, int row, int from_col, int to_col, int16_t attribute);
// Rows r1..r2, columns c1..c2 (inclusive, either order) empty; screen objects
// touching the region are removed first (boxes only when an edge crosses it).
void clear_region(TextWindow& w, int r1, int c1, int r2, int c2);
// From the cursor to the end of its row and every row below it to the last
// visible row.
void clear_to_end_of_window(TextWindow& w, int16_t attribute);

// The current output window with the standard attribute (CLEAR).
void clear_output_window();

// --- Output router and alternate file ----------------------------------------

// Text of ?, ??, LIST/DISPLAY and reports, in the standard attribute.
void output_text(const char* text, size_t len);
// The same in a given attribute (the SAY form uses the SAY attribute).
void output_text_in(const char* text, size_t len, int16_t attribute);
// Moves the output position (@ row, col): the current output window's
// cursor, and the alternate file's position when SET ALTERNATE is on and a
// file is open.
void move_output_position(int row, int col);
// The output column that AT clauses compare with.
int output_column();

// Creates (or truncates) the alternate file at a host path; its row and
// column become 0.  False when it cannot be created.  A write to it that
// fails or comes up short closes it and raises error 26.
bool open_alternate(const std::string& host_path);
// Closes and forgets the alternate file, when one is open.
void close_alternate();
bool alternate_open();
int alternate_row();
int alternate_col();

// --- Screen text -----------------------------------------------------------

// One line per visible row (rows 0 .. visible - 1, the visible columns from
// the horizontal offset), empty cells as blanks, trailing blanks and
// trailing empty rows removed; lines end with "\n".
std::string screen_text(const TextWindow& w);

// --- ? and ?? lists ----------------------------------------------------------

// The chunks a wrapped item prints, one per line: a chunk ends at the last
// blank within the width when there is one, otherwise after width
// characters; leading and trailing blanks of a chunk are dropped.
// A line break (CR LF, LF or CR) ends a chunk early; an empty line gives an
// empty chunk.  A width below 1 counts as 1.
std::vector<std::string> wrap_chunks(std::string_view text, int width);

// --- For the rest of the run-time system ------------------------------------

// Releases the GET list (nothing to release until GETs exist).
void release_get_list();

// Installs the statement handlers of the console: ? / ?? (69, 134),
// @ row, col (71), SAY (74), the clearing forms (86, 87, 190, 82, 84),
// BEEP (81) and SET ALTERNATE TO (153).
void register_console_statements();
// Installs the console as the interpreter's sink for its own output and the
// console actions of its statements (interp/display.h).
void install_console_sink();

}  // namespace kor::ui
