// How the interpreter shows values: numbers without an explicit format, dates
// in the current date style, and text written to the console.  These join the
// value stack to the number formatter, the date styles and the console.
//
// The console lives above the interpreter: it installs a sink through which
// the interpreter writes and asks for the few console actions its statements
// need (the pattern of the message-box presenter).  Without a sink the text
// is dropped and the requests do nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace kor::interp {

// A Numeric without an explicit format: the statement's largest width (17
// when none) and decimals, or DECIMALS when the decimals-trim switch is on.
void format_number_for_display(char* out, double x);
// A number in a given width and decimals (the formatter, NUL-terminated).
void format_number(char* out, double x, int width, int decimals);
// Date text in the current date style and century setting.
void format_date_text(char* out, int32_t day_number);
// Day number of a date text in the current style; 0 when invalid or empty.
bool is_valid_date_text(const char* text);
int32_t parse_date_text(const char* text, bool* valid);
// Text to number, as VAL reads it.
double parse_number_text(const char* text);

struct ConsoleSink {
  // Text as ? writes it: to the console, and to the alternate file when SET
  // ALTERNATE is on and one is open (DISPLAY MEMORY).
  std::function<void(const char* text, size_t len)> output;
  // A message of the interpreter: the current output window only, at its
  // cursor.
  std::function<void(const char* text)> message;
  std::function<void()> clear_output_window;  // the current output window emptied
  std::function<void()> release_get_list;     // pending GETs forgotten
  std::function<void()> close_alternate;      // the alternate file closed, when open
  // The blocking wait of the event layer: the key that ended it (also the
  // last key), 0 when another event did.
  std::function<int()> wait_key;
  // The number of visible rows of the current output window.
  std::function<int()> window_rows;
};
// Replaces the sink (an empty one drops everything again).
void set_console_sink(ConsoleSink sink);

// Through the sink:
// Writes text as ? does (console and alternate file).
void write_output_text(const char* text);
// Writes text to the console window (messages of the interpreter).
void show_console_text(const char* text);
// Waits for a key with "Eine Taste fuer weiter......": the key, 0 when
// another event ended the wait.
int wait_for_key_prompt();
// The visible rows of the current output window; 0 without a console.
int output_window_rows();
void clear_output_window();
void release_get_list();
void close_alternate();

}  // namespace kor::interp
