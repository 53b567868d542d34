// The process environment.  Every variable the run-time system reads is read
// through environment_variable, and listed here:
//   KOR_DRIVES      drive letters mapped onto host directories (dos_path.h)
//   KOR_FIXED_TIME  a fixed moment for the clock, for repeatable runs (clock.h)
#pragma once
#include <optional>
#include <string>

namespace kor::win {

// The value of a variable (read each time: tests change it), or nothing
// when it is not set.
std::optional<std::string> environment_variable(const char* name);

}  // namespace kor::win
