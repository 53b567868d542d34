// Starting other programs (the RUN statement).
#pragma once
#include <string>

namespace kor::win {

// Starts a command line through the host shell and waits for it; returns a
// value of 32 or more on success, else a small error number (2 when the
// program could not be started).
int start_program(const std::string& command_line);

// Off, start_program refuses every command (returns 5); the fuzz harness and
// sandboxed runs switch it off.
extern bool g_program_start_allowed;

}  // namespace kor::win
