// Long operations and the window messages.
//
// Index and sort builds, packing and copying call yield_step between their
// steps: while yielding is on (SET YIELD, option 51; off at start) the
// window messages that have arrived are handled there (painting, moving,
// activation), except that menu and control commands, scroll-bar actions
// and the close command are refused with a beep: the operation cannot be
// interrupted from the window.  Listings (LIST, REPORT FORM, LABEL FORM)
// call listing_step instead, which also stops the output when Esc is the
// next key typed.
#pragma once
#include <functional>

namespace kor::interp {

void yield_step();
// The yield, then true when the user stopped the output: Esc was the next
// key queued (it is taken).
bool listing_step();

// Handles the window messages of a yield: installed by the host.
extern std::function<void()> g_yield_to_messages;

}  // namespace kor::interp
