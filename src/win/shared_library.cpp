/*
 * Turns a library name from a program into a host library, opens it and calls functions in it
 * through libffi. The usual path is find_library for a loader name or path, SharedLibrary::load to
 * open it, function for an address and call_foreign for the call. Each SharedLibrary owns its
 * dlopen handle alone, so an address taken from it may be used only while that object stays
 * loaded.
 */
#include "win/shared_library.h"

#include <dlfcn.h>
#include <ffi.h>

#include <cctype>
#include <filesystem>

#include "win/dos_path.h"

namespace kor::win {

namespace {

// KERNEL and KERNEL.EXE need entries of their own because key_of drops only ".DLL".
constexpr std::pair<const char*, const char*> kBuiltinLibraries[] = {
    {"KERNEL", "libc.so.6"},  {"KERNEL.EXE", "libc.so.6"}, {"KRNL386.EXE", "libc.so.6"},
    {"USER", "libc.so.6"},    {"USER.EXE", "libc.so.6"},   {"GDI", "libc.so.6"},
    {"GDI.EXE", "libc.so.6"}, {"MSVCRT.DLL", "libc.so.6"}, {"CRTDLL.DLL", "libc.so.6"},
};

// The form in which names are compared: upper case, without ".DLL" (the
// extension the Windows loader supplies when a name has none).
std::string key_of(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The size test keeps a bare ".DLL" from becoming an empty key; "mylib.dll" gives MYLIB, while
  // "user.exe" keeps its extension.
  if (out.size() > 4 && out.compare(out.size() - 4, 4, ".DLL") == 0) out.resize(out.size() - 4);
  return out;
}

bool is_regular_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::span<const std::pair<const char*, const char*>> builtin_library_table() {
  return kBuiltinLibraries;
}

std::optional<std::string> find_library(std::string_view program_name,
                                        std::span<const std::pair<std::string, std::string>> settings,
                                        const std::string& program_host_dir) {
  // The colon counts as a separator so that a drive without a backslash goes too: "C:MyLib.dll"
  // gives "MyLib.dll".
  size_t cut = program_name.find_last_of("\\/:");
  std::string_view base = cut == std::string_view::npos ? program_name : program_name.substr(cut + 1);
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  while (!base.empty() && base.front() == ' ') base.remove_prefix(1);
  if (base.empty() || base == "." || base == "..") return std::nullopt;
  std::string key = key_of(base);
  // The first setting with the same key wins; one with an empty target is passed over, and the
  // search goes on to the built-in table.
  for (const auto& [name, target] : settings)
    if (key_of(name) == key && !target.empty()) return target;
  for (const auto& [name, target] : kBuiltinLibraries)
    if (key_of(name) == key) return std::string(target);
  if (program_host_dir.empty()) return std::nullopt;
  std::string stem(base);
  size_t dot = stem.rfind('.');
  // A dot in first position does not start an extension. "MYLIB.DLL" gives the stem MYLIB, tried
  // below as MYLIB.so and libMYLIB.so.
  if (dot != std::string::npos && dot > 0) stem.resize(dot);
  for (const std::string& candidate : {std::string(base), stem + ".so", "lib" + stem + ".so"}) {
    std::optional<std::string> found = resolve_under(program_host_dir, candidate);
    if (!found || !is_regular_file(*found)) continue;
    std::error_code ec;
    auto parent = std::filesystem::weakly_canonical(std::filesystem::path(*found).parent_path(), ec);
    auto dir = std::filesystem::weakly_canonical(program_host_dir, ec);
    // Only a file directly in the program's directory is taken; both sides are made canonical so
    // that another spelling of the same directory still compares equal.
    if (parent != dir) continue;
    return std::filesystem::absolute(*found, ec).string();
  }
  return std::nullopt;
}

SharedLibrary::~SharedLibrary() {
  unload();
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept : handle_(other.handle_) {
  other.handle_ = nullptr;
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    unload();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

SharedLibrary SharedLibrary::load(const std::string& name) {
  SharedLibrary lib;
  // RTLD_NOW makes unresolved functions fail here rather than in a later call; RTLD_LOCAL keeps
  // the library's symbols from serving libraries loaded afterwards.
  if (!name.empty()) lib.handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  return lib;
}

void* SharedLibrary::function(const std::string& name) const {
  if (!handle_ || name.empty()) return nullptr;
  return dlsym(handle_, name.c_str());
}

void SharedLibrary::unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

namespace {
ffi_type* ffi_type_of(ForeignType t) {
  switch (t) {
    case ForeignType::Int16: return &ffi_type_sint16;
    case ForeignType::Int32: return &ffi_type_sint32;
    case ForeignType::Double: return &ffi_type_double;
    case ForeignType::Pointer: return &ffi_type_pointer;
  }
  return &ffi_type_sint32;
}
}  // namespace

bool call_foreign(void* fn, ForeignType result_type, std::span<const ForeignValue> arguments,
                  ForeignValue& result) {
  if (!fn) return false;
  std::vector<ffi_type*> types;
  std::vector<void*> values;
  types.reserve(arguments.size());
  values.reserve(arguments.size());
  for (const ForeignValue& a : arguments) {
    types.push_back(ffi_type_of(a.type));
    // libffi wants the address of each value, and all members of a union share one address, so
    // &a.i16 serves for every type.
    values.push_back(const_cast<void*>(static_cast<const void*>(&a.i16)));  // the union's storage
  }
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(arguments.size()), ffi_type_of(result_type),
                   types.data()) != FFI_OK)
    return false;
  result.type = result_type;
  switch (result_type) {
    case ForeignType::Int16:
    case ForeignType::Int32: {
      ffi_arg r = 0;  // integral results fill a whole register
      ffi_call(&cif, FFI_FN(fn), &r, values.data());
      // Only the low bits carry the value: a register ending in 0xFFFF gives -1 as Int16.
      if (result_type == ForeignType::Int16)
        result.i16 = static_cast<int16_t>(r);
      else
        result.i32 = static_cast<int32_t>(r);
      break;
    }
    case ForeignType::Double: ffi_call(&cif, FFI_FN(fn), &result.d, values.data()); break;
    case ForeignType::Pointer: ffi_call(&cif, FFI_FN(fn), &result.p, values.data()); break;
  }
  return true;
}

}  // namespace kor::win
