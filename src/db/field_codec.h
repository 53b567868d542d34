// Field values as a table record stores them, and back.
//
//   C  text, left-aligned, blank-padded; a longer value is cut at the width
//   N  the number formatted in the width with the declared decimals,
//      right-aligned
//   D  "YYYYMMDD", eight blanks for the empty date
//   L  'Y' or 'N'
//   M, P  the first block in the memo file, right-aligned decimal digits;
//      blanks for none
//
// Reading never fails: a stored form that means nothing (a blank or NUL-filled
// number, a date that is no date) reads as the empty value of its type.
#pragma once
#include <cstdint>
#include <string_view>

#include "expr/date_math.h"

namespace kor::db {

// Value kinds of the fields (the codes of the interpreter's values).
inline constexpr int kKindNone = -1;
inline constexpr int kKindLogical = 6;
inline constexpr int kKindDate = 7;
inline constexpr int kKindNumeric = 8;
inline constexpr int kKindCharacter = 9;
inline constexpr int kKindMemo = 11;
inline constexpr int kKindPicture = 16;
inline constexpr int kKindInteger = 5;

// The kind of a type letter (C 9, N 8, L 6, D 7, M 11, P 16; -1 for others).
int kind_of_type_letter(char type);
// The letter for a kind (integer and numeric: N); 0 for a kind no field has.
char type_letter_of_kind(int kind);

// Readers of a field's stored bytes.
double read_numeric(std::string_view stored);             // 0 when it holds no number
kor::expr::DayNumber read_date(std::string_view stored);  // 0 unless eight digits of a date
bool read_logical(std::string_view stored);               // T, t, Y, y: true
// The block number of a memo or picture field: 0 for none (blanks or zero),
// -1 when the field holds anything but digits and blanks.
int64_t read_memo_block(std::string_view stored);

// Writers into a field's place in the record buffer (exactly width bytes).
void store_character(char* place, int width, std::string_view text);
void store_numeric(char* place, int width, int decimals, double value);
void store_date(char* place, int width, kor::expr::DayNumber day);
void store_logical(char* place, int width, bool value);
void store_memo_block(char* place, int width, uint32_t block);  // 0: blanks
// The blank value of a field: blanks, and for N a formatted zero.
void store_blank(char* place, char type, int width, int decimals);

}  // namespace kor::db
