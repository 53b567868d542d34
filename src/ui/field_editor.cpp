/*
 * Edits the text of one input field key by key, then turns the finished text into a typed value.
 * Each key enters through key(), which moves, deletes or places characters in the buffer and
 * finally records the key that ended the edit; once that has happened, further keys change
 * nothing. Cursor movement and shifting go through the editable positions of the template, so its
 * literals stay where they are. Numbers with a decimal point get a calculator-style mode in which
 * the cursor rests on the point. The free functions at the end work on the finished buffer:
 * field_value() reads it by the variable's kind, and field_differs() compares the result with the
 * current value.
 */
#include "ui/field_editor.h"

#include <cmath>
#include <cstring>

#include "expr/number_format.h"
#include "win/input_queue.h"

namespace kor::ui {

namespace {

namespace key = kor::win::key;
using kor::interp::kCharacter;
using kor::interp::kDate;
using kor::interp::kInteger;
using kor::interp::kLogical;
using kor::interp::kMemo;
using kor::interp::kNumeric;

// Relies on the function keys having consecutive codes, as the lookup of key procedures in
// events.cpp does.
constexpr int kF6 = key::kF1 + 5;
constexpr int kCtrlQ = 17;

// Changes ASCII letters only; an accented letter comes back as it was, even in a "!" position.
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// ASCII letters and the letters of the Windows character set.
bool is_letter(char c) {
  // Where char is signed, codes from 0x80 up would be negative and fail the test against 0xC0.
  // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the letters.
  const unsigned char u = static_cast<unsigned char>(c);
  if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return true;
  return u >= 0xC0 && u != 0xD7 && u != 0xF7;
}

bool is_logical_letter(char c) {
  const char u = upper(c);
  return u == 'T' || u == 'F' || u == 'Y' || u == 'N';
}

bool is_numeric_kind(int kind) {
  return kind == kInteger || kind == kNumeric;
}

// A text of blanks only gives the empty text.
std::string trim_right(std::string_view s) {
  const std::size_t last = s.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1));
}

// Characters other than digits, signs and "." removed, the rest
// right-aligned in the text's length.
std::string normalised_number(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (is_digit(c) || c == '+' || c == '-' || c == '.') digits += c;
  // Padding on the left keeps the width: " 1,234" loses its comma and becomes "  1234", still six
  // characters.
  if (digits.size() < text.size()) digits.insert(0, text.size() - digits.size(), ' ');
  return digits;
}

// A number as typed: blanks and signs, then digits with at most one ".",
// then blanks.  Template literals (and the fill characters of "$" and "*"
// positions) are left out of the test.
bool is_valid_number(std::string_view buffer, std::string_view tmpl) {
  // A blank inside the digits ends the number, so "12 3" fails at the 3, and "5-" fails because
  // signs must come before the digits. Blanks before the digits leave the phase at 0.
  int phase = 0;  // 0 before the digits, 1 in them, 2 after them
  int points = 0;
  bool digit = false;
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    const char c = buffer[i];
    if (i < tmpl.size()) {
      const char t = upper(tmpl[i]);
      if (!is_editable_position(t)) continue;
      if ((t == '$' || t == '*') && c == t) continue;
    }
    if (c == ' ') {
      if (phase == 1) phase = 2;
      continue;
    }
    if (phase == 2) return false;
    if (c == '+' || c == '-') {
      if (phase != 0) return false;
      continue;
    }
    if (c == '.') {
      if (++points > 1) return false;
      phase = 1;
      continue;
    }
    if (!is_digit(c)) return false;
    digit = true;
    phase = 1;
  }
  // A lone "." passes as a number, while a field of blanks or signs only does not.
  return digit || points == 1;
}

// The text of a number field read as a real: with @R the normalised
// value text; otherwise the buffer without the template's literals and the
// fill characters of its "$" and "*" positions.
std::string number_text(const GetLayout& layout, std::string_view text) {
  // With @R the caller passes text whose literals are already gone, so its positions no longer
  // line up with the template and the loop below could not be used on it.
  if (layout.flags & kGetLiteralsApart) return normalised_number(text);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i < layout.tmpl.size()) {
      const char t = upper(layout.tmpl[i]);
      if (!is_editable_position(t)) continue;
      if ((t == '$' || t == '*') && text[i] == t) continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace

FieldEditor::FieldEditor(const GetVariable& var, const GetLayout& layout, std::string buffer,
                         bool& insert_mode, bool confirm)
    : var_(var), layout_(layout), buffer_(std::move(buffer)), insert_(insert_mode), confirm_(confirm) {
  // integer_start_ equals length() when the field has no editable position.
  integer_start_ = first_editable();
  // Decimal mode needs a "." that stands in an editable position. Insert goes off because digits
  // then have fixed columns around the point, and key() refuses Ins for the same reason.
  if (is_number() && !(layout_.flags & kGetLiteralsApart)) {
    const std::size_t point = buffer_.find('.');
    if (point != std::string::npos && editable(static_cast<int>(point))) {
      decimal_mode_ = true;
      point_ = static_cast<int>(point);
      insert_ = false;
    }
  }
  cursor_ = decimal_mode_ ? point_ : integer_start_;
  // Scrolls just far enough to put the cursor in the last visible column: cursor 12 with width 10
  // gives scroll 3, showing positions 3 to 12.
  if (layout_.display_width > 0 && cursor_ >= scroll_ + layout_.display_width)
    scroll_ = cursor_ - layout_.display_width + 1;
}

// Without a template each position of the buffer can be edited; with one, positions beyond its end
// cannot.
bool FieldEditor::editable(int pos) const {
  if (pos < 0 || pos >= length()) return false;
  if (layout_.tmpl.empty()) return true;
  return pos < static_cast<int>(layout_.tmpl.size()) && is_editable_position(layout_.tmpl[pos]);
}

// The result length() means there is none to the right; previous_editable() uses -1 for the left.
// Callers test for these before they index the buffer.
int FieldEditor::next_editable(int pos) const {
  for (int p = pos + 1; p < length(); ++p)
    if (editable(p)) return p;
  return length();
}

int FieldEditor::previous_editable(int pos) const {
  for (int p = pos - 1; p >= 0; --p)
    if (editable(p)) return p;
  return -1;
}

int FieldEditor::first_editable() const {
  return next_editable(-1);
}

bool FieldEditor::is_number() const {
  return is_numeric_kind(var_.kind);
}

void FieldEditor::blank_from(int pos, bool keep_point) {
  for (int p = std::max(pos, 0); p < length(); ++p)
    if (editable(p) && !(keep_point && p == point_)) buffer_[p] = ' ';
}

// In decimal mode a digit away from the point is only blanked, so the other columns keep their
// place value. On the point, " 123.45" becomes "  12.45".
void FieldEditor::delete_at(int pos) {
  if (!editable(pos)) return;
  if (decimal_mode_) {
    if (pos != point_) {
      buffer_[pos] = ' ';
      return;
    }
    // The digit left of the point goes; the integer digits move right.
    int p = previous_editable(point_);
    if (p < 0) return;
    for (int q = previous_editable(p); q >= 0; p = q, q = previous_editable(q)) buffer_[p] = buffer_[q];
    buffer_[p] = ' ';
    return;
  }
  // Closes the gap over editable positions only: in "12-34" with a fixed "-", deleting the first
  // digit gives "23-4 ".
  int p = pos;
  for (int q = next_editable(p); q < length(); p = q, q = next_editable(q)) buffer_[p] = buffer_[q];
  buffer_[p] = ' ';
}

// May change c to upper case, so a caller must store c after this call and not the character it
// had before.
bool FieldEditor::accepts(int pos, char& c) const {
  // A logical field takes only what it can store, whatever its template says.
  if (var_.kind == kLogical) {
    if (!is_logical_letter(c)) return false;
    c = upper(c);
    return true;
  }
  if (layout_.tmpl.empty() || pos >= static_cast<int>(layout_.tmpl.size())) {
    if (is_number()) return is_digit(c) || c == '+' || c == '-' || c == '.' || c == ' ';
    return true;
  }
  const char raw = layout_.tmpl[pos];
  // Must come before the switch, whose default refuses every character: this is how "." and
  // literals accept themselves.
  if (c == raw) return true;
  switch (upper(raw)) {
    case '9':
    case '#': return is_digit(c) || c == '+' || c == '-' || c == '.';
    case 'X':
    case '$':
    case '*': return true;
    case '!': c = upper(c); return true;
    case 'A': return is_letter(c);
    case 'L':
    case 'Y':
      if (!is_logical_letter(c)) return false;
      c = upper(c);
      return true;
    default: return false;  // "." and literals take only themselves
  }
}

// The cursor can stand at length() after the last position was filled, and the search to the left
// starts from there. Backspace relies on the refusal at the first editable position to delete
// nothing.
KeyResult FieldEditor::move_left() {
  const int p = previous_editable(std::min(cursor_, length()));
  if (p < 0) return KeyResult::refused;
  cursor_ = p;
  if (cursor_ < scroll_) scroll_ = cursor_;
  return KeyResult::edited;
}

// Stops at the last editable position; only filling a position takes the cursor on to length().
KeyResult FieldEditor::move_right() {
  const int p = next_editable(cursor_);
  if (p >= length()) return KeyResult::refused;
  cursor_ = p;
  if (layout_.display_width > 0 && cursor_ >= scroll_ + layout_.display_width)
    scroll_ = cursor_ - layout_.display_width + 1;
  return KeyResult::edited;
}

// Filling the last position ends the edit at once, unless confirm_ is set. In that case the cursor
// waits at length(), where place() drops further characters, until another key ends the edit or
// moves back.
void FieldEditor::advance() {
  cursor_ = next_editable(cursor_);
  if (cursor_ >= length()) {
    filled_ = true;
    if (!confirm_) end_with(kKeyFieldFilled);
    return;
  }
  if (layout_.display_width > 0 && cursor_ >= scroll_ + layout_.display_width)
    scroll_ = cursor_ - layout_.display_width + 1;
}

void FieldEditor::end_with(int code) {
  ended_ = true;
  exit_key_ = code;
}

// The first key typed into a number blanks it; a refused key leaves the
// number as it was, and the next key still counts as the first.
KeyResult FieldEditor::type(int code) {
  // place() blanks the number before it knows whether the key is acceptable, so the state is saved
  // first. A letter typed on "  5.00" would otherwise wipe the number.
  if (!first_key_) return place(code);
  const std::string before = buffer_;
  const int cursor = cursor_;
  const KeyResult result = place(code);
  if (result == KeyResult::refused) {
    buffer_ = before;
    cursor_ = cursor;
    first_key_ = true;
  }
  return result;
}

KeyResult FieldEditor::place(int code) {
  char c = static_cast<char>(code);
  // Any editing or cursor key clears first_key_ beforehand, so moving into a number first lets it
  // be changed in place instead of replaced.
  if (first_key_ && is_number() && !(layout_.flags & kGetLiteralsApart)) blank_from(0, decimal_mode_);
  first_key_ = false;

  if (decimal_mode_) {
    // Allows one sign in the buffer. The check follows the blanking, so the sign of a number being
    // replaced does not count.
    if ((c == '+' || c == '-') && buffer_.find_first_of("+-") != std::string::npos) return KeyResult::refused;
    if (c == '.') {
      if (cursor_ != point_) return KeyResult::refused;
      advance();
      return ended_ ? KeyResult::ended : KeyResult::edited;
    }
    if (cursor_ == point_) {
      const int last = previous_editable(point_);
      // The integer part is full once its leftmost position is taken. With " 12.  " a 3 gives
      // "123.  "; a 4 typed next finds it full, moves past the point and gives "123.4 ".
      const bool full = last < 0 || buffer_[integer_start_] != ' ';
      if (!full) {
        if (!accepts(last, c)) return KeyResult::refused;
        // Calculator entry: the integer part moves left by one.
        int p = integer_start_;
        for (int q = next_editable(p); q <= last; p = q, q = next_editable(q)) buffer_[p] = buffer_[q];
        buffer_[last] = c;
        return KeyResult::edited;
      }
      cursor_ = next_editable(point_);
      // No position follows the point, so a full integer part means a full field.
      if (cursor_ >= length()) {
        filled_ = true;
        if (!confirm_) {
          end_with(kKeyFieldFilled);
          return KeyResult::ended;
        }
        return KeyResult::edited;
      }
    }
  }

  if (cursor_ >= length()) return KeyResult::edited;  // past the end: nothing placed
  // Tested before the insert shift, so that a refused character does not push the rest of the
  // field along.
  if (!accepts(cursor_, c)) return KeyResult::refused;
  if (insert_ && !decimal_mode_) {
    // The rest of the field moves right over the editable positions; the
    // last character falls off.
    int p = cursor_;
    while (next_editable(p) < length()) p = next_editable(p);
    // Copies from the right end backwards, so each character is moved before it is overwritten:
    // "ABCD" with X inserted at position 1 becomes "AXBC".
    for (int q = previous_editable(p); p > cursor_; p = q, q = previous_editable(q)) buffer_[p] = buffer_[q];
  }
  buffer_[cursor_] = c;
  advance();
  return ended_ ? KeyResult::ended : KeyResult::edited;
}

KeyResult FieldEditor::key(int code) {
  if (ended_) return KeyResult::ended;
  switch (code) {
    case kKeyBlankRest:
    case kKeyCtrlY:
    case kKeyBlankRestAlt:
      first_key_ = false;
      // In decimal mode the whole number goes, wherever the cursor is, and the cursor returns to
      // the point; otherwise only the text from the cursor on is blanked.
      if (decimal_mode_) {
        blank_from(0, true);
        cursor_ = point_;
      } else {
        blank_from(cursor_, false);
      }
      return KeyResult::edited;
    case key::kBackspace: {
      first_key_ = false;
      if (move_left() == KeyResult::refused) return KeyResult::refused;
      delete_at(cursor_);
      return KeyResult::edited;
    }
    case key::kLeft: first_key_ = false; return move_left();
    case key::kRight: first_key_ = false; return move_right();
    case key::kDel:
      first_key_ = false;
      delete_at(cursor_);
      return KeyResult::edited;
    case key::kIns:
      first_key_ = false;
      if (decimal_mode_) return KeyResult::refused;
      insert_ = !insert_;
      return KeyResult::edited;
    case kCtrlQ:
    case key::kEsc:
    case key::kCtrlLeft:
    case key::kCtrlRight:
    case kF6: end_with(code); return KeyResult::ended;
    default: break;
  }
  // Codes 32 to 255 that no case above has claimed are text. Any other key ends the edit and is
  // kept as the exit key.
  if (code >= 32 && code <= 255) return type(code);
  end_with(code);
  return KeyResult::ended;
}

// --- After the edit ----------------------------------------------------------

std::string finish_buffer(const GetVariable& var, const GetLayout& layout, std::string_view buffer) {
  std::string out(buffer);
  // Only a templated number without @R is reformatted. Other fields, and numbers that fail the
  // validity test, come back exactly as typed.
  if (!is_numeric_kind(var.kind) || (layout.flags & kGetLiteralsApart) || layout.tmpl.empty()) return out;
  if (!is_valid_number(buffer, layout.tmpl)) return out;
  out = apply_template(buffer, layout.tmpl, true, var.kind, layout.blank_zero);
  // Fills up to the template's length, with blanks in editable positions and the template's own
  // characters elsewhere.
  for (std::size_t i = out.size(); i < layout.tmpl.size(); ++i)
    out += is_editable_position(layout.tmpl[i]) ? ' ' : layout.tmpl[i];
  if (layout.flags & kGetLeftJustify) {
    // Leading blanks move to the end so the width stays the same: "  1.50" becomes "1.50  ".
    const std::size_t first = out.find_first_not_of(' ');
    if (first != std::string::npos && first > 0) out = out.substr(first) + std::string(first, ' ');
  }
  return out;
}

std::string stored_text(const GetVariable& var, const GetLayout& layout, std::string_view buffer) {
  // With @R the literals are dropped: "555-1234" under "999-9999" is stored as "5551234". A number
  // is also right-aligned, so " 12,345" under "999,999" gives " 12345".
  if (!(layout.flags & kGetLiteralsApart) || layout.tmpl.empty()) return std::string(buffer);
  std::string kept;
  for (std::size_t i = 0; i < buffer.size(); ++i)
    if (i < layout.tmpl.size() && is_editable_position(layout.tmpl[i])) kept += buffer[i];
  if (is_numeric_kind(var.kind)) kept = normalised_number(kept);
  return kept;
}

FieldValue field_value(const GetVariable& var, const GetLayout& layout, std::string_view buffer,
                       const kor::expr::DateFormat& format) {
  FieldValue value;
  value.kind = var.kind;
  std::string text = stored_text(var, layout, buffer);
  switch (var.kind) {
    case kInteger: {
      // Drops the fraction towards zero, then limits the value before the cast, since converting
      // an out-of-range double to an integer is undefined: -3.9 gives -3 and 70000 gives 32767.
      const double x = std::trunc(kor::expr::parse_number(number_text(layout, text)));
      value.integer = static_cast<int16_t>(x < -32768 ? -32768 : x > 32767 ? 32767 : x);
      break;
    }
    case kNumeric: value.number = kor::expr::parse_number(number_text(layout, text)); break;
    case kLogical: {
      // The first character that is not blank decides; an empty or blank field reads as false.
      const std::size_t first = text.find_first_not_of(' ');
      const char c = first == std::string::npos ? ' ' : upper(text[first]);
      value.integer = (c == 'T' || c == 'Y') ? 1 : 0;
      break;
    }
    case kDate: {
      // The template's separators stand where the date style puts its own,
      // so that the text reads in the style's order.
      const std::string style_blank = kor::expr::blank_date_text(format);
      // The three lengths must agree for positions to correspond. Under "99-99-99", with a style
      // that puts "/" in the same places, "12-31-99" is read as "12/31/99".
      if (!layout.tmpl.empty() && style_blank.size() == text.size() && layout.tmpl.size() == text.size()) {
        for (std::size_t i = 0; i < text.size(); ++i)
          if (!is_editable_position(layout.tmpl[i]) && style_blank[i] != ' ') text[i] = style_blank[i];
      }
      const kor::expr::DateReading reading = kor::expr::read_date_text(text, format);
      value.error = reading.error;
      value.date = reading.day;
      break;
    }
    case kCharacter: value.text = text; break;
    // Other kinds, memo among them, are marked as not stored: as_value() then gives kNoValue and
    // field_differs() reports no change.
    default: value.stored = false; break;
  }
  return value;
}

// For text the result points into value.text, so the FieldValue must outlive it and stay unchanged
// while it is in use.
kor::interp::Value as_value(const FieldValue& value) {
  kor::interp::Value v;
  v.kind = value.stored ? static_cast<uint16_t>(value.kind) : static_cast<uint16_t>(kor::interp::kNoValue);
  switch (value.kind) {
    case kInteger:
    case kLogical: v.i = value.integer; break;
    case kNumeric: v.num = value.number; break;
    case kDate: v.date = value.date; break;
    case kCharacter: v.str = value.text.c_str(); break;
    default: break;
  }
  return v;
}

bool field_differs(const FieldValue& value, const kor::interp::Value& current) {
  if (!value.stored) return false;
  switch (value.kind) {
    // Integer and numeric compare by value, so 5 and 5.0 are equal; a current value of another
    // kind counts as different.
    case kInteger:
    case kNumeric: {
      const double x = value.kind == kInteger ? value.integer : value.number;
      if (current.kind == kInteger) return x != current.i;
      if (current.kind == kNumeric) return x != current.num;
      return true;
    }
    // Compares truth, not the stored integers: any nonzero current value equals 1.
    case kLogical: return current.kind != kLogical || (current.i != 0) != (value.integer != 0);
    case kDate: return current.kind != kDate || current.date != value.date;
    case kCharacter:
      if (current.kind != kCharacter && current.kind != kMemo) return true;
      // Trailing blanks do not count, so "AB  " equals "AB", and a null current string is taken as
      // empty.
      return trim_right(current.str ? current.str : "") != trim_right(value.text);
    default: return true;
  }
}

}  // namespace kor::ui
