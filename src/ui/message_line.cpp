// The message line (SET MESSAGE).
//
// The message row is SET option 42: -2 (the last visible row) at start, -1
// the window caption, otherwise a row of the console, clamped to the last
// visible row.  A message on a row is centred: length min(text length,
// visible columns - 1), start column (visible columns - length) / 2; its
// cells are cleared and the text is written in the SAY attribute without
// moving the cursor.  Erasing clears those cells with the standard attribute,
// or gives the caption back.
#include <algorithm>
#include <cstring>
#include <string>

#include "interp/interpreter.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "ui/console.h"

namespace kor::ui {

std::function<std::string()> g_get_caption;
std::function<void(const std::string&)> g_set_caption;

namespace {

struct MessageLine {
  bool shown = false;
  bool in_caption = false;
  int row = 0, col = 0, length = 0;
  std::string saved_caption;
};
MessageLine g_message;

}  // namespace

void erase_message() {
  if (!g_message.shown) return;
  if (g_message.in_caption) {
    if (g_set_caption) g_set_caption(g_message.saved_caption);
  } else if (g_message.length > 0) {
    clear_row_part(console(), g_message.row, g_message.col, g_message.col + g_message.length - 1,
                   standard_attribute());
  }
  g_message = MessageLine{};
}

void show_message(const std::string& text, int16_t attribute) {
  const int row = kor::interp::set_value(kor::interp::kSetMessageRow);
  if (row == -1) {
    if (g_message.shown && !g_message.in_caption) erase_message();
    if (!g_message.shown)
      g_message.saved_caption = g_get_caption ? g_get_caption().substr(0, 80) : std::string();
    if (g_set_caption) g_set_caption(text);
    g_message.shown = true;
    g_message.in_caption = true;
    return;
  }
  erase_message();
  TextWindow& w = console();
  const int last = w.visible_rows - 1;
  const int r = (row < 0 || row > last) ? last : row;
  const int length = std::max(0, std::min<int>(static_cast<int>(text.size()), w.visible_cols - 1));
  const int col = (w.visible_cols - length) / 2;
  if (length > 0) {
    clear_row_part(w, r, col, col + length - 1, standard_attribute());
    const int16_t keep_row = w.cursor_row, keep_col = w.cursor_col;
    if (kor::win::place_cursor(w, r, col))
      kor::win::write_cells(w, text.data(), static_cast<size_t>(length), attribute);
    w.cursor_row = keep_row;
    w.cursor_col = keep_col;
  }
  g_message.shown = true;
  g_message.row = r;
  g_message.col = col;
  g_message.length = length;
}

void message_setting(int operand) {
  using namespace kor::interp;
  if (operand == 0) {
    erase_message();
    return;
  }
  if (stack_top().kind == kCharacter) {
    show_message(pop_as_text(), say_attribute());
    return;
  }
  g_set.value[kSetMessageRow] = pop_integer();
}

void reset_message_line() {
  g_message = MessageLine{};
}

}  // namespace kor::ui
