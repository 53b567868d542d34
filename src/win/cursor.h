// Mouse cursors: the system shapes and the named shapes the run-time
// system carries.  The presenter shows the current one.
#pragma once
#include <string>

namespace kor::win {

enum Cursor : int {
  kCursorNone = 0,
  kCursorArrow = 1,
  kCursorCross,
  kCursorWait,
  kCursorIBeam,
  kCursorSizeAll,
  kCursorNo,
  kCursorHand,
  kCursorHelp,
};

// A named cursor ("Finger", "Hand", "Help", "IBeam", "Move", ...): the
// system shape closest to it; kCursorArrow for names it does not know.
int load_cursor(const std::string& name);
// Makes a cursor current; returns the one before.
int set_cursor(int cursor);
int current_cursor();
// The display count: the cursor shows while it is 0 or more.
int show_cursor(bool show);
bool cursor_shown();

}  // namespace kor::win
