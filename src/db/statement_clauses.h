// What the database statements take from the clause registers: the scope of
// their record loop, and the reset of the clause lists on every way out.
#pragma once
#include "db/work_area.h"
#include "interp/interpreter.h"

namespace kor::db {

// Clears the clause lists even when the statement ends with an error.
struct ClauseReset {
  ~ClauseReset() { kor::interp::reset_clauses(); }
};

// The scope, FOR and WHILE of the statement being run.
inline Scope statement_scope() {
  const kor::interp::ClauseRegisters& c = kor::interp::g_clauses;
  Scope s;
  s.kind = c.scope_kind;
  s.number = c.scope_number;
  s.for_condition = c.condition;
  s.while_condition = c.second_condition;
  return s;
}

}  // namespace kor::db
