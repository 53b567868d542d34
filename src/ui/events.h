// Keyboard, mouse and event input: the program's view of the input queue.
//
// Keys reach the program as key codes (win/key_translation.h); clicks,
// and later menu choices, control notifications and window moves, as
// events of a kind:
//    1 a key was read            7 a scroll-bar action
//    2 a menu command            10 a mouse click (button down)
//    3 a click activated a       12 a window was moved
//      user window               13 a window was resized
//    4 a click in a GET field    14 printing cancelled
//    5 a window close request    15 a double click
//    6 a control notification
// The event mask (SET EVENTMSK, option 47, 30 at start) enables them:
// 0x01 close and abort, 0x02 menu commands, 0x04 mouse clicks, 0x10 a click
// on a GET ends READ, 0x20 moves, 0x40 sizes, 0x80 activation.
//
// Key procedures: Esc and F1 .. F10 with a procedure bound (ON ESCAPE, ON
// KEY) are consumed by the key read, which runs the procedure (the cursor
// kept) and reads as 0; not inside a key procedure already.
//
// Without a display the input is the --keys script; a poll or a timed wait
// that finds nothing queued returns at once and counts as an empty poll
// (win/input_queue.h), a blocking wait with nothing queued ends the run as
// input exhausted.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace kor::ui {

namespace event {
inline constexpr int kNone = -1;
inline constexpr int kKey = 1;
inline constexpr int kMenu = 2;
inline constexpr int kActivate = 3;
inline constexpr int kGetClick = 4;
inline constexpr int kClose = 5;
inline constexpr int kControl = 6;
inline constexpr int kScroll = 7;
inline constexpr int kMouseClick = 10;
inline constexpr int kMoved = 12;
inline constexpr int kSized = 13;
inline constexpr int kPrintCancelled = 14;
inline constexpr int kDoubleClick = 15;
}  // namespace event

namespace mask {
inline constexpr int kClose = 0x01;
inline constexpr int kMenu = 0x02;
inline constexpr int kMouse = 0x04;
inline constexpr int kGetClick = 0x10;
inline constexpr int kMoved = 0x20;
inline constexpr int kSized = 0x40;
inline constexpr int kActivate = 0x80;
}  // namespace mask

struct EventState {
  int last_key = 0;      // the key that ended the last wait (LASTKEY)
  int event_kind = 0;    // the kind of the last event (EVENT), -1 while waiting
  int keystrokes = 0;    // keys delivered by the blocking wait (KEYSTROKES)
  int mouse_button = 0;  // 0 released, 1 pressed in the current output window, 2 elsewhere
  int mouse_row = 0;     // cell of the last click, in the clicked window
  int mouse_col = 0;
  int mouse_y = 0;  // pixel of the last click
  int mouse_x = 0;
  int menu_pad = 0;  // of the last menu event
  int menu_item = 0;
  int scroll_bar = 0;  // of the last scroll event
  int scroll_action = 0;
  int scroll_position = 0;
  int clicked_get = 0;           // the GET (1-based) of the last click inside a field of the running READ
  std::string button_text;       // of the last push button pressed (BUTTON)
  bool read_updated = false;     // the last READ changed data (READKEY adds 256)
  bool release_pending = false;  // the button of the last click goes up next
  bool in_key_procedure = false;
};
extern EventState g_events;

// A presenter with a display waits here up to timeout_ms (-1: no limit) for
// input to reach the queue; false when none came.  Empty without a display:
// the script is all the input there is.
extern std::function<bool(int timeout_ms)> g_await_input;

// With a display, while scrolling text regions are defined, the blocking
// wait wakes every kIdleStepMs when no input came and calls this (installed
// by the host: the regions advance by one pixel).
inline constexpr int kIdleStepMs = 20;
extern std::function<void()> g_idle_step;

// Turns a pixel of the screen into one of the console's client area (the
// main window's place on the screen); empty: the two are the same.
extern std::function<void(int& x, int& y)> g_screen_to_console;

// A fresh state for a new run.
void reset_events();

// Non-blocking read: the next key's code, 0 when none is queued or the key
// was consumed (a key procedure ran).  Does not change the last key.
int read_key();
// The code of the next queued key without taking it; 0 when none.
int peek_key_code();
// The blocking wait: the kind of the event that ended it; a key event
// stores the key as last key and counts a keystroke.
int wait_event();
// One non-blocking pass of the same wait: the kind, or -1.
int check_event();
// The blocking wait until a key: its code, also the last key.  Other
// events that end the wait give nullopt (the kind is in event_kind).
std::optional<int> wait_for_key_event();

// INKEY([seconds]): no argument polls once; 0 waits for a key; 1 .. 600
// waits up to that many seconds; others poll once.  The code translated
// by inkey_code.
int inkey(std::optional<double> seconds);

// The translations of INKEY and READKEY.
int inkey_code(int key);
int readkey_code(int key, bool read_updated);

// The mouse position of a click at a pixel of the current output window.
void set_mouse_position(int x, int y);

// INKEY, NEXTKEY, LASTKEY, READKEY, KEYSTROKES, CHKKEY, EVENT, CHKEVENT,
// MOUSE, ISMOUSE, MROW, MCOL and BUTTON.
void register_event_functions();

}  // namespace kor::ui
