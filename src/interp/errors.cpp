#include "interp/errors.h"

#include <cstdio>
#include <optional>
#include <string>

#include "interp/display.h"
#include "interp/error_file.h"
#include "interp/exit_request.h"
#include "interp/interpreter.h"
#include "interp/program.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "win/message_box.h"
#include "win/system_files.h"

namespace kor::interp {

ErrorState g_error;

namespace {

bool handler_active() {
  return g_error.error_procedure != 0 && g_program != nullptr;
}

std::string format(const char* fmt, const char* s, int a, int b, int c) {
  char buf[300];
  std::snprintf(buf, sizeof buf, fmt, s, a, b, c);
  return buf;
}

}  // namespace

void set_detail_line(const std::string& text) {
  g_error.detail = text;
}

void reset_error_state() {
  g_error = {};
  forget_error_file();
}

int lookup_error_text(int n) {
  // Looked for once per run; a missing file stays missing.
  if (!g_error.error_file_looked_for) {
    g_error.error_file_path = kor::win::open_system_file("ERR.DAT").value_or(std::string());
    g_error.error_file_looked_for = true;
  }
  ErrorText rec = compose_error_message(n, g_error.detail, g_error.error_file_path);
  g_error.message = rec.message;
  g_error.fatal = rec.fatal > 0;
  return rec.fatal;
}

[[noreturn]] void raise_variable_error(const SymbolEntry* row, const VariableRecord* rec, int place, int n) {
  if (g_leaf_running) abandon_leaf_routine();
  if (!(handler_active() && g_interp.run_state != -1)) {
    if (row && rec)
      set_detail_line(format("Var:%s:, area %d, type %d, proc %d.", rec->name, row->area, rec->kind, place));
    else if (row)
      set_detail_line(format("Var:%s:, area %d, proc %d.", row->name ? row->name : "", row->area, place, 0));
    else if (rec)
      set_detail_line(format("Var:%s:, type %d, proc %d.", rec->name, rec->kind, place, 0));
    else
      set_detail_line(format("Unknown Variable proc %d.", nullptr, place, 0, 0));
  }
  raise_error(n);
}

[[noreturn]] void raise_error(int n) {
  if (g_leaf_running) abandon_leaf_routine();
  lookup_error_text(n);
  g_error.last_error = n;
  // The detail line belongs to this message only.
  g_error.detail.clear();
  g_error.place = "Program-" + std::string(current_routine_name()) + ", Line " +
                  std::to_string(g_interp.line_number) + ".";
  // The error procedure does not take errors raised while it runs.
  unwind_for(handler_active() && g_error.handler_depth == 0 ? UnwindReason::kErrorProcedure
                                                            : UnwindReason::kErrorBox);
}

[[noreturn]] void unwind_for(UnwindReason reason) {
  throw ErrorUnwind{reason};
}

void retry_failing_statement() {
  InterpreterState& st = g_interp;
  if (st.saved_statement) st.saved_next = st.saved_statement;
  unwind_frames();
  st.next_statement = st.current_statement;
}

void go_on_after_failing_statement() {
  unwind_frames();
}

namespace {

// The error procedure runs from the failing statement (the statement that
// asked for an interrupted evaluation); afterwards the failing routine is
// abandoned as with Ignore.
void run_error_procedure() {
  InterpreterState& st = g_interp;
  st.single_record = false;
  reset_clauses();
  if (st.saved_statement) {
    st.current_statement = st.saved_statement;
    st.next_statement = st.saved_next;
  }
  ++g_error.handler_depth;
  run_procedure_nested(g_error.error_procedure);
  --g_error.handler_depth;
  st.saved_statement = st.saved_next = st.saved_limit = nullptr;
  go_on_after_failing_statement();
}

void ask_what_to_do() {
  reset_clauses();
  std::string line = g_error.place;
  if (g_error.fatal) line += "..Fatal...";
  int answer =
      kor::win::message_box(g_error.message + "\n" + line, kor::win::kErrorCaption,
                            kor::win::kMbAbortRetryIgnore | kor::win::kMbIconHand | kor::win::kMbTaskModal);
  // A fatal error ends the run whatever was answered, without a message.
  if (g_error.fatal) throw ExitRequest{};
  switch (answer) {
    case kor::win::kIdAbort: exit_runtime("Terminated!!");
    case kor::win::kIdRetry: retry_failing_statement(); break;
    case kor::win::kIdIgnore: go_on_after_failing_statement(); break;
    default: break;  // back to the recovery point without touching the frames
  }
}

}  // namespace

void settle_unwind(UnwindReason reason) {
  switch (reason) {
    case UnwindReason::kResume: break;
    case UnwindReason::kErrorBox: ask_what_to_do(); break;
    case UnwindReason::kErrorProcedure: run_error_procedure(); break;
    case UnwindReason::kRetry: retry_failing_statement(); break;
    case UnwindReason::kIgnore: go_on_after_failing_statement(); break;
  }
  // Settled: an error procedure that was interrupted (by an error, RETRY or
  // the continue statement) is over too.
  g_error.handler_depth = 0;
}

void report_file_error(int n, const char* file_name) {
  if (handler_active()) return;
  lookup_error_text(n);
  std::string text = g_error.message + " \nFile " + (file_name ? file_name : "");
  kor::win::message_box(text, kor::win::kErrorCaption, kor::win::kMbOk | kor::win::kMbIconExclamation);
}

void show_load_error(int n, const char* file_name) {
  report_file_error(n, file_name);
}

void no_op_trap() {
  char text[80];
  std::snprintf(text, sizeof text, "\nOOps, in a no op!!, Line number is %d", g_interp.line_number);
  show_console_text(text);
  wait_for_key_prompt();
  reset_stack();
}

}  // namespace kor::interp
