// The caret: one per system, owned by a window, a block that the
// presenter shows inverted over the window's pixels.  It does not blink,
// so that what is shown is the same from one moment to the next.  Hidden
// while the hide count is above zero; a new caret starts hidden.
#pragma once
#include <optional>

#include "win/geometry.h"
#include "win/message.h"

namespace kor::win {

// A width or height of 0 takes the default (width 1, the height of the
// system font's cell).
bool create_caret(Hwnd owner, int width, int height);
bool destroy_caret();
bool set_caret_pos(int x, int y);  // client pixels of the owner
Point get_caret_pos();
bool show_caret(Hwnd hwnd);
bool hide_caret(Hwnd hwnd);
Hwnd caret_owner();
// Where the caret shows in the owner's client pixels, when it is shown.
std::optional<Rect> caret_rect();
// Forgets the caret of a window being destroyed.
void forget_caret_of(Hwnd hwnd);

}  // namespace kor::win
