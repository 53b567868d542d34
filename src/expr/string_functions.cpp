// Bodies of the built-in functions on Character values: extraction, search,
// replacement, padding, case, character classes, the phonetic code, the
// wildcard match, lines of a memo text and amounts in words.
//
// Each body pops its arguments (the count first where the call may leave
// arguments out, then the last argument first) and pushes one result built
// in a string temporary.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "expr/function_dispatch.h"
#include "expr/function_signatures.h"
#include "interp/errors.h"
#include "interp/program.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "interp/variables.h"

namespace kor::expr {

// Implements the language's built-in functions on Character values as parameterless bodies hidden
// in an unnamed namespace; the registration function at the end ties them to their function
// identifiers. Text travels as zero-terminated pointers from the value stack through shared
// helpers for copying, searching and case, and goes back to the stack in a temporary cut at
// kMaxText. Where a result is simply the tail of the argument, some bodies push a pointer into
// that argument and copy nothing. Positions are 1-based for the caller and 0-based inside, so a
// failed search, -1 inside, comes out as 0. The token scanners differ from the rest: they take
// variables by reference and write their token into one of them.
void register_string_functions();

namespace {

using namespace kor::interp;

// The 52 letters are the only characters with a case.
bool is_upper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}
bool is_letter(char c) {
  return is_upper(c) || is_lower(c);
}
// Upper and lower case lie 32 apart in ASCII, so 'a' (97) becomes 'A' (65). Bytes outside the
// letters, accented ones included, come back unchanged.
char to_upper(char c) {
  return is_lower(c) ? static_cast<char>(c - 32) : c;
}
char to_lower(char c) {
  return is_upper(c) ? static_cast<char>(c + 32) : c;
}

int length_of(const char* s) {
  return static_cast<int>(std::strlen(s));
}

// Copies n characters of s (at most the limit) into a new temporary.
char* temp_copy(const char* s, int n) {
  char* out = new_string_temp();
  if (n > kMaxText) n = kMaxText;
  if (n < 0) n = 0;
  std::memcpy(out, s, static_cast<size_t>(n));
  out[n] = '\0';
  return out;
}

void push_copy(const char* s, int n) {
  push_string(temp_copy(s, n));
}
// For results assembled in a std::string, which may grow past the limit while being built; the cut
// happens here, in temp_copy.
void push_copy(const std::string& s) {
  push_copy(s.data(), static_cast<int>(s.size()));
}
// Counts on a new temporary being an empty text; bodies that leave theirs unfilled on an
// out-of-range argument count on the same.
void push_empty() {
  push_string(new_string_temp());
}

// Position (0-based) of find in text from start, or -1.
int find_in(const char* text, int text_len, int start, const char* find, int find_len) {
  if (find_len <= 0) return -1;
  for (int k = start; k + find_len <= text_len; ++k)
    if (text[k] == find[0] && std::memcmp(text + k, find, static_cast<size_t>(find_len)) == 0) return k;
  return -1;
}

void fn_upper() {
  const char* s = pop_string();
  char* out = temp_copy(s, length_of(s));
  for (char* p = out; *p; ++p) *p = to_upper(*p);
  push_string(out);
}

void fn_lower() {
  const char* s = pop_string();
  char* out = temp_copy(s, length_of(s));
  for (char* p = out; *p; ++p) *p = to_lower(*p);
  push_string(out);
}

// Works on the half-open range b to e. Because b stops at e, an all-blank text shrinks to an empty
// one and neither loop leaves the text.
void push_trimmed(const char* s, bool left, bool right) {
  int b = 0, e = length_of(s);
  if (left)
    while (b < e && s[b] == ' ') ++b;
  if (right)
    while (e > b && s[e - 1] == ' ') --e;
  // Nothing cut at the end: as with RIGHT, the result points into the argument.
  if (s[e] == '\0' && e <= kMaxText) return push_string(s + b);
  push_copy(s + b, e - b);
}

void fn_rtrim() {
  push_trimmed(pop_string(), false, true);
}
void fn_ltrim() {
  push_trimmed(pop_string(), true, false);
}
void fn_alltrim() {
  push_trimmed(pop_string(), true, true);
}

void fn_len() {
  push_integer(static_cast<int16_t>(length_of(pop_string())));
}

// The start may be one past the last character, which gives an empty text; anything further raises
// an error. SUBSTR("ABCDE", 4, 5) has s = 3, and 3 + 5 exceeds 5, so the length shrinks to 2 and
// the result is "DE".
void fn_substr() {
  int count = pop_integer_quick();
  if (count > 3) raise_error(kor::interp::kTooManyArguments);
  int length = count >= 3 ? pop_integer_quick() : 0;
  int s = pop_integer_quick() - 1;
  const char* text = pop_string();
  int n = length_of(text);
  if (s < 0 || s > n) raise_error(kor::interp::kStartOutOfRange);
  // From here a length of 0 stands for "the rest of the text", so a missing, negative or oversized
  // length is treated alike.
  if (length < 0 || length > kMaxText) length = 0;
  if (length != 0 && s + length > n) {
    // With the strict setting on, a length reaching past the end is an error; otherwise it is
    // shortened to what is there.
    if (set_value(kSetStrictSubstring)) raise_error(kor::interp::kStartOutOfRange);
    length = n - s;
  }
  const int take = length != 0 ? length : n - s;
  // The rest of the text: as with RIGHT, the result points into the argument.
  if (s + take == n && n <= kMaxText) return push_string(text + s);
  push_copy(text + s, take);
}

void fn_left() {
  int n = pop_integer();
  const char* text = pop_string();
  // A count at or above kMaxText gives an empty text, not the whole one; only smaller counts are
  // limited to the text's length.
  if (n <= 0 || n >= kMaxText) return push_empty();
  int len = length_of(text);
  push_copy(text, n < len ? n : len);
}

// The result points into the argument.
void fn_right() {
  int n = pop_integer();
  const char* text = pop_string();
  int k = length_of(text) - n;
  if (k < 0 || k > kMaxText) k = 0;
  // With a count of zero or less, k would lie at or beyond the terminator: length 3 and n = -2
  // give 5. Setting it to the length makes the result the empty tail inside the argument.
  if (n <= 0) k = length_of(text);
  push_string(text + k);
}

// Lays the overlay over a copy of the base from the given position, extending it if needed. Base
// "ABCDE", overlay "XY" and position 2 give "AXYDE"; base "AB" and position 5 give "AB  XY". A
// position out of range returns the base as it was.
void fn_midstr() {
  int position = pop_integer();
  const char* base = pop_string();
  const char* overlay = pop_string();
  char* out = temp_copy(base, length_of(base));
  if (position >= 1 && position < kMaxText) {
    int len = length_of(out);
    int k = position - 1;
    // A gap between the end of base and the overlay is filled with blanks.
    for (int g = len; g < k; ++g) out[g] = ' ';
    int end = k;
    for (const char* p = overlay; *p && end < kMaxText; ++p) out[end++] = *p;
    // Only an overlay that ran past the old end needs a new terminator; a shorter one must keep
    // the remainder of the base behind it.
    if (end > len) out[end] = '\0';
  }
  push_string(out);
}

// Joins the text before start, the inserted text, and what follows the removed characters. For
// "ABCDE", start 2, count 3 and "X", that is "A", "X" and the text from index 4, giving "AXE".
void fn_stuff() {
  const char* insert = pop_string();
  pop_two_integers();
  // pop_two_integers hands its pair over in the shared g_ops, so both numbers are taken out before
  // the next pop.
  int start = g_ops.left_int;
  int count = g_ops.right_int;
  const char* text = pop_string();
  int insert_len = length_of(insert);
  if (!(start > 0 && start < kMaxText && insert_len < kMaxText)) return push_empty();
  std::string r;
  int len = length_of(text);
  // A start beyond the end is limited to the whole text, so the insertion is then simply appended.
  r.append(text, static_cast<size_t>(start - 1 < len ? start - 1 : len));
  r.append(insert);
  long rest = static_cast<long>(start) - 1 + count;
  if (rest < 0) rest = 0;
  if (rest < len) r.append(text + rest);
  push_copy(r);
}

void fn_at() {
  const char* text = pop_string();
  const char* find = pop_string();
  int k = find_in(text, length_of(text), 0, find, length_of(find));
  push_integer(static_cast<int16_t>(k + 1));
}

void fn_rat() {
  const char* text = pop_string();
  const char* find = pop_string();
  int n = length_of(text), f = length_of(find);
  int last = -1;
  // Searches forward and resumes behind each hit, so the last of the non-overlapping occurrences
  // wins: "AB" in "ABCAB" hits at 0 and 3, and the result is 4.
  for (int k = find_in(text, n, 0, find, f); k >= 0; k = find_in(text, n, k + f, find, f)) last = k;
  push_integer(static_cast<int16_t>(last + 1));
}

void fn_strtran() {
  int count_args = pop_integer();
  if (count_args > 4) pop_raw();
  // Without a count argument, -1 never reaches zero in the loop, so every occurrence is replaced.
  int count = count_args > 3 ? pop_integer() : -1;
  const char* replace = count_args > 2 ? pop_string() : "";
  const char* find = pop_string();
  const char* text = pop_string();
  int n = length_of(text), f = length_of(find);
  int k = find_in(text, n, 0, find, f);
  if (k < 0) return push_copy(text, n);
  std::string r;
  int from = 0;
  while (k >= 0) {
    r.append(text + from, static_cast<size_t>(k - from));
    r.append(replace);
    // The search resumes behind the found text in the source, never in the replacement, so
    // replacing "A" by "AA" ends.
    from = k + f;
    if (count > 0) --count;
    if (count == 0) break;
    k = find_in(text, n, from, find, f);
    // Past the limit further replacements could not show in the result, since push_copy cuts it
    // there.
    if (r.size() > static_cast<size_t>(kMaxText)) break;
  }
  r.append(text + from);
  push_copy(r);
}

// Returns the n-th field, where a field counts only if a delimiter closes it: from "a,b,c" field 2
// is "b", while field 3 gives an empty text. Only the first character of the delimiter argument is
// used.
void fn_extract() {
  int n = pop_integer();
  const char* text = pop_string();
  const char* delimiter = pop_string();
  if (n > kMaxText) n = 0;
  if (n <= 0 || delimiter[0] == '\0') return push_empty();
  const char* field = text;
  const char* hit = nullptr;
  for (int k = 0; k < n; ++k) {
    if (hit) field = hit + 1;
    hit = std::strchr(field, delimiter[0]);
    if (!hit) return push_empty();
  }
  push_copy(field, static_cast<int>(hit - field));
}

// Walks pattern and text together; "?" accepts any one character and other characters must match
// exactly, case included. "A*C" on "ABBC" matches the "A", jumps from the star past the "C", and
// succeeds because both are then used up.
void fn_like() {
  const char* text = pop_string();
  const char* pattern = pop_string();
  const char* p = pattern;
  const char* t = text;
  bool result = true;
  while (*t) {
    if (!*p) {
      result = false;
      break;
    }
    if (*p == '*') {
      // A star that ends the pattern accepts whatever text is left.
      if (!p[1]) {
        result = true;
        goto done;
      }
      char next = p[1];
      // The star jumps to the first occurrence of the character after it, in upper case if there
      // is one, else in lower case; that character is consumed on both sides.
      const char* at = std::strchr(t, to_upper(next));
      if (!at) at = std::strchr(t, to_lower(next));
      if (!at) {
        result = false;
        goto done;
      }
      t = at + 1;
      p += 2;
      continue;
    }
    if (*p != '?' && *p != *t) {
      result = false;
      goto done;
    }
    ++p;
    ++t;
  }
  if (result) result = *p == '\0';
done:
  push_logical(result);
}

// Only the low 8 bits count, so 65 and 321 both give "A". A result of 0 is the terminator itself
// and thus an empty text.
void fn_chr() {
  int n = pop_integer();
  char* out = new_string_temp();
  out[0] = static_cast<char>(n & 0xFF);
  out[1] = '\0';
  push_string(out);
}

// The byte is read as signed, so codes above 127 come out negative: 200 gives -56. An empty text
// gives 0.
void fn_ctoa() {
  const char* s = pop_string();
  push_integer(static_cast<int16_t>(static_cast<signed char>(s[0])));
}

void fn_space() {
  int n = pop_integer();
  char* out = new_string_temp();
  if (n > 0 && n < kMaxText) {
    std::memset(out, ' ', static_cast<size_t>(n));
    out[n] = '\0';
  }
  push_string(out);
}

void fn_replicate() {
  int n = pop_integer();
  const char* text = pop_string();
  int len = length_of(text);
  char* out = new_string_temp();
  if (len == 1) {
    if (n > 0 && n < kMaxText) {
      std::memset(out, text[0], static_cast<size_t>(n));
      out[n] = '\0';
    }
    return push_string(out);
  }
  int used = len < kMaxText ? len : kMaxText;
  std::memcpy(out, text, static_cast<size_t>(used));
  int copies = 1;
  // Adds whole copies only, and stops before one that would bring the length to kMaxText or
  // beyond.
  while (copies < n && used + len < kMaxText) {
    std::memcpy(out + used, text, static_cast<size_t>(len));
    used += len;
    ++copies;
  }
  out[used] = '\0';
  push_string(out);
}

// Trailing blanks of the text are dropped before the width is compared, so "7  " padded with "0"
// to width 3 becomes "007". A text already as wide as the field is not shortened, and an empty
// fill text means blanks.
void fn_lpad() {
  int width = pop_integer();
  const char* fill = pop_string();
  const char* text = pop_string();
  int len = length_of(text);
  while (len > 0 && text[len - 1] == ' ') --len;
  char* out = new_string_temp();
  int pad = (width < kMaxText && len < width) ? width - len : 0;
  std::memset(out, fill[0] ? fill[0] : ' ', static_cast<size_t>(pad));
  int keep = len < kMaxText - pad ? len : kMaxText - pad;
  std::memcpy(out + pad, text, static_cast<size_t>(keep));
  out[pad + keep] = '\0';
  push_string(out);
}

// Trims blanks on both sides, then sets the text against the right edge: " AB " in width 5 gives
// three blanks and "AB". A longer text keeps its leftmost characters; a width of 1 or less gives
// an empty text.
void fn_rtjust() {
  int width = pop_integer();
  const char* text = pop_string();
  char* out = new_string_temp();
  if (width > 1 && width < kMaxText) {
    int b = 0, e = length_of(text);
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    int len = e - b;
    if (len > width) len = width;
    std::memset(out, ' ', static_cast<size_t>(width));
    std::memcpy(out + width - len, text + b, static_cast<size_t>(len));
    out[width] = '\0';
  }
  push_string(out);
}

void fn_center() {
  int count = pop_integer();
  // Only the argument count has been popped here; the five arguments are still on the stack for
  // the hook, which takes over the whole call.
  if (count == 5 && g_center_in_window) {
    g_center_in_window();
    return;
  }
  if (count >= 5) {
    // Clears the arguments off the stack before the error is raised.
    for (int k = 0; k < count; ++k) pop_raw();
    set_detail_line("Function not available: CENTER with five arguments");
    raise_error(kor::interp::kNotAvailable);
  }
  if (count > 2) raise_error(kor::interp::kBadArgument);
  int width = pop_integer();
  const char* text = pop_string();
  char* out = new_string_temp();
  if (width > 0 && width < kMaxText) {
    int len = length_of(text);
    if (len > width) len = width;
    std::memset(out, ' ', static_cast<size_t>(width));
    // An odd remainder goes to the right: "ABC" in width 8 gets 2 blanks before it and 3 after.
    std::memcpy(out + (width - len) / 2, text, static_cast<size_t>(len));
    out[width] = '\0';
  }
  push_string(out);
}

// Expects an upper-case letter. The default is the zero byte, not the digit '0', so the caller can
// test it as "no digit".
char soundex_digit(char c) {
  switch (c) {
    case 'B':
    case 'F':
    case 'P':
    case 'V': return '1';
    case 'C':
    case 'G':
    case 'J':
    case 'K':
    case 'Q': return '2';
    case 'D':
    case 'T': return '3';
    case 'L': return '4';
    case 'M':
    case 'N': return '5';
    case 'R': return '6';
    case 'X':
    case 'Z': return '7';
    case 'S': return '8';
    default: return 0;  // A E I O U H W Y
  }
}

// Keeps the first character in upper case and adds up to three digits for the rest; "Robert" gives
// "R163". The "0000" laid down first fills up short codes, so "Lee" gives "L000".
void fn_soundex() {
  const char* text = pop_string();
  char* out = new_string_temp();
  std::strcpy(out, "0000");
  if (text[0]) {
    char previous = to_upper(text[0]);
    out[0] = previous;
    int digits = 0;
    for (const char* p = text + 1; *p && digits < 3; ++p) {
      char c = to_upper(*p);
      // Repeats are detected by letter, not by digit: "LL" counts once, but "BF" yields two digits
      // of 1. Vowels add no digit yet still become the previous letter, so they separate equal
      // letters.
      if (c == previous) continue;
      if (!is_upper(c)) {
        // A comma or period ends the coding; other non-letters are passed over and leave the
        // previous letter in force.
        if (c == ',' || c == '.') break;
        continue;
      }
      char d = soundex_digit(c);
      if (d) out[1 + digits++] = d;
      previous = c;
    }
  }
  push_string(out);
}

// Any character that is not a letter starts a new word, so "o'neil SMITH" becomes "O'Neil Smith".
void fn_toname() {
  const char* text = pop_string();
  char* out = temp_copy(text, length_of(text));
  bool word_start = true;
  for (char* p = out; *p; ++p) {
    if (is_letter(*p)) {
      *p = word_start ? to_upper(*p) : to_lower(*p);
      word_start = false;
    } else {
      word_start = true;
    }
  }
  push_string(out);
}

// Number words, with their trailing blank.
const char* const kOnes[20] = {"",         "ONE ",     "TWO ",       "THREE ",    "FOUR ",
                               "FIVE ",    "SIX ",     "SEVEN ",     "EIGHT ",    "NINE ",
                               "TEN ",     "ELEVEN ",  "TWELVE ",    "THIRTEEN ", "FOURTEEN ",
                               "FIFTEEN ", "SIXTEEN ", "SEVENTEEN ", "EIGHTEEN ", "NINETEEN "};
const char* const kTens[10] = {"",       "",       "TWENTY ",  "THIRTY ", "FORTY ",
                               "FIFTY ", "SIXTY ", "SEVENTY ", "EIGHTY ", "NINETY "};
const char* const kLevels[5] = {"", "THOUSAND ", "MILLION ", "BILLION ", "TRILLION "};

// Spells the higher thousands first by recursion, then its own three digits and level word.
// 1234567 recurses with 1234.567 and 1.234567, giving "ONE MILLION ", then 234 with "THOUSAND ",
// then 567.
void spell_group(std::string& out, double v, int level) {
  if (v >= 1000.0) {
    spell_group(out, v / 1000.0, level + 1);
    v = std::fmod(v, 1000.0);
  }
  int g = static_cast<int>(v);
  // A zero group adds nothing, not even its level word, so 1000000 is "ONE MILLION " without a
  // "THOUSAND ".
  if (g <= 0) return;
  if (g >= 100) {
    out += kOnes[g / 100];
    out += "HUNDRED ";
  }
  int rest = g % 100;
  // Numbers below 20 have words of their own in kOnes; from 20 up the tens word is written first
  // and only the last digit remains.
  if (rest >= 20) {
    out += kTens[rest / 10];
    rest %= 10;
  }
  if (rest > 0) out += kOnes[rest];
  if (level <= 4) out += kLevels[level];
}

// Joins the words, the conjunction, the cents and the suffix: 12.5 gives "TWELVE AND 50/100
// DOLLARS", and 5 gives "FIVE AND NO/100 DOLLARS". The conjunction and suffix come as a pair, both
// popped when the count exceeds 1.
void fn_tomoney() {
  int count = pop_integer();
  const char* suffix = "/100 DOLLARS";
  const char* conjunction = "AND ";
  if (count > 1) {
    suffix = pop_string();
    conjunction = pop_string();
  }
  double amount = pop_number();
  double whole = std::trunc(amount);
  double cents = (amount - whole) * 100.0;
  std::string r;
  if (whole == 0.0)
    r = "ZERO ";
  else
    spell_group(r, whole, 0);
  r += conjunction;
  if (cents == 0.0) {
    r += "NO";
  } else {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02.0f", cents);
    r += buf;
  }
  r += suffix;
  push_copy(r);
}

// Replaces each byte by 255 less its value, which reverses the order of texts compared as unsigned
// bytes: "A" becomes 190 and "B" 189.
void fn_descend() {
  const char* text = pop_string();
  char* out = new_string_temp();
  int k = 0;
  for (; text[k] && k < kMaxText; ++k) {
    unsigned char c = static_cast<unsigned char>(255 - static_cast<unsigned char>(text[k]));
    // Byte 255 would turn into the terminator, so the result ends there.
    if (c == 0) break;
    out[k] = static_cast<char>(c);
  }
  out[k] = '\0';
  push_string(out);
}

// An empty text yields its terminator as first character, which is no letter, so this test and the
// two below give false.
void fn_isalpha() {
  push_logical(is_letter(pop_string()[0]));
}
void fn_isupper() {
  push_logical(is_upper(pop_string()[0]));
}
void fn_islower() {
  push_logical(is_lower(pop_string()[0]));
}

void fn_ltoc() {
  bool flag = pop_logical();
  char* out = new_string_temp();
  out[0] = flag ? 'Y' : 'N';
  out[1] = '\0';
  push_string(out);
}

// One line of a memo text from position p: its start and length; p moves
// past the line and its line end.  A carriage return ends a line and takes
// one line feed after it; a line also ends after width characters, and a
// carriage return right after such a full line then ends an empty line.
struct MemoLine {
  int start = 0;
  // Characters of the line without its line end.
  int length = 0;
};

// Width must be at least 1, or p would not move and the callers' loops would not end. With width
// 3, "ABC\r\nD" gives "ABC", an empty line and "D", because the full first line leaves the
// carriage return to the next call. A line feed without a carriage return before it is an ordinary
// character.
MemoLine next_memo_line(const char* text, int& p, int width) {
  MemoLine line{p, 0};
  while (text[p] && text[p] != '\r' && line.length < width) {
    ++p;
    ++line.length;
  }
  if (text[p] == '\r' && line.length < width) {
    ++p;
    if (text[p] == '\n') ++p;
  }
  return line;
}

// Counts by walking the same lines MEMOLINE returns, so both agree for the same width. An empty
// text has 0 lines, and a line end closing the text opens no further line.
void fn_mlcount() {
  int width = pop_integer();
  const char* text = pop_string();
  if (width < 1) width = 1;  // every line holds at least one character
  int lines = 0;
  for (int p = 0; text[p];) {
    next_memo_line(text, p, width);
    ++lines;
  }
  push_integer(static_cast<int16_t>(lines));
}

void fn_memoline() {
  int n = pop_integer();
  int width = pop_integer();
  const char* text = pop_string();
  if (width < 1) width = 1;
  if (n < 1) return push_empty();
  int p = 0;
  for (int k = 1; text[p]; ++k) {
    MemoLine line = next_memo_line(text, p, width);
    if (k == n) {
      // An existing empty line comes back as one blank, which tells it apart from a line number
      // past the end, where the result is empty.
      if (line.length == 0) return push_copy(" ", 1);
      return push_copy(text + line.start, line.length);
    }
  }
  push_empty();
}

void fn_memotran() {
  int count = pop_integer();
  for (int k = 1; k < count; ++k) pop_raw();
  const char* text = pop_string();
  push_copy(text, length_of(text));
}

void fn_hardcr() {
  const char* text = pop_string();
  push_copy(text, length_of(text));
}

// The variable a reference argument (@name) stands for, following pointer
// variables to their target: 139 for a plain value, 178 for no variable, 111
// for a variable that is not Character.
VariableRecord* pop_text_variable() {
  Value ref = pop_raw();
  VariableRecord* rec = nullptr;
  switch (ref.kind) {
    case kSymbolRef: {
      // Read as unsigned so that symbol numbers above 32767 do not turn negative and slip past the
      // range check.
      int index = static_cast<uint16_t>(ref.i);
      if (!g_program || index >= g_program->symbol_count()) raise_error(kor::interp::kNotAVariable);
      rec = resolve_symbol(g_program->symbols[index], index);
      break;
    }
    case kNameRef: rec = ref.str ? resolve_name(ref.str) : nullptr; break;
    case kPointer: rec = ref.rec; break;
    default: raise_error(kor::interp::kSymbolRefExpected);
  }
  // The hop limit ends a circle of pointers; what is left is still a pointer and fails the
  // Character check below.
  for (int hops = 0; rec && rec->kind == kPointer && rec->target && hops < 16; ++hops) rec = rec->target;
  // The next line dereferences rec, so this relies on raise_error not returning.
  if (!rec) raise_error(kor::interp::kNotAVariable);
  if (rec->kind != kCharacter) raise_error(kor::interp::kNotAString);
  return rec;
}

bool is_delimiter(const char* set, char c) {
  // strchr also finds the terminator of the set, so the zero character has to be excluded first.
  return c != '\0' && std::strchr(set, c) != nullptr;
}

// GETTOKEN (direction +1) and BACKTOKEN (-1): copies the token at position
// into the destination variable (at most its width; the width stays) and
// pushes the position for the next call.
void scan_token(int direction) {
  bool skip_blanks = pop_logical();
  int position = pop_integer();
  VariableRecord* destination = pop_text_variable();
  const char* delimiters = pop_string();
  VariableRecord* source = pop_text_variable();
  // A copy, because source and destination may be the same variable and the destination is cleared
  // before the scan.
  const std::string src = source->text;
  int c = static_cast<int>(src.size());
  if (direction > 0 && position <= 0) raise_error(kor::interp::kStartOutOfRange);
  if (position < 0 || position > c) raise_error(kor::interp::kStartOutOfRange);
  // Going backward, position 0 means start from the end; going forward it was rejected above.
  if (direction < 0 && position == 0) position = c;
  int width = destination->width;
  // The destination is emptied and marked as changed before the early returns, so a call that
  // finds no token leaves an empty text, not the old one.
  destination->text.clear();
  destination->flags |= kFlagChanged;
  int d = position - 1;
  if (d < 0 || d >= c) return push_integer(0);
  if (position == 1 && is_delimiter(delimiters, src[0]))
    return push_integer(static_cast<int16_t>(direction < 0 ? 0 : 2));
  if (skip_blanks)
    while (d > 0 && d < c && (src[d] == ' ' || src[d] == '\t')) d += direction;
  // Steps over one delimiter only, so two in a row enclose an empty token. In "AB,CD", position 1
  // gives "AB" and returns 3; position 3 steps over the comma and gives "CD".
  if (d >= 0 && d < c && is_delimiter(delimiters, src[d])) d += direction;
  std::string token;
  // A token longer than the destination's width stops here with d on the first character not
  // copied, and the returned position points to it, so the following call can pick up the rest.
  while (d >= 0 && d < c && !is_delimiter(delimiters, src[d]) && static_cast<int>(token.size()) < width) {
    token += src[d];
    d += direction;
  }
  // A backward scan collects the characters last first; a token of up to 200 characters is put
  // back into reading order here.
  if (direction < 0 && !token.empty() && token.size() <= 200) token.assign(token.rbegin(), token.rend());
  destination->text = token;
  int next = 0;
  if (d >= 0 && d < c)
    next = d + 1;
  else if (direction > 0 && d >= c && !token.empty())
    next = c + 1;
  push_integer(static_cast<int16_t>(next));
}

void fn_gettoken() {
  scan_token(1);
}
void fn_backtoken() {
  scan_token(-1);
}

}  // namespace

// The bodies are invisible outside this file, so this list is their only way to the dispatcher; a
// new body has to be entered here to be reachable.
void register_string_functions() {
  set_function_body(fn::kUpper, fn_upper);
  set_function_body(fn::kRtrim, fn_rtrim);
  set_function_body(fn::kLtrim, fn_ltrim);
  set_function_body(fn::kSubstr, fn_substr);
  set_function_body(fn::kChr, fn_chr);
  set_function_body(fn::kSpace, fn_space);
  set_function_body(fn::kMidstr, fn_midstr);
  set_function_body(fn::kLpad, fn_lpad);
  set_function_body(fn::kSoundex, fn_soundex);
  set_function_body(fn::kExtract, fn_extract);
  set_function_body(fn::kToname, fn_toname);
  set_function_body(fn::kTomoney, fn_tomoney);
  set_function_body(fn::kRat, fn_rat);
  set_function_body(fn::kLtoc, fn_ltoc);
  set_function_body(fn::kCenter, fn_center);
  set_function_body(fn::kRtjust, fn_rtjust);
  set_function_body(fn::kLower, fn_lower);
  set_function_body(fn::kRight, fn_right);
  set_function_body(fn::kStuff, fn_stuff);
  set_function_body(fn::kLeft, fn_left);
  set_function_body(fn::kReplicate, fn_replicate);
  set_function_body(fn::kAlltrim, fn_alltrim);
  set_function_body(fn::kIsalpha, fn_isalpha);
  set_function_body(fn::kIsupper, fn_isupper);
  set_function_body(fn::kIslower, fn_islower);
  set_function_body(fn::kLen, fn_len);
  set_function_body(fn::kAt, fn_at);
  set_function_body(fn::kCtoa, fn_ctoa);
  // Shares one body with the entry above, so a change to fn_ctoa affects both functions.
  set_function_body(fn::kAsc, fn_ctoa);
  set_function_body(fn::kDescend, fn_descend);
  set_function_body(fn::kMemoline, fn_memoline);
  set_function_body(fn::kMemotran, fn_memotran);
  set_function_body(fn::kMlcount, fn_mlcount);
  set_function_body(fn::kStrtran, fn_strtran);
  set_function_body(fn::kHardcr, fn_hardcr);
  set_function_body(fn::kGettoken, fn_gettoken);
  set_function_body(fn::kBacktoken, fn_backtoken);
  set_function_body(fn::kLike, fn_like);
}

}  // namespace kor::expr
