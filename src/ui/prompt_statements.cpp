/*
 * Reads a typed line or a single key in the current output window and stores the answer in a
 * variable. The statement handlers meet in prompt_statement, which takes the operands from
 * g_clauses and either waits for one key or has edit_field_on_console edit a blank field. That
 * loop passes keys from the event wait to a FieldEditor and redraws after each one. It leaves the
 * way the edit ended in g_field_edit, so a caller must look at abandoned before it uses the
 * returned buffer.
 */
#include "ui/prompt_statements.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "expr/date_math.h"
#include "expr/number_format.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/set_options.h"
#include "interp/value.h"
#include "interp/variables.h"
#include "ui/console.h"
#include "ui/events.h"
#include "win/input_queue.h"

namespace kor::ui {

FieldEditState g_field_edit;

void reset_field_editing() {
  // Restores the member defaults, so insert mode comes back on even if it was switched off before.
  g_field_edit = FieldEditState{};
}

namespace {

using namespace kor::interp;

constexpr int kWaitStatement = 2;
constexpr int kInputStatement = 1;
constexpr int16_t kPromptGiven = 0x01;
constexpr int16_t kStoreResult = 0x02;

kor::expr::DateFormat current_date_format() {
  return kor::expr::DateFormat{set_value(kSetDateStyle), set_value(kSetCentury) != 0};
}

void draw_field(TextWindow& w, int row, int col, const std::string& buffer, int scroll, int width,
                int16_t attribute) {
  // substr throws when its start lies past the end, so the offset is held to the buffer size. With
  // buffer ABCDEFGH and scroll 3, width 4 shows DEFG and width 6 shows DEFGH plus one blank, which
  // wipes what stood in that cell.
  std::string shown = buffer.substr(std::min<std::size_t>(static_cast<std::size_t>(scroll), buffer.size()));
  shown.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
  write_text(w, row, col, shown.data(), shown.size(), attribute);
}

std::string trim_right(std::string_view s) {
  const std::size_t last = s.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1));
}

std::string trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return trim_right(s.substr(first));
}

void store(VariableRecord* rec, const Value& v) {
  if (!rec) return;
  if (const int error = assign_value(*rec, v)) raise_error(error);
}

void store_text(VariableRecord* rec, const std::string& text) {
  Value v;
  v.kind = kCharacter;
  // The value only points into text, which has to outlive the call to store.
  v.str = text.c_str();
  store(rec, v);
}

// INPUT: the entry's kind is taken from its text.
void store_entry(VariableRecord* rec, const std::string& entry) {
  // store accepts null by itself, but the branch for an empty entry writes width and decimals
  // through rec.
  if (!rec) return;
  Value v;
  const kor::expr::DateFormat format = current_date_format();
  // An empty entry becomes the number 0, one digit wide. Leaving here also means entry[0] below
  // has a character to read.
  if (entry.empty()) {
    v.kind = kNumeric;
    v.num = 0;
    store(rec, v);
    rec->width = 1;
    rec->decimals = 0;
    return;
  }
  switch (kor::expr::classify_text(entry, format)) {
    case kor::expr::TextKind::logical: {
      const char c = entry[0];
      v.kind = kLogical;
      v.i = (c == 'T' || c == 't' || c == 'Y' || c == 'y') ? 1 : 0;
      break;
    }
    case kor::expr::TextKind::date:
      v.kind = kDate;
      v.date = kor::expr::read_date_text(entry, format).day;
      break;
    // Returns instead of breaking, because v was never filled and the final store would put it
    // over the text.
    case kor::expr::TextKind::character: store_text(rec, entry); return;
    case kor::expr::TextKind::numeric:
      v.kind = kNumeric;
      v.num = kor::expr::parse_number(entry);
      break;
  }
  store(rec, v);
}

// The events that end a field's edit as an exit key would; any other event
// abandons the edit.
bool ends_edit(int kind) {
  return kind == event::kMenu || kind == event::kActivate || kind == event::kGetClick ||
         kind == event::kControl || kind == event::kMouseClick;
}

void write_prompt(const char* text) {
  const std::string line = std::string("\r\n") + text;
  output_text_in(line.data(), line.size(), say_attribute());
}

HandlerResult wait_for_key(bool prompt, const char* text, VariableRecord* target) {
  if (prompt) {
    write_prompt(text);
  } else {
    static constexpr std::string_view kWaitText = "\nEine Taste fuer weiter......";
    output_text_in(kWaitText.data(), kWaitText.size(), say_attribute());
  }
  // The event wait: a key becomes the last key; another event ends the
  // wait with a blank.
  const int code = wait_for_key_event().value_or(0);
  g_field_edit.last_key = g_events.last_key;
  if (target) {
    // Only codes 1 to 255 fit a character: 65 stores A, 300 stores a blank. The stored text is one
    // character long either way.
    const char c = (code >= 1 && code <= 255) ? static_cast<char>(code) : ' ';
    store_text(target, std::string(1, c));
  }
  return kHandlerNext;
}

HandlerResult prompt_statement(int kind) {
  const int16_t second = g_clauses.second_word;
  // Copied before any wait, since key procedures run inside the event wait and their statements
  // can use g_clauses too.
  const std::string prompt = g_clauses.text_b;
  // Null when the bit is off or the list is empty; the answer is still read, then dropped by the
  // store functions.
  VariableRecord* target =
      (second & kStoreResult) && !g_clauses.variable_list.empty() ? g_clauses.variable_list.front() : nullptr;
  if (kind == kWaitStatement) return wait_for_key(second & kPromptGiven, prompt.c_str(), target);

  if (second & kPromptGiven) write_prompt(prompt.c_str());
  TextWindow& w = current_output_window();
  const int row = w.cursor_row;
  const int col = w.cursor_col;
  // With no horizontal offset, 80 columns and the cursor in column 10, the field is 69 wide. The
  // floor of 0 matters because a negative width would turn into a huge string length below.
  const int width = std::max(w.horizontal_offset + w.visible_cols - col - 1, 0);
  GetLayout layout;
  layout.display_width = width;
  const GetVariable var{kCharacter, width, 0};
  const std::string buffer =
      edit_field_on_console(row, col, var, layout, std::string(width, ' '), say_attribute(), say_attribute());
  // The variable keeps its old value and the program goes on with the next statement.
  if (g_field_edit.abandoned) return kHandlerNext;
  const std::string typed = trim_right(buffer);
  set_cursor(w, row, col + static_cast<int>(typed.size()));
  if (kind == kInputStatement)
    store_entry(target, trim(typed));
  else
    store_text(target, typed);
  return kHandlerNext;
}

HandlerResult accept_statement() {
  return prompt_statement(g_clauses.flag_word);
}

HandlerResult input_statement() {
  return prompt_statement(kInputStatement);
}

}  // namespace

std::string edit_field_on_console(int row, int col, const GetVariable& var, const GetLayout& layout,
                                  std::string buffer, int16_t edit_attribute, int16_t display_attribute) {
  TextWindow& w = current_output_window();
  const int width = layout.display_width;
  FieldEditor editor(var, layout, std::move(buffer), g_field_edit.insert_mode, set_value(kSetConfirm) != 0);
  int end_event = 0;
  g_field_edit.abandoned = false;
  for (;;) {
    draw_field(w, row, col, editor.buffer(), editor.scroll(), width, edit_attribute);
    // The cursor counts from the start of the buffer, the caret from the visible part: column 10,
    // cursor 25 and scroll 20 give column 15.
    set_cursor(w, row, col + editor.cursor() - editor.scroll());
    if (editor.ended()) break;
    // Keys through the event wait (key procedures run there).
    const std::optional<int> code = wait_for_key_event();
    if (code) {
      if (editor.key(*code) == KeyResult::refused) beep();
      continue;
    }
    end_event = g_events.event_kind;
    if (ends_edit(end_event)) break;
    // Left at once: the field stays as it is shown, nothing is finished.
    g_field_edit.end_event = end_event;
    g_field_edit.last_key = editor.exit_key();
    g_field_edit.abandoned = true;
    return editor.buffer();
  }
  g_field_edit.end_event = end_event;
  g_field_edit.last_key = editor.exit_key();
  if (!end_event) g_events.last_key = editor.exit_key();
  if (editor.filled() && set_value(kSetBell)) beep();
  // Drawn from offset 0, so a field that scrolled during the edit shows its beginning again.
  std::string finished = finish_buffer(var, layout, editor.buffer());
  draw_field(w, row, col, finished, 0, width, display_attribute);
  return finished;
}

void register_prompt_statements() {
  set_statement_handler(op::kAccept, accept_statement);
  set_statement_handler(op::kInput, input_statement);
}

}  // namespace kor::ui
