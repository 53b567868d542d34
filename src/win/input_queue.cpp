/*
 * Turns script text into input items and hands them out to the polls, peeks and waits of the
 * program. One global queue holds two lists, the posted items and the rest of the script, which
 * readers see as a single sequence with the posted items first. Looking at the head can change the
 * queue: a script action that has come to the front is removed and carried out there, and whatever
 * it posts is read next. Taking an item sets the count of empty polls back to zero; when that
 * count reaches its limit, or a blocking wait finds nothing more to come, the input ends with an
 * exception.
 */
#include "win/input_queue.h"

#include <cctype>
#include <deque>
#include <string>

#include "win/message_box.h"

namespace kor::win {

std::function<void(const InputItem&)> g_perform_action;

namespace {

struct NamedItem {
  const char* name;  // lower case
  InputItem item;
};

constexpr InputItem k(int code) {
  return InputItem{InputKind::key, code};
}
constexpr InputItem a(int id) {
  return InputItem{InputKind::answer, id};
}

// Names other than the numbered families (F, Shift+F, Ctrl+F, Ctrl+letter).
const NamedItem kNames[] = {
    {"enter", k(key::kEnter)},
    {"esc", k(key::kEsc)},
    {"escape", k(key::kEsc)},
    {"tab", k(key::kTab)},
    {"backspace", k(key::kBackspace)},
    {"space", k(' ')},
    {"home", k(key::kHome)},
    {"up", k(key::kUp)},
    {"pgup", k(key::kPgUp)},
    {"left", k(key::kLeft)},
    {"right", k(key::kRight)},
    {"end", k(key::kEnd)},
    {"down", k(key::kDown)},
    {"pgdn", k(key::kPgDn)},
    {"ins", k(key::kIns)},
    {"insert", k(key::kIns)},
    {"del", k(key::kDel)},
    {"delete", k(key::kDel)},
    {"shift+tab", k(key::kShiftTab)},
    {"ctrl+enter", k(key::kCtrlEnter)},
    {"ctrl+home", k(key::kCtrlHome)},
    {"ctrl+up", k(key::kCtrlUp)},
    {"ctrl+pgup", k(key::kCtrlPgUp)},
    {"ctrl+left", k(key::kCtrlLeft)},
    {"ctrl+right", k(key::kCtrlRight)},
    {"ctrl+end", k(key::kCtrlEnd)},
    {"ctrl+down", k(key::kCtrlDown)},
    {"ctrl+pgdn", k(key::kCtrlPgDn)},
    {"ok", a(kIdOk)},
    {"cancel", a(kIdCancel)},
    {"abort", a(kIdAbort)},
    {"retry", a(kIdRetry)},
    {"ignore", a(kIdIgnore)},
    {"yes", a(kIdYes)},
    {"no", a(kIdNo)},
};

// "1" .. "16" as a number, else 0.
int function_key_number(std::string_view digits) {
  // A leading zero is refused, so "f01" is no name for F1. Two digits at most keep n below 100, so
  // the sum cannot overflow.
  if (digits.empty() || digits.size() > 2 || digits[0] == '0') return 0;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= 16 ? n : 0;
}

// {Click 3,10}, {DblClick @120,40}: the mouse action, then a cell or a pixel.
std::optional<InputItem> mouse_item(std::string_view text) {
  // The text comes from named_item already in lower case, which is why the words below are
  // compared in lower case only.
  const size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view word = text.substr(0, space);
  MouseAction action;
  if (word == "click")
    action = MouseAction::click;
  else if (word == "dblclick")
    action = MouseAction::double_click;
  else if (word == "rclick")
    action = MouseAction::right_click;
  else
    return std::nullopt;
  // name is a view into rest, so rest must stay alive and unchanged while the numbers are read. "3
  // , 10" is read as "3,10".
  std::string rest;  // the position, blanks left out
  for (char c : text.substr(space + 1))
    if (c != ' ') rest += c;
  std::string_view name = rest;
  InputItem item{InputKind::mouse, static_cast<int>(action)};
  if (!name.empty() && name[0] == '@') {
    item.pixel = true;
    name.remove_prefix(1);
  }
  // Two numbers of at most 5 digits, separated by a comma.
  int values[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    // Five digits keep a value at 99999 or less, well inside an int.
    if (digits == 0 || digits > 5) return std::nullopt;
    for (size_t i = 0; i < digits; ++i) values[k] = values[k] * 10 + (name[i] - '0');
    name.remove_prefix(digits);
    if (k == 0) {
      if (name.empty() || name[0] != ',') return std::nullopt;
      name.remove_prefix(1);
    }
  }
  // Text after the second number, as in "click 3,10,5", makes the whole name unknown.
  if (!name.empty()) return std::nullopt;
  // A cell is written ROW,COL, a pixel @X,Y.
  item.x = item.pixel ? values[0] : values[1];
  // "click 3,10" leaves values {3, 10}, giving x = 10 (column) and y = 3 (row); "click @120,40"
  // gives x = 120 and y = 40.
  item.y = item.pixel ? values[1] : values[0];
  return item;
}

// {Close}, {Size 640,480}, {Move 10,20}, {Menu 203}, {VScroll 1,0}.
std::optional<InputItem> action_item(std::string_view text) {
  if (text == "close") {
    InputItem item{InputKind::action, static_cast<int>(WindowEvent::close)};
    return item;
  }
  const size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view word = text.substr(0, space);
  WindowEvent event;
  int numbers = 2;
  if (word == "size")
    event = WindowEvent::size;
  else if (word == "move")
    event = WindowEvent::move;
  else if (word == "vscroll")
    event = WindowEvent::vscroll;
  else if (word == "hscroll")
    event = WindowEvent::hscroll;
  else if (word == "menu") {
    // The menu command has one number, stored in x: "menu 203" gives x = 203 and y = 0.
    event = WindowEvent::command;
    numbers = 1;
  } else
    return std::nullopt;
  std::string rest;  // blanks left out
  for (char c : text.substr(space + 1))
    if (c != ' ') rest += c;
  std::string_view name = rest;
  int values[2] = {0, 0};
  for (int k = 0; k < numbers; ++k) {
    size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    if (digits == 0 || digits > 5) return std::nullopt;
    for (size_t i = 0; i < digits; ++i) values[k] = values[k] * 10 + (name[i] - '0');
    name.remove_prefix(digits);
    // A comma is demanded only while another number is due, so "menu 203,1" stops at the comma and
    // fails the leftover test below.
    if (k + 1 < numbers) {
      if (name.empty() || name[0] != ',') return std::nullopt;
      name.remove_prefix(1);
    }
  }
  if (!name.empty()) return std::nullopt;
  InputItem item{InputKind::action, static_cast<int>(event)};
  item.x = values[0];
  item.y = values[1];
  return item;
}

std::optional<InputItem> named_item(std::string_view raw) {
  std::string name;
  // tolower is undefined for negative values other than EOF, so a char above 127 has to go through
  // unsigned char first.
  for (char c : raw) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const NamedItem& n : kNames) {
    if (name == n.name) return n.item;
  }
  if (std::optional<InputItem> mouse = mouse_item(name)) return mouse;
  if (std::optional<InputItem> action = action_item(name)) return action;
  std::string_view s = name;
  // Shortens s only on a match, so a failed try leaves the whole name for the next prefix.
  auto strip = [&s](std::string_view prefix) {
    if (s.substr(0, prefix.size()) != prefix) return false;
    s.remove_prefix(prefix.size());
    return true;
  };
  // Must come before the "ctrl+f" prefix: "ctrl+f" is six characters long and gives the letter
  // code 6, while "ctrl+f6" is longer and falls through to the function keys.
  if (s.size() == 6 && s.substr(0, 5) == "ctrl+" && s[5] >= 'a' && s[5] <= 'z') return k(s[5] - 'a' + 1);
  if (strip("shift+f")) {
    const int f = function_key_number(s);
    return f ? std::optional(k(key::kShiftF1 + f - 1)) : std::nullopt;
  }
  if (strip("ctrl+f")) {
    const int f = function_key_number(s);
    // Numbers below 6, and the 0 of a malformed number, give no key. F6 maps to 1555 and F16 to
    // 1565.
    return f >= 6 ? std::optional(k(key::kCtrlF6 + f - 6)) : std::nullopt;
  }
  if (strip("f")) {
    const int f = function_key_number(s);
    return f ? std::optional(k(key::kF1 + f - 1)) : std::nullopt;
  }
  return std::nullopt;
}

struct Queue {
  std::deque<InputItem> posted;  // posted by the program and the window procedures
  std::deque<InputItem> script;
  std::string error;
  int empty_polls = 0;  // empty polls and timed waits in a row
};
Queue g_queue;

// The item i places after the head; null past the end.  A script's action
// is carried out when the reading reaches it (what it causes is posted, so
// it comes before the rest of the script); the reading reaches it once
// nothing but posted items is ahead of it.
const InputItem* item_at(size_t i) {
  // Starts over after each action, because the action may have posted items and so changed what
  // lies at place i.
  for (;;) {
    if (i < g_queue.posted.size()) return &g_queue.posted[i];
    const size_t j = i - g_queue.posted.size();
    if (j >= g_queue.script.size()) return nullptr;
    if (g_queue.script[j].kind != InputKind::action) return &g_queue.script[j];
    // Items ahead of this action are still unread, so it may not run yet, and the look ahead ends
    // here rather than skipping it. With a script of a key and then an action, place 1 gives null
    // until the key is taken.
    if (j != 0) return nullptr;
    // Copied and removed before the call, since the hook may post items or read input itself; an
    // action left at the front would then be carried out again.
    const InputItem action = g_queue.script.front();
    g_queue.script.pop_front();
    g_queue.empty_polls = 0;
    if (g_perform_action) g_perform_action(action);
  }
}

const InputItem* next_item() {
  return item_at(0);
}

// Removes from the list that next_item found its item in, so call it straight after a look, with
// nothing posted in between. On an empty queue it only resets the count.
void drop_next() {
  g_queue.empty_polls = 0;
  if (!g_queue.posted.empty())
    g_queue.posted.pop_front();
  else if (!g_queue.script.empty())
    g_queue.script.pop_front();
}

int answer_as_key(int id) {
  return (id == kIdCancel || id == kIdNo || id == kIdAbort) ? key::kEsc : key::kEnter;
}

}  // namespace

std::function<void()> g_on_input_exhausted;

// Works in one pass over the bytes, and gives either the complete script or an error with no
// items. "ab{Enter}" becomes the keys 97, 98 and 13.
ScriptParse parse_input_script(std::string_view text) {
  ScriptParse out;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '{') {
      // Through unsigned char, bytes above 127 become codes 128 to 255 instead of negative ones.
      out.items.push_back(k(static_cast<unsigned char>(c)));
      ++i;
      continue;
    }
    // Tested before the search for "}", which would otherwise take the second brace as the start
    // of a name.
    if (i + 1 < text.size() && text[i + 1] == '{') {
      out.items.push_back(k('{'));
      i += 2;
      continue;
    }
    const size_t close = text.find('}', i + 1);
    if (close == std::string_view::npos) {
      out.items.clear();
      out.error = "unclosed \"{\" at offset " + std::to_string(i);
      return out;
    }
    const std::string_view name = text.substr(i + 1, close - i - 1);
    std::optional<InputItem> item = named_item(name);
    if (!item) {
      out.items.clear();
      out.error = "unknown key name {" + std::string(name) + "}";
      return out;
    }
    out.items.push_back(*item);
    i = close + 1;
  }
  return out;
}

// The earlier queue is lost even when the text is malformed: the parse then returns no items, so
// both lists end up empty. The error is replaced too, so a good script clears an older message.
bool set_input_script(std::string_view text) {
  ScriptParse p = parse_input_script(text);
  g_queue.posted.clear();
  g_queue.empty_polls = 0;
  g_queue.script.assign(p.items.begin(), p.items.end());
  g_queue.error = std::move(p.error);
  return g_queue.error.empty();
}

const std::string& input_script_error() {
  return g_queue.error;
}

void post_key(int code) {
  g_queue.posted.push_back(k(code));
}

std::function<bool(bool wait)> g_fetch_input;

namespace {

// Asks the presenter only when nothing is queued. What it brings arrives through the queue, so the
// head is looked at again and the hook's result is not needed.
const InputItem* next_item_fetched() {
  const InputItem* next = next_item();
  if (!next && g_fetch_input) {
    g_fetch_input(false);
    next = next_item();
  }
  return next;
}

}  // namespace

// Though it is a query, it carries out script actions standing at the head.
bool has_input_queued() {
  return next_item() != nullptr;
}

bool has_input() {
  return next_item_fetched() != nullptr;
}

std::optional<int> take_answer() {
  const InputItem* next = next_item_fetched();
  if (!next || next->kind != InputKind::answer) return std::nullopt;
  // Copied first, because drop_next destroys the element that next points to.
  const int id = next->code;
  drop_next();
  return id;
}

std::optional<int> peek_key() {
  const InputItem* next = next_item_fetched();
  if (!next || next->kind != InputKind::key) return std::nullopt;
  return next->code;
}

std::optional<int> poll_key() {
  std::optional<int> code = peek_key();
  // peek_key has just brought a key to the head, so this removes that same key. An item of another
  // kind stays queued.
  if (code) drop_next();
  return code;
}

std::optional<InputItem> peek_item() {
  const InputItem* next = next_item_fetched();
  if (!next) return std::nullopt;
  return *next;
}

void drop_item() {
  drop_next();
}

void post_mouse(MouseAction action, int x, int y) {
  g_queue.posted.push_back(InputItem{InputKind::mouse, static_cast<int>(action), x, y, true});
}

void post_window_event(WindowEvent event, int hwnd, unsigned long wparam, long lparam) {
  InputItem item{InputKind::window, static_cast<int>(event)};
  item.hwnd = hwnd;
  item.wparam = wparam;
  item.lparam = lparam;
  g_queue.posted.push_back(item);
}

// Counts script actions not yet carried out as well, so it can exceed the number of items a reader
// will receive.
int queued_item_count() {
  return static_cast<int>(g_queue.posted.size() + g_queue.script.size());
}

std::optional<InputItem> peek_item_at(int i) {
  // Only place 0 asks the presenter for new input; places further on see what is queued already,
  // and a negative place gives nothing.
  if (i == 0) return peek_item();
  const InputItem* item = i > 0 ? item_at(static_cast<size_t>(i)) : nullptr;
  if (!item) return std::nullopt;
  return *item;
}

void drop_item_at(int i) {
  if (i <= 0) return drop_next();
  g_queue.empty_polls = 0;
  // The place runs through both lists: with two posted items, place 3 is script[1]. A place past
  // the end removes nothing.
  const size_t n = static_cast<size_t>(i);
  if (n < g_queue.posted.size())
    g_queue.posted.erase(g_queue.posted.begin() + static_cast<std::ptrdiff_t>(n));
  else if (n - g_queue.posted.size() < g_queue.script.size())
    g_queue.script.erase(g_queue.script.begin() + static_cast<std::ptrdiff_t>(n - g_queue.posted.size()));
}

bool take_key_if_next(int code, bool fetch) {
  // Reads the lists directly instead of through next_item, which would carry out an action at the
  // head. Such an action stays put and the result is false.
  auto head = []() -> const InputItem* {
    if (!g_queue.posted.empty()) return &g_queue.posted.front();
    return g_queue.script.empty() ? nullptr : &g_queue.script.front();
  };
  const InputItem* next = head();
  if (!next && fetch && g_fetch_input) {
    g_fetch_input(false);
    next = head();
  }
  // The kind is compared as well as the code, since codes overlap: a click and Ctrl+A both have
  // code 1.
  if (!next || next->kind != InputKind::key || next->code != code) return false;
  drop_next();
  return true;
}

void carry_out_next_actions() {
  // Only the side effect of the look is wanted. While posted items wait, they are ahead of the
  // script and no action runs.
  item_at(0);
}

void clear_posted_keys() {
  std::erase_if(g_queue.posted, [](const InputItem& item) { return item.kind == InputKind::key; });
}

void input_exhausted() {
  // Reset before the hook, so that a caller that catches the exception starts a new count.
  g_queue.empty_polls = 0;
  if (g_on_input_exhausted) g_on_input_exhausted();
  throw InputExhausted{};
}

void note_empty_poll() {
  // The count is raised before the test: 9,999 empty polls in a row return, and the next one does
  // not.
  if (++g_queue.empty_polls >= kMaxEmptyPolls) input_exhausted();
}

int empty_poll_count() {
  return g_queue.empty_polls;
}

int wait_key() {
  for (;;) {
    // The hook may report success without having queued anything, so the wait goes on until an
    // item appears or no more input can come.
    const InputItem* next = next_item();
    while (!next && g_fetch_input && g_fetch_input(true)) next = next_item();
    if (!next) input_exhausted();
    const InputItem item = *next;
    drop_next();
    // These items are already removed at this point, so a blocking wait loses them for later
    // readers. Actions do not get here, as next_item has carried them out.
    if (item.kind == InputKind::mouse || item.kind == InputKind::window) continue;
    return item.kind == InputKind::key ? item.code : answer_as_key(item.code);
  }
}

}  // namespace kor::win
