// Index keys and FOR conditions compiled by the run-time expression
// compiler: every name in a key must be a field of the table (else error
// 64), and the compiled blocks are evaluated by the interpreter.  Key values:
// a character or memo value as its text, a number as its double, an integer
// as a double, a date as its julian day number, a logical value as the text
// "Y" or "N"; any other kind is error 92.  A FOR condition that gives no
// logical value is error 5.
//
// A key that is one field (not a memo or picture), or character fields
// joined by "+", is made by copying the field bytes (a numeric field's value,
// a date field's day number, a logical field's "Y" or "N") without running
// the interpreter.
//
// Fields are read by the interpreter through the work area that is current
// when a block runs: the run hook puts the table's area in place around the
// evaluation (empty: evaluate as things stand).
#pragma once
#include <functional>

#include "db/area_indexes.h"
#include "interp/value.h"

namespace kor::db {

using AreaRunHook = std::function<void(TableFile& table, const std::function<void()>& evaluate)>;

IndexCompiler macro_index_compiler(AreaRunHook run = {});

// A value as a key: 0, or 23 for a kind that cannot be a key (SEEK).
int key_of_value(const kor::interp::Value& value, IndexKeyValue& out);

}  // namespace kor::db
