// Field values to and from their stored form.
#include "db/field_codec.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "expr/number_format.h"

namespace kor::db {

// Only the capital letters match, so a lower-case 'c' gives kKindNone. kKindInteger is not a
// result here: an integer stored under 'N' comes back as kKindNumeric.
int kind_of_type_letter(char type) {
  switch (type) {
    case 'C': return kKindCharacter;
    case 'N': return kKindNumeric;
    case 'L': return kKindLogical;
    case 'D': return kKindDate;
    case 'M': return kKindMemo;
    case 'P': return kKindPicture;
    default: return kKindNone;
  }
}

char type_letter_of_kind(int kind) {
  switch (kind) {
    case kKindNumeric:
    case kKindInteger: return 'N';
    case kKindLogical: return 'L';
    case kKindDate: return 'D';
    case kKindCharacter: return 'C';
    case kKindMemo: return 'M';
    case kKindPicture: return 'P';
    default: return 0;
  }
}

double read_numeric(std::string_view stored) {
  // NUL bytes are padding as blanks are; a field with no digits reads 0.
  char text[256];
  // Bytes past the 255th are ignored. A field is at most 254 wide, so a whole field fits.
  size_t n = std::min(stored.size(), sizeof text - 1);
  for (size_t i = 0; i < n; ++i) text[i] = stored[i] == '\0' ? ' ' : stored[i];
  return kor::expr::parse_number(std::string_view(text, n));
}

kor::expr::DayNumber read_date(std::string_view stored) {
  return kor::expr::eight_digit_text_to_date(stored).value_or(kor::expr::null_date);
}

bool read_logical(std::string_view stored) {
  if (stored.empty()) return false;
  char c = stored[0];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

// Blanks are skipped wherever they stand, so "  12" goes 1, then 1 * 10 + 2 = 12, and a blank
// field stays 0.
int64_t read_memo_block(std::string_view stored) {
  int64_t block = 0;
  for (char c : stored) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return -1;
    block = block * 10 + (c - '0');
    // Testing after each digit keeps block within 32 bits before the next multiplication, so a
    // long run of digits cannot overflow the 64-bit sum. 4294967295 is accepted and 4294967296
    // gives -1.
    if (block > UINT32_MAX) return -1;
  }
  return block;
}

void store_character(char* place, int width, std::string_view text) {
  size_t w = static_cast<size_t>(std::max(width, 0));
  size_t n = std::min(text.size(), w);
  std::memcpy(place, text.data(), n);
  std::memset(place + n, ' ', w - n);
}

namespace {
// Text right-aligned in the width (cut on the left of nothing: the
// formatter's text is never wider than the width).
void store_right(char* place, int width, std::string_view text) {
  // A negative width counts as 0. With width 5 the text "42" becomes three blanks and then "42".
  size_t w = static_cast<size_t>(std::max(width, 0));
  size_t n = std::min(text.size(), w);
  std::memset(place, ' ', w - n);
  std::memcpy(place + (w - n), text.data(), n);
}
}  // namespace

void store_numeric(char* place, int width, int decimals, double value) {
  std::string text = kor::expr::format_number(value, width, decimals, kor::expr::NumberEnd::unterminated);
  if (static_cast<int>(text.size()) > width) text.resize(static_cast<size_t>(std::max(width, 0)));
  store_right(place, width, text);
}

void store_date(char* place, int width, kor::expr::DayNumber day) {
  if (day != kor::expr::null_date) {
    const kor::expr::CalendarDate c = kor::expr::decode_date(day);
    // These ranges keep each expression below within 0..9, so that adding '0' gives a digit. For 7
    // March 2024 the year gives 2, 20 % 10 = 0, 202 % 10 = 2 and 4, and the text is "20240307".
    if (c.year >= 0 && c.year <= 9999 && c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= 31) {
      // "%04d%02d%02d" without the formatted print.
      const char text[8] = {char('0' + c.year / 1000),    char('0' + c.year / 100 % 10),
                            char('0' + c.year / 10 % 10), char('0' + c.year % 10),
                            char('0' + c.month / 10),     char('0' + c.month % 10),
                            char('0' + c.day / 10),       char('0' + c.day % 10)};
      // The array has no terminating NUL, so its length is passed explicitly.
      store_character(place, width, std::string_view(text, sizeof text));
      return;
    }
  }
  store_character(place, width, kor::expr::date_to_dtos(day));
}

void store_logical(char* place, int width, bool value) {
  // A width of 0 has no byte to write, and width - 1 below would turn into a huge count.
  if (width <= 0) return;
  place[0] = value ? 'Y' : 'N';
  std::memset(place + 1, ' ', static_cast<size_t>(width - 1));
}

void store_memo_block(char* place, int width, uint32_t block) {
  // Block 0 becomes an empty text and so a field of blanks, which read_memo_block reads back as 0.
  store_right(place, width, block ? std::to_string(block) : std::string());
}

void store_blank(char* place, char type, int width, int decimals) {
  // Blanks read back as the empty value through read_date, read_logical and read_memo_block. A
  // numeric field gets its zero in the declared decimals, as any stored number does.
  if (type == 'N')
    store_numeric(place, width, decimals, 0.0);
  else
    std::memset(place, ' ', static_cast<size_t>(std::max(width, 0)));
}

}  // namespace kor::db
