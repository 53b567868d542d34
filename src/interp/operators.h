// The operator items of compiled expressions (codes 21 to 66).
#pragma once
#include <cstdint>

namespace kor::interp {

// Runs operator item code (21..66 except 30, 40, 45, 46); false for a code
// that is no operator.
bool run_operator(uint16_t code);

// The wildcard match of IN: "?" any one character, "*" searches forward for
// the next pattern character (upper case first, then lower case).
bool wildcard_match(const char* text, const char* pattern);

// Character comparison under SET EXACT: <0, 0, >0.
int compare_texts(const char* left, const char* right, bool exact);

}  // namespace kor::interp
