// Feeds arbitrary text to the run-time macro compiler and evaluates what
// compiles: a malformed text must end in a numbered error, never a crash.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "expr/function_dispatch.h"
#include "expr/macro.h"
#include "host/exit.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/memvar_statements.h"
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
    char dir[] = "/tmp/kormacro.XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) abort();
    kor::win::initialise_drives(dir, "");
    kor::win::g_program_start_allowed = false;
    install_statement_table();
    kor::expr::install_function_table();
    return true;
  }();
  (void)once;
  g_set.reset();
  g_error = {};
  g_interp = {};
  reset_clauses();
  reset_stack();
  kor::ui::reset_console();
  g_memory.reset(128);
  kor::win::set_input_script("");
  kor::win::g_on_input_exhausted = [] { throw kor::host::ExitRequest{2}; };
  // A few variables for the text to name.
  Value v;
  v.kind = kCharacter;
  v.str = "UPPER(s) + 'x'";
  assign_value(*g_memory.create("M", -1), v);
  v.str = "abc";
  assign_value(*g_memory.create("S", -1), v);
  Value n;
  n.kind = kNumeric;
  n.num = 2.5;
  assign_value(*g_memory.create("N", -1), n);
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.size() > 3000) text.resize(3000);
  text = text.c_str();  // a macro text ends at its first NUL
  try {
    kor::expr::run_macro(text.c_str());
  } catch (const kor::host::ExitRequest&) {
  } catch (const ErrorUnwind&) {
  }
  return 0;
}
