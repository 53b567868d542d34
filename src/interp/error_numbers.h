// The run-time error numbers the system raises, named by what they report.
// The texts belong to ERR.DAT (record n); a number that serves several
// purposes has one name for each.
#pragma once

namespace kor::interp {

enum ErrorNumber : int {
  kNoError = 0,
  kCannotStep = 1,                 // INC or DEC of a variable that is no number or date
  kNoSuchVariable = 2,             // a name that resolves to no variable or field
  kNotANumber = 3,                 // arithmetic on an operand that is not Integer or Numeric
  kIntegerExpected = 3,            // an Integer argument expected
  kNotADate = 4,                   // a Date operand or argument expected
  kNotALogical = 5,                // a Logical argument expected
  kStartOutOfRange = 6,            // a text position outside the text
  kElementBelowOne = 6,            // a memory-block element index below 1
  kOutOfMemory = 9,                // memory ran out
  kAccessDenied = 10,              // a file operation refused (access denied, or an open that fails)
  kRenameInvalid = 10,             // RENAME refused by DOS (DOS error 13)
  kBadWorkArea = 10,               // a work area number outside the areas, or the memory variables'
  kNoTableOpen = 11,               // a work area that holds no table
  kCallerFileLost = 12,            // the calling program file cannot be loaded again
  kTooManyProgramFiles = 13,       // more than 24 nested program files
  kTooManyProcedures = 14,         // more than 24 procedure frames
  kDoFileInProcedure = 15,         // DO of a program file from inside a procedure
  kWriteFailed = 26,               // a write that failed or came up short (a full disk)
  kFileLocked = 29,                // a file locked or shared by another (DOS sharing or lock violation)
  kTooManyOpenFiles = 38,          // DOS has no handle left
  kAlternateNotOpened = 38,        // the ALTERNATE file cannot be created
  kBadFileHandle = 38,             // a file handle that is not open (the low-level file functions)
  kEndOfFile = 39,                 // a read that met the end of the file
  kNotOnARecord = 39,              // a field read or written at the end or start of the table
  kEndOfIndex = 39,                // a step past the last or first key of an index
  kStartOfIndex = 40,              // the first key of an index passed
  kWrongOutputKind = 42,           // an output-list entry of a wrong kind
  kReadFailed = 43,                // a read that failed
  kProgramTooShort = 43,           // a program file shorter than its header
  kCorruptCode = 44,               // an item, record or block that is not valid
  kBadFileKind = 52,               // a file kind out of range
  kNoSuchAlias = 53,               // no work area of that alias, letter or number
  kNotAField = 64,                 // an index key names what is no field of the table
  kNotAMemoryFile = 70,            // a file without the head of a memory file
  kNoLocate = 71,                  // CONTINUE without a LOCATE in the area
  kWrongOperandKind = 72,          // a stored expression or variable reference expected
  kInvalidDate = 74,               // a text that is no date
  kNoText = 75,                    // a value without a text (an empty slot or a null pointer)
  kUnknownKind = 76,               // a value of a kind the operation does not know
  kTooManyArguments = 77,          // more arguments than the function takes
  kCannotCreateFile = 78,          // a file that cannot be created or opened for COPY FILE
  kCannotOpenFile = 79,            // a file that cannot be opened or read
  kLibraryNotFound = 79,           // a shared library or its function that cannot be found
  kGoOutOfRange = 79,              // GO to a record number outside the table
  kNoMasterIndex = 82,             // an operation that needs a master index in an area without one
  kSeekError = 83,                 // a seek that failed
  kBadPath = 84,                   // a file name or directory too long, or not reachable
  kEmptyIndex = 85,                // an index without keys
  kTableAlreadyOpen = 87,          // a table that is open in another area
  kTooManyGets = 88,               // more GETs than a READ takes
  kRangeNotNumeric = 89,           // a RANGE bound that is no number
  kNotAValue = 93,                 // a stored expression of a kind that has no value
  kWrongVariable = 93,             // a variable of the wrong kind, or too short, for a file function
  kNotACharacterField = 93,        // a Character field expected
  kSameArray = 94,                 // the same array as source and target
  kSameTable = 94,                 // the same table as source and target, or a relation to itself
  kBadJump = 96,                   // a jump whose condition or target is no Integer or Logical
  kMemoNotText = 97,               // a memo field given what is no text
  kUnsupportedKind = 99,           // a kind or variable the operation cannot handle
  kWrongFieldKind = 99,            // a field that cannot take the value, or no such field
  kBadRelationKind = 100,          // a relation expression that is no number or text
  kFileOperationFailed = 101,      // a file operation that failed for another cause
  kProgramUnreadable = 101,        // a program file whose tables cannot be read
  kNoArrayVariable = 101,          // DECLARE of something that is no variable
  kLogicalExpected = 104,          // a logical operator or argument on a non-logical
  kBadArgument = 104,              // an argument of the wrong kind or count
  kUnexpectedToken = 104,          // a macro token that cannot stand there
  kCloseExpected = 106,            // a macro call without its closing parenthesis
  kExpressionIncomplete = 109,     // a macro text that ends too early
  kProgramHeaderUnreadable = 109,  // a program file whose symbol table cannot be read
  kNoVariableGiven = 110,          // a variable argument that names nothing
  kNotAString = 111,               // a Character or Memo value expected
  kCodeFull = 112,                 // a macro too long for its code buffer
  kTypeConflict = 113,             // a macro whose operand types do not fit together
  kNumericExpected = 113,          // a stored expression that gives no number
  kNoVariableRoom = 114,           // the memory variables are full and there is no hole
  kUnterminatedString = 115,       // a string literal without its closing delimiter
  kNotAvailable = 120,             // a statement or function this build does not carry
  kTextTooLong = 124,              // a text or file longer than the operation takes
  kArrayTooLarge = 130,            // more than 1291 elements, or a negative dimension
  kOutsideBlock = 130,             // a memory-block element beyond the variable's length
  kSubscriptOutOfRange = 131,      // a subscript outside the array
  kNotAnArray = 132,               // an array argument that is no Array
  kDoTargetNotFound = 133,         // DO of a name that is no procedure and no program file
  kNotAProgramFile = 135,          // a program file whose magic word or pool is wrong
  kSymbolRefExpected = 139,        // PUBLIC, PRIVATE or PARAMETERS without a symbol reference
  kRedeclared = 144,               // DECLARE of a variable that holds a value of another kind
  kBadDllFunction = 145,           // a declared library function that cannot be called
  kMalformedExpression = 156,      // a macro text that cannot be parsed
  kInvalidHandle = 160,            // a file handle that is not open
  kRenameNoFile = 160,             // RENAME refused by DOS (DOS error 18)
  kNotInMemoryArea = 166,          // an array outside the memory-variable area
  kNotAVariable = 178,             // a name that is no variable
  kNumberOutOfRange = 179,         // a number outside the range of the operation
  kDivisionByZero = 180,           // division or remainder by zero
  kPictureNotAllowed = 181,        // a Picture assigned to an array element
};

}  // namespace kor::interp
