/*
 * Runs a command line through /bin/sh, blocks until it ends and returns 33 for any outcome but a
 * failed start or status 127.
 */
#include "win/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

namespace kor::win {

bool g_program_start_allowed = true;

int start_program(const std::string& command_line) {
  if (!g_program_start_allowed) return 5;
  // Output still buffered here is written first, so it precedes the program's own.
  std::fflush(nullptr);
  pid_t pid = 0;
  const char* argv[] = {"/bin/sh", "-c", command_line.c_str(), nullptr};
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return 2;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return 2;
  // The shell's status 127 means the command was not found.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return 2;
  return 33;
}

}  // namespace kor::win
