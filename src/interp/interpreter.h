// The statement loop: interpreter state, clause registers, procedure frames,
// the handler protocol and the nested runs.
//
// Statement record (word-aligned, in the code of the program image):
//   word 0   length L of the record in words, counting this word
//   word 1.. items: expression items 1-68, statement opcodes 69-198, clause
//            items 500 and up (interp/instructions.h lists them all); items
//            may carry operand words
//   last     the end item 0xFFFE
// The record {2, 0xFFFF} marks the end of the program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "interp/instructions.h"
#include "interp/value.h"

namespace kor::interp {

struct VariableRecord;

// What a statement handler tells the loop.
enum HandlerResult : int16_t {
  kHandlerNext = 0,     // go on with the next item of the record
  kHandlerJumped = -2,  // the instruction pointer was changed: next record
  kHandlerLeave = -3,   // leave the statement loop
};
using StatementHandler = HandlerResult (*)();
// SET MESSAGE, settings statement 20 (installed by the console): called with
// the statement's second word, a value on the stack when it is not 0.
extern void (*g_message_setting)(int operand);
// The console's settings statements (installed by the console): the mouse
// cursor (flag word 25), SET FONT (30) and scrolling text regions (47),
// called with the flag word and the second word.
extern void (*g_console_setting)(int flag, int operand);
extern StatementHandler g_statement_table[kStatementCount];
// Installs a handler for opcode (69..198).
void set_statement_handler(int opcode, StatementHandler h);

struct InterpreterState {
  const uint16_t* next_statement = nullptr;     // the instruction pointer
  const uint16_t* current_statement = nullptr;  // the record being executed
  const uint16_t* limit = nullptr;              // end of the buffer being run
  bool single_record = false;                   // return after the end item of this record
  int run_state = 1;                            // 1 program level, 0 nested run, -1 returned
  int line_number = 0;                          // clause 528
  // Clause 527.  Read it through current_routine_name(): after a RETURN the
  // caller's name is copied in only when something asks for it.
  char routine_name[121] = {};
  const char* routine_source = nullptr;   // where routine_name was copied from
  const char* routine_pending = nullptr;  // routine_source, not yet copied into routine_name
  int routine_length = 0;                 // the length of the name at routine_source
  int nesting_counter = 0;
  const uint16_t* saved_statement = nullptr;  // set by evaluate_expression
  const uint16_t* saved_next = nullptr;
  const uint16_t* saved_limit = nullptr;
  // Running figures of the Numeric operands read in this record.
  int width = 0;
  int decimals = -1;
  // The figures the last evaluate_expression collected inside its block.
  int block_width = 0;
  int block_decimals = -1;
  Value block_result;  // the value the last evaluate_expression returned
};
extern InterpreterState g_interp;

// The position of the statement loop that a nested run (an expression
// block, a user-defined function, a procedure run inside a statement)
// leaves and comes back to.  restore() is called only when the nested run
// ended normally.  After an error nothing is restored: the exception passes
// the nested runs and leaves the position of the failing statement as it
// was, which the recovery point of enter_interpreter reads (the error
// procedure, Retry and Ignore start from there).
struct SavedPosition {
  SavedPosition();
  void restore() const;

  int run_state;
  bool single_record;
  const uint16_t* current_statement;
  const uint16_t* next_statement;
  const uint16_t* limit;
  const uint16_t* saved_statement;
  const uint16_t* saved_next;
  const uint16_t* saved_limit;
  int width;
  int decimals;
  const char* string;  // the string register of the interrupted record
};

struct ClauseRegisters {
  int target_area = 0;           // clause 508; the selected area at record start
  int second_area = 0;           // clauses 509, 564
  int third_area = 12;           // clause 512
  int selected_area = 0;         // SELECT
  int16_t flag_word = 0;         // item 45, clause 514
  int16_t second_word = 0;       // item 46, clause 506
  int16_t kind_word = 0;         // clause 502
  double number = 0;             // clause 524
  double second_number = 0;      // clause 525
  int32_t long_value = 0;        // clause 518
  int scope_kind = 90;           // clause 510
  int32_t scope_number = 0;      // clause 511
  const char* text = nullptr;    // clause 520: the pop_as_text buffer
  const char* string = nullptr;  // clause 526; null at the start of every record
  char text_a[256] = {};         // clause 519
  char text_b[256] = {};         // clause 517
  char file_name_1[70] = {};
  char file_name_2[70] = {};
  const uint16_t* condition = nullptr;           // clause 567, FOR
  const uint16_t* second_condition = nullptr;    // clause 571, WHILE
  std::vector<const uint16_t*> expression_list;  // clauses 565, 566
  std::vector<VariableRecord*> variable_list;    // clauses 507, 565, 568, 569
  std::vector<VariableRecord*> output_list;      // clause 575
};
extern ClauseRegisters g_clauses;

// The arguments of a call: they stay on the value stack from base on while
// the routine runs; PARAMETERS takes them by position, and the return drops
// them with whatever else the routine left above them.  A count of -1 means
// the calling code did not say how many it passed (code without the
// argument-count clause): PARAMETERS then pops them.
struct CallArguments {
  int base = 0;    // stack depth below the first argument
  int count = -1;  // arguments passed, -1 not known
  int taken = 0;   // arguments taken (or popped) by PARAMETERS so far
};

// Clause 529 (operand n): the number of arguments of the call that follows
// in the same record.  Taken by the next call; -1 when none was given.
extern int g_call_argument_count;
// Starts the arguments of a call whose entry has been popped.
CallArguments take_call_arguments();
// The arguments of the innermost routine or program file called (null at the
// outermost level).
CallArguments* current_call_arguments();
// Drops what a finished call left on the value stack: everything above its
// arguments' base, less what PARAMETERS popped.
void drop_call_leftovers(const CallArguments& a);

// Saved on every procedure call.
struct ProcedureFrame {
  const uint16_t* return_address = nullptr;     // caller's next_statement
  const uint16_t* calling_statement = nullptr;  // caller's current_statement
  int variable_mark = 0;
  int nesting = 0;
  int caller_run_state = 0;
  // The caller's routine name: where it was copied from when that is the
  // program's constant pool, otherwise null and the text in caller_routine.
  const char* caller_source = nullptr;
  int caller_length = 0;  // the length of the name at caller_source
  char caller_routine[83] = {};
  CallArguments arguments;
  bool function_call = false;  // called by clause 576: its value goes back on the stack
};
inline constexpr int kMaxProcedureFrames = 24;
extern ProcedureFrame g_frames[kMaxProcedureFrames];
extern int g_frame_depth;

// Statement records the loop may still run before it stops with
// StatementBudgetSpent (negative: no limit).  Used by the fuzz harness.
extern int64_t g_statement_budget;
struct StatementBudgetSpent {};

// Runs records from next_statement until the end of the program, a leave
// code, or (single_record) the end of the record.
void run_statements();
// Drops the decoded records of the program that was current (after a load).
void forget_decoded_code();
// Copies the routine names that frames take from the program's pool into the
// frames (before the program is replaced or unloaded).
void detach_frames_from_program();
// Selects area 1, sets the recovery point and runs the loop; returns when the
// program has ended.
void enter_interpreter();
HandlerResult enter_procedure(uint16_t entry);
void return_from_procedure(int flag);
void run_procedure_nested(uint16_t entry);
// Clause 527: the current routine's name from a text; only a text of the
// program's constant pool is remembered as the name's source.
void take_routine_name(const char* s);
// Copies a name still pending from the constant pool into routine_name.
void copy_pending_routine_name();
// The current routine's name.
inline const char* current_routine_name() {
  if (g_interp.routine_pending) copy_pending_routine_name();
  return g_interp.routine_name;
}
// Clause 576: calls a user-defined function whose entry is on the stack; its
// RETURN value stays on the stack.
void invoke_user_function();
// Runs the routine at entry without a frame when it is a leaf routine (its
// records bind parameters, compute with operators and pure functions and
// assign only its parameters) and the call can run so: true when it ran,
// as the call with a frame would have; false, with nothing changed, when
// the call is to run with a frame.
bool run_leaf_routine(uint16_t entry, bool function_call);
// True while a leaf routine runs; an error or a nested statement loop then
// abandons it (abandon_leaf_routine) and the call runs again with a frame.
extern bool g_leaf_running;
[[noreturn]] void abandon_leaf_routine();
void reset_clauses();
// Evaluates a stored expression block; with want_result the value is popped
// and returned, else it stays on the stack.
const Value* evaluate_expression(const uint16_t* block, bool want_result);
const char* evaluate_to_text(const uint16_t* block);
// Returns from the procedure frames after an error (Abort/Retry/Ignore).
void unwind_frames();

// Resets the run state for a newly loaded program.
void reset_interpreter_for_load();
// A fresh interpreter: position, clause registers and their scratch
// buffers, no procedure frames.
void reset_interpreter_state();

// Saving and restoring a position is part of every nested run: inline.
inline SavedPosition::SavedPosition()
    : run_state(g_interp.run_state),
      single_record(g_interp.single_record),
      current_statement(g_interp.current_statement),
      next_statement(g_interp.next_statement),
      limit(g_interp.limit),
      saved_statement(g_interp.saved_statement),
      saved_next(g_interp.saved_next),
      saved_limit(g_interp.saved_limit),
      width(g_interp.width),
      decimals(g_interp.decimals),
      string(g_clauses.string) {}

inline void SavedPosition::restore() const {
  InterpreterState& st = g_interp;
  st.run_state = run_state;
  st.single_record = single_record;
  st.current_statement = current_statement;
  st.next_statement = next_statement;
  st.limit = limit;
  st.saved_statement = saved_statement;
  st.saved_next = saved_next;
  st.saved_limit = saved_limit;
  st.width = width;
  st.decimals = decimals;
  g_clauses.string = string;
}

// Raised by handlers of statements that are not available in this build.
[[noreturn]] void statement_not_available(const char* statement);

}  // namespace kor::interp
