// Internal invariants.  KOR_ASSERT(condition) states a condition that holds
// whatever the input: a failure is a fault of this program, never of a
// program file, a macro or the user (bad input is a run-time error, such as
// 44 for corrupt code, and is not checked with this).  The sanitizer and fuzz
// builds define KOR_CHECK_INVARIANTS: there a failure prints the place and
// the condition and aborts, so that the sanitizer or the fuzzer reports it
// with its stack.  Elsewhere the condition is not evaluated.
#pragma once

#ifdef KOR_CHECK_INVARIANTS
#include <cstdio>
#include <cstdlib>

namespace kor::win {
[[noreturn]] inline void invariant_failed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, condition);
  std::abort();
}
}  // namespace kor::win

#define KOR_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::kor::win::invariant_failed(#condition, __FILE__, __LINE__))
#else
#define KOR_ASSERT(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif
