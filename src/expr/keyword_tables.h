// The language's three keyword tables (commands, clauses, functions) and the
// keyword lookup with abbreviation.
//
// Each table is sorted by keyword text in ascending byte order; the lookup is
// a binary search over it.  A row's value depends on the table:
//
//   table     rows  token class of a hit     value
//   command    121  9 (command)              the statement number
//   clause     247  6 (clause keyword)       the clause number
//   function   301  value bits 15..10        value bits 9..0: function id or
//                                            operator number
//
// The function table holds the 294 built-in function names (class 11, the id
// in the low ten bits; aliases share an id) and seven operator words with
// their own classes: AND (5, 0), OR (5, 1), NOT (5, 2), TRUE (2, 1),
// FALSE (2, 0), IN (4, 6) and NOTE (9, 49).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kor::expr {

enum class KeywordMode { Commands = 1, Clauses = 2, Functions = 3 };

struct KeywordRow {
  const char* word;  // upper-case keyword text, NUL-terminated
  uint16_t value;    // statement number, clause number, or class/id pair
};

constexpr int command_row_count = 121;
constexpr int clause_row_count = 247;
constexpr int function_row_count = 301;

// Token classes carried by hits in the command and clause tables.
constexpr int command_token_class = 9;
constexpr int clause_token_class = 6;
// Token class of a built-in function name in the function table.
constexpr int function_token_class = 11;

// Packs and unpacks the value of a function-table row.
constexpr uint16_t function_row_value(int token_class, int id_or_operator) {
  return static_cast<uint16_t>((token_class << 10) | (id_or_operator & 0x3FF));
}
constexpr int function_row_class(uint16_t value) {
  return value >> 10;
}
constexpr int function_row_id(uint16_t value) {
  return value & 0x3FF;
}

std::span<const KeywordRow> command_table();
std::span<const KeywordRow> clause_table();
std::span<const KeywordRow> function_table();
std::span<const KeywordRow> keyword_table(KeywordMode mode);

// Looks an upper-case word up in one table.  With c the length of the word,
// a row whose keyword begins with the word is a hit when c equals the
// keyword's length or c > 3; of several rows that begin with an abbreviation
// the first in table order wins ("DELE" finds DELETE, "DEL" finds nothing).
// Returns nullptr when the word is no keyword of that table.
const KeywordRow* lookup_keyword(KeywordMode mode, std::string_view upper_word);

}  // namespace kor::expr
