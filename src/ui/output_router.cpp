// The output router and the alternate file.
//
// Text of ?, ??, @ ... SAY, LIST/DISPLAY and reports goes to the console when
// SET CONSOLE is on, and is appended to the alternate file when SET ALTERNATE
// is on and a file is open.  The printer stream and SET DEVICE TO PRINTER are
// refused by the SET statement in this build, so the router has no printer
// path yet.
//
// The alternate file keeps its own row and column: every character moves the
// column on, LF moves to the next row and column 0, CR back to column 0.
// Positioning it (@ row, col with the alternate file on) works as positioned
// printing does: a row above the current one starts a new page (one form
// feed, row and column 0), CR LF pairs go down to the row, and blanks go
// right to the column; a column left of the current one prints "**".
#include <string>

#include "interp/errors.h"
#include "interp/set_options.h"
#include "ui/console.h"
#include "win/file_io.h"

namespace kor::ui {

namespace {

using kor::interp::set_value;

struct AlternateFile {
  kor::win::File file;  // written unbuffered: a failed write shows at once
  int row = 0;
  int col = 0;
};
AlternateFile g_alternate;

bool alternate_on() {
  return set_value(kor::interp::kSetAlternate) != 0 && g_alternate.file.is_open();
}

void alternate_write(const char* text, size_t len) {
  AlternateFile& a = g_alternate;
  if (a.file.write(text, len) != static_cast<int64_t>(len)) {
    close_alternate();
    kor::interp::raise_error(kor::interp::kWriteFailed);
  }
  for (size_t k = 0; k < len; ++k) {
    if (text[k] == '\n') {
      ++a.row;
      a.col = 0;
    } else if (text[k] == '\r') {
      a.col = 0;
    } else {
      ++a.col;
    }
  }
}

void position_alternate(int row, int col) {
  AlternateFile& a = g_alternate;
  if (row < a.row) {
    alternate_write("\f", 1);
    a.row = 0;
    a.col = 0;
  }
  while (a.row < row) alternate_write("\r\n", 2);
  if (col < a.col) {
    alternate_write("**", 2);
  } else if (col > a.col) {
    const std::string blanks(static_cast<size_t>(col - a.col), ' ');
    alternate_write(blanks.data(), blanks.size());
  }
}

}  // namespace

void output_text(const char* text, size_t len) {
  output_text_in(text, len, standard_attribute());
}

void output_text_in(const char* text, size_t len, int16_t attribute) {
  if (set_value(kor::interp::kSetConsole)) write_at_cursor(current_output_window(), text, len, attribute);
  if (alternate_on()) alternate_write(text, len);
}

void move_output_position(int row, int col) {
  row = row < 0 ? 0 : row;
  col = col < 0 ? 0 : col;
  set_cursor(current_output_window(), row, col);
  if (alternate_on()) position_alternate(row, col);
}

int output_column() {
  if (!set_value(kor::interp::kSetConsole) && alternate_on()) return g_alternate.col;
  return current_output_window().cursor_col;
}

bool open_alternate(const std::string& host_path) {
  close_alternate();
  int error = 0;
  kor::win::File f = kor::win::File::create_host(host_path, error);
  if (!f.is_open()) return false;
  g_alternate = AlternateFile{std::move(f), 0, 0};
  return true;
}

void close_alternate() {
  g_alternate = AlternateFile{};
}

bool alternate_open() {
  return g_alternate.file.is_open();
}
int alternate_row() {
  return g_alternate.row;
}
int alternate_col() {
  return g_alternate.col;
}

}  // namespace kor::ui
