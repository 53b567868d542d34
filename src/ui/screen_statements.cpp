// The console statements beyond text and boxes: DIR, the line statement,
// the font slots (selecting one, SET FONT), the mouse cursor shapes and the
// scrolling text regions.
//
// Operands (the operand written last is on top of the stack):
//   DIR (148)            the skeleton; flag-word bit 0x10: file name 1 is a
//                        directory to change to for the listing
//   line (185)           row, column of the end point; flag word the
//                        thickness (0 means 1, -1 dotted)
//   font slot (178)      second word the slot
//   settings 25          second word the cursor number
//   settings 30          slot, face, size, style letters (SET FONT)
//   settings 47          second word -1: all regions removed; otherwise
//                        text, r1, c1, r2, c2, and a non-zero second word
//                        defines the region
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "ui/console.h"
#include "ui/events.h"
#include "ui/scroll_regions.h"
#include "win/cursor.h"
#include "win/dos_path.h"
#include "win/font_slots.h"
#include "win/window.h"

namespace kor::ui {

using namespace kor::interp;

namespace {

// --- DIR ---------------------------------------------------------------------------

inline constexpr int kDirColumnWidth = 17;
inline constexpr size_t kDirNameLength = 13;
inline constexpr int kEscapeKey = 27;

// The names of the files a skeleton matches, without their directory, as
// many characters as the listing shows.
std::vector<std::string> dir_names(const std::string& skeleton) {
  std::vector<std::string> names;
  for (const std::string& full : kor::win::find_matching(skeleton.empty() ? "*.*" : skeleton)) {
    const size_t slash = full.find_last_of("\\:");
    std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    if (name.empty() || name[0] == '.') continue;  // hidden on the host
    if (name.size() > kDirNameLength) name.resize(kDirNameLength);
    names.push_back(std::move(name));
  }
  return names;
}

// Writes the names in columns 17 characters wide (a column is used while
// column + 34 < visible columns), row after row from the cursor row.  A full
// window waits for a key: Esc ends the listing, any other key clears the
// window and the listing goes on at the top.  A cursor row that holds
// output before the cursor is left to it: the listing starts on the next.
void list_names(const std::vector<std::string>& names) {
  const int16_t attribute = say_attribute();
  TextWindow& w = current_output_window();
  // Text already on the cursor row stays: the listing then starts below it.
  int row = w.cursor_row + (w.cursor_col > 0 ? 1 : 0);
  int col = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    if (row >= w.visible_rows - 1) {
      static constexpr std::string_view kMore = "\nEine Taste fuer weiter......";
      output_text_in(kMore.data(), kMore.size(), attribute);
      const int key = wait_for_key_event().value_or(0);
      if (key == kEscapeKey) return;
      clear_output_window();
      row = 0;
    }
    move_output_position(row, col);
    output_text_in(names[i].data(), names[i].size(), attribute);
    col += kDirColumnWidth;
    if (col + 2 * kDirColumnWidth >= w.visible_cols) {
      col = 0;
      ++row;
    }
  }
  if (col != 0) ++row;
  if (row < w.buffer_rows) move_output_position(row, 0);
}

// Changes the current directory for a while and back again.
class DirectoryChange {
 public:
  explicit DirectoryChange(const char* dir) : before_(kor::win::current_directory()) {
    // A directory that cannot be entered is the error CD gives.
    if (kor::win::change_directory(dir) != 0) raise_error(kBadPath);
  }
  ~DirectoryChange() { kor::win::change_directory(before_); }
  DirectoryChange(const DirectoryChange&) = delete;
  DirectoryChange& operator=(const DirectoryChange&) = delete;

 private:
  std::string before_;
};

HandlerResult dir_statement() {
  const std::string skeleton = pop_as_text();
  std::vector<std::string> names;
  if (g_clauses.flag_word & 0x10) {
    const char* dir = g_clauses.file_name_1;
    DirectoryChange in(dir);
    // A directory on another drive: the skeleton is looked for there.
    const bool other_drive = dir[0] && dir[1] == ':' && !(skeleton.size() > 1 && skeleton[1] == ':');
    names = dir_names(other_drive ? std::string(dir, 2) + (skeleton.empty() ? "*.*" : skeleton) : skeleton);
  } else {
    names = dir_names(skeleton);
  }
  list_names(names);
  return kHandlerNext;
}

// --- Lines and font slots ------------------------------------------------------

HandlerResult line_statement() {
  pop_two_integers();
  const int thickness = g_clauses.flag_word == 0 ? 1 : g_clauses.flag_word;
  TextWindow& w = current_output_window();
  kor::win::add_line(w, w.cursor_row, w.cursor_col, g_ops.left_int, g_ops.right_int,
                     thickness < -1 ? 1 : thickness, say_attribute());
  return kHandlerNext;
}

HandlerResult font_slot_statement() {
  select_font_slot(g_clauses.second_word);
  return kHandlerNext;
}

// SET FONT n TO face, size, style.
void set_font() {
  const std::string style = pop_as_text();
  const int points = pop_integer();
  const std::string face = pop_as_text();
  const int slot = pop_integer();
  if (!kor::win::define_font_slot(slot, face, points, style)) return;
  if (slot == 0 && g_console_font_changed) g_console_font_changed();
}

}  // namespace

// --- Mouse cursor --------------------------------------------------------------

void select_mouse_cursor(int number) {
  static constexpr const char* kNamed[] = {"Finger", "Hand",  "Another", "Help", "IBeam", "Box",
                                           "Check",  "Radio", "Money",   "Size", "Move"};
  if (number == 14 || number == 15) {
    kor::win::show_cursor(number == 14);
    return;
  }
  int cursor = kor::win::kCursorArrow;
  if (number == 1)
    cursor = kor::win::kCursorCross;
  else if (number == 2)
    cursor = kor::win::kCursorWait;
  else if (number >= 3 && number <= 13)
    cursor = kor::win::load_cursor(kNamed[number - 3]);
  kor::win::set_cursor(cursor);
  if (const kor::win::Hwnd main = kor::win::get_main_window()) kor::win::set_class_cursor(main, cursor);
}

namespace {

// --- Scrolling text regions ------------------------------------------------------

void scrolling_region_setting(int operand) {
  if (operand == -1) {
    remove_scrolling_regions();
    return;
  }
  pop_two_integers();
  const int r2 = g_ops.left_int, c2 = g_ops.right_int;
  pop_two_integers();
  const int r1 = g_ops.left_int, c1 = g_ops.right_int;
  const std::string text = pop_as_text();
  if (operand == 0) return;
  std::vector<ScrollItem> items;
  const int error = parse_scroll_items(text, items);
  if (error) raise_error(error);
  add_scrolling_region(current_output_window(), r1, c1, r2, c2, std::move(items), standard_attribute());
}

void console_setting(int flag, int operand) {
  switch (flag) {
    case 25: select_mouse_cursor(operand); break;
    case 30: set_font(); break;
    case 47: scrolling_region_setting(operand); break;
    default: break;
  }
}

}  // namespace

void register_screen_statements() {
  set_statement_handler(op::kDir, dir_statement);
  set_statement_handler(op::kLine, line_statement);
  set_statement_handler(op::kFontSlot, font_slot_statement);
  kor::interp::g_console_setting = console_setting;
}

}  // namespace kor::ui
