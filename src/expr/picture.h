// PICTURE texts: parsing a picture into its function letter and template,
// the template engine that merges a value's text into a template, the
// numeric display functions, and the display text of a value shown through
// a picture (@ ... SAY ... PICTURE and TRANSFORM).  GET editing builds its
// edit buffer with the same template engine.  It lives beside the functions
// so that TRANSFORM and the console's statements above both reach it.
//
// Everything here is a pure function of its arguments: SET DECIMALS, the
// date format and the figures a statement collected come in as
// PictureSettings.
//
// A picture is either a template (one character per display position) or a
// function string: "@", one function letter (upper-cased; only the first
// letter counts), optional blanks, and for some letters a template.
//
// Template characters (lower-case letters count as upper case):
//
//   | Char | Display                                   | Editing (GET)            |
//   |------|-------------------------------------------|--------------------------|
//   | 9 #  | takes the value's character; a first     | digits, "+", "-", "."    |
//   |      | "9"/"#" makes blank the fill character    |                          |
//   | X    | takes the value's character               | any character            |
//   | A    | takes the value's character               | letters                  |
//   | !    | takes the value's character               | any, letters upper-cased |
//   | L Y  | takes the value's character               | T, F, Y, N (upper-cased) |
//   | .    | takes the value's character (the decimal  | only "."                 |
//   |      | point of a numeric template)              |                          |
//   | $ *  | fill position: a first "$" or "*" is the  | any character            |
//   |      | fill character; a position holding it     |                          |
//   |      | takes the value's character, or the fill  |                          |
//   |      | character where the value has a blank     |                          |
//   | ,    | literal, shown as the fill character      | only ","                 |
//   |      | while no digit has been written (stays a  |                          |
//   |      | "," when the template has no fill)        |                          |
//   | other| literal, shown as itself ("N" included)   | skipped by the cursor    |
//
// A template made only of "$#*9X.," with at most one "." is a numeric
// template: a number shown through it is re-formatted with the template's
// width (its length less its commas) and decimals (the characters after
// the ".").
//
// Function letters for display:
//
//   | Letter | Display                                                    |
//   |--------|------------------------------------------------------------|
//   | !      | value upper-cased, then the template after the letter, or  |
//   |        | "!" repeated over the value's length                       |
//   | A      | template of "A" repeated over the picture's length         |
//   | B      | default numeric template of the picture's length with SET  |
//   |        | DECIMALS decimals                                          |
//   | D, E   | date template "99/99/99" / "99-99-99" ("9999" years with   |
//   |        | the century switch on)                                     |
//   | R      | the template after the letter; its literals are inserted,  |
//   |        | they do not consume characters of the value                |
//   | N      | the number merged into the template (numeric display)      |
//   | Z      | as N, zero shown as blanks                                 |
//   | C      | as N, followed by " CR" when the value is zero or positive |
//   | X      | absolute value as N, followed by " DB" when negative       |
//   | (  <   | absolute value as N, a negative result wrapped as "(%s)"   |
//   |        | or "<%s>"                                                  |
//   | S      | exponent form: the number after "S" is the total width w,  |
//   |        | printed as "%w.(w-7)e"                                     |
//   | other  | no template: the value's text unchanged                    |
//
// An empty picture leaves the value's text unchanged.
//
// For N, Z, C, X, ( and < without a template after the letter the default
// numeric template is built over the length of the value's text with SET
// DECIMALS decimals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "expr/date_math.h"
#include "expr/number_format.h"
#include "interp/value.h"

namespace kor::expr {

// The settings a picture display reads.
struct PictureSettings {
  int set_decimals = kor::expr::default_set_decimals;  // SET DECIMALS
  bool trim_zeros = false;                             // decimals-trim switch
  kor::expr::NumberShape number_shape;                 // figures the statement collected
  kor::expr::DateFormat date_format;                   // SET DATE style and SET CENTURY
};

// A picture split into its parts.  function is the upper-cased letter after
// "@" ('\0' for a plain template, and for a lone "@"); template_text is the
// whole picture for a plain template, or what follows the letter with the
// leading blanks removed.
struct ParsedPicture {
  char function = '\0';
  bool is_function = false;
  std::string template_text;
};
ParsedPicture parse_picture(std::string_view picture);

// Character classes of template characters (any case).
bool is_copy_position(char t);      // "YL#X!A9."
bool is_editable_position(char t);  // "$*YL#9X!A."
// Only "$#*9X.," with at most one "." (the empty template is numeric).
bool is_numeric_template(std::string_view tmpl);

// "9" repeated width times, with "." at (0-based) position
// width - decimals - 1 when decimals > 0 and that position exists.
std::string default_numeric_template(int width, int decimals);

// "99/99/99", or "99/99/9999" with the century switch, with the given
// separator.
std::string date_template(char separator, bool century);

// The template engine.  source: the value's text; kind: the value kind
// (kInteger and kNumeric take the numeric steps); literals_consume: a
// literal position uses up a character of the source (off for @R, and
// always off when the template holds a ","); blank_zero: a zero shown
// without decimals is blank.  The result is at most as long as the
// template; it ends after the last position written, which is where the
// source ran out.
std::string apply_template(std::string_view source, std::string_view tmpl, bool literals_consume, int kind,
                           bool blank_zero);

// Numeric display for the function letters N, Z, C, X, ( and <: x
// formatted with the template's width (its length less its commas) and
// decimals, merged into the template from the right (digit positions
// "#9X$*." take the number's characters, other template characters are
// copied) up to the first blank or sign of the number (a sign is written
// where it stands), then the letter's marker.
std::string numeric_display(char function, std::string_view tmpl, double x);

// The display text of a value from its text: the function letter and the
// template engine applied to value_text, a value of the given kind.  The
// numeric function letters read the number from the text as VAL reads it.
std::string format_text_for_display(std::string_view value_text, std::string_view picture, int kind,
                                    const PictureSettings& settings);

// The text of a value before a picture is applied: Integer "%17d", Logical
// ".T." or ".F.", Date in the date format, Numeric without an explicit
// format (the statement's figures, width 17 when none), Character and Memo
// as they are (at most 2046 characters); empty for other kinds.
std::string value_text_for_picture(const kor::interp::Value& v, const PictureSettings& settings);

// TRANSFORM and @ ... SAY ... PICTURE: the value shown through the picture.
std::string format_with_picture(const kor::interp::Value& v, std::string_view picture,
                                const PictureSettings& settings);

// --- GET fields ----------------------------------------------------------------
//
// A GET's template and flags come from its variable and picture:
//   - no picture: numbers the default numeric template over the variable's
//     width and decimals; dates "99/99/99" ("99/99/9999" with the century
//     switch) in the first date style and "99-99-99" in any other; other
//     kinds no template;
//   - a function string: ! A # 9 L X Y the letter repeated over the
//     variable's width; B and Z the template after the letter or the default
//     numeric template (B left-justifies, Z shows a zero blank); D and E the
//     date template with "/" or "-"; R the template after the letter with its
//     literals inserted, not stored; S a scrolling field without template,
//     its display width the number after the letter (min(width, 20) when
//     that is 1 or less); any other letter no template;
//   - otherwise the picture is the template.
// Memo and picture fields show "NOTE"/"PICT" (lower case when empty) in 4
// cells without template.

// GET entry flags.
inline constexpr uint8_t kGetLeftJustify = 0x01;     // @B
inline constexpr uint8_t kGetScrolling = 0x02;       // @S
inline constexpr uint8_t kGetValidIfChanged = 0x04;  // VALID only after a change
inline constexpr uint8_t kGetLiteralsApart = 0x08;   // @R: literals are not part of the value
inline constexpr uint8_t kGetControl = 0x10;         // a control, not a text field
inline constexpr uint8_t kGetDisplayOnly = 0x80;     // shown, skipped by READ

// What a GET needs of its variable.
struct GetVariable {
  int kind = kor::interp::kCharacter;
  int width = 0;
  int decimals = 0;
};

struct GetLayout {
  std::string tmpl;         // empty: no template
  uint8_t flags = 0;        // kGetLeftJustify, kGetScrolling, kGetLiteralsApart
  bool blank_zero = false;  // @Z
  int display_width = 0;    // cells the field occupies
};

// A GET prepared from its variable's value: the layout and the edit buffer.
// The buffer is as long as the field (a value shorter than the template is
// padded with blanks, the template's literals kept in place).
struct PreparedGet {
  GetLayout layout;
  std::string buffer;
};

GetLayout get_layout(const GetVariable& var, std::string_view picture, const PictureSettings& settings);

// The value's text before the template: numbers in the variable's width and
// decimals, dates in the date format, logicals as T or F, memo and picture
// fields as above, character values as stored.
std::string get_value_text(const kor::interp::Value& v, const GetVariable& var,
                           const PictureSettings& settings);

PreparedGet prepare_get(const kor::interp::Value& v, const GetVariable& var, std::string_view picture,
                        const PictureSettings& settings);

// The edit buffer of a value text merged into a layout.
std::string get_edit_buffer(std::string_view value_text, const GetVariable& var, const GetLayout& layout);

}  // namespace kor::expr
