// Run-time errors: raising, the detail line, the file error box.
#pragma once
#include <cstdint>
#include <string>

#include "interp/error_numbers.h"

namespace kor::interp {

struct SymbolEntry;
struct VariableRecord;

// Run-time errors are handled at the recovery point of the statement loop
// (enter_interpreter), never where they are raised: raise_error records the
// error and throws, the C++ frames of the failing operation unwind, and only
// then is the ON ERROR procedure run or the box shown, and Abort, Retry or
// Ignore applied.  Between the throw and the recovery point nothing changes
// the interpreter's position (see SavedPosition), so these steps see the
// failing statement as it was.

// What the recovery point does before the statement loop runs again.
enum class UnwindReason : uint8_t {
  kResume,          // nothing: the thrower settled everything itself
  kErrorBox,        // a raised error: the Abort/Retry/Ignore box
  kErrorProcedure,  // a raised error: the ON ERROR procedure
  kRetry,           // the RETRY statement
  kIgnore,          // the statement that continues after an error
};

// Thrown to unwind to the recovery point, caught only there.
struct ErrorUnwind {
  UnwindReason reason = UnwindReason::kResume;
};

// Raises run-time error n: records its number, message and place (and
// whether the ON ERROR procedure takes it) and unwinds to the recovery point.
[[noreturn]] void raise_error(int n);
// Unwinds to the recovery point, where Retry or Ignore is applied.
[[noreturn]] void unwind_for(UnwindReason reason);
// At the recovery point: runs the error procedure or shows the box for a
// raised error and applies the answer; applies RETRY and the continue
// statement.  An error raised meanwhile unwinds to the recovery point again.
void settle_unwind(UnwindReason reason);
// The two ways on after an error.  Retry: the failing statement runs again
// (the statement that asked for an interrupted evaluation; inside a
// procedure, the DO that called it).  Ignore: execution goes on after the
// failing statement (inside a procedure, after the DO that called it).
void retry_failing_statement();
void go_on_after_failing_statement();
// Fills the detail line naming a variable and raises n.
[[noreturn]] void raise_variable_error(const SymbolEntry* row, const VariableRecord* rec, int place, int n);
// Shows "%s \n%s" (error text, "File %s") in a warning box; does not unwind.
void report_file_error(int n, const char* file_name);
// Shows the text of error n and a file name in a message box (the loader's
// boxes); not shown while an error procedure is bound and a program runs.
void show_load_error(int n, const char* file_name);
// Writes a detail line shown under the next message.
void set_detail_line(const std::string& text);

// The error state.
struct ErrorState {
  std::string message;           // composed message of the last error
  std::string detail;            // detail line naming the variable involved
  bool fatal = false;            // from the fatal marker of the last record
  int last_error = 0;            // read by ERRCODE()
  uint16_t error_procedure = 0;  // entry bound by ON ERROR, 0 for none
  int handler_depth = 0;         // > 0 from the start of the error procedure until its unwind is settled
  std::string place;             // "Program-%s, Line %d." of the last error raised
  bool error_file_looked_for = false;
  std::string error_file_path;  // host path of ERR.DAT, "" when missing
};
extern ErrorState g_error;

// No error raised, no error procedure bound, ERR.DAT looked for again.
void reset_error_state();

// Composes the message of error n from ERR.DAT (and the detail line) into
// g_error.message; returns the fatal marker (-1 when unavailable).
int lookup_error_text(int n);

// The no-operation trap: shows the line number, waits for a key and resets
// the value stack.
void no_op_trap();

}  // namespace kor::interp
