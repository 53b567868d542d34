#include "win/invariant.h"

#include <gtest/gtest.h>

namespace {

#ifdef KOR_CHECK_INVARIANTS
// In the sanitizer and fuzz builds a broken invariant stops the program at
// once, naming the condition and its place.
TEST(InvariantDeathTest, ABrokenInvariantAborts) {
  int depth = 0;
  KOR_ASSERT(depth == 0);  // holds: nothing happens
  EXPECT_DEATH(KOR_ASSERT(depth > 0), "invariant_test.cpp:[0-9]+: invariant failed: depth > 0");
}
#else
// Elsewhere the condition is not even evaluated.
TEST(Invariant, TheConditionIsNotEvaluated) {
  int evaluated = 0;
  KOR_ASSERT(++evaluated > 5);
  EXPECT_EQ(evaluated, 0);
}
#endif

}  // namespace
