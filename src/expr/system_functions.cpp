// Bodies of the system functions: WIN.INI entries (GETENV), Character
// variables used as memory blocks (GETINT, GETNUM, GETLONG, PUTINT, PUTNUM,
// PUTLONG), the software interrupts (SINT86, NINT86) and the SET option
// table as a block of words (GETSYSENV, PUTSYSENV), and the main window's
// handle (HWND).
//
// A memory block is the text buffer of a Character variable read as 16-bit
// words, 32-bit words or 8-byte reals (little-endian), element n (from 1) at
// byte (n - 1) * size; the variable's length bounds it.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "expr/function_dispatch.h"
#include "expr/function_signatures.h"
#include "expr/variable_arguments.h"
#include "interp/errors.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "win/profile.h"
#include "win/window.h"

namespace kor::expr {

void register_system_functions();

namespace {

using namespace kor::interp;

void push_text(const std::string& s) {
  char* out = new_string_temp();
  size_t n = s.size() > static_cast<size_t>(kMaxText) ? kMaxText : s.size();
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
  push_string(out);
}

// GETENV("section;key"): the entry of WIN.INI, "N/A" when there is none (at
// most 79 characters); the empty text without a ";".
void fn_getenv() {
  std::string text = pop_string();
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  size_t semi = text.find(';');
  if (semi == std::string::npos) return push_text("");
  std::string value = kor::win::get_profile_string(text.substr(0, semi), text.substr(semi + 1), "N/A");
  if (value.size() > 79) value.resize(79);
  push_text(value);
}

// The byte offset of element n of size bytes: 6 for n below 1, 130 when the
// element does not lie wholly within the variable.
size_t element_offset(const VariableRecord& var, int n, size_t size) {
  if (n < 1) raise_error(kElementBelowOne);
  size_t offset = static_cast<size_t>(n - 1) * size;
  if (offset + size > var.text.size()) raise_error(kOutsideBlock);
  return offset;
}

template <typename T>
T read_element(const VariableRecord& var, size_t offset) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, var.text.data() + offset, sizeof(T));
  if constexpr (sizeof(T) == 8) {
    T v;
    std::memcpy(&v, bytes, 8);
    return v;
  } else {
    uint32_t u = 0;
    for (size_t k = 0; k < sizeof(T); ++k) u |= static_cast<uint32_t>(bytes[k]) << (8 * k);
    return static_cast<T>(u);
  }
}

template <typename T>
void write_element(VariableRecord& var, size_t offset, T value) {
  if constexpr (sizeof(T) == 8) {
    std::memcpy(var.text.data() + offset, &value, 8);
  } else {
    uint32_t u = static_cast<uint32_t>(value);
    for (size_t k = 0; k < sizeof(T); ++k) var.text[offset + k] = static_cast<char>((u >> (8 * k)) & 0xFF);
  }
  var.flags |= kFlagChanged;
}

void fn_getint() {
  int n = pop_integer();
  VariableRecord* var = pop_character_variable();
  push_integer(read_element<int16_t>(*var, element_offset(*var, n, 2)));
}

void fn_getnum() {
  int n = pop_integer();
  VariableRecord* var = pop_character_variable();
  push_number(read_element<double>(*var, element_offset(*var, n, 8)));
}

void fn_getlong() {
  int n = pop_integer();
  VariableRecord* var = pop_character_variable();
  push_date(read_element<int32_t>(*var, element_offset(*var, n, 4)));
}

void fn_putnum() {
  int n = pop_integer();
  double x = pop_number();
  VariableRecord* var = pop_character_variable();
  write_element<double>(*var, element_offset(*var, n, 8), x);
  push_logical(true);
}

void fn_putlong() {
  int n = pop_integer();
  int32_t d = pop_date();
  VariableRecord* var = pop_character_variable();
  write_element<int32_t>(*var, element_offset(*var, n, 4), d);
  push_logical(true);
}

// PUTINT(var, value, n [, last [, combine]]): stores the value in words n to
// last.  With combine, a word that is not zero keeps its old low byte as its
// high byte under the value; the result is true when combine met a word of
// 256 or more.
void fn_putint() {
  int count = pop_integer();
  for (int k = count; k > 5; --k) pop_raw();
  bool combine = count >= 5 ? pop_logical() : false;
  bool has_last = count >= 4;
  int last = has_last ? pop_integer() : 0;
  int first = pop_integer();
  int value = pop_integer();
  VariableRecord* var = pop_character_variable();
  if (!has_last) last = first;
  bool found = false;
  for (int n = first; n <= last; ++n) {
    size_t offset = element_offset(*var, n, 2);
    uint16_t word = static_cast<uint16_t>(read_element<int16_t>(*var, offset));
    uint16_t stored = static_cast<uint16_t>(value);
    if (combine && word != 0) {
      if (word >= 256) found = true;
      stored = static_cast<uint16_t>(value + ((word & 0xFF) << 8));
    }
    write_element<int16_t>(*var, offset, static_cast<int16_t>(stored));
  }
  push_logical(found);
}

// SINT86 and NINT86(interrupt [, AX [, BX [, CX [, text [, register [, DX]]]]]]).
// The host has no software interrupts: none is issued, NINT86 gives -1 (as
// for a call without a buffer register) and SINT86 the buffer's text as it
// was passed.
void interrupt_call(bool text_result) {
  int count = pop_integer();
  if (count < 1) raise_error(kBadArgument);
  for (int k = count; k > 7; --k) pop_raw();
  if (count >= 7) pop_integer();  // DX
  if (count >= 6) pop_integer();  // the register that receives the buffer
  std::string buffer;
  if (count >= 5) buffer = pop_string();
  for (int k = (count < 4 ? count : 4); k >= 1; --k) pop_integer();  // CX, BX, AX, interrupt
  if (text_result)
    push_text(buffer);
  else
    push_integer(-1);
}

void fn_sint86() {
  interrupt_call(true);
}
void fn_nint86() {
  interrupt_call(false);
}

// GETSYSENV and PUTSYSENV(var): the SET option values 0, 1, 2 ... as 16-bit
// words, as many as half the variable's length holds (at most 56).  Options
// 11, 31 and 35 are kept outside the table's value cells: GETSYSENV writes
// the values kept for them, PUTSYSENV leaves them alone.  True when all 56
// words were copied.
constexpr int kSysenvWords = 56;
bool kept_outside(int k) {
  return k == kSetStandardColor || k == kSetDevicePrinter || k == kSetPrinter;
}

int sysenv_words(const VariableRecord& var) {
  int words = static_cast<int>(var.text.size() / 2);
  return words > kSysenvWords ? kSysenvWords : words;
}

void fn_getsysenv() {
  VariableRecord* var = pop_character_variable();
  int words = sysenv_words(*var);
  for (int k = 0; k < words; ++k) write_element<int16_t>(*var, static_cast<size_t>(k) * 2, g_set.value[k]);
  push_logical(words == kSysenvWords);
}

void fn_putsysenv() {
  VariableRecord* var = pop_character_variable();
  int words = sysenv_words(*var);
  for (int k = 0; k < words; ++k)
    if (!kept_outside(k)) g_set.value[k] = read_element<int16_t>(*var, static_cast<size_t>(k) * 2);
  push_logical(words == kSysenvWords);
}

// HWND(): the handle of the main window (0 when there is none).
void fn_hwnd() {
  push_number(static_cast<double>(kor::win::get_main_window()));
}

}  // namespace

void register_system_functions() {
  set_function_body(fn::kHwnd, fn_hwnd);
  set_function_body(fn::kGetenv, fn_getenv);
  set_function_body(fn::kGetint, fn_getint);
  set_function_body(fn::kGetnum, fn_getnum);
  set_function_body(fn::kGetlong, fn_getlong);
  set_function_body(fn::kPutint, fn_putint);
  set_function_body(fn::kPutnum, fn_putnum);
  set_function_body(fn::kPutlong, fn_putlong);
  set_function_body(fn::kSint86, fn_sint86);
  set_function_body(fn::kNint86, fn_nint86);
  set_function_body(fn::kGetsysenv, fn_getsysenv);
  set_function_body(fn::kPutsysenv, fn_putsysenv);
}

}  // namespace kor::expr
