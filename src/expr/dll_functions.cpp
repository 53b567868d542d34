// Bodies of the library functions DLLSTRING, DLLINTEGER, DLLLONG and
// DLLDOUBLE, and the call of a declared library function.
//
// Arguments go to the function in source order, by their kind: Integer and
// Logical as 16 bits, Date as 32 bits, Numeric as a double, Character as a
// pointer to a copy of its text, a variable reference (@name) as a pointer to
// the variable's text (Character) or to its stored value (other kinds).  An
// argument of any other kind stops the call before it is made: the error
// word becomes -1 (and a declared function then raises error 75).
//
// Which host library a program's library name stands for is decided by
// kor::win::find_library, with the [libraries] section of WIN.INI as the
// settings and the program file's directory as the place for libraries of
// the program's own.  A library or function that cannot be found is error 79
// (145 for a declared function that is not there).  The host has one C
// calling convention, which serves both conventions the program may declare;
// the library functions pushed by name have no ordinals, so an ordinal is
// never found.
#include "expr/dll_functions.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "expr/function_dispatch.h"
#include "expr/function_signatures.h"
#include "interp/errors.h"
#include "interp/program.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "win/dos_path.h"
#include "win/profile.h"
#include "win/shared_library.h"

namespace kor::expr {

void register_dll_functions();

namespace {

using namespace kor::interp;
using kor::win::ForeignType;
using kor::win::ForeignValue;

// The host directory of the running program file ("" when unknown).
std::string program_directory() {
  if (!g_program) return "";
  const std::string& name = g_program->file_name;
  std::optional<std::string> host = kor::win::resolve_existing(name);
  std::string path = host ? *host : name;
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  if (ec || !std::filesystem::is_regular_file(p, ec)) return "";
  return p.parent_path().string();
}

std::optional<std::string> host_library(const char* program_name) {
  std::vector<std::pair<std::string, std::string>> settings = kor::win::get_profile_section("libraries");
  return kor::win::find_library(program_name ? program_name : "", settings, program_directory());
}

// Libraries loaded by DLLSTRING and its kin stay loaded.
std::map<std::string, std::unique_ptr<kor::win::SharedLibrary>>& kept_libraries() {
  static std::map<std::string, std::unique_ptr<kor::win::SharedLibrary>> libs;
  return libs;
}

// The arguments of one call with the storage their pointers point into.
struct CallArguments {
  std::vector<ForeignValue> values;
  std::vector<std::unique_ptr<std::string>> texts;  // copies of Character values
  bool unsupported = false;
};

// Pops n arguments (the last first) and lays them out in source order.
CallArguments pop_call_arguments(int n) {
  CallArguments args;
  args.values.resize(n > 0 ? n : 0);
  for (int k = n - 1; k >= 0; --k) {
    Value v = pop_raw();
    ForeignValue& f = args.values[k];
    switch (v.kind) {
      case kInteger:
      case kLogical:
        f.type = ForeignType::Int16;
        f.i16 = v.i;
        break;
      case kDate:
        f.type = ForeignType::Int32;
        f.i32 = v.date;
        break;
      case kNumeric:
        f.type = ForeignType::Double;
        f.d = v.num;
        break;
      case kCharacter:
      case kMemo:
        args.texts.push_back(std::make_unique<std::string>(v.str ? v.str : ""));
        f.type = ForeignType::Pointer;
        f.p = args.texts.back()->data();
        break;
      case kSymbolRef:
      case kNameRef:
      case kPointer: {
        VariableRecord* rec = nullptr;
        if (v.kind == kSymbolRef) {
          int index = static_cast<uint16_t>(v.i);
          if (g_program && index < g_program->symbol_count())
            rec = resolve_symbol(g_program->symbols[index], index);
        } else if (v.kind == kNameRef) {
          rec = v.str ? resolve_name(v.str) : nullptr;
        } else {
          rec = v.rec;
        }
        for (int hops = 0; rec && rec->kind == kPointer && rec->target && hops < 16; ++hops)
          rec = rec->target;
        if (!rec) raise_error(kNotAVariable);
        f.type = ForeignType::Pointer;
        if (rec->kind == kCharacter)
          f.p = rec->text.data();
        else if (rec->kind == kInteger || rec->kind == kLogical || rec->kind == kDate ||
                 rec->kind == kNumeric)
          f.p = &rec->v;
        else
          args.unsupported = true;
        break;
      }
      default: args.unsupported = true; break;
    }
  }
  return args;
}

enum class ResultKind { Text = 0, Real = 1, Integer = 2, Long = 3 };

ForeignType foreign_type_of(ResultKind k) {
  switch (k) {
    case ResultKind::Text: return ForeignType::Pointer;
    case ResultKind::Real: return ForeignType::Double;
    case ResultKind::Integer: return ForeignType::Int16;
    case ResultKind::Long: return ForeignType::Int32;
  }
  return ForeignType::Int32;
}

// Pushes a result by its kind; the text of a pointer result is copied.
void push_result(ResultKind kind, const ForeignValue* r) {
  switch (kind) {
    case ResultKind::Text: {
      char* out = new_string_temp();
      const char* s = r ? static_cast<const char*>(r->p) : "";
      if (r && !s) s = "Null";
      size_t n = strnlen(s, kMaxText);
      std::memcpy(out, s, n);
      out[n] = '\0';
      push_string(out);
      break;
    }
    case ResultKind::Real: push_number(r ? r->d : 0.0); break;
    case ResultKind::Integer: push_integer(r ? r->i16 : 0); break;
    case ResultKind::Long: push_number(r ? static_cast<double>(r->i32) : 0.0); break;
  }
}

// DLLSTRING and its kin: (arguments..., function name or ordinal, library).
void library_call(ResultKind kind) {
  int count = pop_integer();
  const char* library = pop_string();
  std::string library_name = library;
  std::string function;
  bool by_ordinal = false;
  if (count >= 2) {
    if (stack_top().kind == kCharacter) {
      function = pop_string();
    } else {
      pop_integer();
      by_ordinal = true;
    }
  }
  std::optional<std::string> host = host_library(library_name.c_str());
  if (!host) raise_error(kLibraryNotFound);
  auto& kept = kept_libraries();
  auto it = kept.find(*host);
  if (it == kept.end()) {
    auto lib = std::make_unique<kor::win::SharedLibrary>(kor::win::SharedLibrary::load(*host));
    if (!lib->is_loaded()) raise_error(kLibraryNotFound);
    it = kept.emplace(*host, std::move(lib)).first;
  }
  void* fn = by_ordinal ? nullptr : it->second->function(function);
  if (!fn) raise_error(kLibraryNotFound);
  CallArguments args = pop_call_arguments(count - 2);
  if (args.unsupported) {
    g_error.last_error = -1;
    push_result(kind, nullptr);
    return;
  }
  ForeignValue result;
  if (!kor::win::call_foreign(fn, foreign_type_of(kind), args.values, result)) {
    g_error.last_error = -1;
    push_result(kind, nullptr);
    return;
  }
  push_result(kind, &result);
}

void fn_dllstring() {
  library_call(ResultKind::Text);
}
void fn_dllinteger() {
  library_call(ResultKind::Integer);
}
void fn_dlllong() {
  library_call(ResultKind::Long);
}
void fn_dlldouble() {
  library_call(ResultKind::Real);
}

constexpr int kFirstDeclaredNumber = 0x4000;
constexpr uint16_t kNotCallable = 2;
constexpr uint16_t kNameAsDeclared = 1;

}  // namespace

void call_declared_library_function() {
  int count = pop_integer();
  int number = pop_integer();
  int index = number - kFirstDeclaredNumber;
  if (number < kFirstDeclaredNumber || index >= static_cast<int>(g_dll_table.size()))
    raise_error(kBadDllFunction);
  const DllDeclaration& d = g_dll_table[index];
  if (d.naming == kNotCallable || !d.function_name) raise_error(kBadDllFunction);
  std::optional<std::string> host = host_library(d.library_name);
  if (!host) raise_error(kLibraryNotFound);
  kor::win::SharedLibrary lib = kor::win::SharedLibrary::load(*host);
  if (!lib.is_loaded()) raise_error(kLibraryNotFound);
  // The C convention's names carry an underscore on the system the programs
  // were written for; the host's C names do not, so the plain name follows.
  std::string name = d.function_name;
  void* fn = d.naming == kNameAsDeclared ? lib.function(name) : lib.function("_" + name);
  if (!fn && d.naming != kNameAsDeclared) fn = lib.function(name);
  if (!fn) raise_error(kBadDllFunction);
  ResultKind kind = d.result_kind <= 3 ? static_cast<ResultKind>(d.result_kind) : ResultKind::Integer;
  CallArguments args = pop_call_arguments(count);
  g_error.last_error = 0;
  ForeignValue result;
  if (args.unsupported || !kor::win::call_foreign(fn, foreign_type_of(kind), args.values, result)) {
    lib.unload();
    raise_error(kNoText);
  }
  push_result(kind, &result);  // copies a text result before the library goes
  lib.unload();
}

void register_dll_functions() {
  set_function_body(fn::kDllstring, fn_dllstring);
  set_function_body(fn::kDllinteger, fn_dllinteger);
  set_function_body(fn::kDlllong, fn_dlllong);
  set_function_body(fn::kDlldouble, fn_dlldouble);
}

}  // namespace kor::expr
