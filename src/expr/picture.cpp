/*
 * Shows values through pictures, both for plain output and for the edit buffers of GET fields.
 * Output goes from a value to its text, then by the picture's function letter to apply_template,
 * which walks template and text from the left, or to numeric_display, which fills the template
 * from the right. A GET first derives a layout from variable and picture, and then builds its
 * buffer with that layout through the same apply_template. No state is kept between calls;
 * settings and layouts are passed in.
 */
#include "expr/picture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "interp/value_stack.h"

namespace kor::expr {

namespace {

using kor::expr::NumberEnd;
using kor::interp::kMaxText;

// Changes ASCII letters only and ignores the locale, so accented letters and other bytes pass
// unchanged.
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::string upper_text(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

// Only the template character is put in upper case, so the sets passed in must be written with
// capitals.
bool in_set(char t, std::string_view set) {
  return set.find(upper(t)) != std::string_view::npos;
}

bool is_numeric_kind(int kind) {
  return kind == kor::interp::kInteger || kind == kor::interp::kNumeric;
}

// Template positions that take a character of a number in a numeric
// template; every other character of a numeric template is a comma.
constexpr std::string_view number_positions = "9#.X$*";

// Width and decimals a template gives a number: its number positions, and
// the characters after its first ".".
struct TemplateShape {
  int width = 0;
  int commas = 0;
  int decimals = 0;
};

// "9,999.99" gives width 7 (the point counts), one comma and 2 decimals. Width and commas together
// are always the template's length, which apply_template relies on.
TemplateShape template_shape(std::string_view tmpl) {
  TemplateShape shape;
  for (char t : tmpl)
    if (in_set(t, number_positions))
      ++shape.width;
    else
      ++shape.commas;
  std::size_t point = tmpl.find('.');
  // Counts every character after the first point, whether or not it is a number position.
  if (point != std::string_view::npos) shape.decimals = static_cast<int>(tmpl.size() - point - 1);
  return shape;
}

// A number's text that does not fit the width it was printed in (the
// formatter's asterisks, or a text it left longer than the width).
bool overflows(std::string_view text, int width) {
  // The length test is needed because the formatter leaves slightly long texts readable: 1000 in
  // width 3 without decimals comes back as "1000", one character too long, while 100000 comes back
  // as asterisks.
  return static_cast<int>(text.size()) > width || text.find('*') != std::string_view::npos;
}

// Source of a number shown through a numeric template: the number read back
// from the text and printed again with the template's width and decimals.
// The exponent of a text in exponent form is kept.  A number that does not
// fit the template's width comes back as asterisks over that width.
std::string reformat_number(std::string_view source, const TemplateShape& shape, bool blank_zero) {
  // The value's own text already overflowed.
  if (source.find('*') != std::string_view::npos)
    return std::string(static_cast<std::size_t>(shape.width), '*');
  double value = 0.0;
  // A text of only blanks and points, or an empty one, counts as zero without being parsed.
  if (source.find_first_not_of(" .") != std::string_view::npos) {
    std::string digits;
    // Grouping commas and other marks are dropped, so "1,234.50" is read as 1234.5.
    for (char c : source)
      if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E') digits += c;
    value = kor::expr::parse_number(digits);
  }
  std::string text = kor::expr::format_number(value, shape.width, shape.decimals, NumberEnd::terminated);
  if (overflows(text, shape.width)) return std::string(static_cast<std::size_t>(shape.width), '*');
  // Zero without decimals loses its digit only on request; with decimals it always loses the 0
  // before the point, so " 0.00" becomes "  .00". The test is on the value, so 0.001 shown at 2
  // decimals keeps its 0.
  if (value == 0.0 && !text.empty()) {
    if (shape.decimals == 0) {
      if (blank_zero) text.back() = ' ';
    } else {
      std::size_t point = text.find('.');
      if (point != std::string::npos && point > 0 && text[point - 1] == '0') text[point - 1] = ' ';
    }
  }
  return text;
}

// A character at a copy position: "!" shows letters in upper case, and a
// "Y" shows the letter of a Logical as Y or N.
char shown_at(char t, char c, int kind) {
  // The letter of a Logical may come in either case. For other kinds a "Y" position passes the
  // character unchanged.
  const char u = upper(t);
  if (u == '!') return upper(c);
  if (u == 'Y' && kind == kor::interp::kLogical) {
    if (upper(c) == 'T') return 'Y';
    if (upper(c) == 'F') return 'N';
  }
  return c;
}

// The text a value's template works on: a Logical is its letter, not the
// dotted text it prints as.
std::string template_source(std::string_view value_text, int kind) {
  // A bare "T" or "F", as get_value_text gives it, does not match the dotted form and goes through
  // as it is.
  if (kind == kor::interp::kLogical && value_text.size() == 3 && value_text[0] == '.' && value_text[2] == '.')
    return std::string(1, value_text[1]);
  return std::string(value_text);
}

}  // namespace

// "@R 999-99" gives function R and template "999-99". One letter is read as the function; what
// follows it, less its leading blanks, is the template. A picture without "@" is a template as a
// whole.
ParsedPicture parse_picture(std::string_view picture) {
  ParsedPicture parsed;
  if (picture.empty() || picture[0] != '@') {
    parsed.template_text = std::string(picture);
    return parsed;
  }
  parsed.is_function = true;
  // "@" alone has no letter to read, so function keeps its initial value.
  if (picture.size() < 2) return parsed;
  parsed.function = upper(picture[1]);
  std::string_view rest = picture.substr(2);
  std::size_t first = rest.find_first_not_of(' ');
  if (first != std::string_view::npos) parsed.template_text = std::string(rest.substr(first));
  return parsed;
}

// "$" and "*" are left out because apply_template treats them as fill; is_editable_position
// includes them, since the user may type there.
bool is_copy_position(char t) {
  return in_set(t, "YL#X!A9.");
}

bool is_editable_position(char t) {
  return in_set(t, "$*YL#9X!A.");
}

// At most one point is allowed, while commas are not limited. An empty template passes too.
bool is_numeric_template(std::string_view tmpl) {
  int points = 0;
  for (char t : tmpl) {
    if (!in_set(t, "$#*9X.,")) return false;
    if (t == '.') ++points;
  }
  return points <= 1;
}

// Width 8 with 2 decimals puts the point at index 5: "99999.99". When the decimals leave no room
// for a point the template is all nines, and a width of 0 or less gives an empty one.
std::string default_numeric_template(int width, int decimals) {
  if (width <= 0) return {};
  std::string tmpl(static_cast<std::size_t>(width), '9');
  int point = width - decimals - 1;
  if (decimals > 0 && point >= 0) tmpl[static_cast<std::size_t>(point)] = '.';
  return tmpl;
}

std::string date_template(char separator, bool century) {
  std::string tmpl = century ? "99/99/9999" : "99/99/99";
  tmpl[2] = tmpl[5] = separator;
  return tmpl;
}

// Walks template and source side by side until either ends, so the result can be shorter than the
// template; get_edit_buffer completes it. With literals_consume, a literal also uses up the source
// character beneath it.
std::string apply_template(std::string_view source, std::string_view tmpl, bool literals_consume, int kind,
                           bool blank_zero) {
  const int length = static_cast<int>(tmpl.size());
  std::string dest(tmpl.size(), ' ');

  char fill = '\0';
  if (length > 0) {
    // The first template character alone decides what stands in for leading blanks and early
    // commas. Any other first character means no fill, and commas then show even before the first
    // digit.
    char first = upper(tmpl[0]);
    if (first == '$' || first == '*')
      fill = first;
    else if (first == '#' || first == '9')
      fill = ' ';
  }
  const bool has_comma = tmpl.find(',') != std::string_view::npos;

  std::string src(source);
  std::size_t next = 0;  // next source character
  int position = 0;      // first template position written
  if (is_numeric_kind(kind)) {
    std::size_t first = src.find_first_not_of(' ');
    // Remembered before the number is reformatted, because the formatter prints no plus sign and
    // it would be lost.
    char sign = (first != std::string::npos && (src[first] == '+' || src[first] == '-')) ? src[first] : '\0';
    int total = static_cast<int>(src.size());
    if (is_numeric_template(tmpl)) {
      TemplateShape shape = template_shape(tmpl);
      src = reformat_number(src, shape, blank_zero);
      std::size_t shown = src.find_first_not_of(' ');
      // Puts the sign into the blank before the first digit, so "+5" through "9999" gives "  +5".
      // A number that fills the whole width has no blank and goes without it.
      if (sign && shown != std::string::npos && shown != 0 && src[shown] != '-') src[shown - 1] = sign;
      // This equals the template's length, so a reformatted number starts at the first position.
      // The alignment below matters for templates that are not numeric.
      total = shape.width + shape.commas;
    }
    // Aligns a number to the right: a longer text loses its leading characters, a shorter one
    // leaves blanks at the left. A 17-character text in a 5-character template starts at its
    // character 12, counted from 0.
    if (total > length)
      next = static_cast<std::size_t>(total - length);
    else
      position = length - total;
  }

  bool digit_seen = false;
  // Through "9,999.99", 1234.5 arrives as "1234.50" and gives "1,234.50". 5 arrives as "   5.00";
  // its comma comes before any digit and turns into the blank fill, which gives "    5.00".
  for (; position < length && next < src.size(); ++position) {
    const char t = tmpl[static_cast<std::size_t>(position)];
    char& out = dest[static_cast<std::size_t>(position)];
    if (is_copy_position(t)) {
      char c = shown_at(t, src[next++], kind);
      out = c;
      // A sign does not count as a digit, so a comma right after it is still replaced by the fill.
      if (c != ' ' && c != '-' && c != '+') digit_seen = true;
    } else if (fill != '\0' && upper(t) == fill) {
      // Leading blanks of the number show as the fill character: 12 through "$$99" gives "$$12".
      char c = src[next++];
      if (c == ' ') {
        out = fill;
      } else {
        out = c;
        digit_seen = true;
      }
    } else {
      out = (t == ',' && !digit_seen && fill != '\0') ? fill : t;
      // Lets "01/02/24" through "99-99-99" give "01-02-24", each "/" being skipped. Without
      // consuming, "123456" gives "12-34-56". A template with a comma never skips, since a
      // reformatted number has no characters for its commas.
      if (literals_consume && !has_comma) ++next;
    }
  }
  // Drops the positions not reached; blanks left of an aligned number stay.
  dest.resize(static_cast<std::size_t>(position));
  return dest;
}

std::string numeric_display(char function, std::string_view tmpl, double x) {
  const TemplateShape shape = template_shape(tmpl);
  bool negative = false;
  // These three functions mark a negative number by text around it, so the digits are printed
  // without a minus and the sign is remembered.
  if ((function == 'X' || function == '(' || function == '<') && x < 0) {
    x = -x;
    negative = true;
  }

  std::string dest(tmpl.size(), ' ');
  // With Z a zero skips the printing and leaves dest blank over the template's full length.
  if (!(function == 'Z' && x == 0.0)) {
    std::string number = kor::expr::format_number(x, shape.width, shape.decimals, NumberEnd::terminated);
    if (overflows(number, shape.width)) number = std::string(static_cast<std::size_t>(shape.width), '*');
    std::size_t from = number.size();
    // Fills from the right and stops at the number's first blank or after its sign, leaving the
    // positions further left blank. 1234.5 through "99,999.99" prints as " 1234.50" and gives "
    // 1,234.50".
    for (std::size_t i = tmpl.size(); i-- > 0 && from > 0;) {
      if (!in_set(tmpl[i], number_positions)) {
        dest[i] = tmpl[i];
        continue;
      }
      char c = number[--from];
      if (c == ' ') break;
      dest[i] = c;
      if (c == '+' || c == '-') break;
    }
  }

  // The marks come on top of the template's length, so the result can be up to three characters
  // longer. -1.5 with "(" and "99.9" gives "( 1.5)". C marks zero as well as positive numbers.
  switch (function) {
    case 'C':
      if (x >= 0) dest += " CR";
      break;
    case 'X':
      if (negative) dest += " DB";
      break;
    case '(':
      if (negative) dest = "(" + dest + ")";
      break;
    case '<':
      if (negative) dest = "<" + dest + ">";
      break;
    default: break;
  }
  return dest;
}

std::string format_text_for_display(std::string_view value_text, std::string_view picture, int kind,
                                    const PictureSettings& settings) {
  if (picture.empty()) return std::string(value_text);
  const ParsedPicture parsed = parse_picture(picture);
  const std::string& tmpl = parsed.template_text;
  const std::string source = template_source(value_text, kind);
  // A plain template has its literals consume source characters; only function R below turns that
  // off.
  if (!parsed.is_function) return apply_template(source, tmpl, true, kind, false);

  const int picture_length = static_cast<int>(picture.size());
  switch (parsed.function) {
    case '!': {
      const std::string text = upper_text(source);
      return apply_template(text, tmpl.empty() ? std::string(text.size(), '!') : tmpl, true, kind, false);
    }
    case 'A': return apply_template(source, std::string(picture.size(), 'A'), true, kind, false);
    case 'B':
      return apply_template(source, default_numeric_template(picture_length, settings.set_decimals), true,
                            kind, false);
    case 'D':
    case 'E':
      return apply_template(source,
                            date_template(parsed.function == 'D' ? '/' : '-', settings.date_format.century),
                            true, kind, false);
    case 'R':
      if (tmpl.empty()) return std::string(value_text);
      return apply_template(source, tmpl, false, kind, false);
    case 'S': {
      // The template is read as a width; if it has no number, atoi gives 0. Width 12 leaves 5
      // decimals, which fits a positive value exactly: "1.00000e+020".
      int width = std::clamp(std::atoi(tmpl.c_str()), 0, kMaxText);
      return kor::expr::print_exponential(kor::expr::parse_number(value_text), width, width - 7);
    }
    case 'N':
    case 'Z':
    case 'C':
    case 'X':
    case '(':
    case '<': {
      // The number is read back from its printed text, so digits that text has already rounded
      // away cannot reappear here.
      const double x = kor::expr::parse_number(value_text);
      if (tmpl.empty())
        return numeric_display(
            parsed.function,
            default_numeric_template(static_cast<int>(value_text.size()), settings.set_decimals), x);
      return numeric_display(parsed.function, tmpl, x);
    }
    default: return std::string(value_text);
  }
}

std::string value_text_for_picture(const kor::interp::Value& v, const PictureSettings& settings) {
  using namespace kor::interp;
  switch (v.kind) {
    case kInteger: {
      char buffer[32];
      // The 17 must stay equal to default_display_width, so that Integers line up with Numerics
      // shown without a collected width.
      std::snprintf(buffer, sizeof buffer, "%17d", v.i);
      return buffer;
    }
    case kLogical: return v.i ? ".T." : ".F.";
    case kDate: return kor::expr::date_to_text(v.date, settings.date_format);
    case kNumeric:
      return kor::expr::format_number_for_display(
          v.num, settings.number_shape,
          kor::expr::NumberSettings{settings.set_decimals, settings.trim_zeros});
    case kCharacter:
    case kMemo:
      // A null string shows as empty text; it must be tested first, since a string_view cannot be
      // built from a null pointer.
      if (!v.str) return {};
      return std::string(std::string_view(v.str).substr(0, kMaxText));
    default: return {};
  }
}

std::string format_with_picture(const kor::interp::Value& v, std::string_view picture,
                                const PictureSettings& settings) {
  // The kind goes along with the text because the template step aligns numbers and unwraps
  // Logicals, which it cannot tell from the text alone.
  return format_text_for_display(value_text_for_picture(v, settings), picture, v.kind, settings);
}

// --- GET fields ----------------------------------------------------------------

namespace {

bool is_memo_like(int kind) {
  return kind == kor::interp::kMemo || kind == kor::interp::kPicture;
}

// The date template of a GET without a picture.
std::string default_date_template(const kor::expr::DateFormat& format) {
  return date_template(format.style == kor::expr::date_mdy_slash ? '/' : '-', format.century);
}

// The 4 is the length of the markers "NOTE" and "PICT" that get_value_text shows, and the 1 that
// of "T" or "F". A negative width counts as 0.
int natural_width(const GetVariable& var) {
  switch (var.kind) {
    case kor::interp::kLogical: return 1;
    case kor::interp::kMemo:
    case kor::interp::kPicture: return 4;
    default: return std::max(var.width, 0);
  }
}

}  // namespace

// Chooses template, flags and shown width. An empty template in the result means the field is as
// wide as the variable, which get_edit_buffer depends on.
GetLayout get_layout(const GetVariable& var, std::string_view picture, const PictureSettings& settings) {
  GetLayout layout;
  const int width = std::min(natural_width(var), kMaxText);
  const bool numeric = is_numeric_kind(var.kind);
  if (is_memo_like(var.kind)) {
    layout.display_width = 4;
    return layout;
  }
  if (picture.empty()) {
    if (numeric)
      layout.tmpl = default_numeric_template(width, var.decimals);
    else if (var.kind == kor::interp::kDate)
      layout.tmpl = default_date_template(settings.date_format);
  } else if (picture[0] != '@') {
    layout.tmpl = std::string(picture.substr(0, kMaxText));
  } else {
    const ParsedPicture parsed = parse_picture(picture);
    std::string following = parsed.template_text.substr(0, kMaxText);
    switch (parsed.function) {
      case '!':
      case 'A':
      case '#':
      case '9':
      case 'L':
      case 'X':
      // Repeats the letter over the variable's width: "@!" on a width of 5 becomes "!!!!!".
      case 'Y': layout.tmpl = std::string(static_cast<std::size_t>(width), parsed.function); break;
      case 'B':
      case 'Z':
        // A template after the letter replaces the one built from the variable's width and
        // decimals.
        layout.tmpl = following.empty() ? default_numeric_template(width, var.decimals) : following;
        if (parsed.function == 'B')
          layout.flags |= kGetLeftJustify;
        else
          layout.blank_zero = true;
        break;
      case 'D':
      case 'E':
        layout.tmpl = date_template(parsed.function == 'D' ? '/' : '-', settings.date_format.century);
        break;
      case 'R':
        layout.tmpl = following;
        layout.flags |= kGetLiteralsApart;
        break;
      case 'S': {
        layout.flags |= kGetScrolling;
        const int shown = std::atoi(following.c_str());
        // Sets only the visible part: a count of 0, 1 or none shows at most 20 characters. The
        // template stays empty, so the edit buffer still has the variable's full width and can
        // scroll.
        layout.display_width = shown <= 1 ? std::min(width, 20) : std::min(shown, kMaxText);
        return layout;
      }
      default: break;
    }
  }
  // A template's length takes precedence over the variable's own width.
  layout.display_width = layout.tmpl.empty() ? width : static_cast<int>(layout.tmpl.size());
  return layout;
}

std::string get_value_text(const kor::interp::Value& v, const GetVariable& var,
                           const PictureSettings& settings) {
  using namespace kor::interp;
  switch (v.kind) {
    case kInteger: return kor::expr::format_number(v.i, std::max(var.width, 1), 0, NumberEnd::terminated);
    case kNumeric:
      // Decimals are raised to at least 0, because a negative count would make the formatter
      // choose the number of decimals itself.
      return kor::expr::format_number(v.num, std::max(var.width, 1), std::max(var.decimals, 0),
                                      NumberEnd::terminated);
    case kDate: return kor::expr::date_to_text(v.date, settings.date_format);
    case kLogical: return v.i ? "T" : "F";
    case kMemo:
      // A Memo variable shows a marker, in capitals when it has text. A Memo value meant for a
      // variable of another kind falls through and is shown as its text.
      if (var.kind == kMemo) return v.str && *v.str ? "NOTE" : "note";
      [[fallthrough]];
    case kCharacter:
      if (!v.str) return {};
      return std::string(std::string_view(v.str).substr(0, kMaxText));
    case kPicture: return v.picture ? "PICT" : "pict";
    default: return {};
  }
}

std::string get_edit_buffer(std::string_view value_text, const GetVariable& var, const GetLayout& layout) {
  const std::string& tmpl = layout.tmpl;
  std::string buffer;
  if (tmpl.empty()) {
    const int width = std::min(natural_width(var), kMaxText);
    // Without a template the text is cut or padded to the variable's width, so the buffer's length
    // does not depend on the value.
    buffer = std::string(value_text.substr(0, static_cast<std::size_t>(width)));
    if (static_cast<int>(buffer.size()) < width) buffer.resize(static_cast<std::size_t>(width), ' ');
    return buffer;
  }
  const bool blank_zero = layout.blank_zero || var.kind == kor::interp::kCharacter;
  buffer = apply_template(template_source(value_text, var.kind), tmpl, !(layout.flags & kGetLiteralsApart),
                          var.kind, blank_zero);
  // Completes a template the source was too short for: "12" through "99-99" arrives as "12" and
  // becomes "12-  ". The buffer is then as long as the template.
  for (std::size_t i = buffer.size(); i < tmpl.size(); ++i)
    buffer += is_editable_position(tmpl[i]) ? ' ' : tmpl[i];
  if (layout.flags & kGetLeftJustify) {
    const std::size_t first = buffer.find_first_not_of(' ');
    // Moves the leading blanks to the end, which keeps the length: "   42" becomes "42   ". An
    // all-blank buffer is left alone.
    if (first != std::string::npos && first > 0) buffer = buffer.substr(first) + std::string(first, ' ');
  }
  return buffer;
}

PreparedGet prepare_get(const kor::interp::Value& v, const GetVariable& var, std::string_view picture,
                        const PictureSettings& settings) {
  PreparedGet get;
  // The layout must come first, as the buffer is built from its template and flags.
  get.layout = get_layout(var, picture, settings);
  get.buffer = get_edit_buffer(get_value_text(v, var, settings), var, get.layout);
  return get;
}

}  // namespace kor::expr
