// Ending the run.  Whoever ends it throws ExitRequest; the host catches it in
// one place, which releases the GET list, closes the tables and the
// alternate file, shows the message and ends the process with the code.
#pragma once
#include <optional>
#include <string>

namespace kor::interp {

struct ExitRequest {
  int code = 0;
  // Written on the console's second to last row; none: no message.
  std::optional<std::string> message = std::nullopt;
};

// Ends the run with exit code 0 and the message (nullptr: none).
[[noreturn]] inline void exit_runtime(const char* message) {
  ExitRequest e;
  if (message) e.message = message;
  throw e;
}

}  // namespace kor::interp
