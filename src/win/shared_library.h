// Shared libraries: loading by host path or loader name, looking up
// functions, and calling a function whose signature is known only when the
// program runs (libffi).
//
// Programs name their libraries the Windows way ("USER.EXE", "KERNEL",
// "MYLIB.DLL").  find_library turns such a name into a host library:
//   1. only the last component of the name counts (a directory, drive or
//      ".." in it is dropped), so a program cannot reach a file elsewhere;
//   2. the name (without regard to case, and with ".DLL" the same as no
//      extension, as the Windows loader takes it) is looked up in the mapping: the entries the caller passes
//      (the settings) first, then the built-in table; a mapped library is a loader name that the host's
//      loader finds in its own directories, or a full path;
//   3. otherwise a file beside the program: the name itself, its stem with
//      ".so", or "lib" + stem + ".so" (compared without regard to case).
// Nothing else is looked at.  A library that cannot be found or loaded, and
// a function that is not there, are reported to the caller.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kor::win {

// The built-in mapping: the Windows system libraries and C run-time
// libraries onto the host C library.
std::span<const std::pair<const char*, const char*>> builtin_library_table();

// What find_library gives: the loader name or path to open.
std::optional<std::string> find_library(std::string_view program_name,
                                        std::span<const std::pair<std::string, std::string>> settings,
                                        const std::string& program_host_dir);

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Loads a library by loader name or path; not loaded on failure.
  static SharedLibrary load(const std::string& name);
  bool is_loaded() const { return handle_ != nullptr; }
  // The address of an exported function, or nullptr.
  void* function(const std::string& name) const;
  // Unloads the library (also done by the destructor).
  void unload();

 private:
  void* handle_ = nullptr;
};

// A foreign call: the arguments in the order of the function's parameters.
enum class ForeignType { Int16, Int32, Double, Pointer };
struct ForeignValue {
  ForeignType type = ForeignType::Int32;
  union {
    int16_t i16;
    int32_t i32;
    double d;
    void* p;
  };
  ForeignValue() : d(0) {}
};
// Calls fn with the platform's C calling convention; false when the call
// could not be prepared (the function was not called).
bool call_foreign(void* fn, ForeignType result_type, std::span<const ForeignValue> arguments,
                  ForeignValue& result);

}  // namespace kor::win
