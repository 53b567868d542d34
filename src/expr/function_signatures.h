// The function signature table: one row per built-in function id (0 to 297),
// in id order, giving the argument counts and the result type that the
// compiler checks when it compiles a call.
//
// Every row's id equals its row index except row 160 (ASC), which holds id 90
// (CTOA): a call of ASC compiles to a call of function 90, whose signature is
// the same.  Ids with optional arguments get an argument-count push before the
// call item.
#pragma once

#include <cstdint>
#include <span>

#include "expr/expression_type.h"
#include "expr/function_ids.h"

namespace kor::expr {

constexpr int function_id_count = 298;

struct FunctionSignature {
  int16_t id;           // the id the call compiles to
  uint8_t required;     // arguments that must be present
  uint8_t optional;     // further arguments that may follow; 0 means none
  int16_t result_type;  // one of expr_type::*
};

// All 298 rows, indexed by function id.
std::span<const FunctionSignature> function_signatures();

// The row for an id, or nullptr when the id is outside 0..297.
const FunctionSignature* function_signature(int id);

// The primary name of an id (the first of its names in byte order, e.g.
// "RTRIM" for id 1), "#84" and the like for an id without a name, "#?" for an
// id outside the table.  The text stays valid for the life of the program.
const char* function_name(int id);

}  // namespace kor::expr
