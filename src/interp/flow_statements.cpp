// Statements owned by the interpreter: RETURN, DO, QUIT and CANCEL, ON ... DO
// and the other settings, SET DEFAULT and directories, file statements, RUN.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "interp/chosen_directory.h"
#include "interp/display.h"
#include "interp/errors.h"
#include "interp/exit_request.h"
#include "interp/file_errors.h"
#include "interp/interpreter.h"
#include "interp/key_bindings.h"
#include "interp/memvar_statements.h"
#include "interp/program.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "win/dos_path.h"
#include "win/file_io.h"
#include "win/file_names.h"
#include "win/input_queue.h"
#include "win/message_box.h"
#include "win/process.h"

namespace kor::interp {

namespace {

void (*g_fill_arrays)() = nullptr;  // installed by the database

std::string g_chosen_directory;
}  // namespace

void set_chosen_directory(const std::string& dir) {
  g_chosen_directory = dir;
}

std::string in_chosen_directory(const char* name) {
  if (g_chosen_directory.empty() || std::strpbrk(name, ":\\/")) return name;
  return g_chosen_directory + name;
}

KeyBindings g_bindings;

namespace {

HandlerResult return_statement() {
  int state = g_interp.run_state;
  return_from_procedure(g_clauses.flag_word);
  return (state == 0 || state == -1) ? kHandlerLeave : kHandlerJumped;
}

HandlerResult do_procedure() {
  uint16_t entry = static_cast<uint16_t>(pop_integer_quick());
  if (run_leaf_routine(entry, false)) return kHandlerJumped;
  enter_procedure(entry);
  g_interp.run_state = 1;
  return kHandlerJumped;
}

HandlerResult do_program_file() {
  run_program_file();
  return kHandlerJumped;
}

HandlerResult quit_statement() {
  exit_runtime(" ");
}

// KEYBOARD: each character of the text is posted as a typed key, read
// before the keys still to come.
void post_keyboard_text(const char* text) {
  for (const char* p = text; *p; ++p) kor::win::post_key(static_cast<unsigned char>(*p));
}

}  // namespace

void (*g_message_setting)(int operand) = nullptr;
void (*g_console_setting)(int flag, int operand) = nullptr;

namespace {

// ON ... DO and the other settings carried by the flag word.
HandlerResult on_statement() {
  const int flag = g_clauses.flag_word;       // which setting
  const int operand = g_clauses.second_word;  // what the statement pushed for it
  if (flag >= 0 && flag <= 14) {
    uint16_t entry = 0;
    if (operand) entry = static_cast<uint16_t>(pop_integer());
    if (flag <= 9)
      g_bindings.function_keys[flag] = entry;
    else if (flag == 10)
      g_error.error_procedure = entry;
    else if (flag == 11)
      g_bindings.escape = entry;
    else if (flag == 14)
      g_bindings.format = entry;
    return kHandlerNext;
  }
  switch (flag) {
    case 15: close_alternate(); return kHandlerNext;
    case 19:
    case 39:
      if (operand != 1 && operand != 2) pop_raw();
      raise_error(kNotAvailable);
    case 34: kor::win::clear_posted_keys(); return kHandlerNext;
    case 36: post_keyboard_text(pop_as_text()); return kHandlerNext;
    case 41: pop_as_text(); raise_error(kNotAvailable);
    case 42:
      pop_as_text();
      if (operand) pop_raw();
      return kHandlerNext;
    case 18: statement_not_available("SET PRINTER TO");
    case 20:
      if (!g_message_setting) statement_not_available("SET MESSAGE TO");
      g_message_setting(operand);
      return kHandlerNext;
    case 21: statement_not_available("SET PRINTER TO");
    case 22: statement_not_available("DDE setting");
    case 23: statement_not_available("work area name");
    case 24: statement_not_available("SHOW main window");
    case 25:
    case 30:
    case 47:
      if (!g_console_setting) statement_not_available("console setting");
      g_console_setting(flag, operand);
      return kHandlerNext;
    case 26: statement_not_available("SET MENU");
    case 27:
    case 40:
    case 50: statement_not_available("control");
    case 28: statement_not_available("chart rectangle");
    case 29:
    case 37:
    case 38:
    case 48:
    case 49: statement_not_available("menu");
    case 32: statement_not_available("picture source");
    case 33: statement_not_available("MOVE WINDOW");
    case 35: statement_not_available("window caption");
    case 43: statement_not_available("HELP");
    case 44:
      if (!g_fill_arrays) statement_not_available("filling arrays from records");
      g_fill_arrays();
      return kHandlerNext;
    case 46: statement_not_available("refreshing GETs");
    case 51: statement_not_available("SHOW/HIDE WINDOW");
    case 58: statement_not_available("READ cancel text");
    default: return kHandlerNext;
  }
}

// Completes a directory text: leading blanks removed, a drive letter alone
// gets ":", anything else a trailing "\".
std::string directory_text(const char* text) {
  while (*text == ' ') ++text;
  std::string d(text);
  while (!d.empty() && d.back() == ' ') d.pop_back();
  if (d.size() == 1 && std::isalpha(static_cast<unsigned char>(d[0]))) return d + ":";
  if (!d.empty() && d.back() != '\\' && d.back() != '/' && d.back() != ':') d += '\\';
  return d;
}

HandlerResult set_default_statement() {
  std::string d = directory_text(g_clauses.text_a);
  kor::win::set_default_directory_all(d);
  return kHandlerNext;
}

HandlerResult directory_statement() {
  const int kind = g_clauses.flag_word;  // file kind, -1 the change-directory statement
  const char* const dir = g_clauses.text_a;
  if (kind == -1) {
    std::string d = directory_text(dir);
    if (kor::win::change_drive_and_directory(d) != 0) raise_error(kBadPath);
    set_chosen_directory(d);
    return kHandlerNext;
  }
  if (kind < 0 || kind > 8) raise_error(kBadFileKind);
  const char* t = dir;
  while (*t == ' ') ++t;
  std::string d(t);
  if (d.size() > 54) d.resize(54);
  kor::win::set_default_directory(kind, d);
  return kHandlerNext;
}

HandlerResult cd_statement() {
  std::string d = directory_text(pop_string());
  if (kor::win::change_drive_and_directory(d) != 0) raise_error(kBadPath);
  return kHandlerNext;
}

HandlerResult rename_statement() {
  const char* const from = g_clauses.file_name_2;
  const char* const to = g_clauses.file_name_1;
  int dos_error = kor::win::rename_file(from, to);
  if (dos_error == 0) return kHandlerNext;
  if (dos_error == 13) raise_error(kRenameInvalid);
  if (dos_error == 18) raise_error(kRenameNoFile);
  raise_error(kCannotOpenFile);
}

// The copy is written under a temporary name beside the target and takes
// the target's place only when it is complete: a failed read or write
// leaves no target (or the old one) and raises the file layer's error.
HandlerResult copy_file_statement() {
  using kor::win::FileOperation;
  const char* const source_name = g_clauses.file_name_2;
  const char* const target_name = g_clauses.file_name_1;
  // The source is looked for by its name, then in the directory chosen by CD.
  int error = 0;
  kor::win::File in = kor::win::File::open(source_name, kor::win::FileAccess::Read, error);
  if (!in.is_open() && (error == kor::win::kDosFileNotFound || error == kor::win::kDosPathNotFound))
    in = kor::win::File::open(in_chosen_directory(source_name), kor::win::FileAccess::Read, error);
  if (!in.is_open()) raise_error(kCannotCreateFile);
  kor::win::ReplacementFile out = kor::win::ReplacementFile::create(in_chosen_directory(target_name), error);
  if (!out.is_open()) raise_error(kCannotCreateFile);
  std::vector<char> buf(32752);
  for (;;) {
    int64_t n = in.read(buf.data(), buf.size());
    if (n < 0) {
      out.discard();
      raise_error(file_error_number(in.error(), FileOperation::Read));
    }
    if (n == 0) break;
    if (out.file().write(buf.data(), static_cast<size_t>(n)) != n) {
      int code = out.file().error() ? out.file().error() : kor::win::kDosWriteFault;
      out.discard();
      raise_error(file_error_number(code, FileOperation::Write));
    }
  }
  if (int e = out.commit()) raise_error(file_error_number(e, FileOperation::Other));
  return kHandlerNext;
}

HandlerResult erase_statement() {
  const char* name = g_clauses.file_name_1;
  if (std::strpbrk(name, "*?")) {
    for (const std::string& f : kor::win::find_matching(name)) kor::win::remove_file(f);
  } else {
    kor::win::remove_file(name);
  }
  return kHandlerNext;
}

HandlerResult run_statement() {
  const bool with_program = g_clauses.flag_word != 0;  // the program's name in file name 1
  const char* const program = g_clauses.file_name_1;
  const char* text = pop_as_text();
  std::string line = with_program ? std::string(program) + " " + text : text;
  // DOS ignored the case of a command line; the host shell does not, so the
  // line is started as written and only shown in upper case.
  int result = kor::win::start_program(line);
  if (result < 32) {
    std::string shown = line;
    for (char& ch : shown) ch = static_cast<char>(std::toupper((unsigned char)ch));
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    char msg[400];
    std::snprintf(msg, sizeof msg, "Could not run '%s', error %d", shown.c_str(), result);
    kor::win::message_box(msg, kor::win::kErrorCaption, kor::win::kMbOk | kor::win::kMbIconExclamation);
    if (result == 0) {
      std::string file = std::string(program) + " - " + text;
      report_file_error(kNoError, file.c_str());
    }
  }
  return kHandlerNext;
}

HandlerResult evaluate_and_discard() {
  pop_as_text();
  return kHandlerNext;
}

HandlerResult no_operation() {
  return kHandlerNext;
}

HandlerResult no_op_trap_statement() {
  no_op_trap();
  return kHandlerNext;
}

// RETRY: runs the failing statement again (inside the error procedure) or
// the calling DO again (inside a procedure).
HandlerResult retry_statement() {
  InterpreterState& st = g_interp;
  // At the outermost level, with nothing interrupted, RETRY would run itself
  // again without end: there it goes on with the next statement.
  if (g_frame_depth == 0 && !st.saved_statement) return kHandlerNext;
  unwind_for(UnwindReason::kRetry);
}

// Continue after an error: goes on after the failing statement or the
// calling DO.
HandlerResult continue_statement() {
  unwind_for(UnwindReason::kIgnore);
}

}  // namespace

void set_fill_arrays_action(void (*action)()) {
  g_fill_arrays = action;
}

void register_flow_statements() {
  set_statement_handler(op::kReturn, return_statement);
  set_statement_handler(op::kEvaluate, evaluate_and_discard);
  for (int code : {op::kNoOperation101, op::kNoOperation103, op::kNoOperation114, op::kNoOperation136,
                   op::kNoOperation157, op::kNoOperation175, op::kNoOperation198})
    set_statement_handler(code, no_operation);
  set_statement_handler(op::kRename, rename_statement);
  set_statement_handler(op::kDoProcedure, do_procedure);
  set_statement_handler(op::kCopyFile, copy_file_statement);
  set_statement_handler(op::kErase, erase_statement);
  set_statement_handler(op::kQuit, quit_statement);
  set_statement_handler(op::kSetDefault, set_default_statement);
  set_statement_handler(op::kDirectory, directory_statement);
  set_statement_handler(op::kCancel, quit_statement);
  set_statement_handler(op::kOn, on_statement);
  set_statement_handler(op::kRun, run_statement);
  set_statement_handler(op::kDoProgramFile, do_program_file);
  set_statement_handler(op::kCd, cd_statement);
  set_statement_handler(op::kNoOpTrap, no_op_trap_statement);
}

void register_error_statements() {
  set_statement_handler(op::kContinueAfterError, continue_statement);
  set_statement_handler(op::kRetry, retry_statement);
}

}  // namespace kor::interp
