// The program image: the compiled program file in memory, and its loader.
// The layout of the file itself is in program_file.h.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interp/interpreter.h"
#include "interp/program_file.h"

namespace kor::interp {

struct VariableRecord;

// Spare zero words after every buffer of code (see the statement loop).
inline constexpr int kCodePadding = 8;

struct SymbolEntry {
  const char* name = nullptr;  // into the pool
  uint8_t flags = 0;           // bit 7: area not fixed, re-cached at each resolution
  uint16_t area = 0xFFFF;      // work-area slot, 0xFFFF unqualified
  uint16_t extra = 0;
  const char* alias = nullptr;             // into the pool, or null
  VariableRecord* cached = nullptr;        // record the name resolved to
  std::vector<int>* index_hint = nullptr;  // the memory area's name-index entry of this name
  char key[11] = {};                       // the name as variables keep it, made at its first creation
};

struct ProcedureEntry {
  const char* name = nullptr;
  uint16_t entry = 0;
  uint16_t kind = 0;
};

struct DllDeclaration {
  const char* function_name = nullptr;
  const char* library_name = nullptr;
  uint16_t naming = 0;
  uint16_t result_kind = 0;
};

struct ProgramImage {
  std::string file_name;             // as opened
  std::vector<char> pool;            // pool bytes plus one NUL
  std::vector<uint16_t> code;        // code words, zero padded
  uint32_t code_size = 0;            // bytes, from the header
  std::vector<SymbolEntry> symbols;  // symbol_count + 1 rows, the last zeroed
  std::vector<ProcedureEntry> procedures;
  int variable_mark = 0;  // memory variables when loaded

  const uint16_t* code_base() const { return code.data(); }
  const uint16_t* code_end() const { return code.data() + code_size / 2; }
  int symbol_count() const { return static_cast<int>(symbols.size()) - 1; }
};

// The current program and its DLL table.
extern std::unique_ptr<ProgramImage> g_program;

// Views of the current program that the statement loop reads on every item;
// kept by load_program and unload_program.
struct ProgramView {
  SymbolEntry* symbols = nullptr;
  uint32_t symbol_count = 0;  // rows with a name (the extra zeroed row excluded)
  const char* pool = nullptr;
  uint32_t pool_size = 0;
  const uint16_t* code_base = nullptr;
  const uint16_t* code_end = nullptr;
};
extern ProgramView g_view;
void refresh_program_view();
extern std::vector<DllDeclaration> g_dll_table;

// Reads a program image from bytes (the loader's checks without any file);
// returns the image or the error number of the failing step (78, 135, 43,
// 109, 101, or 0 for a short code block).
struct ReadResult {
  std::unique_ptr<ProgramImage> image;
  std::vector<DllDeclaration> dlls;
  int error = 0;
};
ReadResult parse_image(const std::vector<uint8_t>& bytes, uint32_t start);

// 0 on success, 79 on failure (no such file, or its image would not load).
int load_program(const std::string& name, uint32_t start = 0);
void unload_program();
// No program, no file frames, no program name.
void reset_program_state();
// Entry of the first routine called name with that kind (0 when none).
uint16_t find_procedure(const char* name, uint16_t kind);
// Pops the DO target name and finds a procedure or program file; returns the
// entry, or 0 with the program file's name left in file name 1.
uint16_t resolve_do_target(uint16_t kind);
int run_program_file();
void return_to_caller_file();

// File frames: the state saved when a program runs another program file.
struct FileFrame {
  uint16_t return_position = 0;   // word index of the statement after the DO
  uint16_t calling_position = 0;  // word index of the DO
  int variable_mark = 0;
  char caller_file[83] = {};
  CallArguments arguments;
};
inline constexpr int kMaxFileFrames = 24;
extern FileFrame g_file_frames[kMaxFileFrames];
extern int g_file_depth;

// Name of the current program for error messages (without extension).
extern std::string g_program_name;

}  // namespace kor::interp
