/*
 * Exercises a form field through its whole life: a value and its picture become a layout and a
 * text buffer, keys change the buffer, and the result is tidied and read back as a typed value.
 * The preparation tests check the first step alone through prepare_get(). Most editing tests go
 * through run(), which chains prepare_get(), FieldEditor, finish_buffer() and field_value() and
 * records the state before and after the finish. The insert mode is shared between the editor and
 * its caller, so it outlives a single edit. Most cases are table rows whose label is printed when
 * a check fails.
 */
#include "ui/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/date_math.h"
#include "expr/picture.h"
#include "interp/value.h"
#include "win/input_queue.h"

namespace kor::ui {
namespace {

using kor::interp::kCharacter;
using kor::interp::kDate;
using kor::interp::kInteger;
using kor::interp::kLogical;
using kor::interp::kMemo;
using kor::interp::kNumeric;
using kor::interp::Value;
namespace key = kor::win::key;

// Control keys carry the position of their letter in the alphabet, and W is the 23rd.
constexpr int kCtrlW = 23;

// The builders set the kind and the one member that goes with it: str for characters, num for
// numbers, i for logicals and date for dates.
Value character(const char* s) {
  Value v;
  v.kind = kCharacter;
  v.str = s;
  return v;
}
Value numeric(double x) {
  Value v;
  v.kind = kNumeric;
  v.num = x;
  return v;
}
Value logical(bool b) {
  Value v;
  v.kind = kLogical;
  v.i = b ? 1 : 0;
  return v;
}
// Day 0 is the empty date, which is shown as blanks between the separators.
Value date(int32_t day) {
  Value v;
  v.kind = kDate;
  v.date = day;
  return v;
}

// The result of encode_date() is dereferenced unchecked, so only real calendar dates may be
// passed.
int32_t day_of(int y, int m, int d) {
  return *kor::expr::encode_date(y, m, d);
}

// Keys as a list: characters stand for themselves.
std::vector<int> typed(const std::string& s) {
  std::vector<int> keys;
  // Going through unsigned char keeps codes above 127 positive; as signed chars they could turn
  // into negative key numbers.
  for (unsigned char c : s) keys.push_back(c);
  return keys;
}
// Lets a case mix typed text with special keys, as in typed("x") + {Left, Delete}. The left
// operand is taken by value, so the caller's list stays unchanged.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Sets only the date format and leaves the other settings at their defaults. In the cases below
// style 0 puts the month first and style 1 the day.
PictureSettings style(int date_style, bool century = false) {
  PictureSettings s;
  s.date_format = {date_style, century};
  return s;
}

// --- Preparing a GET ------------------------------------------------------------

TEST(PrepareGet, TemplatesBuffersAndWidths) {
  struct Case {
    const char* label;
    Value value;
    GetVariable var;
    const char* picture;
    PictureSettings settings;
    // The template holds one character per cell, with the @ functions already worked out: "@!"
    // over a width of 4 becomes "!!!!". It is empty when the picture gives none.
    std::string tmpl;
    // Without @R a literal uses up a character of the value. "5551234567" through "(999) 999-9999"
    // loses its first 5 to "(", the 2 to ")", the 3 to the blank and the 7 to "-", which leaves
    // "(551) 456-    ".
    std::string buffer;
    // May differ from both the variable's width and the buffer's length: a date with century needs
    // 10 cells for a width of 8, while "@S5" shows 5 cells of a 10-character buffer.
    int display_width;
    uint8_t flags;
  } cases[] = {
      {"numeric default template", numeric(12), {kNumeric, 6, 2}, "", {}, "999.99", " 12.00", 6, 0},
      {"numeric without decimals", numeric(42), {kNumeric, 4, 0}, "", {}, "9999", "  42", 4, 0},
      {"integer",
       [] {
         Value v;
         v.kind = kInteger;
         v.i = -7;
         return v;
       }(),
       {kInteger, 3, 0},
       "",
       {},
       "999",
       " -7",
       3,
       0},
      {"zero shows its decimals", numeric(0), {kNumeric, 6, 2}, "", {}, "999.99", "   .00", 6, 0},
      {"@Z zero without decimals is blank", numeric(0), {kNumeric, 3, 0}, "@Z", {}, "999", "   ", 3, 0},
      {"@B left-justifies", numeric(7), {kNumeric, 4, 0}, "@B", {}, "9999", "7   ", 4, kGetLeftJustify},
      {"commas and fill",
       numeric(1234.5),
       {kNumeric, 10, 2},
       "$$$,$$9.99",
       {},
       "$$$,$$9.99",
       "$$1,234.50",
       10,
       0},
      {"date in the first style",
       date(day_of(2026, 12, 24)),
       {kDate, 8, 0},
       "",
       style(0),
       "99/99/99",
       "12/24/26",
       8,
       0},
      {"date with century",
       date(day_of(2026, 12, 24)),
       {kDate, 8, 0},
       "",
       style(0, true),
       "99/99/9999",
       "12/24/2026",
       10,
       0},
      {"date in another style",
       date(day_of(2026, 12, 24)),
       {kDate, 8, 0},
       "",
       style(1),
       "99-99-99",
       "24-12-26",
       8,
       0},
      {"empty date", date(0), {kDate, 8, 0}, "", style(0), "99/99/99", "  /  /  ", 8, 0},
      {"@E date", date(day_of(2026, 12, 24)), {kDate, 8, 0}, "@E", style(0), "99-99-99", "12-24-26", 8, 0},
      {"character without picture padded to the width",
       character("ab"),
       {kCharacter, 5, 0},
       "",
       {},
       "",
       "ab   ",
       5,
       0},
      {"character cut to the width", character("abcdef"), {kCharacter, 4, 0}, "", {}, "", "abcd", 4, 0},
      {"! template upper-cases the value",
       character("abc"),
       {kCharacter, 3, 0},
       "!!!",
       {},
       "!!!",
       "ABC",
       3,
       0},
      {"@! repeats over the width", character("ab"), {kCharacter, 4, 0}, "@!", {}, "!!!!", "AB  ", 4, 0},
      {"@A repeats over the width", character("xy"), {kCharacter, 3, 0}, "@A", {}, "AAA", "xy ", 3, 0},
      {"@R inserts literals",
       character("5551234567"),
       {kCharacter, 10, 0},
       "@R (999) 999-9999",
       {},
       "(999) 999-9999",
       "(555) 123-4567",
       14,
       kGetLiteralsApart},
      {"@R blank value keeps the literals",
       character("          "),
       {kCharacter, 10, 0},
       "@R (999) 999-9999",
       {},
       "(999) 999-9999",
       "(   )    -    ",
       14,
       kGetLiteralsApart},
      {"literals consume without @R",
       character("5551234567"),
       {kCharacter, 10, 0},
       "(999) 999-9999",
       {},
       "(999) 999-9999",
       "(551) 456-    ",
       14,
       0},
      {"short value padded, literal kept", character("a"), {kCharacter, 3, 0}, "X-X", {}, "X-X", "a- ", 3, 0},
      {"@S scrolls over the given width",
       character("abcdefghij"),
       {kCharacter, 10, 0},
       "@S5",
       {},
       "",
       "abcdefghij",
       5,
       kGetScrolling},
      {"@S1 takes min(width, 20)",
       character("abc"),
       {kCharacter, 30, 0},
       "@S1",
       {},
       "",
       "abc" + std::string(27, ' '),
       20,
       kGetScrolling},
      {"logical without picture", logical(true), {kLogical, 1, 0}, "", {}, "", "T", 1, 0},
      {"logical through Y", logical(false), {kLogical, 1, 0}, "Y", {}, "Y", "N", 1, 0},
      {"logical through L", logical(true), {kLogical, 1, 0}, "L", {}, "L", "T", 1, 0},
      {"@C has no template in a GET", numeric(5), {kNumeric, 3, 0}, "@C", {}, "", "  5", 3, 0},
      {"unknown letter has no template", character("ab"), {kCharacter, 2, 0}, "@Q", {}, "", "ab", 2, 0},
      {"@9 repeats 9 over the width", character("12"), {kCharacter, 3, 0}, "@9", {}, "999", "12 ", 3, 0},
      {"lower-case @x repeats X", character("ab"), {kCharacter, 2, 0}, "@x", {}, "XX", "ab", 2, 0},
      {"@Y on a logical", logical(false), {kLogical, 1, 0}, "@Y", {}, "Y", "N", 1, 0},
      {"@L on a logical", logical(true), {kLogical, 1, 0}, "@L", {}, "L", "T", 1, 0},
      {"@# on a number", numeric(5), {kNumeric, 3, 0}, "@#", {}, "###", "  5", 3, 0},
      {"@B with its own template",
       numeric(7),
       {kNumeric, 5, 1},
       "@B 999.9",
       {},
       "999.9",
       "7.0  ",
       5,
       kGetLeftJustify},
      {"@D in a day-first style keeps slashes",
       date(day_of(2026, 12, 24)),
       {kDate, 8, 0},
       "@D",
       style(1),
       "99/99/99",
       "24/12/26",
       8,
       0},
  };
  for (const Case& c : cases) {
    const PreparedGet get = prepare_get(c.value, c.var, c.picture, c.settings);
    EXPECT_EQ(get.layout.tmpl, c.tmpl) << c.label;
    EXPECT_EQ(get.buffer, c.buffer) << c.label;
    EXPECT_EQ(get.layout.display_width, c.display_width) << c.label;
    EXPECT_EQ(get.layout.flags, c.flags) << c.label;
  }
}

// A memo's content never appears in the field; only the case of the word tells whether there is
// any. The four cells hold against both the variable's width of 10 and an eight-character picture.
TEST(PrepareGet, MemoFieldsShowNoteInFourCells) {
  Value full;
  full.kind = kMemo;
  full.str = "text";
  Value empty;
  empty.kind = kMemo;
  empty.str = "";
  const GetVariable memo{kMemo, 10, 0};
  EXPECT_EQ(prepare_get(full, memo, "", {}).buffer, "NOTE");
  EXPECT_EQ(prepare_get(empty, memo, "", {}).buffer, "note");
  EXPECT_EQ(prepare_get(full, memo, "XXXXXXXX", {}).layout.display_width, 4);
}

// --- Editing --------------------------------------------------------------------

struct EditRun {
  // The editor's raw text, taken before finish_buffer() aligns or completes it.
  std::string buffer;
  // An index into the buffer that counts literal cells too. It equals the buffer's length when a
  // filled field is waiting for confirmation.
  int cursor = 0;
  bool ended = false;
  int exit_key = 0;
  bool filled = false;
  int refused = 0;
  // Start value and result in one: the editor works on this very variable, so an Insert key or
  // decimal mode shows up here.
  bool insert = true;
  FieldValue value;
  std::string shown;  // the buffer after the edit
};

// Plays one complete edit and collects everything the tests look at. Confirm is off by default, so
// filling the last cell ends the edit unless a test asks otherwise.
EditRun run(const Value& value, const GetVariable& var, const char* picture, const std::vector<int>& keys,
            bool confirm = false, bool insert = true, const PictureSettings& settings = {}) {
  const PreparedGet get = prepare_get(value, var, picture, settings);
  EditRun r;
  r.insert = insert;
  FieldEditor editor(var, get.layout, get.buffer, r.insert, confirm);
  // The loop does not stop when the edit has ended. Keys after an exit still reach the editor,
  // which lets the tests check that they change nothing.
  for (int k : keys) {
    if (editor.key(k) == KeyResult::refused) ++r.refused;
  }
  r.buffer = editor.buffer();
  r.cursor = editor.cursor();
  r.ended = editor.ended();
  r.exit_key = editor.exit_key();
  r.filled = editor.filled();
  r.shown = finish_buffer(var, get.layout, editor.buffer());
  // The value is read from the finished text rather than the raw buffer, so zeros and commas added
  // by the finish are part of what is read.
  r.value = field_value(var, get.layout, r.shown, settings.date_format);
  return r;
}

// Shifting works on the editable cells and steps over literals. Typing z into "a-bc" under "X-XX"
// moves a and b one editable cell on, pushes c off the end and leaves "z-ab", with the cursor past
// the dash on cell 2.
TEST(FieldEditor, CharacterFields) {
  const GetVariable w5{kCharacter, 5, 0};
  struct Case {
    const char* label;
    const char* value;
    GetVariable var;
    const char* picture;
    std::vector<int> keys;
    bool insert;
    std::string buffer;
    int cursor;
    // The number of keys the editor turned down. A refused key leaves the text and the cursor
    // alone, so "a1b" under AAA gives "ab " and one refusal.
    int refused;
  } cases[] = {
      {"insert shifts the rest right, the last falls off", "hello", w5, "", typed("J"), true, "Jhell", 1, 0},
      {"overwrite replaces", "hello", w5, "", typed("J"), false, "Jello", 1, 0},
      {"Insert toggles to overwrite", "hello", w5, "", std::vector<int>{key::kIns} + typed("J"), true,
       "Jello", 1, 0},
      {"Right, Right, Delete shifts left",
       "abcde",
       w5,
       "",
       {key::kRight, key::kRight, key::kDel},
       true,
       "abde ",
       2,
       0},
      {"Backspace deletes left of the cursor",
       "abcde",
       w5,
       "",
       {key::kRight, key::kRight, key::kBackspace},
       true,
       "acde ",
       1,
       0},
      {"Ctrl+Y blanks from the cursor",
       "abcde",
       w5,
       "",
       {key::kRight, key::kRight, kKeyCtrlY},
       true,
       "ab   ",
       2,
       0},
      {"key 5 blanks too", "abcde", w5, "", {kKeyBlankRest}, true, "     ", 0, 0},
      {"key 549 blanks too", "abcde", w5, "", {key::kRight, kKeyBlankRestAlt}, true, "a    ", 1, 0},
      {"Left at the start beeps", "abc  ", w5, "", {key::kLeft, key::kBackspace}, true, "abc  ", 0, 2},
      {"Right at the last position beeps",
       "ab",
       {kCharacter, 2, 0},
       "",
       {key::kRight, key::kRight},
       true,
       "ab",
       1,
       1},
      {"! upper-cases typed letters", "   ", {kCharacter, 3, 0}, "!!!", typed("ab"), true, "AB ", 2, 0},
      {"A takes letters only", "   ", {kCharacter, 3, 0}, "AAA", typed("a1b"), true, "ab ", 2, 1},
      {"9 takes digits and signs", "   ", {kCharacter, 3, 0}, "999", typed("1x-"), false, "1- ", 2, 1},
      {"literal positions are skipped",
       "",
       {kCharacter, 4, 0},
       "@R XX-XX",
       typed("abc"),
       false,
       "ab-c ",
       4,
       0},
      {"Delete shifts editable positions only",
       "abc",
       {kCharacter, 3, 0},
       "@R X-XX",
       {key::kDel},
       true,
       "b-c ",
       0,
       0},
      {"insert moves across the literal",
       "abc",
       {kCharacter, 3, 0},
       "@R X-XX",
       typed("z"),
       true,
       "z-ab",
       2,
       0},
      {"Ctrl+Y keeps the literals", "abcd", {kCharacter, 4, 0}, "@R XX-XX", {kKeyCtrlY}, true, "  -  ", 0, 0},
      {"N is a literal the cursor skips",
       "ab",
       {kCharacter, 2, 0},
       "@R XNX",
       typed("yz"),
       false,
       "yNz",
       3,
       0},
      {"lower-case template letters count", "  ", {kCharacter, 2, 0}, "a!", typed("1bc"), true, "bC", 2, 1},
  };
  for (const Case& c : cases) {
    // Confirm is on so that a case which reaches the last cell does not end the edit; the check
    // that the edit is still open relies on it.
    const EditRun r = run(character(c.value), c.var, c.picture, c.keys, true, c.insert);
    EXPECT_EQ(r.buffer, c.buffer) << c.label;
    EXPECT_EQ(r.cursor, c.cursor) << c.label;
    EXPECT_EQ(r.refused, c.refused) << c.label;
    EXPECT_FALSE(r.ended) << c.label;
  }
}

// Typing x in insert mode turns "abc" into "xab" before the exit key comes. An exit keeps that
// text, even with Esc, and the y after it must not get in.
TEST(FieldEditor, ExitKeysEndTheEditAndKeepTheBuffer) {
  const int exits[] = {key::kEnter, key::kTab,  key::kEsc,      key::kUp,       key::kDown,      key::kHome,
                       key::kEnd,   key::kPgUp, key::kPgDn,     key::kCtrlLeft, key::kCtrlRight, key::kF1 + 5,
                       17,          kCtrlW,     key::kCtrlHome, key::kCtrlEnd,  key::kShiftTab,  key::kF1};
  for (int k : exits) {
    const EditRun r = run(character("abc"), {kCharacter, 3, 0}, "", {'x', k, 'y'});
    EXPECT_TRUE(r.ended) << k;
    EXPECT_EQ(r.exit_key, k) << k;
    EXPECT_EQ(r.buffer, "xab") << k;  // the key after the exit is not taken
  }
}

TEST(FieldEditor, ConfirmAndFilledFields) {
  // SET CONFIRM OFF: the last character ends the edit.
  EditRun off = run(character("   "), {kCharacter, 3, 0}, "", typed("abc"), false);
  EXPECT_TRUE(off.ended);
  EXPECT_TRUE(off.filled);
  // No exit key was pressed, so the editor reports a code of its own, which lets a caller tell a
  // filled field from one left by a key.
  EXPECT_EQ(off.exit_key, kKeyFieldFilled);
  EXPECT_EQ(off.buffer, "abc");
  // SET CONFIRM ON: the field waits; more characters are not placed.
  EditRun on = run(character("   "), {kCharacter, 3, 0}, "", typed("abcd"), true);
  EXPECT_FALSE(on.ended);
  EXPECT_TRUE(on.filled);
  EXPECT_EQ(on.buffer, "abc");
  // Cell 3 is one past the last one. The cursor rests there while the full field waits for an exit
  // key.
  EXPECT_EQ(on.cursor, 3);
  on = run(character("   "), {kCharacter, 3, 0}, "", typed("abcd") + std::vector<int>{key::kEnter}, true);
  EXPECT_TRUE(on.ended);
  EXPECT_EQ(on.exit_key, key::kEnter);
  // Moving with Right never fills the field.
  EditRun moved =
      run(character("abc"), {kCharacter, 3, 0}, "", {key::kRight, key::kRight, key::kRight}, false);
  EXPECT_FALSE(moved.ended);
  // From cell 0 two Rights reach the last cell, 2; the third is refused instead of counting as
  // filling the field.
  EXPECT_EQ(moved.refused, 1);
}

// With @R the literals are only shown, so ten digits fit a variable of width 10 and come back
// bare. Without it they are part of the value, and the variable needs all 14 characters.
TEST(FieldEditor, TelephoneNumberWithAndWithoutR) {
  const std::vector<int> keys = typed("5551234567");
  EditRun r = run(character("          "), {kCharacter, 10, 0}, "@R (999) 999-9999", keys);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.buffer, "(555) 123-4567");
  EXPECT_EQ(r.value.text, "5551234567");
  EditRun plain = run(character("              "), {kCharacter, 14, 0}, "(999) 999-9999", keys);
  EXPECT_TRUE(plain.ended);
  EXPECT_EQ(plain.value.text, "(555) 123-4567");
}

struct NumberCase {
  const char* label;
  double value;
  GetVariable var;
  const char* picture;
  std::vector<int> keys;
  std::string buffer;  // before the finish
  std::string shown;   // after it
  // The number read back from the finished text.
  double stored;
  int refused;
};

// Confirm is on, so a number that fills its template stays open and later keys can still be
// counted as refused.
void check_numbers(const std::vector<NumberCase>& cases) {
  for (const NumberCase& c : cases) {
    const EditRun r = run(numeric(c.value), c.var, c.picture, c.keys, true);
    EXPECT_EQ(r.buffer, c.buffer) << c.label;
    EXPECT_EQ(r.shown, c.shown) << c.label;
    EXPECT_DOUBLE_EQ(r.value.number, c.stored) << c.label;
    EXPECT_EQ(r.refused, c.refused) << c.label;
  }
}

// With decimals the cursor starts on the point and whole digits push in from the right, as on a
// calculator. "12345" in 999.99 goes "  1.  ", " 12.  ", "123.  "; the integer part is then full,
// so 4 and 5 land behind the point. The first accepted key clears the old number, unless the
// cursor was moved before it. The finish adds the missing zeros and puts the fill characters back.
TEST(FieldEditor, NumbersInDecimalMode) {
  const GetVariable n62{kNumeric, 6, 2};
  check_numbers({
      {"first key blanks, digit before the point", 12, n62, "", typed("5"), "  5.  ", "  5.00", 5, 0},
      {"calculator entry", 0, n62, "", typed("123"), "123.  ", "123.00", 123, 0},
      {"full integer part moves past the point", 0, n62, "", typed("12345"), "123.45", "123.45", 123.45, 0},
      {"point moves past it", 12, n62, "", typed("7.5"), "  7.5 ", "  7.50", 7.5, 0},
      {"point elsewhere refused", 12, n62, "", typed("7.5."), "  7.5 ", "  7.50", 7.5, 1},
      {"second sign refused", 0, n62, "", typed("-5-"), " -5.  ", " -5.00", -5, 1},
      {"Delete on the point drops the last digit", 12, n62, "", {key::kDel}, "  1.00", "  1.00", 1, 0},
      {"Delete after the point blanks",
       12.34,
       n62,
       "",
       {key::kRight, key::kRight, key::kDel},
       " 12.3 ",
       " 12.30",
       12.3,
       0},
      {"Insert refused", 12, n62, "", {key::kIns}, " 12.00", " 12.00", 12, 1},
      {"Ctrl+Y blanks all, back to the point",
       12.5,
       n62,
       "",
       {key::kRight, kKeyCtrlY, '3'},
       "  3.  ",
       "  3.00",
       3,
       0},
      {"moving first keeps the number", 12, n62, "", {key::kLeft, '5'}, " 15.00", " 15.00", 15, 0},
      {"a refused first key leaves the number", 12, n62, "", typed("x"), " 12.00", " 12.00", 12, 1},
      {"the key after a refused one still replaces", 12, n62, "", typed("x5"), "  5.  ", "  5.00", 5, 1},
      {"fill and comma template",
       1234.5,
       {kNumeric, 10, 2},
       "$$$,$$9.99",
       typed("9"),
       "   ,  9.  ",
       "$$$$$$9.00",
       9,
       0},
  });
}

// Without decimals digits are typed from the left and only the finish moves them right: "305 "
// becomes " 305". With @B they stay on the left. Text that is no number, such as "1-2 ", is not
// realigned, and reading it stops at the 1.
TEST(FieldEditor, NumbersWithoutDecimals) {
  const GetVariable n4{kNumeric, 4, 0};
  check_numbers({
      {"first key replaces the number", 12, n4, "", typed("7"), "7   ", "   7", 7, 0},
      {"a refused first key leaves the number", 12, n4, "", typed("a"), "  12", "  12", 12, 1},
      {"typed digits right-aligned after the edit", 12, n4, "", typed("305"), "305 ", " 305", 305, 0},
      {"@B left-aligns", 12, n4, "@B", typed("5"), "5   ", "5   ", 5, 0},
      {"comma template skipped", 0, {kNumeric, 5, 0}, "9,999", typed("1234"), "1 234", "1,234", 1234, 0},
      {"not a number is left alone", 12, n4, "", typed("1-2"), "1-2 ", "1-2 ", 1, 0},
      {"@R number normalised",
       0,
       {kNumeric, 6, 0},
       "@R 999-999",
       typed("123456"),
       "123-456",
       "123-456",
       123456,
       0},
  });
}

// Insert mode has no meaning while digits push in at the point, so the constructor itself switches
// the caller's variable off before any key arrives.
TEST(FieldEditor, DecimalModeTurnsInsertOff) {
  bool insert = true;
  const PreparedGet get = prepare_get(numeric(1), {kNumeric, 6, 2}, "", {});
  FieldEditor editor({kNumeric, 6, 2}, get.layout, get.buffer, insert, false);
  EXPECT_TRUE(editor.decimal_mode());
  // In "999.99" the point is cell 3, counted from 0.
  EXPECT_EQ(editor.cursor(), 3);
  EXPECT_FALSE(insert);
}

TEST(FieldEditor, Logicals) {
  const GetVariable l{kLogical, 1, 0};
  // The x is refused and leaves the cell alone. The n is accepted as N, and since it fills the
  // only cell with confirm off, it ends the edit.
  EditRun r = run(logical(true), l, "", typed("xn"));
  EXPECT_EQ(r.refused, 1);
  EXPECT_EQ(r.buffer, "N");
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.value.integer, 0);
  r = run(logical(false), l, "Y", typed("y"));
  EXPECT_EQ(r.buffer, "Y");
  EXPECT_EQ(r.value.integer, 1);
  r = run(logical(false), l, "L", typed("t"));
  EXPECT_EQ(r.buffer, "T");
  EXPECT_EQ(r.value.integer, 1);
  // The comparison is by truth value: T typed into a field that held false is a change, while
  // against true it is none.
  EXPECT_TRUE(field_differs(r.value, logical(false)));
  EXPECT_FALSE(field_differs(r.value, logical(true)));
}

// A picture made for another type lets no other character into a logical
// field: digits, signs and the template's own characters are refused.
TEST(FieldEditor, LogicalsUnderOtherPictures) {
  const GetVariable l{kLogical, 1, 0};
  for (const char* picture : {"9", "99", "#", "X", "!", "A", "@Z", "@9", "@X"}) {
    EditRun r = run(logical(false), l, picture, typed("19x-y"));
    EXPECT_EQ(r.refused, 4) << picture;
    // Only the first cell is compared, so the check holds whatever length the picture gives the
    // buffer.
    EXPECT_EQ(r.buffer.substr(0, 1), "Y") << picture;
    EXPECT_EQ(r.value.integer, 1) << picture;
  }
}

TEST(FieldEditor, Dates) {
  // Width 8 fits two digits each for day, month and year plus two separators.
  const GetVariable d{kDate, 8, 0};
  const int32_t christmas_eve = day_of(1996, 12, 24);  // two-digit years are 19xx
  EditRun r =
      run(date(christmas_eve), d, "", std::vector<int>{kKeyCtrlY} + typed("010227"), false, true, style(0));
  EXPECT_TRUE(r.ended);
  // Ctrl+Y blanks the digits but keeps the slashes, and the six typed digits skip over them. Style
  // 0 reads the month first, so this is 2 January 1927.
  EXPECT_EQ(r.buffer, "01/02/27");
  EXPECT_EQ(r.value.error, 0);
  EXPECT_EQ(r.value.date, day_of(1927, 1, 2));
  // An invalid date is error 74.
  r = run(date(christmas_eve), d, "", typed("1345"), true, false, style(0));
  // In overwrite mode the four digits replace 12 and 24 while the year stays 96. The editor takes
  // any digit; that there is no month 13 is noticed only when the value is read.
  EXPECT_EQ(r.buffer, "13/45/96");
  EXPECT_EQ(r.value.error, 74);
  // Blanked: the empty date.
  r = run(date(christmas_eve), d, "", {kKeyCtrlY}, true, true, style(0));
  EXPECT_EQ(r.value.error, 0);
  EXPECT_EQ(r.value.date, 0);
  // Left unchanged in every slash, dot and dash style, the date reads back
  // as itself through the "-" template.
  for (int s : {1, 2, 3, 4, 5, 9}) {
    r = run(date(christmas_eve), d, "", {key::kEnter}, true, true, style(s));
    EXPECT_EQ(r.value.error, 0) << s;
    EXPECT_EQ(r.value.date, christmas_eve) << s;
    EXPECT_FALSE(field_differs(r.value, date(christmas_eve))) << s;
  }
  // British: day first.
  r = run(date(christmas_eve), d, "", typed("01"), true, false, style(1));
  // Typing 01 overwrites the first pair, which is the day in this style, so 24 December becomes 1
  // December.
  EXPECT_EQ(r.buffer, "01-12-96");
  EXPECT_EQ(r.value.date, day_of(1996, 12, 1));
}

// Ten characters are seen through five cells, and scroll() is the first one visible. The window
// moves only when the cursor would leave it: cells 0 to 4 fit without scrolling, and cell 5 forces
// it to 1.
TEST(FieldEditor, ScrollingField) {
  bool insert = true;
  const GetVariable v{kCharacter, 10, 0};
  const PreparedGet get = prepare_get(character("abcdefghij"), v, "@S5", {});
  FieldEditor editor(v, get.layout, get.buffer, insert, true);
  for (int k = 0; k < 4; ++k) editor.key(key::kRight);
  EXPECT_EQ(editor.cursor(), 4);
  EXPECT_EQ(editor.scroll(), 0);
  editor.key(key::kRight);
  EXPECT_EQ(editor.cursor(), 5);
  EXPECT_EQ(editor.scroll(), 1);
  for (int k = 0; k < 4; ++k) editor.key('x');
  EXPECT_EQ(editor.cursor(), 9);
  // With the cursor on cell 9 as the last visible one, the window starts at 9 - 4 = 5.
  EXPECT_EQ(editor.scroll(), 5);
  for (int k = 0; k < 5; ++k) editor.key(key::kLeft);
  EXPECT_EQ(editor.cursor(), 4);
  // Going left, the window stays at 5 until the cursor passes its left edge; the fifth step to
  // cell 4 pulls it along.
  EXPECT_EQ(editor.scroll(), 4);
}

TEST(FieldValue, ChangedComparesTrimmedTexts) {
  const GetVariable v{kCharacter, 5, 0};
  const EditRun same = run(character("ab"), v, "", {key::kEnter});
  // The text keeps the full width of the variable. The comparison has to ignore trailing blanks,
  // or every short value would count as changed.
  EXPECT_EQ(same.value.text, "ab   ");
  EXPECT_FALSE(field_differs(same.value, character("ab")));
  // Typed and restored: not a change.
  const EditRun restored = run(character("ab"), v, "", typed("x") + std::vector<int>{key::kLeft, key::kDel});
  // The x makes "xab  "; Left and Delete take it out again. What counts is the final text, not
  // whether keys were pressed.
  EXPECT_FALSE(field_differs(restored.value, character("ab")));
  const EditRun changed = run(character("ab"), v, "", typed("x"));
  EXPECT_TRUE(field_differs(changed.value, character("ab")));
}

TEST(FieldValue, AsValueCarriesEachKind) {
  // The first key clears the old 1, so the field reads 42.5 and not a mix of both numbers.
  const EditRun n = run(numeric(1), {kNumeric, 6, 2}, "", typed("42.5"));
  Value v = as_value(n.value);
  EXPECT_EQ(v.kind, kNumeric);
  EXPECT_DOUBLE_EQ(v.num, 42.5);
  const EditRun t = run(character("ab"), {kCharacter, 3, 0}, "@!", typed("xyz"));
  v = as_value(t.value);
  EXPECT_EQ(v.kind, kCharacter);
  EXPECT_STREQ(v.str, "XYZ");
  const EditRun d = run(date(0), {kDate, 8, 0}, "", typed("020396"), false, true, style(0));
  v = as_value(d.value);
  EXPECT_EQ(v.kind, kDate);
  // 020396 is read month first, and the two-digit year falls in the 1900s.
  EXPECT_EQ(v.date, day_of(1996, 2, 3));
  Value memo;
  memo.kind = kMemo;
  memo.str = "x";
  const EditRun m = run(memo, {kMemo, 10, 0}, "", {key::kEnter});
  // A memo edit yields no value and never counts as a change, so a caller that goes by these two
  // has nothing to store.
  EXPECT_EQ(as_value(m.value).kind, kor::interp::kNoValue);
  EXPECT_FALSE(field_differs(m.value, memo));
}

}  // namespace
}  // namespace kor::ui
