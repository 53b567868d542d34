// Value kinds and the tagged value that travels on the value stack.
#pragma once
#include <cstdint>

namespace kor::interp {

struct VariableRecord;

// The 16-bit kind codes.  The names are the ones the system prints (DISPLAY
// MEMORY, TYPE); kinds 3, 4 and 15 exist only on the value stack.
enum ValueKind : uint16_t {
  kSymbolRef = 3,    // reference to a variable by symbol index
  kEmptySlot = 4,    // an empty slot (no payload)
  kInteger = 5,      // signed 16-bit integer
  kLogical = 6,      // 0 = false, 1 = true
  kDate = 7,         // signed 32-bit day number, 0 = empty date
  kNumeric = 8,      // IEEE double
  kCharacter = 9,    // NUL-terminated text
  kExpression = 10,  // compiled expression block (word 10, length, items, 0xFFFE)
  kMemo = 11,        // NUL-terminated memo text
  kPointer = 12,     // a variable record (by-reference argument)
  kArray = 13,       // array variable
  kNameRef = 15,     // reference to a variable by name
  kPicture = 16,     // picture object
  kNoValue = 255,    // a declared variable without a value yet
};

// Name printed for a kind ("Not Init" for anything unknown).
const char* kind_name(int kind);
// Field-type letter of a kind ('N', 'L', 'D', 'C', 'E', 'M', 'P') or -1.
int kind_letter(int kind);
// Kind of a field-type letter (C, D, L, M, N, P) or -1.
int letter_kind(int letter);

// One entry of the value stack: the kind and its payload.
struct Value {
  uint16_t kind = kEmptySlot;
  union {
    int16_t i;              // Integer, Logical; symbol index of kSymbolRef
    int32_t date;           // Date, and the packed rectangles
    double num;             // Numeric
    const char* str;        // Character, Memo, kNameRef
    const uint16_t* block;  // Expression: points at the word 10
    VariableRecord* rec;    // Pointer
    void* picture;          // Picture
  };
  Value() : num(0) {}
};

}  // namespace kor::interp
