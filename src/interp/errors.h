// Run-time errors: raising, the detail line, the file error box.
#pragma once
#include <cstdint>
#include <string>

#include "interp/error_numbers.h"

namespace kor::interp {

struct SymbolEntry;
struct VariableRecord;

// Thrown by raise_error after the message or the error procedure, caught only
// at the recovery point of the statement loop.
struct ErrorUnwind {};

// Raises run-time error n: shows its message (or runs the ON ERROR
// procedure), lets the user choose Abort, Retry or Ignore, and unwinds.
[[noreturn]] void raise_error(int n);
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
  int handler_depth = 0;         // > 0 while the error procedure runs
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
