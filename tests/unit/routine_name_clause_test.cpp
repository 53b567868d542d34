// The routine-name clause takes the current routine's name from the text on
// the stack.  A string temporary may hold another name the next time it is
// met at the same address, so the name must be taken again.
#include <cstring>

#include "interp/clauses.h"
#include "interp/instructions.h"
#include "interp_test_support.h"

namespace {

using namespace kor::interp;

class RoutineNameClause : public kor::testing::InterpTest {};

TEST_F(RoutineNameClause, ATemporaryReusedWithAnotherNameChangesTheName) {
  const uint16_t none[1] = {0};
  char* temp = new_string_temp();
  std::strcpy(temp, "FIRST");
  push_string(temp);
  run_clause(clause::kRoutineName, none, none);
  EXPECT_STREQ(current_routine_name(), "FIRST");

  std::strcpy(temp, "SECOND");
  push_string(temp);
  run_clause(clause::kRoutineName, none, none);
  EXPECT_STREQ(current_routine_name(), "SECOND");

  // The same text again still names the routine.
  push_string(temp);
  run_clause(clause::kRoutineName, none, none);
  EXPECT_STREQ(current_routine_name(), "SECOND");
}

}  // namespace
