// The main window: its class, its creation at the size the screen allows,
// its window procedure (KORRUNWNDPROC), and the painting of the console
// into it.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "win/message.h"

namespace kor::host {

// The instance handle whose decimal form ends every class name.
inline constexpr int kInstanceHandle = 1;

// Registers the main window's class ("kvMainW1"), creates the window sized
// for the screen and the system font's cell, fits it to the console grid,
// shows it and gives it the focus; installs the painting of the console
// before each wait.  Returns the window, 0 when it cannot be made.
kor::win::Hwnd create_main_window(const std::string& caption);
kor::win::Hwnd main_window();
// The character cell as measured from the system fixed font: width =
// average character width, height = height + external leading + 1.  The
// main window is sized from it.
int cell_width();
int cell_height();
// Gives the console the cell of its font (the OEM font when IBMFONT is on,
// the system font otherwise), measured the same way.
void apply_console_metrics();

// The key code of a key going down (virtual key, Shift and Ctrl, Alt from
// the key state) by the rules of win/key_translation.h; nothing for the
// keys whose character message brings them.
std::optional<int> key_code_for_key_down(int virtual_key, bool shift, bool ctrl);

// The window procedure of the main window.
kor::win::LResult KORRUNWNDPROC(kor::win::Hwnd hwnd, unsigned message, kor::win::WParam wparam,
                                kor::win::LParam lparam);

// The private messages the window procedures post for the event layer
// (and the abort message, which ends the run with "Abgebrochen ").
inline constexpr unsigned kWmPrivateAbort = kor::win::kWmUser + 0x20;
inline constexpr unsigned kWmPrivateCommand = kor::win::kWmUser + 0x21;
inline constexpr unsigned kWmPrivateClose = kor::win::kWmUser + 0x22;
inline constexpr unsigned kWmPrivateHScroll = kor::win::kWmUser + 0x23;
inline constexpr unsigned kWmPrivateVScroll = kor::win::kWmUser + 0x24;
inline constexpr unsigned kWmPrivateMoved = kor::win::kWmUser + 0x25;
inline constexpr unsigned kWmPrivateSized = kor::win::kWmUser + 0x26;
inline constexpr unsigned kWmPrivateClick = kor::win::kWmUser + 0x27;
inline constexpr unsigned kWmPrivateHelpModeOn = kor::win::kWmUser + 0x28;
inline constexpr unsigned kWmPrivateHelpModeOff = kor::win::kWmUser + 0x29;

// Bit 0x01 of the event mask (SET EVENTMSK): the program takes the close
// of the main window as an event instead of being asked "Programm
// verlassen".
inline constexpr int kEventMaskClose = 0x01;

// What the main window procedure asks of the layers above it.  An empty
// function does nothing.  The menus, DDE and the help
// system are reached only through here.
struct MainWindowHooks {
  std::function<bool()> long_operation_dispatching;                     // a long operation is yielding now
  std::function<void(kor::win::Hwnd, bool enabled)> system_close_item;  // gray/enable Close
  std::function<void(kor::win::Hwnd)> update_menu_items;                // on WM_INITMENU
  std::function<void()> end_dde;                                        // ends every DDE conversation
  std::function<void(const std::string& file, const std::string& keyword)> open_help;
};
MainWindowHooks& main_window_hooks();

// Help-cursor mode (set and cleared by the private help-mode messages).
bool help_cursor_mode();
// The last scroll code of a scroll message (neither 5 nor 8); -1 before any.
int last_scroll_code();
// The window the program writes to: the main window until the program
// opens windows of its own.
kor::win::Hwnd current_output_window();
// Forgets the main window and the state of its procedure (for tests).
void reset_main_window_state();

// The yield of a long operation (interp/long_operation.h): handles the
// window messages that have arrived, refusing commands, scroll-bar actions
// and the close command with a beep; the display is brought up to date.
void yield_to_messages();

// Pumps the message queue for the input queue (input_queue.h): with wait
// set, until a key is queued or no more input can come.
bool pump_messages_for_input(bool wait);
// The same for the event wait (ui/events.h): waits at most timeout_ms (-1:
// no limit, 0: not at all) for input; true when some is queued.
bool await_input_for_events(int timeout_ms);

}  // namespace kor::host
