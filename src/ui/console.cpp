// The console around the text grid: the console window and the current
// output window, the cursor copy, the console write, clearing and the colour
// state.
#include "ui/console.h"

#include <algorithm>
#include <cstring>

#include "interp/set_options.h"
#include "ui/scroll_regions.h"
#include "win/font_slots.h"
#include "win/grid_paint.h"

namespace kor::ui {

namespace {

using kor::interp::g_set;
using kor::interp::set_value;

TextWindow g_console = make_text_window(kConsoleRows, kConsoleCols, kConsoleRows + 1, kConsoleCols, 240);
TextWindow* g_current = nullptr;  // nullptr: the console

// Follows the current output window only; cursor moves in any other window leave it as it was.
struct CursorCopy {
  int row = 0;
  int col = 0;
};
CursorCopy g_cursor_copy;
int g_font_slot = 0;  // selected for the next text output

// Compares addresses, not contents, so it can be called after every cursor change without the
// caller knowing which window is current.
void mirror_cursor(const TextWindow& w) {
  if (&w != &current_output_window()) return;
  g_cursor_copy.row = w.cursor_row;
  g_cursor_copy.col = w.cursor_col;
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

// The background nibble plays no part: 0x1F has foreground 15 and gives 240, while 0x70 has
// foreground 0 and gives 15.
int16_t reduce_for_display(int16_t attribute) {
  if (g_colours.colour_display) return attribute;
  return (attribute & 0x0F) < 4 ? 15 : 240;
}

// The bright test is strictly above 128, so (128, 0, 0) gives 4 but (192, 192, 192) gives 7 | 8 =
// 15.
int colour_nibble(uint8_t red, uint8_t green, uint8_t blue) {
  int n = 0;
  if (red) n |= 4;
  if (green) n |= 2;
  if (blue) n |= 1;
  if (red > 128 || green > 128 || blue > 128) n |= 8;
  return n;
}

namespace {
Rgb g_default_window_colour{255, 255, 255};
Rgb g_default_text_colour{0, 0, 0};
}  // namespace

// Both colours are passed by value, so set_default_colours storing them back into the same globals
// changes nothing.
void reset_default_colours(bool colour_display) {
  set_default_colours(colour_display, g_default_window_colour, g_default_text_colour);
}

// Leaves selected_attribute alone; colour_option sets it from the new standard colour after its
// reset.
void set_default_colours(bool colour_display, Rgb window_colour, Rgb text_colour) {
  g_default_window_colour = window_colour;
  g_default_text_colour = text_colour;
  g_colours.colour_display = colour_display;
  int16_t normal = 240, enhanced = 15;
  if (colour_display) {
    const int back = colour_nibble(window_colour.red, window_colour.green, window_colour.blue);
    const int fore = colour_nibble(text_colour.red, text_colour.green, text_colour.blue);
    normal = static_cast<int16_t>((back << 4) | fore);
    // The complement is taken in int, so the mask is needed to drop the sign bits. With a white
    // window and black text, back is 15 and fore 0: normal is 240, ~240 is -241, and the low byte
    // is 15, the same pair as on a monochrome display.
    enhanced = static_cast<int16_t>(~normal & 0xFF);
  }
  g_colours.standard = normal;
  g_set.value[kor::interp::kSetSayColor] = normal;
  g_set.value[kor::interp::kSetEnhancedColor] = enhanced;
  g_set.value[kor::interp::kSetSavedEnhanced] = enhanced;
  g_set.value[kor::interp::kSetActiveGetColor] = enhanced;
}

// --- Windows -------------------------------------------------------------------

TextWindow& console() {
  return g_console;
}
TextWindow& current_output_window() {
  return g_current ? *g_current : g_console;
}

// Keeps the bare pointer and takes no ownership, so another window or nullptr must be set before w
// is destroyed. The pointer changes first; mirror_cursor would otherwise see the old window and
// copy its cursor.
void set_current_output_window(TextWindow* w) {
  g_current = w;
  mirror_cursor(current_output_window());
}

void reset_console() {
  close_alternate();
  // Has to come before the grid is rebuilt, which takes its attribute from g_colours.standard. It
  // also puts colour_display back to false until the defaults or a colour option set it.
  g_colours = ColourState{};
  g_console =
      make_text_window(kConsoleRows, kConsoleCols, kConsoleRows + 1, kConsoleCols, g_colours.standard);
  g_current = nullptr;
  g_cursor_copy = CursorCopy{};
  g_font_slot = 0;
  kor::win::reset_font_slots();
  remove_scrolling_regions_of(g_console);
  reset_message_line();
}

// --- Cursor --------------------------------------------------------------------

void set_cursor(TextWindow& w, int row, int col) {
  // A refused position leaves the cursor copy alone too.
  if (kor::win::place_cursor(w, row, col)) mirror_cursor(w);
}

int cursor_copy_row() {
  return g_cursor_copy.row;
}
int cursor_copy_col() {
  return g_cursor_copy.col;
}

// --- Caret ---------------------------------------------------------------------

CaretShape caret_shape(const TextWindow& w, bool insert_mode) {
  // Counts from the first column in view: cursor column 10, offset 4 and width 8 give 48, so the
  // insert bar stands at 51 and the overwrite block at 53, 6 wide.
  const int column_x = (w.cursor_col - w.horizontal_offset) * w.char_width;
  const int y = w.cursor_row * w.line_height + kor::win::kGridMargin;
  if (insert_mode) return {column_x + 3, y, 0, w.line_height};
  return {column_x + 5, y, w.char_width - 2, w.line_height - 1};
}

// --- Writing ---------------------------------------------------------------------

std::function<void()> g_beep_hook;

void beep() {
  // Calling an empty std::function would throw, hence the test.
  if (g_beep_hook) g_beep_hook();
}

void write_text(TextWindow& w, int row, int col, const char* text, size_t len, int16_t attribute) {
  // A refused position does not stop the write: the text then goes to where the cursor already
  // was.
  set_cursor(w, row, col);
  write_at_cursor(w, text, len, attribute);
}

namespace {

// Empty text counts as control characters alone, so an empty write does not use up the selected
// font slot.
bool only_control_characters(const char* text, size_t len) {
  for (size_t i = 0; i < len; ++i)
    if (text[i] != 7 && text[i] != 10 && text[i] != 13) return false;
  return true;
}

// A text object in the selected slot's font at the cursor's pixel position.
void write_font_text(TextWindow& w, const char* text, size_t len, int16_t attribute, int slot) {
  // Bell and line-break characters are dropped, so they neither sound nor move anything in a font
  // text.
  std::string t;
  for (size_t i = 0; i < len; ++i)
    if (text[i] != 7 && text[i] != 10 && text[i] != 13) t += text[i];
  const std::shared_ptr<kor::win::Font> font = kor::win::slot_font(slot);
  const int x = (w.cursor_col - w.horizontal_offset) * w.char_width + kor::win::kGridMargin;
  const int y = w.cursor_row * w.line_height + kor::win::kGridMargin;
  // Without a font the size falls back to the grid's: 5 characters of width 8 make 40 pixels.
  const int width = font ? font->text_width(t) : static_cast<int>(t.size()) * w.char_width;
  const int height = font ? font->metrics().height : w.line_height;
  // Object coordinates are 16 bits wide; a value such as 40000 stops at 32767 instead of wrapping
  // to a negative one.
  auto clip = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
  ScreenObject o;
  o.id = w.next_object_id++;
  o.kind = kObjectFontText;
  o.left = clip(x);
  o.top = clip(y);
  o.right = clip(x + width);
  o.bottom = clip(y + height);
  // The length must be read before t is moved into the object below.
  o.count = clip(static_cast<int>(t.size()));
  o.style = static_cast<int16_t>(slot);
  o.attribute = attribute;
  o.text = std::move(t);
  w.objects.push_back(std::move(o));
}

}  // namespace

std::function<void()> g_console_font_changed;

void select_font_slot(int slot) {
  g_font_slot = slot >= 1 && slot <= 15 ? slot : 0;
}
int selected_font_slot() {
  return g_font_slot;
}

void write_at_cursor(TextWindow& w, const char* text, size_t len, int16_t attribute) {
  // Recorded before the paths part, so font text and cell text both leave their attribute
  // selected.
  g_colours.selected_attribute = attribute;
  if (g_font_slot != 0 && !only_control_characters(text, len)) {
    const int slot = g_font_slot;
    // Cleared before the object is made, so one selection serves one output; the local copy
    // carries the slot on.
    g_font_slot = 0;
    write_font_text(w, text, len, attribute, slot);
    return;
  }
  kor::win::write_cells(w, text, len, attribute, beep);
  // Writing cells can move the cursor, so the copy is refreshed afterwards. The font path returns
  // without this because it leaves the cursor in place.
  mirror_cursor(w);
}

void write_message_text(const char* text) {
  // The text must be a NUL-terminated string, since its length comes from strlen. The SAY
  // attribute is looked up on each call, so a changed colour applies from the next message.
  TextWindow& w = current_output_window();
  write_at_cursor(w, text, std::strlen(text), say_attribute());
}

// --- Clearing ------------------------------------------------------------------

void clear_window(TextWindow& w, int16_t attribute) {
  kor::win::erase_window(w, attribute);
  // Follows the erase so that the copy takes the cursor's new position.
  mirror_cursor(w);
}

void clear_output_window() {
  clear_window(current_output_window(), standard_attribute());
}

}  // namespace kor::ui
