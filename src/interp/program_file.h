// The program file (".KVP"): the layout the compiler writes and the loader
// reads.  All integers little-endian; offsets count from the start of the
// image (always the start of the file).
//
// Header (ProgramHeader, 32 bytes):
//   off size field             meaning
//   0   u16  magic             0xFC18 or 0xF830, loaded alike
//   2   u16  -                 not read
//   4   u16  symbol_count      entries of 10 bytes at symbol_offset
//   6   u32  symbol_offset
//   10  u32  pool_offset       constant pool: names, string literals, doubles
//   14  u32  pool_end          last byte of the pool; DLL table starts here
//   18  u32  code_size         bytes of code (low 16 bits used)
//   22  i16  code_offset       sign-extended
//   24  u32  procedure_offset  entries of 6 bytes
//   28  u16  procedure_count
//   30  u16  dll_count         entries of 8 bytes at pool_end
//
// Symbol entry (SymbolFileEntry, 10 bytes): u16 pool offset of the name, u8
//   flags, u8 -, u16 work area (0xFFFF not fixed), u16 extra, u16 pool offset
//   of an alias (0xFFFF none).
// Procedure entry (ProcedureFileEntry, 6 bytes): u16 pool offset of the name
//   (upper case), u16 entry as a word index into the code (0 none), u16 kind
//   of routine.
// DLL declaration (DllFileEntry, 8 bytes): u16 pool offset of the function
//   name, u16 pool offset of the library name, u16 naming convention, u16
//   result kind.
// The pool is pool_end - pool_offset + 1 bytes (low 16 bits); code items
// refer to it by 16-bit byte offsets.  The code is a sequence of 16-bit
// words; jump targets and procedure entries are word indexes into it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "win/byte_order.h"

namespace kor::interp {

using kor::win::Le16;
using kor::win::Le32;

inline constexpr uint16_t kMagicA = 0xFC18;
inline constexpr uint16_t kMagicB = 0xF830;
inline constexpr uint16_t kNoArea = 0xFFFF;   // symbol entry: the name's area is not fixed
inline constexpr uint16_t kNoAlias = 0xFFFF;  // symbol entry: no alias

struct ProgramHeader {
  Le16 magic;
  Le16 unused;
  Le16 symbol_count;
  Le32 symbol_offset;
  Le32 pool_offset;
  Le32 pool_end;
  Le32 code_size;
  Le16 code_offset;  // signed
  Le32 procedure_offset;
  Le16 procedure_count;
  Le16 dll_count;
};

struct SymbolFileEntry {
  Le16 name;  // pool offset
  uint8_t flags;
  uint8_t unused;
  Le16 area;  // kNoArea: not fixed
  Le16 extra;
  Le16 alias;  // pool offset, kNoAlias none
};

struct ProcedureFileEntry {
  Le16 name;   // pool offset
  Le16 entry;  // word index into the code, 0 none
  Le16 kind;
};

struct DllFileEntry {
  Le16 function_name;  // pool offset
  Le16 library_name;   // pool offset
  Le16 naming;
  Le16 result_kind;
};

static_assert(sizeof(ProgramHeader) == 32);
static_assert(offsetof(ProgramHeader, symbol_offset) == 6 && offsetof(ProgramHeader, code_offset) == 22 &&
              offsetof(ProgramHeader, dll_count) == 30);
static_assert(sizeof(SymbolFileEntry) == 10);
static_assert(sizeof(ProcedureFileEntry) == 6);
static_assert(sizeof(DllFileEntry) == 8);

inline constexpr int kHeaderSize = sizeof(ProgramHeader);
inline constexpr int kSymbolEntrySize = sizeof(SymbolFileEntry);
inline constexpr int kProcedureEntrySize = sizeof(ProcedureFileEntry);
inline constexpr int kDllEntrySize = sizeof(DllFileEntry);

// --- Reading -------------------------------------------------------------------

// Where a program file is read from: the bytes of a whole file, or an open
// file.  Both go through the same steps, so that a file that comes up short
// on disk fails with the same error as the same bytes in memory.
class ProgramFileSource {
 public:
  virtual ~ProgramFileSource() = default;
  // Moves to a byte position; false when it lies past the end.
  virtual bool seek(uint64_t position) = 0;
  // Reads count bytes at the position: false when fewer arrive.
  virtual bool read(void* out, size_t count) = 0;
};

// The parts of a program file as stored, each read from where the header
// places it.  The image starts at byte start of the source (0 for a program
// file of its own).
struct ProgramFileParts {
  ProgramHeader header{};
  std::vector<char> pool;  // pool bytes plus one NUL
  std::vector<SymbolFileEntry> symbols;
  std::vector<ProcedureFileEntry> procedures;
  std::vector<DllFileEntry> dlls;
  std::vector<uint16_t> code;  // the code bytes as words, an odd last byte zero padded
  uint32_t code_size = 0;      // bytes of code (the low 16 bits of the header's)
  // The error number of the step that failed (interp/error_numbers.h):
  // kNotAProgramFile (start past the end, bad magic, pool), kProgramTooShort
  // (short header), kProgramHeaderUnreadable (symbols), kProgramUnreadable
  // (procedures or DLL table), or kNoError for a short code block;
  // meaningful only when !complete.
  int error = 0;
  bool complete = false;
};

ProgramFileParts read_program_file(ProgramFileSource& in, uint32_t start);
ProgramFileParts read_program_file(const std::vector<uint8_t>& bytes, uint32_t start);

}  // namespace kor::interp
