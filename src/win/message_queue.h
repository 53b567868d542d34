// The message queue of the run-time system's one thread.
//
// Sent messages (send_message of window.h) call the window procedure at
// once and never wait in the queue.  get_message and peek_message take, in
// this order:
//   1. posted messages (post_message), oldest first; at most the queue's
//      size are held, a post beyond it fails;
//   2. the quit message once post_quit_message was called;
//   3. input messages (keyboard and mouse, from the presenter), oldest
//      first;
//   4. WM_PAINT for a window with an invalid area;
//   5. WM_TIMER for a due timer.
// With nothing to take, get_message shows the screen and waits in the
// presenter for input (or the next timer): a waiting program blocks, it
// never spins.
#pragma once
#include <cstdint>
#include <functional>

#include "win/message.h"

namespace kor::win {

// The number of posted messages held (8 until changed).
bool set_message_queue(int size);

bool post_message(Hwnd hwnd, unsigned message, WParam wparam = 0, LParam lparam = 0);
void post_quit_message(int exit_code);

// Input from the presenter.  Keyboard messages go to the focus window (the
// active window when none has the focus); mouse messages (positions in
// screen pixels) to the window that captured the mouse or the one under the
// pointer, with the position made client-relative, and a second press
// within the double-click time and span becomes a double click for classes
// with kCsDblClks.
void post_key_input(unsigned message, WParam virtual_key, LParam key_data);
void post_char_input(unsigned message, uint8_t ch, LParam key_data);
void post_mouse_input(unsigned message, Point screen, WParam key_flags);

// False on WM_QUIT (the quit message is taken).  When the presenter can
// bring no more input (the headless presenter with nothing to take), the
// message is WM_NULL for no window.
bool get_message(Msg& m);
// A message when one can be taken without waiting; with remove false it
// stays (posted and input messages only).
bool peek_message(Msg& m, bool remove = true);
// Waits until a message can be taken or timeout_ms have passed (-1: no
// limit); false when the time ran out or the presenter has no more input.
bool wait_message(int timeout_ms);

// Posted and input messages waiting.
int queued_message_count();
// Every message, the quit flag and the double-click memory forgotten.
void reset_message_queue();

// Runs before the screen is shown (a wait begins, the screen is written to
// a file): the run-time system brings its windows up to date here.
extern std::function<void()> g_before_present;

// The tick count of the clock the queue and the timers use.
uint32_t message_clock();

}  // namespace kor::win
