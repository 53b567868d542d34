// The presenter with a display: the virtual screen in a desktop window
// through SDL2.  Keys become WM_KEYDOWN / WM_KEYUP with virtual-key codes
// (WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is down) and the keyboard state
// follows them; typed text and the control characters (Enter, Esc, Tab,
// Backspace, Ctrl+letter) become WM_CHAR in the ANSI set; the mouse gives
// WM_MOUSEMOVE and the button messages (double clicks as the message queue
// makes them).  Closing the desktop window is the Close command of the
// active window.  Only what changed on the virtual screen is copied to the
// display.  Waiting blocks in SDL_WaitEventTimeout: a waiting program uses
// no processor time.
#pragma once
#include <memory>

#include "win/presenter.h"

namespace kor::win {

// The SDL presenter, when a display is there: DISPLAY is set and SDL's
// video starts; null otherwise.
std::unique_ptr<Presenter> make_sdl_presenter();

// A message box drawn on the virtual screen and answered with the mouse or
// the keyboard (Enter: the focused button, Esc: Cancel or the only button,
// Tab and the arrows move the focus); the run waits until it is answered.
int modal_message_box(const std::string& text, const std::string& caption, unsigned style);

}  // namespace kor::win
