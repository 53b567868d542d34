// Boxes drawn by @ r1, c1 TO r2, c2, TYPE, and the console's query
// functions: ROW, COL, ISCOLOR, SAYVIDEO, GETVIDEO and DISPTYPE.
//
// The box record (opcode 88) follows @ r1, c1 (opcode 71), which has moved
// the cursor to the top-left corner: the stack holds r2 and c2 (c2 on top),
// the flag word the number of frames (0 means 1; DOUBLE gives 2).
#include <algorithm>
#include <memory>
#include <string>

#include "expr/function_dispatch.h"
#include "expr/function_signatures.h"
#include "interp/chosen_directory.h"
#include "interp/errors.h"
#include "interp/file_errors.h"
#include "interp/interpreter.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "ui/console.h"
#include "win/file_io.h"
#include "win/font.h"
#include "win/font_slots.h"
#include "win/grid_paint.h"

namespace kor::ui {

using namespace kor::interp;

namespace {

inline constexpr size_t kTypePiece = 99;  // characters of a line per read

HandlerResult box_statement() {
  pop_two_integers();
  const int frames = g_clauses.flag_word == 0 ? 1 : g_clauses.flag_word;
  TextWindow& w = current_output_window();
  kor::win::add_box(w, w.cursor_row, w.cursor_col, g_ops.left_int, g_ops.right_int, frames, say_attribute());
  return kHandlerNext;
}

// TYPE (76): file name 1, flag-word bit 0x04 TO PRINTER.  The file is looked
// for by its name, then in the directory chosen by CD.  CR, LF comes first,
// then each line in pieces of at most 99 characters, each followed by CR, LF,
// in the SAY attribute.
HandlerResult type_statement() {
  if (g_clauses.flag_word & 0x04) statement_not_available("TYPE TO PRINTER");
  const char* name = g_clauses.file_name_1;
  int error = 0;
  kor::win::File in = kor::win::File::open(name, kor::win::FileAccess::Read, error);
  if (!in.is_open() && (error == kor::win::kDosFileNotFound || error == kor::win::kDosPathNotFound))
    in = kor::win::File::open(in_chosen_directory(name), kor::win::FileAccess::Read, error);
  if (!in.is_open()) raise_error(file_error_number(error, kor::win::FileOperation::Open));
  const int16_t attribute = say_attribute();
  auto put = [attribute](const std::string& s) { output_text_in(s.data(), s.size(), attribute); };
  put("\r\n");
  std::string piece;
  bool pending = false;  // piece holds text of a line not yet ended
  char buf[4096];
  // The file is shown as long as it was when TYPE began: a file that the
  // output itself lengthens (the SET ALTERNATE file) would never end.
  int64_t left = in.size();
  if (left < 0) raise_error(file_error_number(in.error(), kor::win::FileOperation::Read));
  while (left > 0) {
    const int64_t n = in.read(buf, static_cast<size_t>(std::min<int64_t>(left, sizeof buf)));
    if (n < 0) raise_error(file_error_number(in.error(), kor::win::FileOperation::Read));
    if (n == 0) break;
    left -= n;
    for (int64_t i = 0; i < n; ++i) {
      const char ch = buf[i];
      if (ch == '\n') {
        if (!piece.empty() && piece.back() == '\r') piece.pop_back();
        put(piece + "\r\n");
        piece.clear();
        pending = false;
        continue;
      }
      if (piece.size() == kTypePiece && !(ch == '\r')) {
        put(piece + "\r\n");
        piece.clear();
      }
      piece += ch;
      pending = true;
    }
  }
  if (pending) {
    if (!piece.empty() && piece.back() == '\r') piece.pop_back();
    put(piece + "\r\n");
  }
  return kHandlerNext;
}

// CENTER(text, row, left, right, slot): a text object (kind 9, id -1, drawn
// with a transparent background in the SAY attribute) centred between two
// columns in the font of the slot (1 to 15; other values 0, the window's
// font), or across the client width when right is 0 or left of left.  No
// grid margin.  The result is the empty text.
void fn_center_in_window() {
  int slot = pop_integer();
  const int right = pop_integer();
  const int left = pop_integer();
  const int row = pop_integer();
  const std::string text = pop_as_text();
  if (slot < 1 || slot > 15) slot = 0;
  TextWindow& w = current_output_window();
  const std::shared_ptr<kor::win::Font> font = slot ? kor::win::slot_font(slot) : nullptr;
  const int text_width = font ? font->text_width(text) : static_cast<int>(text.size()) * w.char_width;
  const int cw = w.char_width;
  int x;
  if (right == 0 || right < left) {
    // The client area: the visible columns and the margin on both sides.
    const int client_width = w.visible_cols * cw + 2 * kor::win::kGridMargin;
    x = (client_width - text_width) / 2;
  } else {
    x = left * cw + (right * cw - left * cw - text_width) / 2;
  }
  const int y = row * w.line_height;
  auto clip = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
  ScreenObject o;
  o.id = -1;
  o.kind = kObjectFontText;
  o.left = clip(x);
  o.top = clip(y);
  o.right = clip(x + text_width);
  o.bottom = clip(y + w.line_height);
  o.count = clip(static_cast<int>(text.size()));
  o.style = static_cast<int16_t>(slot);
  o.attribute = say_attribute();
  o.text = text;
  w.objects.push_back(std::move(o));
  char* empty = kor::interp::new_string_temp();
  empty[0] = '\0';
  kor::interp::push_string(empty);
}

void fn_row() {
  push_integer(static_cast<int16_t>(cursor_copy_row()));
}
void fn_col() {
  push_integer(static_cast<int16_t>(cursor_copy_col()));
}
void fn_iscolor() {
  push_logical(g_colours.colour_display);
}
void fn_sayvideo() {
  push_integer(say_attribute());
}
void fn_getvideo() {
  push_integer(enhanced_attribute());
}
// The video mode of the text screen this console stands for: 3, 80 x 25
// colour text.
void fn_disptype() {
  push_integer(3);
}

}  // namespace

void register_drawing_statements() {
  set_statement_handler(op::kBox, box_statement);
  set_statement_handler(op::kType, type_statement);
  set_colour_option_handler(colour_option);
  kor::interp::g_message_setting = message_setting;
}

void register_console_functions() {
  using namespace kor::expr;
  set_function_body(fn::kRow, fn_row);
  set_function_body(fn::kCol, fn_col);
  set_function_body(fn::kIscolor, fn_iscolor);
  set_function_body(fn::kSayvideo, fn_sayvideo);
  set_function_body(fn::kGetvideo, fn_getvideo);
  set_function_body(fn::kDisptype, fn_disptype);
  g_center_in_window = fn_center_in_window;
}

}  // namespace kor::ui
