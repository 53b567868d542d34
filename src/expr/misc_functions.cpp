// Bodies of the functions that belong to no family: the conditional IIF and
// its typed variants, EMPTY and TYPE, the program and system information
// functions, and the reserved ids that perform nothing.
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "expr/function_dispatch.h"
#include "expr/function_signatures.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "win/dos_path.h"

namespace kor::expr {

void register_misc_functions();

namespace {

using namespace kor::interp;

void push_text(const char* s) {
  char* out = new_string_temp();
  std::strncpy(out, s, kMaxText);
  out[kMaxText] = '\0';
  push_string(out);
}

// The type of the third argument, still on the stack, selects the variant.
void fn_iif() {
  switch (stack_top().kind) {
    case kInteger:
    case kNumeric: return call_function(fn::kIifn);
    case kLogical: return call_function(fn::kIifl);
    case kDate: return call_function(fn::kIifd);
    case kCharacter: return call_function(fn::kIifc);
    default: raise_error(kor::interp::kNoText);
  }
}

void fn_iifc() {
  const char* b = pop_string();
  const char* a = pop_string();
  push_string(pop_logical() ? a : b);
}

void fn_iifl() {
  bool b = pop_logical();
  bool a = pop_logical();
  push_logical(pop_logical() ? a : b);
}

bool blank_text(const char* s) {
  if (!s) return true;
  for (; *s; ++s)
    if (*s != ' ' && *s != '.') return false;
  return true;
}

void fn_empty() {
  Value v = pop_raw();
  switch (v.kind) {
    case kInteger:
    case kLogical: return push_logical(v.i == 0);
    case kDate: return push_logical(v.date == 0);
    case kNumeric: return push_logical(v.num == 0.0);
    case kCharacter:
    case kMemo: return push_logical(blank_text(v.str));
    case kPicture: return push_logical(v.picture == nullptr);
    default: raise_error(kor::interp::kUnknownKind);
  }
}

// A Character argument names a variable; when one exists its type counts.
void fn_type() {
  int kind = stack_top().kind;
  if (kind == kCharacter || kind == kMemo) {
    const char* text = pop_as_text();
    char name[11] = {};
    int n = 0;
    for (const char* p = text; *p && n < 10; ++p) {
      char c = *p;
      if (c == ' ') break;
      name[n++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
    if (kind == kCharacter && n > 0) {
      if (VariableRecord* rec = g_memory.find(name)) kind = rec->kind;
    }
  } else {
    pop_raw();
  }
  int letter = kind_letter(kind);
  char* out = new_string_temp();
  out[0] = static_cast<char>(letter < 0 ? 255 : letter);
  out[1] = '\0';
  push_string(out);
}

void fn_procname() {
  push_text(kor::interp::current_routine_name());
}
void fn_procline() {
  push_integer(static_cast<int16_t>(g_interp.line_number));
}
void fn_errcode() {
  push_integer(static_cast<int16_t>(g_error.last_error));
}
void fn_version() {
  push_text("Korvan/Windows V1.7c");
}
void fn_os() {
  push_text("Windows");
}

void fn_mem() {
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long page_size = sysconf(_SC_PAGESIZE);
  double bytes = pages > 0 && page_size > 0 ? static_cast<double>(pages) * page_size : 0.0;
  push_number(bytes);
}

void fn_compile() {
  pop_string();
  push_logical(false);
}

void fn_execute() {
  pop_raw();
  push_logical(false);
}

// Reserved ids: the argument (the last one for FILEEDIT) is the result.
void fn_pass_argument() {}
void fn_fileedit() {
  Value last = pop_raw();
  pop_values(5);
  push_value(last);
}
void fn_empty_text() {
  push_string(new_string_temp());
}
void fn_false() {
  push_logical(false);
}

// DFLTDRV: the current drive as a letter and ":".
void fn_dfltdrv() {
  char text[3] = {kor::win::current_drive(), ':', '\0'};
  push_text(text);
}

// WORKDIR: the current directory of the current drive.
void fn_workdir() {
  push_text(kor::win::current_directory().c_str());
}

// CURDIR([drive]): the current directory of a drive (letter case ignored);
// the current drive stays what it was.
void fn_curdir() {
  int n = pop_integer();
  char drive = 0;
  for (int k = n; k > 1; --k) pop_raw();
  if (n >= 1) {
    const char* d = pop_string();
    if (d[0]) drive = static_cast<char>(std::toupper(static_cast<unsigned char>(d[0])));
  }
  push_text(kor::win::current_directory(drive).c_str());
}

// ISIZE(picture, which, cells): a Picture is required; pictures carry no
// header in this build, so only the null picture has a size (0).
void fn_isize() {
  pop_raw();  // cells
  pop_raw();  // which
  Value p = pop_raw();
  if (p.kind != kPicture) raise_error(kor::interp::kBadArgument);
  if (!p.picture) {
    push_integer(0);
    return;
  }
  set_detail_line("Function not available: ISIZE of a picture");
  raise_error(kor::interp::kNotAvailable);
}

// IEXPAND(picture, n): performs nothing.
void fn_iexpand() {
  pop_raw();
  pop_raw();
  push_logical(true);
}

}  // namespace

void register_misc_functions() {
  set_function_body(fn::kDfltdrv, fn_dfltdrv);
  set_function_body(fn::kWorkdir, fn_workdir);
  set_function_body(fn::kCurdir, fn_curdir);
  set_function_body(fn::kIsize, fn_isize);
  set_function_body(fn::kIexpand, fn_iexpand);
  set_function_body(fn::kIif, fn_iif);
  set_function_body(fn::kIifc, fn_iifc);
  set_function_body(fn::kIifl, fn_iifl);
  set_function_body(fn::kEmpty, fn_empty);
  set_function_body(fn::kType, fn_type);
  set_function_body(fn::kProcname, fn_procname);
  set_function_body(fn::kErrprg, fn_procname);
  set_function_body(fn::kProcline, fn_procline);
  set_function_body(fn::kErrcode, fn_errcode);
  set_function_body(fn::kVersion, fn_version);
  set_function_body(fn::kOs, fn_os);
  set_function_body(fn::kMem, fn_mem);
  set_function_body(fn::kCompile, fn_compile);
  set_function_body(fn::kExecute, fn_execute);
  set_function_body(fn::kFilesec, fn_pass_argument);
  set_function_body(fn::kPutdata, fn_pass_argument);
  set_function_body(fn::kStoretext, fn_pass_argument);
  set_function_body(fn::kFileedit, fn_fileedit);
  set_function_body(fn::kFrontwindow, fn_empty_text);
  set_function_body(fn::kGetseltext, fn_empty_text);
  set_function_body(fn::kIsseltext, fn_false);
  set_function_body(fn::kUnnamed162, fn_false);
}

}  // namespace kor::expr
