// Builds a program file: the constant pool, the symbol table, the procedure
// directory and the code, with fix-ups for forward jump targets and routine
// entries.  The layout written is the one the loader reads (interp/program_file.h).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace kor::compiler {

class ProgramBuilder {
 public:
  // Pool offsets of texts (shared when equal) and doubles.
  uint16_t pool_text(const std::string& text);
  uint16_t pool_double(double value);
  // Symbol index of a name (upper case); area 0xFFFF for an unqualified
  // name; an alias names the work area by its alias instead of its number.
  uint16_t symbol(const std::string& name, uint16_t area = 0xFFFF, const std::string& alias = "");
  void add_procedure(const std::string& name, uint16_t entry, uint16_t kind);
  // A declared library function: its index in the library table (the
  // program calls it by 0x4000 + index).
  uint16_t add_dll(const std::string& function, const std::string& library, uint16_t naming,
                   uint16_t result_kind);

  // Code, in words.
  uint16_t position() const { return static_cast<uint16_t>(code_.size()); }
  void emit(uint16_t word) { code_.push_back(word); }
  void patch(uint16_t at, uint16_t word) { code_[at] = word; }
  std::vector<uint16_t>& code() { return code_; }

  // The finished file.
  std::vector<uint8_t> image() const;

 private:
  std::vector<uint8_t> pool_;
  std::map<std::string, uint16_t> texts_;
  struct Symbol {
    uint16_t name;
    uint16_t area;
    uint16_t alias;  // pool offset, 0xFFFF none
  };
  std::vector<Symbol> symbols_;
  std::map<std::tuple<std::string, uint16_t, std::string>, uint16_t> symbol_index_;
  struct Procedure {
    uint16_t name, entry, kind;
  };
  std::vector<Procedure> procedures_;
  struct Dll {
    uint16_t function, library, naming, result_kind;
  };
  std::vector<Dll> dlls_;
  std::vector<uint16_t> code_;
};

}  // namespace kor::compiler
