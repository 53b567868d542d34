// The decoded form of the program's statement records: each record decoded
// once into steps with their operands checked, the fused steps that stand
// for the most frequent runs of steps, and the plans of leaf routines.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "interp/program.h"
#include "interp/variables.h"

namespace kor::interp {

// Records of the current program decoded once into a checked form: each
// item with its operands as direct references and constants, checked when
// decoded.  A record is decoded up to the first item that is not listed
// here (or that would be corrupt code); from there it runs item by item as
// before (a Resume step), so every error is raised where it was.
struct DecodedStep {
  enum Kind : uint8_t {
    kLine,        // line number (word)
    kSymbol,      // push a variable's value (row, word = symbol index)
    kRef,         // push a reference (word)
    kInteger,     // push an Integer (word)
    kLogical,     // push a Logical (word)
    kDouble,      // push a number (number)
    kString,      // push a pool text (text)
    kRoutine,     // routine-name clause (text)
    kOperator,    // operator item (word = code)
    kCall,        // built-in function (word = id)
    kNoOpTrap,    // no-operation trap
    kFlagWord,    // clause flag word (word)
    kSecondWord,  // second clause word (word)
    kJumpIfFalse,
    kJump,
    kStatement,      // statement opcode that may go on with the record (word = opcode)
    kLastStatement,  // output list or assignment: the record ends after it (word = opcode)
    kEnd,            // end item
    kResume,         // go on item by item at resume
    // Fused forms of the most frequent records; each is followed by the
    // steps it stands for, which run instead when its case does not hold.
    kAddToSelf,       // x = x + k, x = x - k (row, target = operator, k and its kind)
    kCompareAndJump,  // IF / DO WHILE x <op> k (row, word = operator, k and its kind, target)
    kOperatorAssign,  // x = <a> <op> <b> of numbers into a memory variable (word = operator)
    kParameters,      // PARAMETERS of the formal parameter (word = symbol index)
    kArgumentCount,   // argument-count clause (word)
    kUserFunction,    // user-defined function clause
    // A variable read of a record that runs no code of its own before its
    // assignment ends it (see mark_text_reads): a Character memory variable
    // is pushed as its own text, not copied.
    kSymbolText,
    // A call whose arguments are references and number constants, of a
    // routine that may be a leaf (word = entry, target = the number of
    // arguments, constant = 1 for a function): bound straight from the
    // steps after it, which run instead when the routine must have a frame.
    kLeafCall,
    // A jump to a target of the program checked when decoded (word).
    kJumpTo,
    // x = x + y, x = x - y of memory variables' numbers (row: x, word: its
    // symbol index, target = operator, k: unused, the row of y in the
    // kSymbol step after it two places on).
    kAddVariable,
  };
  Kind kind;
  uint16_t word;
  uint16_t target = 0;
  uint8_t constant = 0;  // kInteger or kNumeric
  union {
    const char* text;
    SymbolEntry* row;
    double number;
    const uint16_t* resume;
  };
  union {
    double k = 0;      // the constant of the fused steps
    const char* name;  // the head: the routine name of the record's prefix, or null
  };
};

// A leaf routine: one whose records bind its parameters, compute with
// operators and pure functions, assign only its own parameters and return.
// Nothing it runs looks a variable up by name, calls a routine or runs
// stored code, so nothing can see whether its parameters are memory
// variables: a call binds them to records of its own (the slots), shaped as
// PARAMETERS would make them, and runs its records without a frame (see
// run_leaf_routine).
inline constexpr int kMaxLeafFormals = 8;
inline constexpr int kMaxLeafRecords = 6;
struct LeafRoutine {
  int formals = 0;
  uint16_t formal_index[kMaxLeafFormals] = {};
  SymbolEntry* formal_row[kMaxLeafFormals] = {};  // the program's rows of the formals
  VariableRecord slots[kMaxLeafFormals];
  const DecodedStep* body[kMaxLeafRecords] = {};  // the records after PARAMETERS; the last returns
  int body_count = 0;
  int records = 0;               // statement records a call runs
  uint32_t assigned = 0;         // the formals the body assigns, by bit
  bool ref_writes_safe = false;  // the one assignment is the last thing that can fail
};

struct DecodedCode {
  const uint16_t* base = nullptr;
  std::vector<std::unique_ptr<DecodedStep[]>> records;  // storage
  std::vector<const DecodedStep*> at;                   // by word offset of the record, null: not yet decoded
  // By word offset of a routine's entry: 0 not looked at, -1 not a leaf,
  // otherwise 1 + its index in leaves.
  std::vector<int32_t> leaf_at;
  std::vector<std::unique_ptr<LeafRoutine>> leaves;
  // Storage of the program before the last change, kept while a record of
  // that program may still be finishing.
  std::vector<std::unique_ptr<DecodedStep[]>> retired;
};
extern DecodedCode g_decoded;

// Decodes the record at rec of the given length (checked by the caller).
const DecodedStep* decode_record(const uint16_t* rec, uint16_t length);
// Built-in functions that only compute their result from their arguments:
// they assign no variable and run no program code.
bool is_pure_function(uint16_t id);

// The decoded form of the record at rec (inside the current program's
// code), or null for a record the loop checks itself: a bad length or the
// end of the program.
[[gnu::always_inline]] inline const DecodedStep* decoded_record(const uint16_t* rec) {
  if (g_decoded.base != g_view.code_base) [[unlikely]] {
    g_decoded.retired = std::move(g_decoded.records);
    g_decoded.records.clear();
    g_decoded.at.assign(static_cast<size_t>(g_view.code_end - g_view.code_base), nullptr);
    g_decoded.leaf_at.assign(static_cast<size_t>(g_view.code_end - g_view.code_base), 0);
    g_decoded.leaves.clear();
    g_decoded.base = g_view.code_base;
  }
  const DecodedStep*& slot = g_decoded.at[static_cast<size_t>(rec - g_view.code_base)];
  if (slot) [[likely]]
    return slot;
  const uint16_t length = rec[0];
  if (length < 2 || length > g_view.code_end - rec || (length == 2 && rec[1] == kEndProgram)) return nullptr;
  slot = decode_record(rec, length);
  return slot;
}

}  // namespace kor::interp
