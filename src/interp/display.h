// How the interpreter shows values: numbers without an explicit format, dates
// in the current date style, and text written to the console.  These join the
// value stack to the number formatter, the date styles and the console.
#pragma once
#include <cstdint>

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
// Writes text to the console window (messages of the interpreter).
void show_console_text(const char* text);
// Waits for a key with "Eine Taste fuer weiter......".
void wait_for_key_prompt();

}  // namespace kor::interp
