/*
 * Turns numbers and dates into text in the caller's buffers, parses them back, and hands console
 * requests to installed callbacks. Number and date formatting reads the SET values on every call,
 * so a changed setting counts from the next call on. Formatted text leaves through copy_out, which
 * bounds its length. Each console function tests its own callback in g_console_sink first, so a
 * partly filled sink works.
 */
#include "interp/display.h"

#include <cstring>
#include <utility>

#include "expr/date_math.h"
#include "expr/number_format.h"
#include "interp/interpreter.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "win/input_queue.h"

namespace kor::interp {

namespace {

ConsoleSink g_console_sink;

kor::expr::DateFormat current_date_format() {
  return kor::expr::DateFormat{set_value(kSetDateStyle), set_value(kSetCentury) != 0};
}

// out must have room for kMaxText + 1 bytes: longer text is cut to kMaxText without notice, and
// the zero byte follows the last byte copied.
void copy_out(char* out, const std::string& s) {
  size_t n = s.size() > static_cast<size_t>(kMaxText) ? kMaxText : s.size();
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

}  // namespace

void format_number_for_display(char* out, double x) {
  kor::expr::NumberShape shape{g_interp.width, g_interp.decimals};
  kor::expr::NumberSettings settings{set_value(kSetDecimals), set_value(kSetTrimZeros) != 0};
  copy_out(out, kor::expr::format_number_for_display(x, shape, settings));
}

void format_number(char* out, double x, int width, int decimals) {
  copy_out(out, kor::expr::format_number(x, width, decimals, kor::expr::NumberEnd::terminated,
                                         set_value(kSetDecimals)));
}

void format_date_text(char* out, int32_t day_number) {
  copy_out(out, kor::expr::date_to_text(day_number, current_date_format()));
}

bool is_valid_date_text(const char* text) {
  return kor::expr::text_to_date(text, current_date_format()).has_value();
}

// Returns 0 for text that does not parse; valid, which may be null, reports that separately.
int32_t parse_date_text(const char* text, bool* valid) {
  auto d = kor::expr::text_to_date(text, current_date_format());
  if (valid) *valid = d.has_value();
  return d.value_or(0);
}

double parse_number_text(const char* text) {
  return kor::expr::parse_number(text);
}

void set_console_sink(ConsoleSink sink) {
  g_console_sink = std::move(sink);
}

void write_output_text(const char* text) {
  if (g_console_sink.output) g_console_sink.output(text, std::strlen(text));
}

void show_console_text(const char* text) {
  if (g_console_sink.message) g_console_sink.message(text);
}

// Without a message callback the prompt is dropped, but the wait still takes place: lacking
// wait_key, it goes straight to the event layer.
int wait_for_key_prompt() {
  show_console_text("Eine Taste fuer weiter......");
  return g_console_sink.wait_key ? g_console_sink.wait_key() : kor::win::wait_key();
}

int output_window_rows() {
  return g_console_sink.window_rows ? g_console_sink.window_rows() : 0;
}

void clear_output_window() {
  if (g_console_sink.clear_output_window) g_console_sink.clear_output_window();
}

void release_get_list() {
  if (g_console_sink.release_get_list) g_console_sink.release_get_list();
}

void close_alternate() {
  if (g_console_sink.close_alternate) g_console_sink.close_alternate();
}

}  // namespace kor::interp
