// The console's text grid and text output.
//
// Every window that receives text carries a TextWindow (win/cell_grid.h): a
// grid of character cells (row 0, column 0 at the top left) that remembers
// each character with its colour attribute, the cursor, and the screen
// objects drawn over the background.  This file holds what the console adds:
// the colours from the SET options, the current output window and its cursor
// copy, and the output router; drawing belongs to the presenter.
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

#include "win/cell_grid.h"

namespace kor::ui {

// --- Colour attributes -----------------------------------------------------
//
// One byte, as the grid stores them (win/cell_grid.h).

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
// The default colours again for a colour flag, from the window and
// window-text colours last given to set_default_colours (white and black
// until then).
void reset_default_colours(bool colour_display);

// SET COLOR TO standard, enhanced (-1 leaves one unchanged): a standard
// colour sets the standard and SAY attributes and is selected, an enhanced
// colour the enhanced, saved-enhanced and active-GET attributes; both after
// the monochrome reduction.
void set_colours(int standard, int enhanced);
// The colour numbers of a colour text: its items separated by commas (outside
// quotes and brackets), each an expression evaluated as a macro; an empty item
// is -1.  At most three items count.
std::vector<int> colour_text_numbers(std::string_view text);
// SET option 5, 11 and 34 with the clause registers (interp/set_options.h).
void colour_option(int option);

// --- Message line ------------------------------------------------------------

// The caption of the console's window, for messages on row -1 (installed by
// the host; without them such a message shows nowhere).
extern std::function<std::string()> g_get_caption;
extern std::function<void(const std::string&)> g_set_caption;
// Shows a message on the message row (SET option 42), erasing the one shown:
// SET MESSAGE in the SAY attribute, READ's messages and error texts in
// theirs.
void show_message(const std::string& text, int16_t attribute);
// Erases the shown message, when there is one.
void erase_message();
// SET MESSAGE (settings statement 20): operand 0 erases; otherwise a
// Character value on the stack is shown, any other value is the row.
void message_setting(int operand);
void reset_message_line();

// --- Windows -------------------------------------------------------------------
//
// The console's windows are the platform's text windows: the record, its
// cells and screen objects, and the pure grid operations are in
// win/cell_grid.h.  The console adds the current output window, the cursor
// copy, the selected attribute and the bell around them.
using kor::win::Cell;
using kor::win::clear_region;
using kor::win::clear_row_part;
using kor::win::clear_to_end_of_window;
using kor::win::kObjectBitmap;
using kor::win::kObjectBox;
using kor::win::kObjectFontText;
using kor::win::kObjectFreeLine;
using kor::win::kObjectLine;
using kor::win::kObjectPicture;
using kor::win::kObjectRoundedRect;
using kor::win::kWindowNoBuffer;
using kor::win::make_text_window;
using kor::win::ObjectKind;
using kor::win::resize_grid;
using kor::win::screen_text;
using kor::win::ScreenObject;
using kor::win::TextWindow;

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
// otherwise stores the cursor (kor::win::place_cursor) and the copy below for
// the current output window.
void set_cursor(TextWindow& w, int row, int col);

// The cursor copy that ROW() and COL() return.
int cursor_copy_row();
int cursor_copy_col();

// --- Caret ---------------------------------------------------------------------

// The caret at a window's cursor, in client pixels.  In insert mode a bar
// of the system's default width (width 0) and one line height, 3 pixels
// right of the cursor column's grid position (column x character width),
// which is one pixel left of the cell; in overwrite mode a block of
// (character width - 2) x (line height - 1) pixels 5 pixels right of it,
// one pixel inside the cell.  Its top is the cell's top.
struct CaretShape {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const CaretShape&) const = default;
};
CaretShape caret_shape(const TextWindow& w, bool insert_mode);

// --- Mouse cursor ---------------------------------------------------------------

// The console's mouse cursor by number, set at once and kept in the main
// window's class: 1 cross, 2 hourglass, 3 .. 13 the named shapes "Finger",
// "Hand", "Another", "Help", "IBeam", "Box", "Check", "Radio", "Money",
// "Size", "Move"; 14 shows and 15 hides the cursor (the shape stays); any
// other number the arrow.
void select_mouse_cursor(int number);

// --- Writing -----------------------------------------------------------------

// Sounds the beep (character 7, BEEP).  The headless run leaves it empty.
extern std::function<void()> g_beep_hook;
void beep();

// The console write: moves the cursor to (row, col) by the rules of
// set_cursor, selects the attribute and writes the text at the cursor by the
// rules of kor::win::write_cells; character 7 beeps.
void write_text(TextWindow& w, int row, int col, const char* text, size_t len, int16_t attribute);
// The same at the window's cursor.
void write_at_cursor(TextWindow& w, const char* text, size_t len, int16_t attribute);

// The message form: the current output window's cursor, the SAY attribute.
void write_message_text(const char* text);

// --- Font slots ------------------------------------------------------------------
//
// A slot other than 0 selected for the next text output (select font slot,
// opcode 178) turns that output into a text object (kind 9, the next running
// id, opaque) at the cursor's pixel position in the slot's font instead of
// cells; the slot then goes back to 0 and the cursor stays.  Texts of control
// characters alone (the CR, LF of ?) still go to the grid and leave the slot
// selected.

// Slots 1 to 15; anything else selects 0.
void select_font_slot(int slot);
int selected_font_slot();
// Called when slot 0 was defined again: the host measures the console's
// grid in the new font.  Empty without a host.
extern std::function<void()> g_console_font_changed;

// --- Clearing ------------------------------------------------------------------

// kor::win::erase_window (all cells and objects gone, the cursor at 0, 0),
// the cursor copy following.
void clear_window(TextWindow& w, int16_t attribute);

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

// --- ? and ?? lists ----------------------------------------------------------

// The chunks a wrapped item prints, one per line: a chunk ends at the last
// blank within the width when there is one, otherwise after width
// characters; leading and trailing blanks of a chunk are dropped.
// A line break (CR LF, LF or CR) ends a chunk early; an empty line gives an
// empty chunk.  A width below 1 counts as 1.
std::vector<std::string> wrap_chunks(std::string_view text, int width);

// --- For the rest of the run-time system ------------------------------------

// Releases the GET list (CLEAR GETS; read_statements.cpp).
void release_get_list();

// Installs the statement handlers of the console: ? / ?? (69, 134),
// @ row, col (71), SAY (74), the clearing forms (86, 87, 190, 82, 84),
// BEEP (81) and SET ALTERNATE TO (153).
void register_console_statements();
// The box statement @ ... TO (88).
void register_drawing_statements();
// DIR (148), the line statement (185), select font slot (178), and the
// settings of SET FONT, the mouse cursor and scrolling text regions.
void register_screen_statements();
// ROW, COL, ISCOLOR, SAYVIDEO, GETVIDEO and DISPTYPE; after the function
// families, which leave them not available.
void register_console_functions();
// Installs the console as the interpreter's sink for its own output and the
// console actions of its statements (interp/display.h).
void install_console_sink();

}  // namespace kor::ui
