// Numbers to text and text to numbers: the formatter with width and decimals
// used wherever a number is shown (STR, TRANSFORM, ? output, report columns,
// numeric fields), the display of numbers without an explicit format, the
// number parser behind VAL and numeric text operands, ROUND's rounding, the
// text of math-error warnings, and the kind a typed text is taken for.
//
// All settings come in as parameters: SET DECIMALS and the trailing-zero
// trimming switch in NumberSettings, the width and decimals that a statement
// has collected in NumberShape, the date style in DateFormat.
//
// Printing follows the C print routine with generated "%w.df" and "%w.pe"
// formats, with two fixed choices of our own print routine:
//   - a value exactly halfway between two printed forms rounds away from
//     zero (2.5 -> "3", 0.125 at 2 decimals -> "0.13"); every other value is
//     rounded correctly from its binary value (2.675 -> "2.67");
//   - exponents have at least three digits ("1.0000000000e+020"), so that
//     "%w.(w-7)e" fills exactly w characters for a positive value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "expr/date_math.h"

namespace kor::expr {

// SET DECIMALS when the configuration does not set it.
inline constexpr int default_set_decimals = 2;

// Width of a number shown without an explicit format when the statement
// collected none (also the width of TOSTRING).
inline constexpr int default_display_width = 17;

// STR's width and decimals when the call leaves them out, and the widths it
// accepts (others give the empty text).
inline constexpr int str_default_width = 16;
inline constexpr int str_default_decimals = 0;
inline constexpr int str_max_width = 2045;

// Width + decimals above this give "Too Long".
inline constexpr int max_width_plus_decimals = 39;

struct NumberSettings {
  int decimals = default_set_decimals;  // SET DECIMALS
  bool trim_zeros = false;              // trailing-zero trimming switch
};

// What a statement collected from the numeric fields and variables it read.
struct NumberShape {
  int width = 0;      // largest width, 0 = none seen
  int decimals = -1;  // largest decimals, -1 = none seen
};

// Whether the formatter's output is a NUL-terminated text or w characters
// written into a fixed field.
enum class NumberEnd { terminated, unterminated };

// The formatter: x in width w with d decimals (d below 0: as many as
// needed, trimmed as by trim_trailing_zeros with set_decimals).
//   - w + d > 39: "Too Long".
//   - d < 0: the trimmed "%19.8f" text (at most its last 24 characters); if
//     longer than w, "%w.(w-7)e" instead; padded on the left to w.
//   - otherwise "%w.df".
//   - a text longer than w + d + 1 becomes w asterisks; otherwise it is cut
//     to w + 1 characters (terminated) or to w characters (unterminated: the
//     caller writes them into its field without a terminator).
// A negative width counts as 0, negative decimals as -1; -0.0 prints as 0.
// The result never exceeds w + 1 characters, so a caller's buffer of w + 2
// bytes holds it with its NUL.
std::string format_number(double x, int width, int decimals, NumberEnd end,
                          int set_decimals = default_set_decimals);

// A number shown without an explicit format (the ? output and the text of a
// Numeric popped as text): width is the shape's width if above 0, else 17.
// With trimming off, the shape's decimals (-1 when it saw none).  With
// trimming on, SET DECIMALS decimals, then the trailing zeros are trimmed,
// the text right-aligned, and its last w characters kept.
std::string format_number_for_display(double x, NumberShape shape, const NumberSettings& settings);

// STR(x [, w [, d]]): empty for a width outside 1..2045; for x == 0 the
// text of w - 1 blanks and "0" (whatever the decimals); otherwise the
// formatter's terminated text (so "Too Long" or w asterisks as above, and a
// value one to d + 1 characters too wide cut to w + 1 characters).
// set_decimals matters only for negative decimals.
std::string format_str(double x, int width = str_default_width, int decimals = str_default_decimals,
                       int set_decimals = default_set_decimals);
// format_str's text into out (room for width + 1 characters, no NUL); its
// length.
std::size_t format_str_to(char* out, double x, int width, int decimals, int set_decimals);

// Trailing-zero trimming: from the end, every "0" or blank becomes a blank
// until another character is met; a decimal point met there becomes a blank
// too; otherwise, when the decimal point stands set_decimals - 1 places
// before that character, one "0" is put back after it (so a value with one
// decimal less than SET DECIMALS keeps SET DECIMALS decimals).  The length
// of the text does not change.
void trim_trailing_zeros(std::string& text, int set_decimals);

// "%.<d>f" of x, no padding (decimals clamped to 0..1100).
std::string print_fixed(double x, int decimals);
// The same through the C print routine alone (what print_fixed gives for
// the values print_fixed_exact does not take).
std::string print_fixed_by_print(double x, int decimals);

// print_fixed's text worked out in integer arithmetic, into out (room for
// print_fixed_exact_room characters, no NUL); its length, or -1 when x is
// zero, not finite, has decimals outside 0..max_exact_decimals, or |x| *
// 10^decimals reaches 2^64.
inline constexpr int max_exact_decimals = 27;
inline constexpr int print_fixed_exact_room = 64;
int print_fixed_exact(double x, int decimals, char* out);

// "%<w>.<p>e" of x with an exponent of at least three digits.
std::string print_exponential(double x, int width, int digits);

// ROUND(x, d): x printed with d decimals and read back.  Negative d rounds
// to a multiple of 10^-d (ROUND(1250, -2) = 1300).
double round_to_decimals(double x, int decimals);

// The longest prefix of text that reads as a number: blanks (and other
// white space), an optional sign, digits with an optional point, and an
// optional exponent ("e" or "E", optional sign, digits).  length is 0 and
// value 0.0 when there are no digits.  A value too large for a double
// reads as an infinity, one too small as 0.
struct NumberPrefix {
  double value = 0.0;
  std::size_t length = 0;
};
NumberPrefix read_number_prefix(std::string_view text);

// VAL(text), and every Character operand taken as a number.
double parse_number(std::string_view text);

// The text of the math-error warning (captioned kor::win::kErrorCaption by the
// caller), "%s \n%s" of
//   "Value <name>(<argument as %.2f>) Out of Range" and
//   "Line <line>. Return value Incorrect", or
//   "Result returned is Incorrect" when no line is known.
// function_name is the C library's name of the function: "sqrt", "log",
// "log10", "exp", "sin", "cos", "tan", "asin", "acos", "atan".
std::string math_error_text(std::string_view function_name, double argument, std::optional<int> line);

// The kind a text is taken for (same codes as the value kinds).
enum class TextKind : std::int16_t { logical = 6, date = 7, numeric = 8, character = 9 };

// One of "YNTFyntf" alone: Logical; 8 to 10 characters that read as a date
// in the given format: Date; any letter A-Z or a-z: Character; anything
// else: Numeric (read by parse_number).
TextKind classify_text(std::string_view text, DateFormat format);

}  // namespace kor::expr
