/*
 * Translates kind codes into printed names and field-type letters, and letters back into kinds,
 * with plain switches and no state. The letter mappings are not inverses: Integer gives 'N' but
 * 'N' gives Numeric, and the 'E' of an Expression has no way back and yields -1.
 */
#include "interp/value.h"

namespace kor::interp {

const char* kind_name(int kind) {
  switch (kind) {
    case kInteger: return "Integer";
    case kLogical: return "Logical";
    case kDate: return "Date";
    case kNumeric: return "Numeric";
    case kCharacter: return "Character";
    case kExpression: return "Expression";
    case kMemo: return "Memo";
    case kPointer: return "Pointer";
    case kArray: return "Array";
    case kPicture: return "Picture";
    default: return "Not Init";
  }
}

int kind_letter(int kind) {
  switch (kind) {
    case kInteger:
    case kNumeric: return 'N';
    case kLogical: return 'L';
    case kDate: return 'D';
    case kCharacter: return 'C';
    case kExpression: return 'E';
    case kMemo: return 'M';
    case 14:
    case 15:
    case kPicture: return 'P';
    default: return -1;
  }
}

int letter_kind(int letter) {
  switch (letter) {
    case 'C': return kCharacter;
    case 'D': return kDate;
    case 'L': return kLogical;
    case 'M': return kMemo;
    case 'N': return kNumeric;
    case 'P': return kPicture;
    default: return -1;
  }
}

}  // namespace kor::interp
