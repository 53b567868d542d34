/*
 * Checks how values are turned into text through PICTURE strings, starting with the parts and
 * ending with the whole. A picture is first split into a function letter and a template, the
 * template's characters are classified, and the template engine is run on plain source texts.
 * After that, values of each kind go through format_with_picture, which combines these steps under
 * a PictureSettings that carries decimals, number shape and date format. Most tests are tables of
 * cases, so a new rule usually needs just a new row.
 */
#include "expr/picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/date_math.h"
#include "interp/value.h"

namespace kor::expr {
namespace {

using kor::interp::Value;

Value character(const char* s) {
  Value v;
  v.kind = kor::interp::kCharacter;
  v.str = s;
  return v;
}
Value numeric(double x) {
  Value v;
  v.kind = kor::interp::kNumeric;
  v.num = x;
  return v;
}
Value integer(int16_t i) {
  Value v;
  v.kind = kor::interp::kInteger;
  v.i = i;
  return v;
}
// A Logical uses the same field as an integer, as 1 or 0, so the kind alone tells the two apart.
Value logical(bool b) {
  Value v;
  v.kind = kor::interp::kLogical;
  v.i = b ? 1 : 0;
  return v;
}
// The day is a day number as encode_date gives it; 0 stands for the empty date.
Value date(int32_t day) {
  Value v;
  v.kind = kor::interp::kDate;
  v.date = day;
  return v;
}

std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}

struct DisplayCase {
  const char* label;
  Value value;
  const char* picture;
  std::string expected;
};

// A failing row is reported with its label and picture and the loop goes on, so one run shows all
// the broken rows. Without settings the defaults of PictureSettings apply.
void check_cases(const std::vector<DisplayCase>& cases, const PictureSettings& settings = {}) {
  for (const DisplayCase& c : cases)
    EXPECT_EQ(format_with_picture(c.value, c.picture, settings), c.expected)
        << c.label << ": picture \"" << c.picture << "\"";
}

// --- Parsing ---------------------------------------------------------------

TEST(ParsePicture, SplitsFunctionLetterAndTemplate) {
  // The function letter comes back in upper case and the blanks behind it are dropped, so "@!
  // XX" leaves "XX". Digits behind the letter stay in the template text, as "12" does for "@S12".
  // Without a leading "@" the whole picture is the template and the letter is '\0', which a lone
  // "@" gives too; is_function tells these apart.
  struct Case {
    const char* picture;
    bool is_function;
    char function;
    const char* tmpl;
  } cases[] = {
      {"999.99", false, '\0', "999.99"},
      {"", false, '\0', ""},
      {"@r (999) 999", true, 'R', "(999) 999"},
      {"@!   XX", true, '!', "XX"},
      {"@S12", true, 'S', "12"},
      {"@", true, '\0', ""},
      {"@D", true, 'D', ""},
      {"@RZ 99", true, 'R', "Z 99"},  // only the first letter counts
  };
  for (const Case& c : cases) {
    ParsedPicture p = parse_picture(c.picture);
    EXPECT_EQ(p.is_function, c.is_function) << c.picture;
    EXPECT_EQ(p.function, c.function) << c.picture;
    EXPECT_EQ(p.template_text, c.tmpl) << c.picture;
  }
}

TEST(TemplateClasses, CharacterSets) {
  // The two classes differ in "$" and "*": they count as editable but do not copy a character.
  // "N", comma, minus and blank belong to neither class, and lower-case letters count like
  // upper-case ones.
  for (char t : std::string("YL#X!A9.ylxa")) EXPECT_TRUE(is_copy_position(t)) << t;
  for (char t : std::string("$*N,-( ")) EXPECT_FALSE(is_copy_position(t)) << t;
  for (char t : std::string("$*YL#9X!A.x")) EXPECT_TRUE(is_editable_position(t)) << t;
  for (char t : std::string("N,-/ ")) EXPECT_FALSE(is_editable_position(t)) << t;

  // Commas and fill characters may stand in a numeric template, but a second point, parentheses or
  // slashes make it non-numeric. The answer matters because a numeric template formats the number
  // anew, while another one takes characters from its text.
  EXPECT_TRUE(is_numeric_template("999,999.99"));
  EXPECT_TRUE(is_numeric_template("$$$,$$9.99"));
  EXPECT_TRUE(is_numeric_template("***9"));
  EXPECT_TRUE(is_numeric_template("x9"));
  EXPECT_FALSE(is_numeric_template("99.9.9"));
  EXPECT_FALSE(is_numeric_template("(999)"));
  EXPECT_FALSE(is_numeric_template("99/99/99"));
}

TEST(DefaultTemplates, NumericAndDate) {
  // The width includes the point: 8 with 2 decimals gives 5 digits, the point and 2 digits. With
  // width 2 the point and both decimals would need 3 places, so the decimals are dropped and two
  // digits remain.
  EXPECT_EQ(default_numeric_template(8, 2), "99999.99");
  EXPECT_EQ(default_numeric_template(3, 0), "999");
  EXPECT_EQ(default_numeric_template(4, 1), "99.9");
  EXPECT_EQ(default_numeric_template(2, 2), "99");  // no room for the point
  EXPECT_EQ(default_numeric_template(0, 2), "");
  EXPECT_EQ(date_template('/', false), "99/99/99");
  EXPECT_EQ(date_template('-', true), "99-99-9999");
}

// --- Template engine ---------------------------------------------------------

TEST(ApplyTemplate, EngineSteps) {
  using kor::interp::kCharacter;
  using kor::interp::kNumeric;
  struct Case {
    const char* label;
    const char* source;
    const char* tmpl;
    // With true, a literal uses up the source character at its place: "abcd" through "X-XX" gives
    // "a-cd", the "b" being lost. With false it is inserted and gives "a-bc". A comma in the
    // template turns the consuming off.
    bool consume;
    // The kind picks the direction. A numeric source is aligned to the right end, so "12" through
    // "AAAA" gets two leading blanks and "  1234" through "AAA" keeps its last three digits. A
    // character source starts at the left and ends where it runs out.
    int kind;
    // Set, it turns a zero into blanks, as in the first row; the second row shows the same call
    // without it.
    bool blank_zero;
    std::string expected;
  } cases[] = {
      {"zero without decimals, blank-zero", "0", "999", true, kNumeric, true, blanks(3)},
      {"zero without decimals", "0", "999", true, kNumeric, false, "  0"},
      {"blanks and point read as zero", "  .  ", "99.99", true, kNumeric, false, "  .00"},
      {"plus sign put back before the digits", "+5", "999", true, kNumeric, false, " +5"},
      {"minus sign comes from the formatter", "  -5", "999", true, kNumeric, false, " -5"},
      {"commas and letters removed before reading", "1,234.5", "9999.99", true, kNumeric, false, "1234.50"},
      {"short source written from the right", "12", "AAAA", true, kNumeric, false, "  12"},
      {"long source loses its first characters", "  1234", "AAA", true, kNumeric, false, "234"},
      {"literal consumes a character", "abcd", "X-XX", true, kCharacter, false, "a-cd"},
      {"literal inserted", "abcd", "X-XX", false, kCharacter, false, "a-bc"},
      {"no literal consumed when the template has a comma", "abc", "X,XX", true, kCharacter, false, "a,bc"},
      {"ends where the source runs out", "ab", "XX-XX", true, kCharacter, false, "ab"},
      {"! shows letters in upper case", "ab1", "!!!", true, kCharacter, false, "AB1"},
      {"lower-case ! template too", "ab", "!x", true, kCharacter, false, "Ab"},
      {"Y shows a Logical's letter as Y or N", "F", "Y", true, kor::interp::kLogical, false, "N"},
      {"Y leaves other kinds' letters", "T", "Y", true, kCharacter, false, "T"},
      {"blank is a fill position after 9", "123", "9 9", true, kCharacter, false, "123"},
      {"star fill over blanks", "  12", "**99", true, kCharacter, false, "**12"},
      {"dollar not first is a literal", "123", "9$99", true, kCharacter, false, "1$3"},
      {"N is a literal", "ab", "XNX", false, kCharacter, false, "aNb"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(apply_template(c.source, c.tmpl, c.consume, c.kind, c.blank_zero), c.expected) << c.label;
}

// --- Values through plain templates --------------------------------------------

TEST(FormatWithPicture, NumbersThroughTemplates) {
  // A separator left of the first digit becomes blank or takes the fill character: 5 through
  // "$$$,$$9.99" fills all places before the 5 with dollars. A number too wide for its places
  // turns digits and point into stars and keeps the comma. The fit is judged after rounding:
  // 999999.994 becomes 999999.99 and fits, while 2.5 through "9" rounds to 3.
  check_cases({
      {"thousands separator", numeric(1234.5), "999,999.99", "  1,234.50"},
      {"separator before the first digit is blank", numeric(123), "999,999.99", "    123.00"},
      {"dollar fill", numeric(1234.5), "$$$,$$9.99", "$$1,234.50"},
      {"dollar fill over a short number", numeric(5), "$$$,$$9.99", "$$$$$$5.00"},
      {"star fill", numeric(42), "****", "**42"},
      {"zero with decimals", numeric(0), "999.99", "   .00"},
      {"zero without decimals", numeric(0), "999", "  0"},
      {"negative", numeric(-5), "999", " -5"},
      {"rounded to the template's decimals", numeric(3.14159), "99.99", " 3.14"},
      {"half rounds away from zero", numeric(2.5), "9", "3"},
      {"one digit too many is starred, not cut", numeric(123456789), "999,999.99", "***,******"},
      {"just fits", numeric(999999.994), "999,999.99", "999,999.99"},
      {"a value in exponent form keeps its exponent", numeric(1e300), "999,999.99", "***,******"},
      {"a tiny value shows as zero", numeric(1.5e-300), "999.99", "   .00"},
      {"a negative value in exponent form", numeric(-2e300), "999,999.99", "***,******"},
      {"integer too wide", integer(12345), "999", "***"},
      {"overflow shows asterisks", numeric(1234567890), "999,999.99", "***,******"},
      {"integer", integer(42), "9999", "  42"},
      {"integer with decimals in the template", integer(7), "99.9", " 7.0"},
      {"non-numeric template takes the last characters", integer(42), "A9", "42"},
      {"lower-case x counts", numeric(12), "xxx", " 12"},
  });
}

TEST(FormatWithPicture, CharactersThroughTemplates) {
  // In the phone number the literals use up digits: "(" takes the first 5, ")" and the blank take
  // 2 and 3, and "-" takes 7. The ten digits are then used up, so the output stops behind the
  // dash.
  check_cases({
      {"cut to the template", character("hello"), "XXX", "hel"},
      {"literals consume without @R", character("5551234567"), "(999) 999-9999", "(551) 456-"},
      {"empty picture leaves the text", character("abc"), "", "abc"},
      {"empty value", character(""), "XXX", ""},
  });
}

// --- Function letters ------------------------------------------------------------

TEST(FormatWithPicture, TextFunctions) {
  // Without a template some functions work on the whole value, but "@A" uses the length of the
  // picture itself: two characters, so "he". "@B" does the same, and its ten-character picture
  // gives a result ten columns wide.
  check_cases({
      {"@! upper-cases over the value", character("hello"), "@!", "HELLO"},
      {"@! with a template", character("hello"), "@! XX-XX", "HE-LO"},
      {"@R inserts literals", character("5551234567"), "@R (999) 999-9999", "(555) 123-4567"},
      {"@R without template", character("abc"), "@R", "abc"},
      {"@A over the picture's length", character("hello"), "@A", "he"},
      {"unknown letter leaves the text", character("abc"), "@Q", "abc"},
      {"lone @ leaves the text", character("abc"), "@", "abc"},
      {"@B over the picture's length", numeric(7), "@B  999.99", blanks(6) + "7.00"},
  });
}

TEST(FormatWithPicture, NumericDisplayFunctions) {
  // The signs stand outside the template: -5 through "999" keeps three places and gains the two
  // brackets, even when the digits are starred. C adds " CR" to zero and positive numbers and
  // leaves a negative its minus, while X replaces the minus by " DB". Without a template the
  // number takes 17 columns before the suffix. The 12 of "@S12" is the full width, exponent
  // included.
  check_cases({
      {"( negative", numeric(-5), "@( 999", "(  5)"},
      {"( positive", numeric(5), "@( 999", "  5"},
      {"( too wide is starred, not cut", numeric(-1234.5), "@( 999.99", "(******)"},
      {"N too wide keeps the comma", numeric(123456), "@N 9,999", "*,***"},
      {"< negative", numeric(-7.5), "@< 99.99", "< 7.50>"},
      {"C positive", numeric(12), "@C 999", " 12 CR"},
      {"C zero", numeric(0), "@C 999", "  0 CR"},
      {"C negative keeps the minus", numeric(-12), "@C 999", "-12"},
      {"X negative", numeric(-12), "@X 999", " 12 DB"},
      {"X positive", numeric(12), "@X 999", " 12"},
      {"N with a comma", numeric(1234.5), "@N 9,999.99", "1,234.50"},
      {"N comma left of the digits stays blank", numeric(12), "@N 9,999", "   12"},
      {"Z zero is blank", numeric(0), "@Z 999", blanks(3)},
      {"Z non-zero", numeric(5), "@Z 999", "  5"},
      {"integer through C", integer(12), "@C 999", " 12 CR"},
      {"C over the value's text", integer(12), "@C", blanks(12) + "12.00 CR"},
      {"S exponent form", numeric(1234.5), "@S12", "1.23450e+003"},
      {"text read as a number", character("42"), "@N 999", " 42"},
  });
}

TEST(NumericDisplay, DefaultTemplateFollowsSetDecimals) {
  PictureSettings settings;
  // The default template keeps its 17 columns when the decimals go: 15 blanks and "12" in place of
  // 12 blanks and "12.00".
  settings.set_decimals = 0;
  check_cases({{"C without decimals", integer(12), "@C", blanks(15) + "12 CR"}}, settings);
}

// --- Dates and logicals ---------------------------------------------------------

TEST(FormatWithPicture, Dates) {
  // The result is dereferenced unchecked because this date exists. A day above 12 makes a swap of
  // day and month visible in the expected texts.
  const int32_t day = *kor::expr::encode_date(2026, 12, 22);
  // A dash in the template replaces the date's own separator, but a point is a copy position and
  // lets the slash through. An empty date keeps its separators between blanks.
  PictureSettings american;
  check_cases(
      {
          {"@D", date(day), "@D", "12/22/26"},
          {"@E", date(day), "@E", "12-22-26"},
          {"own template, literals consume", date(day), "99-99-99", "12-22-26"},
          {"a point copies the value's character", date(day), "99.99.99", "12/22/26"},
          {"empty date", date(0), "@E", "  -  -  "},
      },
      american);

  PictureSettings italian;
  // The order of day and month follows the date format, while "@D" puts slashes in place of the
  // format's dashes.
  italian.date_format = {kor::expr::date_dmy_dash, false};
  check_cases({{"@D over a dashed style", date(day), "@D", "22/12/26"}}, italian);

  PictureSettings century;
  // With the century on, the template of the function grows to a four-digit year, so nothing is
  // cut off.
  century.date_format = {kor::expr::date_mdy_slash, true};
  check_cases({{"@E with century", date(day), "@E", "12-22-2026"}}, century);
}

// A Logical through a template shows its letter (T or F; Y or N at a "Y"
// position), not a character of its dotted text.
TEST(FormatWithPicture, LogicalsShowTheirLetter) {
  // The source is a single letter, so "XXX" ends after "F" without padding. An empty picture
  // leaves the dotted form as it is.
  check_cases({
      {"L takes the letter", logical(true), "L", "T"},
      {"L false", logical(false), "L", "F"},
      {"Y shows Y", logical(true), "Y", "Y"},
      {"Y shows N", logical(false), "y", "N"},
      {"the letter and the rest of the template", logical(false), "XXX", "F"},
      {"@! over the letter", logical(true), "@!", "T"},
      {"@R with a template", logical(true), "@R Y", "Y"},
      {"no picture keeps the dotted text", logical(true), "", ".T."},
  });
}

TEST(FormatWithPicture, ExclamationUpperCasesOnDisplay) {
  // The upper-casing belongs to the position, not to the whole text: in "!X!X!" the first and last
  // letters change, and the "b" and "c" at the X places stay.
  check_cases({
      {"!!! over lower case", character("abc"), "!!!", "ABC"},
      {"mixed template", character("ab-cd"), "!X!X!", "Ab-cD"},
      {"digits and signs unchanged", character("a1+"), "!!!", "A1+"},
  });
}

// --- Texts before the picture ---------------------------------------------------

TEST(ValueTextForPicture, PerKind) {
  // The same settings object is changed step by step, so the order counts. Without a number shape
  // the text is 17 columns wide; the shape {8, 2} then narrows 1.5 to 8 columns with 2 decimals.
  PictureSettings settings;
  EXPECT_EQ(value_text_for_picture(integer(-42), settings), blanks(14) + "-42");
  EXPECT_EQ(value_text_for_picture(logical(true), settings), ".T.");
  EXPECT_EQ(value_text_for_picture(character("a b"), settings), "a b");
  settings.number_shape = {8, 2};
  EXPECT_EQ(value_text_for_picture(numeric(1.5), settings), "    1.50");
  settings.date_format = {kor::expr::date_dmy_dot, true};
  EXPECT_EQ(value_text_for_picture(date(*kor::expr::encode_date(2000, 2, 29)), settings), "29.02.2000");
}

}  // namespace
}  // namespace kor::expr
