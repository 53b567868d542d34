// Feeds arbitrary bytes to the program loader and runs what loads for a
// bounded number of statement records.  Corrupt code must end in a run-time
// error or a loader error, never a crash or a hang.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "expr/function_dispatch.h"
#include "host/exit.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/key_bindings.h"
#include "interp/memvar_statements.h"
#include "interp/program.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "ui/console.h"
#include "win/dos_path.h"
#include "win/input_queue.h"
#include "win/process.h"

using namespace kor::interp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    // Fuzzed code may name files: it runs in a scratch directory of its own
    // and may not start programs.
    char dir[] = "/tmp/korfuzz.XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) abort();
    kor::win::initialise_drives(dir, "");
    kor::win::g_program_start_allowed = false;
    install_statement_table();
    kor::expr::install_function_table();
    return true;
  }();
  (void)once;
  // Nothing of the previous input survives: the run state starts afresh.
  g_set.reset();
  g_error = {};
  g_bindings = {};
  g_interp = {};
  g_clauses.selected_area = 0;
  reset_clauses();
  g_clauses.output_list.clear();
  reset_stack();
  kor::ui::reset_console();
  g_memory.reset(128);
  // Message boxes take their default button; waiting for a key ends the run.
  kor::win::set_input_script("");
  kor::win::g_on_input_exhausted = [] { throw kor::host::ExitRequest{2}; };
  std::vector<uint8_t> bytes(data, data + size);
  ReadResult r = parse_image(bytes, 0);
  if (!r.image) return 0;
  g_program = std::move(r.image);
  refresh_program_view();
  g_dll_table = std::move(r.dlls);
  g_file_depth = 0;
  reset_interpreter_for_load();
  g_statement_budget = 2000;
  try {
    enter_interpreter();
  } catch (const kor::host::ExitRequest&) {
  } catch (const StatementBudgetSpent&) {
  } catch (const ErrorUnwind&) {
  }
  g_statement_budget = -1;
  unload_program();
  return 0;
}
