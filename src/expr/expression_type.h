// The type codes of expressions: the result type of a built-in function in
// the signature table, and the type that the expression parser establishes
// while it compiles an expression.
#pragma once

#include <cstdint>

namespace kor::expr::expr_type {

// any: nothing known; as an established type, none yet (the code's
// operand kinds are decided when it runs), as a result type, a result of
// any type.
inline constexpr std::int16_t any = -1;
inline constexpr std::int16_t character = 0;
inline constexpr std::int16_t numeric = 1;
inline constexpr std::int16_t logical = 2;
inline constexpr std::int16_t date = 10;  // every 32-bit value that travels as a Date

}  // namespace kor::expr::expr_type
