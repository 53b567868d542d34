/*
 * Keeps posted messages and input in two queues and quit as a flag, and produces paint and timer
 * messages only when asked. The presenter feeds input in through the post_*_input calls while
 * wait_message waits in it. get_message alternates between taking and waiting; peek_message polls
 * the presenter once at most. All state is global and unlocked, so it belongs to one thread.
 */
#include "win/message_queue.h"

#include <cstdlib>
#include <deque>

#include "win/clock.h"
#include "win/presenter.h"
#include "win/system_metrics.h"
#include "win/timers.h"
#include "win/window.h"

namespace kor::win {

namespace {

// Limited by g_capacity; g_input has no limit.
std::deque<Msg> g_posted;
std::deque<Msg> g_input;
size_t g_capacity = 8;
bool g_quit = false;
int g_quit_code = 0;
Point g_mouse;

// The last button press, for double clicks.
struct LastPress {
  Hwnd hwnd = 0;
  unsigned message = 0;
  uint32_t time = 0;
  Point pt;
};
LastPress g_last_press;

Msg make(Hwnd hwnd, unsigned message, WParam wparam, LParam lparam) {
  Msg m;
  m.hwnd = hwnd;
  m.message = message;
  m.wparam = wparam;
  m.lparam = lparam;
  m.time = message_clock();
  m.pt = g_mouse;
  return m;
}

// 0 when there is neither a focus nor an active window; the key is then dropped.
Hwnd keyboard_target() {
  if (Hwnd f = get_focus(); f && is_window(f)) return f;
  return get_active_window();
}

bool take_ready(Msg& m, bool remove) {
  if (!g_posted.empty()) {
    m = g_posted.front();
    if (remove) g_posted.pop_front();
    return true;
  }
  if (g_quit) {
    m = make(0, kWmQuit, static_cast<WParam>(g_quit_code), 0);
    if (remove) g_quit = false;
    return true;
  }
  if (!g_input.empty()) {
    m = g_input.front();
    if (remove) g_input.pop_front();
    return true;
  }
  // Paint and timer messages are made on the spot and stored nowhere, so a mere look does not
  // report them.
  if (!remove) return false;
  if (Hwnd h = window_needing_paint()) {
    m = make(h, kWmPaint, 0, 0);
    return true;
  }
  if (auto t = take_due_timer(message_clock())) {
    m = *t;
    return true;
  }
  return false;
}

// Must cover the same sources as take_ready: if it missed one, get_message would go on waiting
// with a message at hand.
bool ready() {
  return !g_posted.empty() || g_quit || !g_input.empty() || window_needing_paint() ||
         time_to_next_timer(message_clock()) == std::optional<uint32_t>(0);
}

}  // namespace

std::function<void()> g_before_present;

uint32_t message_clock() {
  return tick_count();
}

// Accepts 1 to 120. A change discards the posted messages but keeps input and a pending quit.
bool set_message_queue(int size) {
  if (size < 1 || size > 120) return false;
  g_capacity = static_cast<size_t>(size);
  g_posted.clear();
  return true;
}

bool post_message(Hwnd hwnd, unsigned message, WParam wparam, LParam lparam) {
  if (g_posted.size() >= g_capacity) return false;
  g_posted.push_back(make(hwnd, message, wparam, lparam));
  return true;
}

// A flag, not an entry, so it cannot fail on a full queue, and messages posted earlier are still
// delivered first. A second call replaces the code.
void post_quit_message(int exit_code) {
  g_quit = true;
  g_quit_code = exit_code;
}

void post_key_input(unsigned message, WParam virtual_key, LParam key_data) {
  if (Hwnd h = keyboard_target()) g_input.push_back(make(h, message, virtual_key, key_data));
}

void post_char_input(unsigned message, uint8_t ch, LParam key_data) {
  if (Hwnd h = keyboard_target()) g_input.push_back(make(h, message, ch, key_data));
}

void post_mouse_input(unsigned message, Point screen, WParam key_flags) {
  // Noted even if no window is hit, as later messages carry this position.
  g_mouse = screen;
  Hwnd h = get_capture();
  if (!h) h = window_from_point(screen);
  if (!h) return;
  const bool press = message == kWmLButtonDown || message == kWmRButtonDown || message == kWmMButtonDown;
  const uint32_t now = message_clock();
  if (press) {
    const WindowClass* cls = find_class(get_class_name(h));
    const bool doubles = cls && (cls->style & kCsDblClks);
    const int span_x = get_system_metrics(kSmCxDoubleClk) / 2,
              span_y = get_system_metrics(kSmCyDoubleClk) / 2;
    // The unsigned difference stays right when the tick count wraps. The same window and the same
    // button are required.
    if (doubles && g_last_press.hwnd == h && g_last_press.message == message &&
        now - g_last_press.time <= kDoubleClickTime && std::abs(screen.x - g_last_press.pt.x) <= span_x &&
        std::abs(screen.y - g_last_press.pt.y) <= span_y) {
      message += 2;  // the double-click message follows the button-up one
      // Forgotten, so a third quick press counts as a single one again.
      g_last_press = {};
    } else {
      g_last_press = {h, message, now, screen};
    }
  }
  const Point c = screen_to_client(h, screen);
  g_input.push_back(make(h, message, key_flags, make_lparam(c.x, c.y)));
}

bool get_message(Msg& m) {
  while (!take_ready(m, true)) {
    if (!wait_message(-1)) {
      // No more input will come: a presenter without a display.  The
      // caller learns it from a null message.
      m = make(0, kWmNull, 0, 0);
      return true;
    }
  }
  return m.message != kWmQuit;
}

bool peek_message(Msg& m, bool remove) {
  if (take_ready(m, remove)) return true;
  presenter().wait_for_input(0);
  return take_ready(m, remove);
}

bool wait_message(int timeout_ms) {
  // Runs before the check because bringing windows up to date may itself make a message ready.
  if (g_before_present) g_before_present();
  if (ready()) return true;
  presenter().present();
  const uint32_t start = message_clock();
  for (;;) {
    int wait = timeout_ms;
    if (auto t = time_to_next_timer(message_clock())) {
      const int until_timer = static_cast<int>(*t);
      // Wakes for the next timer if that comes sooner: a limit of 500 with a timer due in 200
      // waits 200.
      if (wait < 0 || until_timer < wait) wait = until_timer;
    }
    const bool got = presenter().wait_for_input(wait);
    if (ready()) return true;
    if (!got && !presenter().has_display()) return false;
    if (timeout_ms >= 0 && static_cast<int>(message_clock() - start) >= timeout_ms) return false;
  }
}

int queued_message_count() {
  return static_cast<int>(g_posted.size() + g_input.size());
}

// The queue size and the last mouse position are kept.
void reset_message_queue() {
  g_posted.clear();
  g_input.clear();
  g_quit = false;
  g_quit_code = 0;
  g_last_press = {};
}

}  // namespace kor::win
