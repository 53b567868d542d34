// Clause items (codes 500 and up) that fill the clause registers.
#pragma once
#include <cstdint>

namespace kor::interp {

struct VariableRecord;

// Runs clause item code whose operands start at ip; returns the position of
// the next item, or null when a program file was started (the statement loop
// then goes on at the new program's first record).
const uint16_t* run_clause(uint16_t code, const uint16_t* ip, const uint16_t* end);

// Pops a variable reference (kind 3 or 15, else error err), resolves it and
// takes an array element (unless take_element is false); create makes a
// missing variable, else error 2.
VariableRecord* pop_variable_reference(bool create, int err, bool take_element = true);

// Builds a file name register from a popped text (the file-name builder with
// the directory of file kind and the default extension; its error is raised).
void pop_file_name(char* out, int kind, const char* ext);

// The name buffers the clauses hand out in turn, empty again.
void reset_clause_buffers();

}  // namespace kor::interp
