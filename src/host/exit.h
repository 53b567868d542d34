// The one way the run ends.
#pragma once
#include <string>

namespace kor::host {

// Thrown to leave the run; caught by the program entry, which ends the
// process with the code.
struct ExitRequest {
  int code = 0;
};

// Closes what is open, shows the message (if any) on the console's second to
// last row, and ends the run.
[[noreturn]] void exit_runtime(const char* message);
// The returning form: closes what is open and comes back (the fatal-error
// path ends the process itself afterwards).
void exit_runtime_returning();

}  // namespace kor::host
