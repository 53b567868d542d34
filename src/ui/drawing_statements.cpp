// Boxes drawn by @ r1, c1 TO r2, c2, TYPE, and the console's query
// functions: ROW, COL, ISCOLOR, SAYVIDEO, GETVIDEO and DISPTYPE.
//
// The box record (opcode 88) follows @ r1, c1 (opcode 71), which has moved
// the cursor to the top-left corner: the stack holds r2 and c2 (c2 on top),
// the flag word the number of frames (0 means 1; DOUBLE gives 2).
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
  for (;;) {
    const int64_t n = in.read(buf, sizeof buf);
    if (n < 0) raise_error(file_error_number(in.error(), kor::win::FileOperation::Read));
    if (n == 0) break;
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
}

}  // namespace kor::ui
