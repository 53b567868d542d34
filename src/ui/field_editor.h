// The field editor: one GET's edit buffer over its template, driven by key
// codes.  It knows nothing of the console; whoever runs it (READ, ACCEPT,
// INPUT) draws the buffer and the caret after every key and sounds the beep
// when a key is refused.
//
// Positions are 0-based buffer positions.  With a template only its
// editable positions ("$*YL#9X!A.", any case) take the cursor; the literals
// stay where they are.  Without one every position is editable.
//
// Keys (codes of kor::win::key):
//
//   | Key                    | Action                                            |
//   |------------------------|---------------------------------------------------|
//   | 5, Ctrl+Y (25), 549    | blank from the cursor to the end (decimal mode:   |
//   |                        | the whole field, cursor back on the point)        |
//   | Backspace              | Left, then Delete                                 |
//   | Left, Right            | previous / next editable position (a scrolling    |
//   |                        | field scrolls at its edges); beep at either end   |
//   | Delete                 | delete under the cursor, the rest of the editable |
//   |                        | positions shifting left (decimal mode: blank it;  |
//   |                        | on the point: the digit left of it goes, the      |
//   |                        | integer digits shift right)                       |
//   | Insert                 | toggle insert mode (beep in decimal mode)         |
//   | 32 .. 255              | typed into the field (below)                      |
//   | anything else          | ends the edit: Enter, Tab, Esc, Ctrl+Q, Up, Down, |
//   |                        | Home, End, PgUp, PgDn, Ctrl+Left, Ctrl+Right,     |
//   |                        | F-keys, Ctrl+W ...                                |
//
// Typing: the first key typed in a number field (without @R) blanks the
// field, unless the key is refused: a refused key leaves the field as it
// was.  The character must suit the template position ("9#": digits, "+",
// "-", "."; "A": letters; "!": anything, letters upper-cased; "LY": T F Y N,
// upper-cased; "X$*": anything; "." and literals: only themselves; a
// logical without template T F Y N); in insert mode the rest shifts right
// over the editable positions.  The cursor then moves on; moving past the
// last position fills the field, which ends the edit with SET CONFIRM off.
//
// Decimal mode (a number field without @R whose buffer holds "."): insert
// mode is off; the cursor starts on the point; a digit typed there enters
// calculator-wise (the integer part shifts left, the digit becomes its last
// one; once the integer part is full the cursor moves past the point); "."
// there moves past the point and is refused elsewhere; a second sign is
// refused.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "expr/date_math.h"
#include "expr/picture.h"

namespace kor::ui {

using kor::expr::apply_template;
using kor::expr::GetLayout;
using kor::expr::GetVariable;
using kor::expr::is_editable_position;
using kor::expr::kGetLeftJustify;
using kor::expr::kGetLiteralsApart;
using kor::expr::kGetScrolling;
using kor::expr::PictureSettings;
using kor::expr::prepare_get;
using kor::expr::PreparedGet;

// Key codes that blank the rest of the field.
inline constexpr int kKeyBlankRest = 5;
inline constexpr int kKeyCtrlY = 25;
inline constexpr int kKeyBlankRestAlt = 549;
// The exit key the editor reports when a full field ends the edit.
inline constexpr int kKeyFieldFilled = 13;

enum class KeyResult {
  edited,   // the key was handled; the edit goes on
  refused,  // not taken: beep, the edit goes on
  ended,    // the edit is over (exit_key() says with which key)
};

class FieldEditor {
 public:
  // insert_mode is the module's insert switch (READINS): the editor reads
  // and changes it.  confirm: SET CONFIRM.
  FieldEditor(const GetVariable& var, const GetLayout& layout, std::string buffer, bool& insert_mode,
              bool confirm);

  KeyResult key(int code);

  const std::string& buffer() const { return buffer_; }
  int cursor() const { return cursor_; }
  // First buffer position shown (scrolling fields).
  int scroll() const { return scroll_; }
  bool ended() const { return ended_; }
  int exit_key() const { return exit_key_; }
  // The cursor went past the last position.
  bool filled() const { return filled_; }
  bool decimal_mode() const { return decimal_mode_; }

 private:
  int length() const { return static_cast<int>(buffer_.size()); }
  bool editable(int pos) const;
  int next_editable(int pos) const;      // length() when none
  int previous_editable(int pos) const;  // -1 when none
  int first_editable() const;
  bool is_number() const;
  void blank_from(int pos, bool keep_point);
  void delete_at(int pos);
  bool accepts(int pos, char& c) const;
  KeyResult type(int code);
  KeyResult place(int code);
  KeyResult move_left();
  KeyResult move_right();
  void advance();
  void end_with(int code);

  GetVariable var_;
  GetLayout layout_;
  std::string buffer_;
  bool& insert_;
  bool confirm_;
  int cursor_ = 0;
  int scroll_ = 0;
  bool first_key_ = true;
  bool decimal_mode_ = false;
  int point_ = -1;         // the decimal point's position in decimal mode
  int integer_start_ = 0;  // the first position of the integer digits
  bool ended_ = false;
  bool filled_ = false;
  int exit_key_ = 0;
};

// After the edit: a number field (without @R) whose buffer is a valid
// number is written again through its template, right-aligned, or
// left-aligned with @B.  Any other buffer is returned unchanged.
std::string finish_buffer(const GetVariable& var, const GetLayout& layout, std::string_view buffer);

// The text a buffer stores: with @R only the characters at editable
// positions (numbers then normalised: characters other than digits, signs
// and "." removed, the rest right-aligned).
std::string stored_text(const GetVariable& var, const GetLayout& layout, std::string_view buffer);

// A buffer converted back to the variable's kind.
struct FieldValue {
  int error = 0;  // 74: not a valid date (the field is edited again)
  int kind = kor::interp::kCharacter;
  double number = 0;    // Numeric
  int16_t integer = 0;  // Integer, Logical
  int32_t date = 0;
  std::string text;    // Character (as edited, trailing blanks kept)
  bool stored = true;  // false for kinds without a conversion (memo, picture)
};

FieldValue field_value(const GetVariable& var, const GetLayout& layout, std::string_view buffer,
                       const kor::expr::DateFormat& format);

// The value to store (a Character points into value.text, which must
// outlive it); kNoValue for a field that stores nothing.
kor::interp::Value as_value(const FieldValue& value);

// Whether a converted field differs from a variable's value (texts compared
// without their trailing blanks).
bool field_differs(const FieldValue& value, const kor::interp::Value& current);

}  // namespace kor::ui
