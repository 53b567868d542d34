// The main window: its class, its creation at the size the screen allows,
// its window procedure (KORRUNWNDPROC), and the painting of the console
// into it.
#pragma once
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

// The private abort message: ends the run with "Abgebrochen ".
inline constexpr unsigned kWmPrivateAbort = kor::win::kWmUser + 0x20;

// Pumps the message queue for the input queue (input_queue.h): with wait
// set, until a key is queued or no more input can come.
bool pump_messages_for_input(bool wait);
// The same for the event wait (ui/events.h): waits at most timeout_ms (-1:
// no limit, 0: not at all) for input; true when some is queued.
bool await_input_for_events(int timeout_ms);

}  // namespace kor::host
