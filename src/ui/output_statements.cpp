// Statement handlers of the console: ? / ??, @ row, col, @ ... SAY, the
// clearing forms, BEEP and SET ALTERNATE TO.
//
// The ? / ?? record (opcode 69; ? puts opcode 134 before it for the leading
// CR, LF).  For each item in program order four stack entries, then the
// flag word:
//
//   entry          kind                       meaning
//   AT column      Integer (or Numeric)       -1 when the item has none
//   width          Integer (or Numeric)       0 when none
//   decimals       Integer (or Numeric)       -1 when none
//   expression     Expression (kind 10)       the item, evaluated in order
//   flag word      (item 45)                  the number of items n
//
// so the handler finds 4n entries with the last item's expression on top.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expr/number_format.h"
#include "expr/picture.h"
#include "interp/chosen_directory.h"
#include "interp/display.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "ui/console.h"
#include "ui/events.h"
#include "ui/prompt_statements.h"
#include "ui/read_statements.h"
#include "win/dos_path.h"

namespace kor::ui {

using namespace kor::interp;

namespace {

// Wrapped items of one list that still have chunks to print.
inline constexpr size_t kMaxWrappedItems = 50;

struct ListItem {
  int column = -1;
  int width = 0;
  int decimals = -1;
  const uint16_t* block = nullptr;
};

struct WrappedItem {
  int column = 0;
  std::vector<std::string> chunks;
  size_t next = 1;  // the first chunk is printed with the item
};

void put(std::string_view s) {
  output_text(s.data(), s.size());
}

void new_line() {
  put("\r\n");
}

void pad_to_column(int column) {
  const int now = output_column();
  if (column > now) put(std::string(static_cast<size_t>(column - now), ' '));
}

// Columns, widths and decimals beyond the longest text count as that.
int entry_integer(const Value& v) {
  if (v.kind == kInteger) return v.i;
  if (v.kind == kNumeric) {
    if (!(v.num > -kMaxText)) return -1;
    if (!(v.num < kMaxText)) return kMaxText;
    return static_cast<int>(v.num);
  }
  raise_error(kor::interp::kCorruptCode);
}

// Takes the 4n entries of the list off the stack before anything is
// evaluated (evaluating pushes above them).
std::vector<ListItem> take_list_items(int n) {
  if (n < 0 || 4 * n > stack_depth()) raise_error(kor::interp::kCorruptCode);
  const int base = stack_depth() - 4 * n;
  std::vector<ListItem> items(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    const Value* e = &g_stack.slots[base + 4 * k];
    if (e[3].kind != kExpression || !e[3].block) raise_error(kor::interp::kCorruptCode);
    items[k] = ListItem{entry_integer(e[0]), entry_integer(e[1]), entry_integer(e[2]), e[3].block};
  }
  set_stack_depth(base);
  return items;
}

std::string number_text(double x, const ListItem& item) {
  char out[kMaxText + 2];
  if (item.decimals >= 0) {
    const int width = item.width > 0 ? item.width : kor::expr::default_display_width;
    format_number(out, x, width, item.decimals);
  } else if (item.width > 0) {
    format_number(out, x, item.width, set_value(kSetDecimals));
  } else {
    format_number_for_display(out, x);
  }
  return out;
}

std::string trim_right(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Prints one item at the output position; returns the chunks still to come
// when the item was wrapped.
std::vector<std::string> print_item(const Value& v, const ListItem& item) {
  switch (v.kind) {
    case kPicture: statement_not_available("picture output");
    case kCharacter:
    case kMemo: {
      if (!v.str) raise_error(kor::interp::kNoText);
      const int width = item.width > 0 ? item.width : set_value(kSetMemoWidth);
      std::string text = v.str;
      if (v.kind == kCharacter) {
        std::string trimmed = trim_right(text);
        if (static_cast<int>(trimmed.size()) <= width) {
          put(text);
          return {};
        }
        text = std::move(trimmed);
      }
      std::vector<std::string> chunks = wrap_chunks(text, width);
      if (!chunks.empty()) put(chunks.front());
      return chunks;
    }
    case kInteger: put(number_text(v.i, item)); return {};
    case kNumeric: put(number_text(v.num, item)); return {};
    default: put(value_to_text(v)); return {};
  }
}

HandlerResult output_list_statement() {
  const std::vector<ListItem> items = take_list_items(g_clauses.flag_word);
  std::vector<WrappedItem> wrapped;
  for (size_t k = 0; k < items.size(); ++k) {
    const ListItem& item = items[k];
    if (item.column >= 0) pad_to_column(item.column);
    const Value v = *evaluate_expression(item.block, true);
    // Numbers are shown with the width and decimals of what the item read.
    g_interp.width = g_interp.block_width;
    g_interp.decimals = g_interp.block_decimals;
    const int column = output_column();
    std::vector<std::string> chunks = print_item(v, item);
    if (chunks.size() > 1 && wrapped.size() < kMaxWrappedItems) {
      wrapped.push_back(WrappedItem{column, std::move(chunks), 1});
    }
    if (k + 1 < items.size()) put(" ");
  }
  auto has_more = [](const WrappedItem& w) { return w.next < w.chunks.size(); };
  while (std::any_of(wrapped.begin(), wrapped.end(), has_more)) {
    new_line();
    for (WrappedItem& w : wrapped) {
      if (!has_more(w)) continue;
      pad_to_column(w.column);
      put(w.chunks[w.next++]);
    }
  }
  return kHandlerNext;
}

HandlerResult new_line_statement() {
  new_line();
  return kHandlerNext;
}

HandlerResult at_position_statement() {
  pop_two_integers();
  move_output_position(g_ops.left_int, g_ops.right_int);
  return kHandlerNext;
}

// The settings a picture reads, from the running statement.
kor::expr::PictureSettings statement_picture_settings() {
  kor::expr::PictureSettings s;
  s.set_decimals = set_value(kSetDecimals);
  s.trim_zeros = set_value(kSetTrimZeros) != 0;
  s.number_shape = kor::expr::NumberShape{g_interp.width, g_interp.decimals};
  s.date_format = kor::expr::DateFormat{set_value(kSetDateStyle), set_value(kSetCentury) != 0};
  return s;
}

// @ ... SAY expr [PICTURE p]: flag word bit 0x01, the picture in text
// buffer A.
HandlerResult say_statement() {
  const bool with_picture = (g_clauses.flag_word & 0x01) != 0;
  if (stack_top().kind == kPicture) statement_not_available("picture output");
  if (with_picture) {
    const Value v = pop_raw();
    switch (v.kind) {
      case kInteger:
      case kLogical:
      case kDate:
      case kNumeric: break;
      case kCharacter:
      case kMemo:
        if (!v.str) raise_error(kor::interp::kNoText);
        break;
      default: raise_error(kor::interp::kCorruptCode);
    }
    const std::string text =
        kor::expr::format_with_picture(v, g_clauses.text_a, statement_picture_settings());
    output_text_in(text.data(), std::min<size_t>(text.size(), kMaxText), say_attribute());
    return kHandlerNext;
  }
  const char* text = pop_as_text();
  output_text_in(text, std::strlen(text), say_attribute());
  return kHandlerNext;
}

HandlerResult clear_to_end_of_row_statement() {
  TextWindow& w = current_output_window();
  clear_row_part(w, w.cursor_row, w.cursor_col, w.horizontal_offset + w.visible_cols - 1,
                 standard_attribute());
  return kHandlerNext;
}

HandlerResult clear_to_end_statement() {
  clear_to_end_of_window(current_output_window(), standard_attribute());
  return kHandlerNext;
}

HandlerResult clear_to_statement() {
  pop_two_integers();
  TextWindow& w = current_output_window();
  clear_region(w, w.cursor_row, w.cursor_col, g_ops.left_int, g_ops.right_int);
  return kHandlerNext;
}

HandlerResult clear_screen_statement() {
  clear_output_window();
  return kHandlerNext;
}

HandlerResult beep_statement() {
  beep();
  return kHandlerNext;
}

HandlerResult set_alternate_to_statement() {
  const char* name = g_clauses.file_name_1;
  if (!*name) {
    close_alternate();
    return kHandlerNext;
  }
  // With a directory chosen by the change-directory statement, a name
  // without one of its own is created there.
  const std::string path = kor::win::host_path_for_create(kor::interp::in_chosen_directory(name));
  if (path.empty() || !open_alternate(path)) raise_error(kor::interp::kAlternateNotOpened);
  return kHandlerNext;
}

}  // namespace

std::vector<std::string> wrap_chunks(std::string_view text, int width) {
  const size_t w = static_cast<size_t>(std::max(width, 1));
  std::vector<std::string> chunks;
  auto add = [&chunks](std::string_view chunk) {
    const size_t last = chunk.find_last_not_of(' ');
    chunks.emplace_back(chunk.substr(0, last == std::string_view::npos ? 0 : last + 1));
  };
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos == text.size()) break;
    const std::string_view rest = text.substr(pos);
    const size_t brk = rest.find_first_of("\r\n");
    if (brk != std::string_view::npos && brk <= w) {
      add(rest.substr(0, brk));
      const bool pair = rest[brk] == '\r' && brk + 1 < rest.size() && rest[brk + 1] == '\n';
      pos += brk + (pair ? 2 : 1);
      continue;
    }
    if (rest.size() <= w) {
      add(rest);
      break;
    }
    // A blank at position w (right after a full chunk) ends the chunk too.
    const size_t blank = rest.substr(0, w + 1).find_last_of(' ');
    const size_t len = (blank != std::string_view::npos) ? blank : w;
    add(rest.substr(0, len));
    pos += len;
  }
  return chunks;
}

void register_console_statements() {
  set_statement_handler(op::kOutputList, output_list_statement);
  set_statement_handler(op::kNewLine, new_line_statement);
  set_statement_handler(op::kAtPosition, at_position_statement);
  set_statement_handler(op::kSay, say_statement);
  set_statement_handler(op::kClearToEndOfRow, clear_to_end_of_row_statement);
  set_statement_handler(op::kClearToEnd, clear_to_end_statement);
  set_statement_handler(op::kClearTo, clear_to_statement);
  set_statement_handler(op::kClearScreen, clear_screen_statement);
  set_statement_handler(op::kClearScreenAlias, clear_screen_statement);
  set_statement_handler(op::kBeep, beep_statement);
  set_statement_handler(op::kSetAlternateTo, set_alternate_to_statement);
  register_prompt_statements();
  register_read_statements();
}

void install_console_sink() {
  ConsoleSink sink;
  sink.output = [](const char* text, size_t len) { output_text(text, len); };
  sink.message = [](const char* text) { write_message_text(text); };
  sink.clear_output_window = [] { kor::ui::clear_output_window(); };
  sink.release_get_list = [] { kor::ui::release_get_list(); };
  sink.close_alternate = [] { kor::ui::close_alternate(); };
  sink.wait_key = [] { return wait_for_key_event().value_or(0); };
  sink.window_rows = [] { return static_cast<int>(current_output_window().visible_rows); };
  set_console_sink(std::move(sink));
}

}  // namespace kor::ui
