// Set-up shared by the fuzz targets: a sandbox for the run and a fresh run
// state for every input.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/config.h"
#include "host/run_state.h"
#include "interp/errors.h"
#include "interp/exit_request.h"
#include "interp/interpreter.h"
#include "interp/variables.h"
#include "win/dos_path.h"
#include "win/input_queue.h"
#include "win/process.h"

namespace kor::fuzz {

// Once per process: fuzzed code may name files, so it runs in a scratch
// directory of its own (drive C:), and it may not start programs.
inline void prepare_sandbox(const char* prefix) {
  static bool once = [prefix] {
    std::string pattern = std::string("/tmp/") + prefix + ".XXXXXX";
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back('\0');
    if (!mkdtemp(dir.data()) || chdir(dir.data()) != 0) abort();
    kor::win::initialise_drives(dir.data(), "");
    kor::win::g_program_start_allowed = false;
    kor::host::install_tables();
    return true;
  }();
  (void)once;
}

// Before every input: nothing of the previous one survives.  Message boxes
// take their default button; waiting for a key ends the run.
inline void fresh_run_state() {
  kor::host::reset_run_state(kor::host::ConfigSettings{});
  kor::win::set_input_script("");
  kor::win::g_on_input_exhausted = [] { throw kor::interp::ExitRequest{2}; };
}

}  // namespace kor::fuzz
