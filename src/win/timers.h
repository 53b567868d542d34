// Timers: each asks for WM_TIMER to be delivered to a window every so many
// milliseconds.  The message queue asks for due timers when nothing is
// posted; a timer that has fallen behind delivers one message, not many.
#pragma once
#include <cstdint>
#include <optional>

#include "win/message.h"

namespace kor::win {

// Starts (or restarts) timer id of a window; returns id, or 0 when the
// period is not positive.
unsigned set_timer(Hwnd hwnd, unsigned id, unsigned milliseconds, uint32_t now);
bool kill_timer(Hwnd hwnd, unsigned id);
// Removes every timer of a window (when it is destroyed).
void kill_window_timers(Hwnd hwnd);

// The next timer message due at `now`, and its next time set.
std::optional<Msg> take_due_timer(uint32_t now);
// Milliseconds until the next timer is due (0 when one is due), or nothing
// when there are no timers.
std::optional<uint32_t> time_to_next_timer(uint32_t now);

}  // namespace kor::win
