// kordump's listing of the report and label definitions in a program's code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace kor::compiler {

// What the listing needs from the rest of the program file.
struct DumpNames {
  std::function<std::string(uint16_t)> pool_text;    // a pool offset's text
  std::function<double(uint16_t)> pool_double;       // a pool offset's double
  std::function<std::string(uint16_t)> symbol_name;  // a symbol index's name
};

// The positions of the definitions named by REPORT FORM (report) and LABEL
// FORM statements: the Integer pushed before the flag word and the opcode.
struct FormPositions {
  std::set<size_t> reports, labels;
};
FormPositions find_form_positions(const uint16_t* code, size_t words);

// Lists the definition at word pos (its length in word 0) and returns that
// length, or 0 when it does not decode (then a line says why).
size_t dump_form(const uint16_t* code, size_t words, size_t pos, bool report, const DumpNames& names);

}  // namespace kor::compiler
