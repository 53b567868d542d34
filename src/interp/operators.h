// The operator items of compiled expressions (codes 21 to 66).
#pragma once
#include <cstdint>

namespace kor::interp {

// Runs operator item code (21..66 except 30, 40, 45, 46); false for a code
// that is no operator.
bool run_operator(uint16_t code);

// The wildcard match of IN: "?" any one character, "*" searches forward for
// the next pattern character (upper case first, then lower case); the match
// succeeds when text and pattern are used up together, so for IN "AB*" does
// not match "AB".  Name patterns (RELEASE and SAVE ... LIKE/EXCEPT) let a
// trailing "*" match nothing as well, so "N*" selects the variable N.
enum class WildcardTail { Strict, StarMatchesEmpty };
bool wildcard_match(const char* text, const char* pattern, WildcardTail tail = WildcardTail::Strict);

// Character comparison under SET EXACT: <0, 0, >0.
int compare_texts(const char* left, const char* right, bool exact);

}  // namespace kor::interp
