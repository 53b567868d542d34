#include "ui/events.h"

#include <chrono>
#include <cstring>
#include <functional>

#include "expr/function_dispatch.h"
#include "expr/function_signatures.h"
#include "interp/interpreter.h"
#include "interp/key_bindings.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "ui/console.h"
#include "ui/read_statements.h"
#include "ui/scroll_regions.h"
#include "win/grid_paint.h"
#include "win/input_queue.h"
#include "win/message_box.h"
#include "win/window.h"

namespace kor::ui {

EventState g_events;
std::function<bool(int timeout_ms)> g_await_input;
std::function<void(int& x, int& y)> g_screen_to_console;
std::function<void()> g_idle_step;

namespace {

using kor::win::InputItem;
using kor::win::InputKind;
using kor::win::MouseAction;

using kor::win::kGridMargin;  // the text area's margin in the client area

// An answer met where a key is read: OK, Yes, Retry and Ignore as Enter,
// Cancel, No and Abort as Esc.
int answer_as_key(int id) {
  using namespace kor::win;
  return (id == kIdCancel || id == kIdNo || id == kIdAbort) ? key::kEsc : key::kEnter;
}

int event_mask() {
  return kor::interp::set_value(kor::interp::kSetEventMask);
}

// The button of the last click goes up: the position stays, the state
// becomes released.
void settle_release() {
  if (!g_events.release_pending) return;
  g_events.release_pending = false;
  g_events.mouse_button = 0;
}

// A click: a pixel of the screen, or a console cell (its centre pixel),
// the button down in the current output window.  The event kind it gives,
// else 0: a click inside a field of the running READ remembers that GET and
// is a GET click when the mask lets GET clicks through (else nothing);
// any other click is a mouse click when mouse events are enabled.
int take_click(const InputItem& item) {
  const TextWindow& c = console();
  int x = item.x, y = item.y;
  if (item.pixel) {
    if (g_screen_to_console) g_screen_to_console(x, y);
  } else {
    x = kGridMargin + item.x * c.char_width + c.char_width / 2;
    y = kGridMargin + item.y * c.line_height + c.line_height / 2;
  }
  g_events.mouse_button = 1;
  g_events.release_pending = true;
  set_mouse_position(x, y);
  if (const int get = read_get_at(g_events.mouse_row, g_events.mouse_col)) {
    g_events.clicked_get = get;
    return (event_mask() & mask::kGetClick) ? event::kGetClick : 0;
  }
  if (!(event_mask() & mask::kMouse)) return 0;
  return item.code == static_cast<int>(MouseAction::double_click) ? event::kDoubleClick : event::kMouseClick;
}

// The window position of a moved or sized window, as the mouse position.
void take_window_position(const InputItem& item) {
  int x = static_cast<int16_t>(item.lparam & 0xFFFF), y = static_cast<int16_t>((item.lparam >> 16) & 0xFFFF);
  if (kor::win::is_window(item.hwnd)) {
    const kor::win::Rect r = kor::win::get_window_rect(item.hwnd);
    x = r.left;
    y = r.top;
  }
  set_mouse_position(x, y);
}

// An event of a window (a message its procedure re-posted): the kind it
// gives, 0 when the wait lets it pass.
int take_window_event(const InputItem& item) {
  using kor::win::WindowEvent;
  const int m = event_mask();
  switch (static_cast<WindowEvent>(item.code)) {
    case WindowEvent::close: return event::kClose;
    case WindowEvent::command: {
      const int id = static_cast<int>(item.wparam & 0xFFFF);
      if (item.lparam == 0) {
        // A menu command: an event when menu events are enabled.
        if (!(m & mask::kMenu)) return 0;
        g_events.menu_pad = id / 100;
        g_events.menu_item = id % 100;
        return event::kMenu;
      }
      // A control's notification (the control in the low word, the code in
      // the high word): a button pressed gives its text.
      constexpr long kButtonClicked = 0;
      if (((item.lparam >> 16) & 0xFFFF) != kButtonClicked) return 0;
      std::string text = kor::win::get_window_text(static_cast<kor::win::Hwnd>(item.lparam & 0xFFFF));
      if (text.size() > 62) text.resize(62);
      g_events.button_text = text;
      return event::kControl;
    }
    case WindowEvent::hscroll:
    case WindowEvent::vscroll: {
      // Scroll codes 0 line up .. 4 thumb position are the actions 1 .. 5;
      // the end of scrolling (8) repeats the action before it.
      constexpr int kScrollEnd = 8;
      const int code = static_cast<int>(item.wparam & 0xFFFF);
      if (code != kScrollEnd) g_events.scroll_action = code + 1;
      g_events.scroll_bar = static_cast<WindowEvent>(item.code) == WindowEvent::vscroll ? 2 : 1;
      g_events.scroll_position = static_cast<int16_t>(item.lparam & 0xFFFF);
      return event::kScroll;
    }
    case WindowEvent::moved:
      if (!(m & mask::kMoved)) return 0;
      take_window_position(item);
      return event::kMoved;
    case WindowEvent::sized:
      if (!(m & mask::kSized)) return 0;
      take_window_position(item);
      return event::kSized;
    default: return 0;
  }
}

// Runs the procedure bound to Esc or F1 .. F10; true when the key was
// consumed so.
bool run_key_procedure(int code) {
  using kor::interp::g_bindings;
  if (g_events.in_key_procedure) return false;
  uint16_t entry = 0;
  if (code == kor::win::key::kEsc)
    entry = g_bindings.escape;
  else if (code >= kor::win::key::kF1 && code <= kor::win::key::kF1 + 9)
    entry = g_bindings.function_keys[code - kor::win::key::kF1];
  if (!entry) return false;
  TextWindow& w = current_output_window();
  const int row = w.cursor_row, col = w.cursor_col;
  struct Guard {
    ~Guard() { g_events.in_key_procedure = false; }
  } guard;
  g_events.in_key_procedure = true;
  kor::interp::run_procedure_nested(entry);
  set_cursor(w, row, col);
  return true;
}

// The next key of the queue: nullopt when none is queued, 0 when the key
// was consumed.  Clicks ahead of it are taken on the way (their position
// kept, no event); window events stay for the event wait.
std::optional<int> take_key() {
  settle_release();
  for (int i = 0;;) {
    std::optional<InputItem> item = kor::win::peek_item_at(i);
    if (!item) return std::nullopt;
    if (item->kind == InputKind::window) {
      ++i;
      continue;
    }
    kor::win::drop_item_at(i);
    if (item->kind == InputKind::mouse) {
      take_click(*item);
      settle_release();
      continue;
    }
    const int code = item->kind == InputKind::key ? item->code : answer_as_key(item->code);
    if (run_key_procedure(code)) return 0;
    return code;
  }
}

// Waits up to timeout_ms (-1 without limit) for input to arrive; false when
// none came (no display: the script is all there is).
bool await_input(int timeout_ms) {
  return g_await_input && g_await_input(timeout_ms);
}

// A poll that found nothing queued: with a display the presenter brings in
// what has arrived (true when something did); without one the empty poll
// counts.
bool fetch_arrived_input() {
  if (g_await_input) return g_await_input(0);
  kor::win::note_empty_poll();
  return false;
}

// One loop of the wait, blocking or not.
int event_loop(bool blocking) {
  g_events.event_kind = event::kNone;
  settle_release();
  for (;;) {
    std::optional<InputItem> item = kor::win::peek_item();
    if (!item) {
      if (!blocking) {
        if (fetch_arrived_input()) continue;
        return event::kNone;
      }
      if (g_await_input && g_idle_step && scrolling_regions_active()) {
        if (!await_input(kIdleStepMs)) g_idle_step();
        continue;
      }
      if (!await_input(-1)) kor::win::input_exhausted();
      continue;
    }
    if (item->kind == InputKind::mouse) {
      kor::win::drop_item();
      if (const int kind = take_click(*item)) return g_events.event_kind = kind;
      settle_release();  // dispatched; the wait goes on
      continue;
    }
    if (item->kind == InputKind::window) {
      kor::win::drop_item();
      if (const int kind = take_window_event(*item)) return g_events.event_kind = kind;
      continue;  // swallowed
    }
    g_events.event_kind = event::kKey;
    const std::optional<int> code = take_key();
    if (code && *code) {
      if (blocking) ++g_events.keystrokes;
      g_events.last_key = *code;
      return event::kKey;
    }
    g_events.event_kind = event::kNone;
  }
}

}  // namespace

void reset_events() {
  g_events = EventState{};
}

void set_mouse_position(int x, int y) {
  const TextWindow& w = current_output_window();
  g_events.mouse_x = x;
  g_events.mouse_y = y;
  g_events.mouse_col = (x - kGridMargin) / (w.char_width > 0 ? w.char_width : 1) + w.horizontal_offset;
  g_events.mouse_row = (y - kGridMargin) / (w.line_height > 0 ? w.line_height : 1);
}

int read_key() {
  std::optional<int> code = take_key();
  if (!code && fetch_arrived_input()) code = take_key();
  return code.value_or(0);
}

int peek_key_code() {
  settle_release();
  // Clicks ahead of the next key are taken on the way, as the key read
  // does; window events stay.
  for (int i = 0;;) {
    std::optional<InputItem> item = kor::win::peek_item_at(i);
    if (!item) {
      if (fetch_arrived_input()) continue;
      return 0;
    }
    if (item->kind == InputKind::key) return item->code;
    if (item->kind == InputKind::answer) return answer_as_key(item->code);
    if (item->kind == InputKind::window) {
      ++i;
      continue;
    }
    kor::win::drop_item_at(i);
    take_click(*item);
    settle_release();
  }
}

int wait_event() {
  return event_loop(true);
}

int check_event() {
  return event_loop(false);
}

std::optional<int> wait_for_key_event() {
  if (wait_event() != event::kKey) return std::nullopt;
  return g_events.last_key;
}

int inkey(std::optional<double> seconds) {
  if (!seconds || *seconds < 0 || *seconds > 600) return inkey_code(read_key());
  // 0 waits up to 32000 seconds.
  const double limit = *seconds == 0 ? 32000 : *seconds;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
  for (;;) {
    const std::optional<int> code = take_key();
    if (code && *code) return inkey_code(*code);
    if (code) continue;  // a key procedure ran: the wait goes on
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    if (g_await_input) {
      // Scrolling text regions advance while nothing comes.
      const bool idle_steps = g_idle_step && scrolling_regions_active() && left.count() > kIdleStepMs;
      if (!g_await_input(idle_steps ? kIdleStepMs : static_cast<int>(left.count())) && idle_steps)
        g_idle_step();
      continue;  // the deadline is looked at again
    }
    // No input can come: a wait without a limit has nothing to wait for,
    // a timed one runs out at once.
    if (*seconds == 0) kor::win::input_exhausted();
    kor::win::note_empty_poll();
    return 0;
  }
}

int inkey_code(int key) {
  using namespace kor::win::key;
  switch (key) {
    case kHome: return 1;
    case kUp: return 5;
    case kPgUp: return 18;
    case kLeft: return 19;
    case kRight: return 4;
    case kEnd: return 6;
    case kDown: return 24;
    case kPgDn: return 3;
    case kIns: return 22;
    case kDel: return 7;
    case kCtrlPgUp: return 31;
    case kCtrlLeft: return 26;
    case kCtrlRight: return 2;
    case kCtrlEnd: return 23;
    case kCtrlPgDn: return 30;
    default: return key;
  }
}

int readkey_code(int key, bool read_updated) {
  using namespace kor::win::key;
  int code = key;
  switch (key) {
    case 1: code = 2; break;
    case 3:
    case kPgDn: code = 7; break;
    case 4:
    case 12: code = 1; break;
    case 5:
    case 11: code = 4; break;
    case 6: code = 3; break;
    case 8:
    case 19: code = 0; break;
    case 10:
    case 24: code = 5; break;
    case 13: code = 15; break;
    case 17:
    case kEsc: code = 12; break;
    case 18:
    case kPgUp: code = 6; break;
    case 23: code = 14; break;
    case kCtrlHome: code = 33; break;
    case kCtrlPgUp: code = 34; break;
    case kCtrlEnd: code = 270; break;
    case kCtrlPgDn: code = 35; break;
    default: break;
  }
  if (read_updated && code != 12) code += 256;
  return code;
}

namespace {

using namespace kor::interp;

// The optional argument of a function with a count: nullopt when absent.
std::optional<double> optional_number() {
  const int count = pop_integer();
  if (count < 1) return std::nullopt;
  return pop_number();
}

// Key codes, kinds, cells and pixels are 16-bit integers.
void push_code(int v) {
  push_integer(static_cast<int16_t>(v));
}

void push_text(const std::string& s) {
  char* out = new_string_temp();
  const size_t n = s.size() > static_cast<size_t>(kMaxText) ? kMaxText : s.size();
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
  push_string(out);
}

void fn_inkey() {
  const std::optional<double> seconds = optional_number();
  push_code(inkey(seconds));
}
void fn_nextkey() {
  push_code(peek_key_code());
}
void fn_lastkey() {
  push_code(g_events.last_key);
}
void fn_readkey() {
  push_code(readkey_code(g_events.last_key, g_events.read_updated));
}
// KEYSTROKES([n]): the count; with an argument the count becomes n (the
// count before is returned).
void fn_keystrokes() {
  const std::optional<double> n = optional_number();
  const int count = g_events.keystrokes;
  if (n) g_events.keystrokes = static_cast<int>(*n);
  push_code(count);
}
void fn_chkkey() {
  push_logical(read_key() != 0);
}
void fn_event() {
  push_code(g_events.event_kind);
}
void fn_chkevent() {
  push_code(check_event());
}
// MOUSE(): whether a button is down (the state as a Logical).
void fn_mouse() {
  push_logical(g_events.mouse_button != 0);
}
// ISMOUSE(): clicks can always arrive (the script's, or the window's).
void fn_ismouse() {
  push_logical(true);
}
void fn_mrow() {
  const std::optional<double> flag = optional_number();
  push_code(flag && *flag != 0 ? g_events.mouse_y : g_events.mouse_row);
}
void fn_mcol() {
  const std::optional<double> flag = optional_number();
  push_code(flag && *flag != 0 ? g_events.mouse_x : g_events.mouse_col);
}
void fn_button() {
  push_text(g_events.button_text);
}

}  // namespace

void register_event_functions() {
  using kor::expr::set_function_body;
  using namespace kor::expr::fn;
  set_function_body(kInkey, fn_inkey);
  set_function_body(kNextkey, fn_nextkey);
  set_function_body(kLastkey, fn_lastkey);
  set_function_body(kReadkey, fn_readkey);
  set_function_body(kKeystrokes, fn_keystrokes);
  set_function_body(kChkkey, fn_chkkey);
  set_function_body(kEvent, fn_event);
  set_function_body(kChkevent, fn_chkevent);
  set_function_body(kMouse, fn_mouse);
  set_function_body(kIsmouse, fn_ismouse);
  set_function_body(kMrow, fn_mrow);
  set_function_body(kMcol, fn_mcol);
  set_function_body(kButton, fn_button);
}

}  // namespace kor::ui
