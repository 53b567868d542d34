// The console around the text grid: the console window and the current
// output window, the cursor copy, the console write, clearing and the colour
// state.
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

namespace {
Rgb g_default_window_colour{255, 255, 255};
Rgb g_default_text_colour{0, 0, 0};
}  // namespace

void reset_default_colours(bool colour_display) {
  set_default_colours(colour_display, g_default_window_colour, g_default_text_colour);
}

void set_default_colours(bool colour_display, Rgb window_colour, Rgb text_colour) {
  g_default_window_colour = window_colour;
  g_default_text_colour = text_colour;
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
  reset_message_line();
}

// --- Cursor --------------------------------------------------------------------

void set_cursor(TextWindow& w, int row, int col) {
  if (kor::win::place_cursor(w, row, col)) mirror_cursor(w);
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
  kor::win::write_cells(w, text, len, attribute, beep);
  mirror_cursor(w);
}

void write_message_text(const char* text) {
  TextWindow& w = current_output_window();
  write_at_cursor(w, text, std::strlen(text), say_attribute());
}

// --- Clearing ------------------------------------------------------------------

void clear_window(TextWindow& w, int16_t attribute) {
  kor::win::erase_window(w, attribute);
  mirror_cursor(w);
}

void clear_output_window() {
  clear_window(current_output_window(), standard_attribute());
}

}  // namespace kor::ui
