// The GET list and READ: @ ... GET (opcode 75) adds an entry at the cursor,
// READ (opcode 77) moves among the entries editing them with the field
// editor, CLEAR GETS (opcode 138, and CLEAR) empties the list; SET
// DELIMITERS TO (opcode 109); and the functions READVAR, GETVAR, GETNO,
// USERSTAT, READEXIT, READINS and UPDATED.
//
// READ flag word: 1 keep the list afterwards, 2 start at the entry whose
// number is the second word, 4 validate every entry before the READ may end.
//
// Navigation by the key that left a field:
//   Enter            next entry; on the last one the READ ends
//   Tab, Down        next entry (the READ ends with READEXIT on)
//   Shift+Tab, Up    previous entry (the READ ends with READEXIT on)
//   Home, End        first, last entry
//   anything else    ends the READ (Esc, PgUp, PgDn, Ctrl+W, F-keys ...)
// A click on a field of the READ (with GET clicks enabled in the event
// mask) leaves the field as a key would and, once it passes its RANGE or
// VALID, moves to the clicked entry; another event that ends the edit (a
// mouse click elsewhere, a menu command ...) ends the READ after the same
// validation.
// Moving past the last entry continues at the first and before the first
// at the last.  A field is stored when it is left, whatever the key; an Esc
// on a field left unchanged ends the READ at once, without validation.
#pragma once
#include <cstdint>
#include <string>

namespace kor::ui {

inline constexpr int kMaxGets = 128;

// Empties the GET list (CLEAR GETS).
void release_get_list();
// A fresh GET state for a new run.
void reset_read_state();
// Installs @ ... GET, READ, CLEAR GETS and SET DELIMITERS.
void register_read_statements();
// Installs READVAR, GETVAR, GETNO, USERSTAT, READEXIT, READINS and UPDATED
// (after the function families).
void register_read_functions();

// Whether a READ field is being edited now.
bool read_active();

// The 1-based number of the GET of the running READ whose field covers the
// cell (row, column of the current output window), or 0: no READ runs, or
// the cell lies outside every field of that READ.
int read_get_at(int row, int col);

}  // namespace kor::ui
