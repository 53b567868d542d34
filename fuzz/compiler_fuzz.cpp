// Feeds arbitrary source text to the compiler: it must compile the text or
// report a source error, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "compiler/compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string source(reinterpret_cast<const char*>(data), size);
  try {
    kor::compiler::compile_program(source, "FUZZ");
  } catch (const kor::compiler::CompileError&) {
  } catch (const std::length_error&) {  // a program too large for the file layout
  }
  return 0;
}
