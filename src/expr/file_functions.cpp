// Bodies of the low-level file functions: files by handle (FOPEN, FCREATE,
// FCLOSE, FREAD, FREADSTR, FWRITE, FGETS, FPUTS, FSEEK), whole files by name
// (FILE, FILESIZE, MEMOREAD, MEMOWRIT), the error words (FERROR, DOSERROR)
// and DISKSPACE.
//
// Failures of the file system raise no run-time error: they show in the
// result (-1, false, the empty text) and in three words.  The run-time error
// word that ERRCODE reads becomes 10 when a file cannot be created, 43 on a
// failed read, 39 when a read came up short or a line ended at the end of the
// file, 26 when a write failed or came up short, 0 after a good read or
// write.  FERROR gives the C library's number of the last failure (errno),
// DOSERROR the DOS code.  Errors of the program itself (a handle that is not
// open: 38; a variable of the wrong kind or too short: 93) are raised.
#include <sys/statvfs.h>

#include <cctype>
#include <cstring>
#include <string>

#include "expr/file_handles.h"
#include "expr/function_dispatch.h"
#include "expr/function_signatures.h"
#include "expr/variable_arguments.h"
#include "interp/errors.h"
#include "interp/program.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "win/dos_path.h"
#include "win/file_io.h"

namespace kor::expr {

void register_file_functions();

namespace {

using namespace kor::interp;
using kor::win::File;
using kor::win::FileAccess;

int g_crt_error = 0;  // FERROR
int g_dos_error = 0;  // DOSERROR

// The C library's number for a DOS code.
int crt_error_of(int dos) {
  switch (dos) {
    case 0: return 0;
    case kor::win::kDosFileNotFound:
    case kor::win::kDosPathNotFound:
    case kor::win::kDosInvalidDrive: return 2;       // ENOENT
    case kor::win::kDosTooManyOpenFiles: return 24;  // EMFILE
    case kor::win::kDosInvalidHandle: return 9;      // EBADF
    case kor::win::kDosSeekError: return 22;         // EINVAL
    case kor::win::kDosWriteFault:
    case kor::win::kDosReadFault: return 5;    // EIO
    case kor::win::kDosDiskFull: return 28;    // ENOSPC
    case kor::win::kDosFileExists: return 17;  // EEXIST
    default: return 13;                        // EACCES: access denied, sharing and lock violations
  }
}

void note_failure(int dos) {
  g_dos_error = dos;
  g_crt_error = crt_error_of(dos);
}

void set_error_word(int n) {
  g_error.last_error = n;
}

FileHandleBackend& handles() {
  return file_handle_backend();
}

// A handle argument: run-time error 38 when it is not open.
int pop_handle() {
  int h = pop_integer();
  if (!handles().is_open(h)) raise_error(kBadFileHandle);
  return h;
}

void push_text(const char* s, size_t n) {
  char* out = new_string_temp();
  if (n > static_cast<size_t>(kMaxText)) n = kMaxText;
  std::memcpy(out, s, n);
  out[n] = '\0';
  push_string(out);
}

int optional_mode(int count) {
  for (int k = count; k > 2; --k) pop_raw();
  return count >= 2 ? pop_integer() : 3;
}

// FOPEN(name [, mode]): bit 0 or 1 of the mode opens for reading and
// writing, otherwise for reading.
void fn_fopen() {
  int count = pop_integer();
  int mode = optional_mode(count);
  std::string name = pop_string();
  int dos = 0;
  int h = open_file_handle(name, mode, dos);
  if (h < 0) note_failure(dos);
  push_integer(static_cast<int16_t>(h));
}

// FCREATE(name [, mode]): creates (truncates) the file, then opens it with
// bit 1 of the mode as the access and the mode without bit 2 kept.
void fn_fcreate() {
  int count = pop_integer();
  int mode = optional_mode(count);
  std::string name = pop_string();
  int dos = 0;
  File created = File::create(name, dos);
  if (!created.is_open()) {
    note_failure(dos);
    set_error_word(kAccessDenied);
    push_integer(-1);
    return;
  }
  created.close();
  // Bit 1 is the access; the other bits but bit 2 are kept.
  int h = open_file_handle(name, (mode & ~7) | (mode & 2), dos);
  if (h < 0) {
    note_failure(dos);
    set_error_word(kAccessDenied);
  }
  push_integer(static_cast<int16_t>(h));
}

void fn_fclose() {
  int h = pop_integer();
  if (!handles().is_open(h)) raise_error(kBadFileHandle);
  int rc = close_file_handle(h);
  if (rc) note_failure(rc);
  push_logical(rc == 0);
}

// Reads up to count bytes; sets the error words; the number read or -1.
int64_t read_into(int h, char* buffer, int64_t count) {
  if (count <= 0) {
    set_error_word(0);
    return 0;
  }
  int64_t got = handles().read(h, buffer, static_cast<size_t>(count));
  if (got < 0) {
    note_failure(handles().error(h));
    set_error_word(kReadFailed);
    return -1;
  }
  set_error_word(got < count ? kEndOfFile : 0);
  return got;
}

// A variable that a file function reads into or writes from.
VariableRecord* pop_buffer_variable(bool memo_too) {
  VariableRecord* rec = pop_variable_reference(PointerVariables::Follow);
  if (rec->kind != kCharacter && !(memo_too && rec->kind == kMemo)) raise_error(kWrongVariable);
  return rec;
}

// FREAD(handle, variable, count): into the variable's buffer, not terminated.
void fn_fread() {
  int count = pop_integer();
  VariableRecord* var = pop_buffer_variable(false);
  int e = pop_handle();
  if (count < 0 || var->text.size() < static_cast<size_t>(count)) raise_error(kWrongVariable);
  int64_t got = read_into(e, var->text.data(), count);
  if (got > 0) var->flags |= kFlagChanged;
  push_integer(static_cast<int16_t>(got));
}

// FREADSTR(handle, count): at most 2046 bytes as text (a NUL ends it).
void fn_freadstr() {
  int count = pop_integer();
  int e = pop_handle();
  if (count > kMaxText) count = kMaxText;
  char* out = new_string_temp();
  int64_t got = read_into(e, out, count);
  out[got > 0 ? got : 0] = '\0';
  push_string(out);
}

// Writes n bytes; sets the error words; the number written (-1 for none).
int64_t write_from(int h, const char* data, int64_t n) {
  if (n <= 0) {
    set_error_word(0);
    return 0;
  }
  int64_t put = handles().write(h, data, static_cast<size_t>(n));
  if (put < n) {
    int dos = handles().error(h);
    note_failure(dos ? dos : kor::win::kDosDiskFull);
    set_error_word(kWriteFailed);
  } else {
    set_error_word(0);
  }
  return put;
}

// FWRITE(handle, variable, count): the count is cut to the value's length.
void fn_fwrite() {
  int count = pop_integer();
  VariableRecord* var = pop_buffer_variable(true);
  int e = pop_handle();
  int64_t n = count < 0 ? 0 : count;
  int64_t length = var->kind == kCharacter ? static_cast<int64_t>(var->text.size())
                                           : static_cast<int64_t>(std::strlen(var->text.c_str()));
  if (n > length) n = length;
  push_integer(static_cast<int16_t>(write_from(e, var->text.data(), n)));
}

// FGETS(variable, count, handle): one line, at most count characters, NUL
// terminated in the variable's buffer.  A carriage return ends the line,
// line feeds are skipped, Ctrl-Z and the end of the file end it too.
void fn_fgets() {
  int e = pop_handle();
  int count = pop_integer();
  Value ref = stack_top();
  VariableRecord* var = nullptr;
  if (ref.kind == kSymbolRef || ref.kind == kNameRef || ref.kind == kPointer) {
    Value saved = pop_raw();
    if (saved.kind == kSymbolRef) {
      int index = static_cast<uint16_t>(saved.i);
      if (!g_program || index >= g_program->symbol_count()) raise_error(kNoVariableGiven);
      var = resolve_symbol(g_program->symbols[index], index);
    } else if (saved.kind == kNameRef) {
      var = saved.str ? resolve_name(saved.str) : nullptr;
    } else {
      var = saved.rec;
    }
    for (int hops = 0; var && var->kind == kPointer && var->target && hops < 16; ++hops) var = var->target;
    if (!var) raise_error(kNoVariableGiven);
  } else {
    pop_raw();
    raise_error(kSymbolRefExpected);
  }
  if (var->kind != kCharacter || count < 0 || var->text.size() < static_cast<size_t>(count))
    raise_error(kWrongVariable);
  std::string line;
  bool at_end = false, failed = false;
  char chunk[512];
  int64_t consumed_total = 0;
  int64_t start = handles().tell(e);
  bool done = false;
  while (!done) {
    int64_t got = handles().read(e, chunk, sizeof chunk);
    if (got < 0) {
      failed = true;
      break;
    }
    if (got == 0) {
      at_end = true;
      break;
    }
    int64_t k = 0;
    for (; k < got; ++k) {
      char c = chunk[k];
      if (c == '\n') continue;
      if (c == '\r') {
        ++k;
        done = true;
        break;
      }
      if (c == 26) {  // Ctrl-Z: the end of the text; stays unread
        at_end = true;
        done = true;
        break;
      }
      if (static_cast<int>(line.size()) >= count) {
        done = true;
        break;
      }
      line += c;
    }
    consumed_total += k;
  }
  handles().seek(e, start + consumed_total, kor::win::SeekOrigin::Begin);
  if (failed) {
    note_failure(handles().error(e));
    set_error_word(kReadFailed);
    push_integer(-1);
    return;
  }
  std::memcpy(var->text.data(), line.data(), line.size());
  if (line.size() < var->text.size()) var->text[line.size()] = '\0';
  var->flags |= kFlagChanged;
  set_error_word(at_end ? kEndOfFile : 0);
  push_integer(static_cast<int16_t>(line.size()));
}

// FPUTS(text, handle): the text and CR LF; the bytes written.
void fn_fputs() {
  int e = pop_handle();
  std::string text = pop_string();
  text += "\r\n";
  push_integer(static_cast<int16_t>(write_from(e, text.data(), static_cast<int64_t>(text.size()))));
}

// FSEEK(handle, offset [, origin]): origin 1 start, 2 current, 3 end.
void fn_fseek() {
  int count = pop_integer();
  for (int k = count; k > 3; --k) pop_raw();
  int origin = count >= 3 ? pop_integer() : 1;
  double offset = pop_number();
  int e = pop_handle();
  int64_t off = offset >= 2147483647.0    ? 2147483647
                : offset <= -2147483648.0 ? -2147483647 - 1
                                          : static_cast<int32_t>(offset);
  kor::win::SeekOrigin o = origin == 2   ? kor::win::SeekOrigin::Current
                           : origin == 3 ? kor::win::SeekOrigin::End
                                         : kor::win::SeekOrigin::Begin;
  int64_t pos = -1;
  if (origin >= 1 && origin <= 3) pos = handles().seek(e, off, o);
  if (pos < 0) note_failure(origin >= 1 && origin <= 3 ? handles().error(e) : kor::win::kDosSeekError);
  push_number(static_cast<double>(pos));
}

void fn_ferror() {
  push_integer(static_cast<int16_t>(g_crt_error));
}

void fn_doserror() {
  push_integer(static_cast<int16_t>(g_dos_error));
}

void fn_file() {
  std::string name = pop_string();
  push_logical(kor::win::file_exists(name));
}

// FILESIZE(name): -1 when the file cannot be opened.
void fn_filesize() {
  std::string name = pop_string();
  int dos = 0;
  File f = File::open(name, FileAccess::Read, dos);
  int64_t size = f.is_open() ? f.seek(0, kor::win::SeekOrigin::End) : -1;
  if (size < 0) note_failure(f.is_open() ? f.error() : dos);
  push_number(static_cast<double>(size));
}

// MEMOREAD(name): the whole file as text; the empty text when it cannot be
// opened; 2047 bytes or more is error 124.
void fn_memoread() {
  std::string name = pop_string();
  int dos = 0;
  File f = File::open(name, FileAccess::Read, dos);
  if (!f.is_open()) {
    note_failure(dos);
    push_text("", 0);
    return;
  }
  char* out = new_string_temp();
  int64_t got = f.read(out, kMaxText + 1);
  if (got < 0) {
    note_failure(f.error());
    f.close();
    raise_error(kReadFailed);
  }
  if (got > kMaxText) {
    f.close();
    raise_error(kTextTooLong);
  }
  out[got] = '\0';
  push_string(out);
}

// MEMOWRIT(name, text): true when every byte was written.  The new text takes
// the old file's place only when complete.
void fn_memowrit() {
  std::string text = pop_string();
  std::string name = pop_string();
  int dos = 0;
  kor::win::ReplacementFile out = kor::win::ReplacementFile::create(name, dos);
  if (!out.is_open()) {
    note_failure(dos);
    push_logical(false);
    return;
  }
  int64_t put = text.empty() ? 0 : out.file().write(text.data(), text.size());
  if (put != static_cast<int64_t>(text.size())) {
    note_failure(out.file().error() ? out.file().error() : kor::win::kDosDiskFull);
    out.discard();
    push_logical(false);
    return;
  }
  int rc = out.commit();
  if (rc) note_failure(rc);
  push_logical(rc == 0);
}

// DISKSPACE([drive]): bytes free on a drive (the current one without an
// argument or for ":"); drives beyond P and drives that are not mapped give 0.
void fn_diskspace() {
  int count = pop_integer();
  for (int k = count; k > 1; --k) pop_raw();
  char drive = kor::win::current_drive();
  if (count >= 1) {
    const char* d = pop_string();
    if (d[0] && d[0] != ':') drive = static_cast<char>(std::toupper(static_cast<unsigned char>(d[0])));
  }
  double bytes = 0;
  if (drive >= 'A' && drive <= 'P') {
    if (std::optional<std::string> root = kor::win::drive_root(drive)) {
      struct statvfs st;
      if (statvfs(root->c_str(), &st) == 0)
        bytes = static_cast<double>(st.f_bavail) * static_cast<double>(st.f_frsize);
    }
  }
  push_number(bytes);
}

}  // namespace

void register_file_functions() {
  set_function_body(fn::kFopen, fn_fopen);
  set_function_body(fn::kFcreate, fn_fcreate);
  set_function_body(fn::kFclose, fn_fclose);
  set_function_body(fn::kFread, fn_fread);
  set_function_body(fn::kFreadstr, fn_freadstr);
  set_function_body(fn::kFwrite, fn_fwrite);
  set_function_body(fn::kFgets, fn_fgets);
  set_function_body(fn::kFputs, fn_fputs);
  set_function_body(fn::kFseek, fn_fseek);
  set_function_body(fn::kFerror, fn_ferror);
  set_function_body(fn::kDoserror, fn_doserror);
  set_function_body(fn::kFile, fn_file);
  set_function_body(fn::kFilesize, fn_filesize);
  set_function_body(fn::kMemoread, fn_memoread);
  set_function_body(fn::kMemowrit, fn_memowrit);
  set_function_body(fn::kDiskspace, fn_diskspace);
}

}  // namespace kor::expr
