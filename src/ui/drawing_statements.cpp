// Boxes drawn by @ r1, c1 TO r2, c2 and the console's query functions:
// ROW, COL, ISCOLOR, SAYVIDEO, GETVIDEO and DISPTYPE.
//
// The box record (opcode 88) follows @ r1, c1 (opcode 71), which has moved
// the cursor to the top-left corner: the stack holds r2 and c2 (c2 on top),
// the flag word the number of frames (0 means 1; DOUBLE gives 2).
#include "expr/function_dispatch.h"
#include "expr/function_signatures.h"
#include "interp/interpreter.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "ui/console.h"

namespace kor::ui {

using namespace kor::interp;

namespace {

HandlerResult box_statement() {
  pop_two_integers();
  const int frames = g_clauses.flag_word == 0 ? 1 : g_clauses.flag_word;
  TextWindow& w = current_output_window();
  kor::win::add_box(w, w.cursor_row, w.cursor_col, g_ops.left_int, g_ops.right_int, frames, say_attribute());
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
  set_colour_option_handler(colour_option);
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
