/*
 * Formats doubles as fixed-point, free-form or exponential text and reads numbers back from text.
 * Fixed-point printing tries exact 128-bit integer arithmetic first, then a shortcut for whole
 * numbers, and last the C library's printf with ties corrected; along each path an exact half
 * rounds away from zero. The width, padding, asterisk and zero-trimming rules are applied to the
 * printed text afterwards. Rounding to decimals prints the value and parses the text again, so a
 * rounded number agrees with its printed form. No state is kept between calls.
 */
#include "expr/number_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "win/math_library.h"

namespace kor::expr {

namespace {

// Largest decimal count that can still change a double's printed value.
constexpr int max_print_decimals = 1100;

// Width of the free-form print of a number without fixed decimals, its
// decimals, and how many of its last characters are kept.
constexpr int free_print_width = 19;
constexpr int free_print_decimals = 8;
constexpr std::size_t free_print_keep = 24;

// Formats into a small stack buffer and repeats the work on the heap only when the text does not
// fit: 1e300 with two decimals needs 304 characters. The second pass needs its own copy of the
// argument list, because the first vsnprintf consumes the original.
__attribute__((format(printf, 1, 2))) std::string print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  char small[128];
  const int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string text;
  if (length < 0) {
    text.clear();
  } else if (static_cast<std::size_t>(length) < sizeof small) {
    text.assign(small, static_cast<std::size_t>(length));
  } else {
    // The extra character takes the NUL that vsnprintf writes; the second resize drops it again.
    text.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<std::size_t>(length));
  }
  va_end(again);
  return text;
}

// A text already as wide as the field is returned whole; cutting or replacing it is left to
// format_number.
std::string pad_left(std::string text, int width) {
  if (width > 0 && text.size() < static_cast<std::size_t>(width))
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// True when x * 10^q lies exactly halfway between two integers.  Written as
// x = odd * 2^e, that is x * 2 * 10^q = odd * 2^(e+1+q) * 5^q being an odd
// integer: e = -(q+1), and for negative q also 5^-q dividing odd.
bool is_decimal_tie(double x, int q) {
  // Zero must leave here: it has no odd factor, and its 64 trailing zero bits would make the shift
  // below undefined.
  if (!std::isfinite(x) || x == 0.0) return false;
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(x), &exponent);
  // The 53-bit mantissa becomes an integer and its trailing zero bits move into the exponent,
  // leaving x = odd * 2^exponent. For 0.125 that is 1 * 2^-3, so with q = 2 the exponent equals -q
  // - 1 and 12.5 is a tie.
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  exponent -= 53;
  const int zeros = std::countr_zero(mantissa);
  mantissa >>= zeros;
  exponent += zeros;
  if (exponent != -q - 1) return false;
  // For q >= 0 the factor 5^q is odd, so the product stays an odd integer and no divisibility test
  // is needed.
  if (q >= 0) return true;
  std::uint64_t power = 1;
  for (int i = 0; i < -q; ++i) {
    // Once the next power of five would exceed the mantissa it cannot divide it; leaving here also
    // keeps the multiplication from overflowing. With x = 25 and q = -1, 5 divides 25, so 2.5 is a
    // tie.
    if (power > mantissa / 5) return false;
    power *= 5;
  }
  return mantissa % power == 0;
}

// Adds one unit in the last digit of a printed number ("-9.9" -> "-10.0").
void increment_last_digit(std::string& text) {
  // The carry runs from the right: each 9 becomes 0 and the point is skipped. On reaching a sign
  // the new leading 1 goes just after it; when the digits run out at the front it goes before
  // them.
  std::size_t i = text.size();
  while (i > 0) {
    --i;
    char& c = text[i];
    if (c == '.') continue;
    if (!is_digit(c)) {
      text.insert(i + 1, 1, '1');
      return;
    }
    if (c < '9') {
      ++c;
      return;
    }
    c = '0';
  }
  text.insert(0, 1, '1');
}

// Widens the exponent of a "%e" text to at least three digits.
void widen_exponent(std::string& text) {
  // Texts without an exponent, such as "inf" and "nan", are left alone. The digits start two
  // places after the "e", past the sign, so "1.5e+07" becomes "1.5e+007".
  const std::size_t e = text.find_first_of("eE");
  if (e == std::string::npos || e + 1 >= text.size()) return;
  const std::size_t digits = e + 2;
  const std::size_t count = text.size() - digits;
  if (count < 3) text.insert(digits, 3 - count, '0');
}

// The d < 0 form: the trimmed "%19.8f" text, or "%w.(w-7)e" when that is
// wider than w; padded to w.
std::string format_free(double x, int width, int set_decimals) {
  // With set_decimals 2, 2.5 prints as "2.50000000", is trimmed to "2.50" and is then padded to
  // the width. The blanks on both sides are removed before the length is compared with the width,
  // so only real characters can force the exponential form.
  std::string text = pad_left(print_fixed(x, free_print_decimals), free_print_width);
  trim_trailing_zeros(text, set_decimals);
  const std::size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
  if (text.size() > free_print_keep) text.erase(0, text.size() - free_print_keep);
  text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
  // Digit, point, width - 7 decimals and a five-character exponent such as "e+020" add up to
  // exactly the width for a positive number.
  if (text.size() > static_cast<std::size_t>(width)) text = print_exponential(x, width, width - 7);
  return pad_left(std::move(text), width);
}

}  // namespace

// Writes the text to out without a closing NUL and returns its length, or -1 when the case is not
// handled here. After -1 the contents of out mean nothing, as a minus sign may already have been
// written, and the caller must use another path. Zero is among the refused values.
int print_fixed_exact(double x, int decimals, char* out) {
  // |x| = m * 2^e, so |x| * 10^d = m * 5^d * 2^(e + d): an integer times a
  // power of two, exact in 128 bits for d up to 27 (m < 2^53, 5^27 < 2^63).
  if (!std::isfinite(x) || x == 0.0 || decimals < 0 || decimals > max_exact_decimals) return -1;
  static constexpr std::uint64_t powers_of_5[max_exact_decimals + 1] = {1ull,
                                                                        5ull,
                                                                        25ull,
                                                                        125ull,
                                                                        625ull,
                                                                        3125ull,
                                                                        15625ull,
                                                                        78125ull,
                                                                        390625ull,
                                                                        1953125ull,
                                                                        9765625ull,
                                                                        48828125ull,
                                                                        244140625ull,
                                                                        1220703125ull,
                                                                        6103515625ull,
                                                                        30517578125ull,
                                                                        152587890625ull,
                                                                        762939453125ull,
                                                                        3814697265625ull,
                                                                        19073486328125ull,
                                                                        95367431640625ull,
                                                                        476837158203125ull,
                                                                        2384185791015625ull,
                                                                        11920928955078125ull,
                                                                        59604644775390625ull,
                                                                        298023223876953125ull,
                                                                        1490116119384765625ull,
                                                                        7450580596923828125ull};
  char* p = out;
  // The sign comes from x and not from the rounded digits, so -0.001 with two decimals gives
  // "-0.00", as printf does.
  if (x < 0) *p++ = '-';
  // The range is tested before the cast, since converting a double outside the int64 range is
  // undefined.
  if (x > -9007199254740992.0 && x < 9007199254740992.0 &&
      static_cast<double>(static_cast<std::int64_t>(x)) == x) {
    // A whole number below 2^53 (the common case): its digits and zeros.
    const std::int64_t whole = static_cast<std::int64_t>(x);
    p = std::to_chars(p, p + 20, static_cast<std::uint64_t>(whole < 0 ? -whole : whole)).ptr;
    if (decimals > 0) {
      *p++ = '.';
      p = std::fill_n(p, decimals, '0');
    }
    return static_cast<int>(p - out);
  }
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  // A normal double has an implied leading mantissa bit. A subnormal has a biased exponent of 0,
  // lacks that bit and takes the scale of exponent 1.
  const std::uint64_t mantissa =
      (bits & ((std::uint64_t{1} << 52) - 1)) | (biased ? std::uint64_t{1} << 52 : 0);
  // 1075 is the exponent bias 1023 plus the 52 fraction bits. For 0.125 with two decimals the
  // shift is 1020 - 1075 + 2 = -53.
  const int shift = (biased ? biased : 1) - 1075 + decimals;
  const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * powers_of_5[decimals];
  unsigned __int128 units;
  if (shift >= 0) {
    // The result must fit 64 bits for to_chars. The test on shift comes first so that the right
    // shift is not given a negative count.
    if (shift >= 64 || (scaled >> (64 - shift)) != 0) return -1;
    units = scaled << shift;
  } else if (shift <= -120) {
    units = 0;  // below half a unit (scaled < 2^116)
  } else {
    // Here k lies between 1 and 119, so the 128-bit shifts are defined. For 0.125 with two
    // decimals, scaled is 25 * 2^52 and k is 53: units is 12, the rest is exactly half, and units
    // becomes 13.
    const int k = -shift;
    units = scaled >> k;
    const unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << k) - 1);
    // Halfway and above rounds up: away from zero.
    if (rest >= (static_cast<unsigned __int128>(1) << (k - 1))) ++units;
  }
  // Only the right-shift branch can still exceed 64 bits at this point; such large values go to
  // the caller's fallback.
  if (units >> 64) return -1;
  char digits[24];
  char* digits_end = std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(units)).ptr;
  int count = static_cast<int>(digits_end - digits);
  if (decimals == 0) {
    p = std::copy(digits, digits_end, p);
    return static_cast<int>(p - out);
  }
  // At least one digit before the point.
  const int leading = count <= decimals ? decimals + 1 - count : 0;
  // The digits are treated as if padded with leading zeros to at least decimals + 1 places. For
  // 0.05 with three decimals units is 50, so leading is 2 and whole is 1: one zero goes before the
  // point, one after it, then "50".
  const int whole = count + leading - decimals;
  const char* d = digits;
  for (int i = 0; i < whole; ++i) *p++ = i < leading ? '0' : *d++;
  *p++ = '.';
  // The index continues across the point, so any padding zeros not used up by the whole part come
  // first in the fraction.
  for (int i = 0; i < decimals; ++i) *p++ = whole + i < leading ? '0' : *d++;
  return static_cast<int>(p - out);
}

std::string print_fixed(double x, int decimals) {
  // Negative counts print as whole numbers. Values the exact printer refuses pass on to the
  // shortcut below, which serves positive zero, or to printf, which serves negative zero,
  // infinities, NaN and results too large for 64 bits.
  decimals = std::clamp(decimals, 0, max_print_decimals);
  char exact[print_fixed_exact_room];
  if (const int n = print_fixed_exact(x, decimals, exact); n >= 0)
    return std::string(exact, static_cast<std::size_t>(n));
  // A whole number below 2^53 prints exactly as its integer digits (never
  // a tie).
  if (decimals <= 32 && std::fabs(x) < 9007199254740992.0 && x == std::trunc(x) &&
      !(x == 0.0 && std::signbit(x))) {
    const auto whole = static_cast<std::int64_t>(x);
    // The limit of 32 decimals in the condition above bounds the text to a sign, 16 digits, the
    // point and 32 zeros, which fits this buffer. Raising that limit means enlarging the buffer.
    char digits[64];
    char* end = std::to_chars(digits, digits + 24, whole).ptr;
    if (decimals > 0) {
      *end++ = '.';
      end = std::fill_n(end, decimals, '0');
    }
    return std::string(digits, end);
  }
  return print_fixed_by_print(x, decimals);
}

// Corrects printf only for exact ties, which it may round to the even digit. 0.125 with two
// decimals is printed as "0.125", loses the 5 and is incremented from "0.12" to "0.13"; other
// values are left to printf's own rounding.
std::string print_fixed_by_print(double x, int decimals) {
  decimals = std::clamp(decimals, 0, max_print_decimals);
  if (is_decimal_tie(x, decimals)) {
    // Exactly decimals + 1 digits, the last a 5: drop it and round up.
    std::string text = print("%.*f", decimals + 1, x);
    if (!text.empty() && text.back() == '5') {
      text.pop_back();
      if (decimals == 0) text.pop_back();  // the point
      increment_last_digit(text);
      return text;
    }
  }
  return print("%.*f", decimals, x);
}

// Ties round away from zero here too. For 1250 with one digit the longer print is "1.25e+03", the
// tie test finds 12.5, and the result is "1.3e+003".
std::string print_exponential(double x, int width, int digits) {
  digits = std::clamp(digits, 0, max_print_decimals);
  std::string text;
  if (std::isfinite(x) && x != 0.0) {
    // One digit more is exact when x is a tie; its exponent is then right.
    const std::string longer = print("%.*e", digits + 1, x);
    const std::size_t e = longer.find('e');
    const int exponent = std::atoi(longer.c_str() + e + 1);
    // The exponent turns the count of mantissa digits into a decimal position: 1 digit at exponent
    // 3 gives q = -2, rounding to hundreds.
    if (is_decimal_tie(x, digits - exponent)) {
      std::string mantissa = longer.substr(0, e);
      mantissa.pop_back();
      if (digits == 0) mantissa.pop_back();
      increment_last_digit(mantissa);
      int shown_exponent = exponent;
      const std::size_t sign = mantissa[0] == '-' ? 1 : 0;
      // A second digit directly after the first means the carry ran through every 9: 9.5 with no
      // digits becomes "10" and is rewritten as "1" with the exponent raised to 1.
      if (mantissa.size() > sign + 1 && is_digit(mantissa[sign + 1])) {
        // 9.99 became 10.00: back to one leading digit.
        mantissa = std::string(mantissa.substr(0, sign)) + "1" +
                   (digits > 0 ? "." + std::string(static_cast<std::size_t>(digits), '0') : "");
        ++shown_exponent;
      }
      text = mantissa + print("e%c%02d", shown_exponent < 0 ? '-' : '+', std::abs(shown_exponent));
    }
  }
  // Reached with an empty text for zero, for non-finite values and for numbers that are no tie.
  if (text.empty()) text = print("%.*e", digits, x);
  widen_exponent(text);
  return pad_left(std::move(text), width);
}

// Trimmed characters become blanks and are not removed, so the text keeps its length; callers then
// strip the blanks or move them to the front.
void trim_trailing_zeros(std::string& text, int set_decimals) {
  // Only the decimals of a fixed-point text are trimmed.
  if (text.find('.') == std::string::npos || text.find_first_of("eE") != std::string::npos) return;
  std::size_t i = text.size();
  while (i > 0 && (text[i - 1] == '0' || text[i - 1] == ' ')) text[--i] = ' ';
  if (i == 0) return;
  const std::size_t last = i - 1;
  // Without any decimals left the point goes as well: "12.00" becomes "12" and three blanks, and
  // no zero is put back.
  if (text[last] == '.') {
    text[last] = ' ';
    return;
  }
  if (set_decimals < 2) return;
  // One zero is restored when exactly set_decimals - 1 decimals remain: with 2, "2.5" becomes
  // "2.50"; with 3, "2.25" becomes "2.250" but "2.5" stays. The zero takes a blanked place, so the
  // length does not grow.
  const auto places = static_cast<std::size_t>(set_decimals - 1);
  if (last >= places && text[last - places] == '.' && last + 1 < text.size()) text[last + 1] = '0';
}

std::string format_number(double x, int width, int decimals, NumberEnd end, int set_decimals) {
  width = std::max(width, 0);
  // Any negative count means the free form; folding it to -1 makes the overflow limit below equal
  // to the width itself.
  decimals = std::max(decimals, -1);
  if (x == 0.0) x = 0.0;  // no "-0"

  std::string text;
  if (width + decimals > max_width_plus_decimals)
    text = "Too Long";
  else if (decimals < 0)
    text = format_free(x, width, set_decimals);
  else
    text = pad_left(print_fixed(x, decimals), width);

  // A fixed text may exceed the width by up to decimals + 1 characters before it turns into
  // asterisks; within that margin it is cut on the right. With width 5 and two decimals,
  // "123456.78" gives "*****", while "123.45" fits the margin.
  if (text.size() > static_cast<std::size_t>(width + decimals + 1))
    return std::string(static_cast<std::size_t>(width), '*');
  // The terminated form keeps one character more than the width: "123.45" at width 5 stays whole,
  // while the other form gives "123.4".
  const auto keep = static_cast<std::size_t>(end == NumberEnd::terminated ? width + 1 : width);
  if (text.size() > keep) text.resize(keep);
  return text;
}

// When zeros are trimmed, the decimals come from the settings and the shape's own count is
// ignored. The blanks left by trimming move to the front to keep the number right-aligned: 12 at
// width 8 with two decimals goes from "   12.00" to "      12".
std::string format_number_for_display(double x, NumberShape shape, const NumberSettings& settings) {
  const int width = shape.width > 0 ? shape.width : default_display_width;
  if (!settings.trim_zeros)
    return format_number(x, width, shape.decimals, NumberEnd::terminated, settings.decimals);

  std::string text = format_number(x, width, settings.decimals, NumberEnd::terminated, settings.decimals);
  trim_trailing_zeros(text, settings.decimals);
  const std::size_t last = text.find_last_not_of(' ');
  const std::size_t blanks = last == std::string::npos ? text.size() : text.size() - last - 1;
  text.resize(text.size() - blanks);
  text.insert(0, blanks, ' ');
  if (text.size() > static_cast<std::size_t>(width))
    text.erase(0, text.size() - static_cast<std::size_t>(width));
  return text;
}

// A width outside 1 to str_max_width gives an empty text. Zero is a bare "0" at the right edge
// whatever the decimals, so width 5 gives four blanks and "0".
std::string format_str(double x, int width, int decimals, int set_decimals) {
  if (width < 1 || width > str_max_width) return {};
  if (x == 0.0) {
    std::string text(static_cast<std::size_t>(width), ' ');
    text.back() = '0';
    return text;
  }
  return format_number(x, width, decimals, NumberEnd::terminated, set_decimals);
}

// Must give the same characters as format_str, so a change to format_number's limits has to be
// repeated here. No NUL is written, and out needs room for width + 1 characters because the result
// can be one longer than the width.
std::size_t format_str_to(char* out, double x, int width, int decimals, int set_decimals) {
  if (width < 1 || width > str_max_width) return 0;
  const auto w = static_cast<std::size_t>(width);
  if (x == 0.0) {
    std::memset(out, ' ', w - 1);
    out[w - 1] = '0';
    return w;
  }
  // Leaves the free form and the "Too Long" case to format_str, as well as values that
  // print_fixed_exact refuses.
  if (decimals >= 0 && width + decimals <= max_width_plus_decimals) {
    // format_number's fixed form without the intermediate texts.
    char digits[print_fixed_exact_room];
    const int n = print_fixed_exact(x, decimals, digits);
    if (n >= 0) {
      const auto length = static_cast<std::size_t>(n);
      if (length > w + static_cast<std::size_t>(decimals) + 1) {
        std::memset(out, '*', w);
        return w;
      }
      if (length < w) {
        std::memset(out, ' ', w - length);
        std::memcpy(out + (w - length), digits, length);
        return w;
      }
      const std::size_t keep = std::min(length, w + 1);
      std::memcpy(out, digits, keep);
      return keep;
    }
  }
  const std::string text = format_str(x, width, decimals, set_decimals);
  std::memcpy(out, text.data(), text.size());
  return text.size();
}

double round_to_decimals(double x, int decimals) {
  // Infinities and NaN would print as words, in which parse_number finds no digits, so they are
  // returned as they are.
  if (!std::isfinite(x)) return x;
  if (decimals >= 0) return parse_number(print_fixed(x, decimals));
  // Beyond this the scale 10^-decimals would overflow to infinity.
  if (decimals < -308) return 0.0;
  // Negative decimals round to tens, hundreds and so on: 1250 with -2 is divided by 100, 12.5
  // prints as "13", and the result is 1300.
  const double scale = kor::win::libm::pow(10.0, -decimals);
  return parse_number(print_fixed(x / scale, 0)) * scale;
}

// Returns the value and the position just after the number, counting leading white space and the
// sign: " -12.5e1x" gives -125 and 8. Text without a digit gives an empty result, though ".5" and
// "5." are both accepted.
NumberPrefix read_number_prefix(std::string_view text) {
  std::size_t i = 0;
  // Reading past the end yields NUL, which matches no accepted character, so the scanning loops
  // stop without bounds checks of their own.
  auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
  while (at(i) == ' ' || (at(i) >= '\t' && at(i) <= '\r')) ++i;

  bool negative = false;
  if (at(i) == '+' || at(i) == '-') negative = text[i++] == '-';
  const std::size_t mantissa = i;
  while (is_digit(at(i))) ++i;
  const std::size_t integer_digits = i - mantissa;
  std::size_t fraction_digits = 0;
  if (at(i) == '.') {
    ++i;
    while (is_digit(at(i))) ++i, ++fraction_digits;
  }
  if (integer_digits + fraction_digits == 0) return {};
  const std::size_t digits_end = i;

  long exponent = 0;
  if (at(i) == 'e' || at(i) == 'E') {
    // The exponent counts only if a digit follows; otherwise i stays on the "e", so "12e+" reads
    // as 12 and ends after two characters.
    std::size_t j = i + 1;
    const bool exponent_negative = at(j) == '-';
    if (at(j) == '+' || at(j) == '-') ++j;
    if (is_digit(at(j))) {
      while (is_digit(at(j))) {
        // The value stops growing once it reaches 100000, which prevents overflow, while the
        // remaining digits are still consumed. It only helps to tell overflow from underflow;
        // from_chars reads the exponent itself.
        if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
        ++j;
      }
      if (exponent_negative) exponent = -exponent;
      i = j;
    }
  }

  double value = 0.0;
  const char* first = text.data() + mantissa;
  const char* last = text.data() + i;
  if (i == digits_end && integer_digits + fraction_digits <= 15) {
    // Up to 15 digits without an exponent: the digits as a whole number and
    // a power of ten are both exact doubles, so their quotient is the
    // correctly rounded value, as the general reader gives it.
    static constexpr double powers_of_10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::int64_t digits = 0;
    for (const char* c = first; c != last; ++c)
      if (*c != '.') digits = digits * 10 + (*c - '0');
    value = static_cast<double>(digits) / powers_of_10[fraction_digits];
    return {negative ? -value : value, i};
  }
  // The range starts after the white space and sign, because from_chars skips no blanks and
  // rejects a plus sign.
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Position of the first non-zero digit relative to the point decides
    // between overflow and underflow.
    long magnitude = 0;
    std::size_t k = mantissa;
    while (k < mantissa + integer_digits && text[k] == '0') ++k;
    if (k < mantissa + integer_digits) {
      magnitude = static_cast<long>(mantissa + integer_digits - k);
    } else {
      const auto end = static_cast<std::size_t>(last - text.data());
      k = mantissa + integer_digits + 1;
      long zeros = 0;
      while (k < end && text[k] == '0') ++k, ++zeros;
      magnitude = -zeros;
    }
    // "1e400" has magnitude 1, and 401 is positive, so it becomes infinity; "0.001e-400" has
    // magnitude -2, and the sum -402 gives zero. The sign is applied afterwards in both cases.
    value = magnitude + exponent > 0 ? HUGE_VAL : 0.0;
  }
  return {negative ? -value : value, i};
}

double parse_number(std::string_view text) {
  return read_number_prefix(text).value;
}

// The argument is shown with two decimals, and the second line of the text depends on whether a
// line number is given.
std::string math_error_text(std::string_view function_name, double argument, std::optional<int> line) {
  std::string text = "Value ";
  text += function_name;
  text += "(" + print_fixed(argument, 2) + ") Out of Range \n";
  if (line)
    text += "Line " + std::to_string(*line) + ". Return value Incorrect";
  else
    text += "Result returned is Incorrect";
  return text;
}

// The order of the tests decides: a lone "T" is logical before the letter test can call it
// character, and a date is recognised before the rest is judged. Whatever has no ASCII letter ends
// up numeric, even "--".
TextKind classify_text(std::string_view text, DateFormat format) {
  if (text.size() == 1 && std::string_view("YNTFyntf").find(text[0]) != std::string_view::npos)
    return TextKind::logical;
  if (text.size() >= 8 && text.size() <= 10 && text_to_date(text, format)) return TextKind::date;
  if (std::any_of(text.begin(), text.end(), is_letter)) return TextKind::character;
  return TextKind::numeric;
}

}  // namespace kor::expr
