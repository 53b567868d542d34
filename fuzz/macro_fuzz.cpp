// Feeds arbitrary text to the run-time macro compiler and evaluates what
// compiles: a malformed text must end in a numbered error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "expr/macro.h"
#include "harness.h"

using namespace kor::interp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kor::fuzz::prepare_sandbox("kormacro");
  kor::fuzz::fresh_run_state();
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
  } catch (const kor::interp::ExitRequest&) {
  } catch (const ErrorUnwind&) {
  }
  return 0;
}
