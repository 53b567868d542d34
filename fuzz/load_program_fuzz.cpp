// Feeds arbitrary bytes to the program loader and runs what loads for a
// bounded number of statement records.  Corrupt code must end in a run-time
// error or a loader error, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "harness.h"
#include "interp/program.h"

using namespace kor::interp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kor::fuzz::prepare_sandbox("korfuzz");
  kor::fuzz::fresh_run_state();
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
  } catch (const kor::interp::ExitRequest&) {
  } catch (const StatementBudgetSpent&) {
  } catch (const ErrorUnwind&) {
  }
  g_statement_budget = -1;
  unload_program();
  return 0;
}
