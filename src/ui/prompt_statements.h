// Console prompts that read a typed line or a key: ACCEPT, INPUT and WAIT
// (opcode 139 by its flag word: 0 ACCEPT, 1 INPUT, 2 WAIT; opcode 140 is
// INPUT), and the loop that edits one field in the console with the field
// editor, which READ uses as well.
//
// Operands: the prompt is text buffer B, written after CR, LF when bit 0x01
// of the second word is set; the receiving variable is the first entry of
// the variable list, stored only when bit 0x02 is set.
#pragma once
#include <cstdint>
#include <string>

#include "expr/picture.h"
#include "ui/field_editor.h"

namespace kor::ui {

// The state the field editor keeps between fields.
struct FieldEditState {
  bool insert_mode = true;  // READINS(); on at start
  int last_key = 0;         // the key that ended the last wait or edit (0: an event did)
  int end_event = 0;        // the event kind that ended the last edit, 0 when a key did
  bool abandoned = false;   // the last edit was left by an event that stores nothing
};
extern FieldEditState g_field_edit;
void reset_field_editing();

// Edits a field at (row, col) of the current output window in the given
// attribute, reading keys until the edit ends: the field is drawn after
// every key with the caret on the cursor, refused keys beep, a full field
// rings the bell when SET BELL is on.  A menu command, a window activated,
// a click on a GET, a control's notification or a mouse click ends the edit
// as an exit key would (end_event says which; the last key stays); any
// other event (a close request, a scroll bar, the window moved or sized,
// printing cancelled, a double click) leaves it at once with abandoned set:
// the buffer comes back as it stands, not redrawn, and is not to be stored.
// Otherwise returns the buffer as finished (number fields re-formatted) and
// redrawn in display_attribute; an exit key becomes the last key.
std::string edit_field_on_console(int row, int col, const GetVariable& var, const GetLayout& layout,
                                  std::string buffer, int16_t edit_attribute, int16_t display_attribute);

// Installs ACCEPT/INPUT/WAIT (139) and INPUT (140).
void register_prompt_statements();

}  // namespace kor::ui
