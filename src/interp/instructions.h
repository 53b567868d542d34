// The instruction set of compiled code, written once: every expression item,
// statement opcode and clause item with its name, its operands and what it
// does.  The statement loop, the statement table, both compilers and kordump
// take their codes from here, so they cannot disagree.
//
// A statement record is a length word L (counting itself), items, and the end
// item 0xFFFE; the record {2, 0xFFFF} ends the program.  Item codes:
//   1..68     expression items: push operands, replace operands by results
//   69..198   statement opcodes: the handler of table entry code - 69 runs;
//             69 and 70 are also decoded by the item switch (they are the
//             most frequent statements) and call the same handlers
//   199..499  corrupt code (error 44)
//   500 up    clause items: fill the clause registers for the handler
// Expression codes not listed (11..13, 17, 19, 20) are corrupt code; clause
// codes not listed do nothing.
//
// Operand shapes (the words that follow the code in the record):
//   None      no operand words
//   Word      one word (a symbol index, pool offset, literal, count, area...)
//   Words2    two words (a Date literal, low word first)
//   Words4    four words (an inline double)
//   Text      a NUL-terminated text padded to a whole number of words
//   Block     an expression block: the word 10, a length word L, items and
//             the end item, L + 1 words in all
// Statements take their operands from the value stack and the clause
// registers; none carries operand words.
#pragma once
#include <cstdint>

namespace kor::interp {

// Turns three macro lists of codes into named constants and one table that can be searched by
// code. Each list is expanded twice: first into an unscoped enum in its own namespace, then into
// rows of kInstructions, so a code and its description come from the same entry. Operands is the
// column of those rows that says which words follow a code in a record. Lookups run a binary
// search over the rows, which works only while codes ascend; compile-time checks prove that order
// and that the opcode range has no gaps, and statement_name relies on both.
enum class Operands : uint8_t { None, Word, Words2, Words4, Text, Block };

// X(code, Name, operands, meaning)
#define KOR_EXPRESSION_ITEMS(X)                                                                           \
  X(1, Symbol, Word, "push the variable or field that the symbol index resolves to")                      \
  X(2, Name, Text, "push the variable named by the inline text (an area letter and -> may lead)")         \
  X(3, Ref, Word, "push a reference to a variable by symbol index (kind 3)")                              \
  X(4, EmptySlot, Word, "push the word as an empty slot (kind 4); never emitted, run as corrupt code")    \
  X(5, Integer, Word, "push an Integer literal")                                                          \
  X(6, Logical, Word, "push a Logical literal")                                                           \
  X(7, Date, Words2, "push a Date literal (day number, low word first)")                                  \
  X(8, PoolDouble, Word, "push the double at that offset of the constant pool")                           \
  X(9, PoolString, Word, "push the text at that offset of the constant pool")                             \
  X(10, Block, Block, "push the inline block as a stored expression (kind 10) and skip it")               \
  X(14, InlineString, Text, "push a copy of the inline text as Character")                                \
  X(15, NameRef, Text, "push a copy of the inline text as a reference by name (kind 15)")                 \
  X(16, PoolPicture, Word, "push a Picture value pointing into the constant pool")                        \
  X(18, InlineDouble, Words4, "push the double given inline")                                             \
  X(21, Subtract, None, "numeric subtraction (a Date operand makes it DateMinus)")                        \
  X(22, Add, None, "numeric addition (a Date operand makes it DatePlus)")                                 \
  X(23, Divide, None, "division; a zero divisor is error 180")                                            \
  X(24, Multiply, None, "multiplication")                                                                 \
  X(25, Remainder, None, "remainder (the backslash operator)")                                            \
  X(26, Power, None, "power")                                                                             \
  X(27, Negate, None, "unary minus")                                                                      \
  X(28, Plus, None, "plus of operands known at run time: Date, Character or number addition")             \
  X(29, Minus, None, "minus of operands known at run time: Date, trimmed concatenation or subtraction")   \
  X(30, Call, Word, "call the built-in function of that id on the arguments on the stack")                \
  X(31, Greater, None, "greater than, by the kind of the right operand")                                  \
  X(32, Less, None, "less than, by the kind of the right operand")                                        \
  X(33, GreaterEqual, None, "greater or equal, by the kind of the right operand")                         \
  X(34, LessEqual, None, "less or equal, by the kind of the right operand")                               \
  X(35, Equal, None, "equal, by the kind of the right operand")                                           \
  X(36, NotEqual, None, "not equal, by the kind of the right operand")                                    \
  X(37, Not, None, ".NOT. of a Logical")                                                                  \
  X(38, And, None, ".AND. of two Logicals (both operands evaluated)")                                     \
  X(39, Or, None, ".OR. of two Logicals (both operands evaluated)")                                       \
  X(40, NoOpTrap, None, "no-operation trap")                                                              \
  X(41, In, None, "IN: wildcard match of the left text against the right pattern")                        \
  X(42, Contains, None, "$: is the left text contained in the right text")                                \
  X(43, Concat, None, "string concatenation")                                                             \
  X(44, ConcatTrimmed, None, "concatenation with the left operand's trailing blanks removed")             \
  X(45, FlagWord, Word, "set the clause flag word")                                                       \
  X(46, SecondWord, Word, "set the second clause word")                                                   \
  X(47, DatePlus, None, "Date plus number")                                                               \
  X(48, DateMinus, None, "Date minus number, or Date minus Date")                                         \
  X(49, CharGreater, None, "Character greater than")                                                      \
  X(50, CharLess, None, "Character less than")                                                            \
  X(51, CharGreaterEqual, None, "Character greater or equal")                                             \
  X(52, CharLessEqual, None, "Character less or equal")                                                   \
  X(53, CharEqual, None, "Character equal (SET EXACT decides the length compared)")                       \
  X(54, CharNotEqual, None, "Character not equal")                                                        \
  X(55, DateGreater, None, "Date greater than")                                                           \
  X(56, DateLess, None, "Date less than")                                                                 \
  X(57, DateGreaterEqual, None, "Date greater or equal")                                                  \
  X(58, DateLessEqual, None, "Date less or equal")                                                        \
  X(59, DateEqual, None, "Date equal")                                                                    \
  X(60, DateNotEqual, None, "Date not equal")                                                             \
  X(61, NumGreater, None, "numeric greater than (a Date right operand compares as Dates)")                \
  X(62, NumLess, None, "numeric less than")                                                               \
  X(63, NumGreaterEqual, None, "numeric greater or equal")                                                \
  X(64, NumLessEqual, None, "numeric less or equal")                                                      \
  X(65, NumEqual, None, "numeric equal")                                                                  \
  X(66, NumNotEqual, None, "numeric not equal")                                                           \
  X(67, JumpIfFalse, None, "pop a condition, then a target word; jump there when the condition is false") \
  X(68, Jump, None, "pop a target word and jump there")

// X(code, Name, statement, meaning): statement is the name shown when the
// statement is not available in this build.
#define KOR_STATEMENTS(X)                                                                              \
  X(69, OutputList, "? output list", "? and ?? output list")                                           \
  X(70, Assign, "assignment", "assignment and STORE")                                                  \
  X(71, AtPosition, "@ row, column", "@ row, column: positioning")                                     \
  X(72, Average, "AVERAGE", "AVERAGE (statistics kind 1)")                                             \
  X(73, ReleaseAll, "RELEASE ALL", "RELEASE ALL [LIKE/EXCEPT]")                                        \
  X(74, Say, "@ ... SAY", "@ ... SAY")                                                                 \
  X(75, Get, "@ ... GET", "@ ... GET")                                                                 \
  X(76, Type, "TYPE", "TYPE")                                                                          \
  X(77, Read, "READ", "READ")                                                                          \
  X(78, Return, "RETURN", "RETURN")                                                                    \
  X(79, NumberIndexes, "index numbering", "after opening indexes: number them and go to the top")      \
  X(80, Seek, "SEEK", "SEEK")                                                                          \
  X(81, Beep, "beep", "beep")                                                                          \
  X(82, ClearScreen, "CLEAR screen", "clear the console and home the cursor")                          \
  X(83, List, "LIST/DISPLAY", "LIST / DISPLAY records")                                                \
  X(84, ClearScreenAlias, "CLEAR screen", "clear the console and home the cursor (the handler of 82)") \
  X(85, Statistics, "statistics", "statistics kind 2 (sums, averages, smallest and largest values)")   \
  X(86, ClearToEndOfRow, "@ ... clear to end of row", "@ row, column: clear to the end of the row")    \
  X(87, ClearTo, "@ ... CLEAR TO", "@ ... CLEAR TO ...")                                               \
  X(88, Box, "@ ... TO box", "@ ... TO ... box")                                                       \
  X(89, Pack, "PACK", "PACK")                                                                          \
  X(90, Append, "APPEND", "APPEND [BLANK]")                                                            \
  X(91, Evaluate, "evaluate", "evaluate a value and discard it")                                       \
  X(92, Clear, "CLEAR", "CLEAR (by flag word)")                                                        \
  X(93, ContinueLocate, "CONTINUE", "CONTINUE a LOCATE")                                               \
  X(94, Dec, "DEC", "DEC")                                                                             \
  X(95, Inc, "INC", "INC")                                                                             \
  X(96, CopyStructure, "COPY STRUCTURE", "COPY STRUCTURE")                                             \
  X(97, CreateFrom, "CREATE FROM", "CREATE FROM")                                                      \
  X(98, Locate, "LOCATE", "LOCATE")                                                                    \
  X(99, Replace, "REPLACE", "REPLACE")                                                                 \
  X(100, Restore, "RESTORE FROM", "RESTORE FROM")                                                      \
  X(101, NoOperation101, "no operation", "no operation")                                               \
  X(102, Save, "SAVE TO", "SAVE TO")                                                                   \
  X(103, NoOperation103, "no operation", "no operation")                                               \
  X(104, Deviation, "statistics", "statistics kind 3 (deviation)")                                     \
  X(105, SetFilter, "SET FILTER", "SET FILTER")                                                        \
  X(106, ReportForm, "REPORT FORM", "REPORT FORM")                                                     \
  X(107, SetRelation, "SET RELATION", "SET RELATION")                                                  \
  X(108, FormLetter, "form-letter merge", "form-letter merge")                                         \
  X(109, SetDelimiters, "SET DELIMITERS", "SET DELIMITERS")                                            \
  X(110, Skip, "SKIP", "SKIP")                                                                         \
  X(111, Sort, "SORT", "SORT")                                                                         \
  X(112, Sum, "SUM", "SUM (statistics kind 0)")                                                        \
  X(113, CloseTable, "USE", "USE without a file: close the table of the area")                         \
  X(114, NoOperation114, "no operation", "no operation")                                               \
  X(115, Rename, "RENAME", "RENAME file name 2 to file name 1")                                        \
  X(116, Zap, "ZAP", "ZAP")                                                                            \
  X(117, DoProcedure, "DO", "DO of a procedure whose entry is on the stack")                           \
  X(118, Release, "RELEASE", "RELEASE of named variables")                                             \
  X(119, CopyStructureExtended, "COPY STRUCTURE EXTENDED", "COPY STRUCTURE EXTENDED")                  \
  X(120, Select, "SELECT", "SELECT")                                                                   \
  X(121, Public, "PUBLIC", "PUBLIC")                                                                   \
  X(122, Private, "PRIVATE", "PRIVATE")                                                                \
  X(123, Parameters, "PARAMETERS", "PARAMETERS")                                                       \
  X(124, CopyToText, "COPY TO SDF/DELIMITED", "COPY TO ... SDF / DELIMITED")                           \
  X(125, CopyTo, "COPY TO", "COPY TO a table")                                                         \
  X(126, CopyFile, "COPY FILE", "COPY FILE file name 2 to file name 1")                                \
  X(127, CopyFields, "copy fields", "copy the fields of the current record to another area")           \
  X(128, ListStructure, "LIST/DISPLAY STRUCTURE", "LIST / DISPLAY STRUCTURE")                          \
  X(129, DeleteRecall, "DELETE/RECALL", "DELETE / RECALL (by flag word)")                              \
  X(130, Erase, "ERASE", "ERASE the files named by file name 1")                                       \
  X(131, Update, "UPDATE", "UPDATE")                                                                   \
  X(132, Join, "JOIN", "JOIN")                                                                         \
  X(133, DefinePopup, "DEFINE POPUP", "DEFINE POPUP")                                                  \
  X(134, NewLine, "? new line", "new line of the ? output")                                            \
  X(135, AppendFromText, "APPEND FROM SDF/DELIMITED", "APPEND FROM ... SDF / DELIMITED")               \
  X(136, NoOperation136, "no operation", "no operation")                                               \
  X(137, Quit, "QUIT", "QUIT")                                                                         \
  X(138, ClearGets, "CLEAR GETS", "CLEAR GETS")                                                        \
  X(139, Accept, "ACCEPT/INPUT/WAIT", "ACCEPT, INPUT, WAIT (by flag word)")                            \
  X(140, Input, "INPUT", "INPUT")                                                                      \
  X(141, SetDefault, "SET DEFAULT", "SET DEFAULT TO text buffer A")                                    \
  X(142, Eject, "EJECT", "EJECT")                                                                      \
  X(143, IndexOn, "INDEX ON", "INDEX ON")                                                              \
  X(144, DefineMenu, "DEFINE MENU", "DEFINE MENU")                                                     \
  X(145, AppendFrom, "APPEND FROM", "APPEND FROM a table")                                             \
  X(146, Directory, "directory", "directory of a file kind, or change of drive and directory")         \
  X(147, SetOption, "SET", "SET option: popped option number, flag word as value")                     \
  X(148, Dir, "DIR", "DIR")                                                                            \
  X(149, Cancel, "CANCEL", "CANCEL")                                                                   \
  X(150, Count, "COUNT", "COUNT")                                                                      \
  X(151, CancelAppend, "cancel append", "cancel a pending append")                                     \
  X(152, OpenIndex, "open index", "open one index file")                                               \
  X(153, SetAlternateTo, "SET ALTERNATE TO", "SET ALTERNATE TO")                                       \
  X(154, ActivateMenu, "ACTIVATE MENU", "ACTIVATE MENU")                                               \
  X(155, Use, "USE", "USE")                                                                            \
  X(156, ClearRelations, "SET RELATION TO", "SET RELATION TO without operands: clear the relations")   \
  X(157, NoOperation157, "no operation", "no operation")                                               \
  X(158, Go, "GO", "GO / GOTO")                                                                        \
  X(159, CloseDatabases, "CLOSE DATABASES", "CLOSE DATABASES")                                         \
  X(160, CloseIndexes, "close indexes", "close index files")                                           \
  X(161, Reindex, "REINDEX", "REINDEX")                                                                \
  X(162, InsertScreen, "INSERT", "full-screen INSERT (the record edit screen)")                        \
  X(163, Commit, "COMMIT", "COMMIT / FLUSH; flag word 1 UNLOCK, 2 UNLOCK ALL")                         \
  X(164, ClearAll, "CLEAR ALL", "CLEAR ALL")                                                           \
  X(165, On, "ON ... DO", "ON ... DO and other settings (by flag word)")                               \
  X(166, ContinueAfterError, "continue after an error", "continue after an error")                     \
  X(167, Total, "TOTAL", "TOTAL")                                                                      \
  X(168, Run, "RUN", "RUN a program")                                                                  \
  X(169, DeactivateMenu, "DEACTIVATE MENU", "DEACTIVATE MENU")                                         \
  X(170, Declare, "DECLARE", "array declaration")                                                      \
  X(171, SetOrder, "SET ORDER TO", "SET ORDER TO")                                                     \
  X(172, LabelForm, "LABEL FORM", "LABEL FORM")                                                        \
  X(173, Edit, "EDIT/CHANGE", "full-screen EDIT / CHANGE (the record edit screen)")                    \
  X(174, Retry, "RETRY", "RETRY")                                                                      \
  X(175, NoOperation175, "no operation", "no operation")                                               \
  X(176, Browse, "BROWSE", "BROWSE")                                                                   \
  X(177, DisplayMemory, "DISPLAY MEMORY", "DISPLAY / LIST MEMORY")                                     \
  X(178, FontSlot, "SET FONT slot", "select a font slot for the console")                              \
  X(179, DefineWindow, "DEFINE WINDOW", "DEFINE WINDOW")                                               \
  X(180, ActivateWindow, "ACTIVATE WINDOW", "ACTIVATE WINDOW")                                         \
  X(181, DeactivateWindow, "DEACTIVATE WINDOW", "DEACTIVATE / RELEASE WINDOW")                         \
  X(182, IndexKey, "index key", "replace the key expression of an open index")                         \
  X(183, Chart, "chart", "charts")                                                                     \
  X(184, PushButton, "push button", "push buttons and bitmap buttons")                                 \
  X(185, Line, "line", "line from the cursor to a cell")                                               \
  X(186, Play, "PLAY", "PLAY")                                                                         \
  X(187, LoadPicture, "load picture", "load a picture file into a variable")                           \
  X(188, DoProgramFile, "DO program file", "DO of a program file")                                     \
  X(189, Insert, "INSERT", "INSERT [BLANK] [BEFORE]")                                                  \
  X(190, ClearToEnd, "@ ... CLEAR", "@ row, column CLEAR (to the end of the window)")                  \
  X(191, Cd, "CD", "CD to an expression")                                                              \
  X(192, NoOpTrap, "no-operation trap", "no-operation trap")                                           \
  X(193, DdeWatch, "DDE watch", "DDE watch")                                                           \
  X(194, DdeStopWatching, "DDE stop watching", "DDE stop watching")                                    \
  X(195, DdeConnect, "DDE connect", "DDE connect")                                                     \
  X(196, DdeExecute, "DDE execute", "DDE execute")                                                     \
  X(197, DdeTerminate, "DDE terminate", "DDE terminate")                                               \
  X(198, NoOperation198, "no operation", "no operation")

// X(code, Name, operands, meaning)
#define KOR_CLAUSES(X)                                                                                  \
  X(500, NoOpTrap, None, "no-operation trap")                                                           \
  X(501, NoOpTrapAlias, None, "no-operation trap")                                                      \
  X(502, KindWord, Word, "set the kind word")                                                           \
  X(503, Filler, None, "nothing (filler)")                                                              \
  X(506, PopSecondWord, None, "pop an integer into the second word")                                    \
  X(507, PopVariable, None, "pop a variable reference into the variable list as its one entry")         \
  X(508, TargetArea, Word, "set the target area (0xFFFF: the selected area)")                           \
  X(509, SecondArea, Word, "set the second area")                                                       \
  X(510, ScopeKind, Word, "set the scope kind")                                                         \
  X(511, PopScopeNumber, None, "pop a number into the scope number")                                    \
  X(512, ThirdArea, Word, "set the third area (0xFFFF: the memory-variable area)")                      \
  X(513, Pointer, None, "pop a variable reference and push a Pointer to its record")                    \
  X(514, PopFlag, None, "pop an integer into the flag word")                                            \
  X(516, CallDll, None, "call a declared DLL function")                                                 \
  X(517, TextB, None, "pop any value as text into text buffer B")                                       \
  X(518, PopLong, None, "pop a number into the long register")                                          \
  X(519, TextA, None, "pop any value as text into text buffer A")                                       \
  X(520, PopText, None, "pop any value as text into the text register")                                 \
  X(521, ClearVariables, None, "empty the variable list")                                               \
  X(524, PopNumber, None, "pop a number into the number register")                                      \
  X(525, PopSecondNumber, None, "pop a number into the second number register")                         \
  X(526, PopString, None, "pop a string into the string register")                                      \
  X(527, RoutineName, None, "pop a string into the routine name")                                       \
  X(528, LineNumber, Word, "set the line number")                                                       \
  X(529, ArgumentCount, Word, "the number of arguments of the call that follows in the record")         \
  X(530, ArrayCheck, None, "pop a variable reference; error 132 when the variable holds no array")      \
  X(531, AliasTarget, None, "pop an alias, area letter or number into the target area (IN alias)")      \
  X(550, FileDbf, None, "pop a text into file name 1 (file kind 0, .DBF)")                              \
  X(551, FileNdx, None, "pop a text into file name 2 (file kind 1, .NDX)")                              \
  X(552, FileTxt, None, "pop a text into file name 1 (file kind 2, .TXT)")                              \
  X(553, FileMem, None, "pop a text into file name 1 (file kind 3, .MEM)")                              \
  X(554, FileAsIs, None, "pop a string into file name 1 unchanged")                                     \
  X(555, FileDat, None, "pop a text into file name 1 (file kind 5, .DAT)")                              \
  X(557, FileAny, None, "pop a text into file name 1 (file kind 7, no extension)")                      \
  X(558, FileFrm, None, "pop a text into file name 1 (file kind 3, .FRM)")                              \
  X(564, Alias, None, "pop an alias, area letter or number into the second area")                       \
  X(565, AssignPairs, Word, "pop n pairs of stored expression and variable reference into the lists")   \
  X(566, Expressions, Word, "pop n stored expressions into the expression list")                        \
  X(567, Condition, Block, "the inline block becomes the condition (FOR)")                              \
  X(568, Variables, Word, "pop n variable references into the variable list")                           \
  X(569, CreateVars, Word, "pop n variable references into the variable list, creating missing ones")   \
  X(570, CopyName, None, "copy file name 1 to file name 2")                                             \
  X(571, SecondCondition, Block, "the inline block becomes the second condition (WHILE)")               \
  X(572, NameOfText, None, "pop a string and push it as a reference by name")                           \
  X(573, ClearCondition, None, "clear the condition")                                                   \
  X(574, Macro, None, "pop a text, compile it as a macro and push its value")                           \
  X(575, OutputVariables, None, "append the variable list to the output list, or empty it (flag word)") \
  X(576, UserFunction, None, "call the user-defined function whose entry is on the stack")              \
  X(577, DoTarget, None, "resolve a DO target by name: push a procedure entry or run a program file")

// Serves all three lists because each passes four arguments, though only the first two are used;
// the third is an operand shape in two lists and a display text in the statement list. Pasting
// gives, for example, kSymbol = 1 followed by a comma, and the comma left after the last entry is
// legal in an enum.
#define KOR_INSTRUCTION_ENUM(code, name, shape, meaning) k##name = code,

// Expression items: item::kSymbol ...
namespace item {
// The namespace keeps names apart that occur in more than one list: NoOpTrap is item 40, opcode
// 192 and clause 500, and three plain enums side by side would not compile.
enum : uint16_t { KOR_EXPRESSION_ITEMS(KOR_INSTRUCTION_ENUM) };
}
// Statement opcodes: op::kAssign ...
namespace op {
// Being unscoped, these constants convert to int without a cast, which register_flow_statements
// uses when it loops over the no-operation opcodes as a list of int. An enum class would need a
// cast at such places.
enum : uint16_t { KOR_STATEMENTS(KOR_INSTRUCTION_ENUM) };
}
// Clause items: clause::kFileDbf ...
namespace clause {
// The fixed underlying type uint16_t matches the 16-bit words of a record, so a constant can be
// compared with a word or stored in one without losing bits. The largest clause code, 577, is far
// below the two end markers.
enum : uint16_t { KOR_CLAUSES(KOR_INSTRUCTION_ENUM) };
}

#undef KOR_INSTRUCTION_ENUM

// Has no row in the table, so instruction_index gives -1 for it. Code that walks a record has to
// test for this marker before it looks a word up, or the normal end of a record would pass for an
// unknown code.
inline constexpr uint16_t kEndItem = 0xFFFE;     // ends every record
// In the record {2, 0xFFFF} the length 2 counts itself, so this is the one word left, standing
// where the first item would be. The value means the end only in that place: as the operand of
// clause 508 the same 0xFFFF stands for the selected area.
inline constexpr uint16_t kEndProgram = 0xFFFF;  // word 1 of the end-of-program record
// The same number as item::kBlock but written out separately, so a change to one has to be made to
// the other. The length word after it does not count the mark: a block holding one Integer literal
// is 10, 4, 5, value, 0xFFFE, where L = 4 covers four words and the block takes L + 1 = 5.
inline constexpr uint16_t kBlockMark = 10;       // first word of every expression block
// Also the base of the statement table: an opcode's entry is code - kFirstOpcode, so OutputList
// (69) has entry 0 and DoProcedure (117) has entry 48.
inline constexpr int kFirstOpcode = op::kOutputList;
// Tied to a named row and not to the end of the list. A row 199 added to the statements would stay
// outside the range, and statement_name would return null for it, until this constant is moved on
// as well.
inline constexpr int kLastOpcode = op::kNoOperation198;
// Both ends belong to the range, hence the + 1: 198 - 69 + 1 = 130. Handler tables indexed by code
// - kFirstOpcode need this many entries, with 129 as the last index.
inline constexpr int kStatementCount = kLastOpcode - kFirstOpcode + 1;
// Is 68, directly below the first opcode, so the two ranges meet without a gap. A code up to this
// limit can still lack a meaning, such as 11 or 17, so a range test alone does not prove that an
// item exists.
inline constexpr int kLastExpressionItem = item::kJump;
// Is 500, which leaves 199 to 499 free between the statements and the clauses. A word in that gap
// belongs to neither range and has no row.
inline constexpr int kFirstClause = clause::kNoOpTrap;

// Offsets from a generic comparison (31..36) to its typed forms.
inline constexpr int kCharComparison = item::kCharGreater - item::kGreater;
// Comes to 55 - 31 = 24, so LessEqual 34 becomes DateLessEqual 58. One offset fits all six
// comparisons only because each group lists them in the same order: greater, less, greater or
// equal, less or equal, equal, not equal. Reordering one group would silently pick a different
// comparison, since the compile-time checks look at ascending codes and not at this pairing.
inline constexpr int kDateComparison = item::kDateGreater - item::kGreater;
// Comes to 61 - 31 = 30, so Equal 35 becomes NumEqual 65. It may be added only to a generic code
// from 31 to 36; adding it to a code that is already typed, such as CharGreater 49, gives 79,
// which is a statement opcode.
inline constexpr int kNumComparison = item::kNumGreater - item::kGreater;

// Tells which of the three lists a row came from. The name alone cannot tell, because NoOpTrap
// occurs in all three, and every_opcode_listed uses the kind to make sure that a number in the
// opcode range really belongs to a statement.
enum class InstructionKind : uint8_t { Expression, Statement, Clause };

// A plain aggregate filled by position, so the order of the fields must match the three row macros
// below. The pointers refer to string literals, which live as long as the program; nothing is
// owned and nothing has to be freed.
struct Instruction {
  // The search key of the table. It must rise strictly from row to row across the joins of the
  // lists too, where 68 is followed by 69 and 198 by 500.
  uint16_t code;
  // Set by the row macro and not worked out from the code, so a row put into the wrong list
  // carries the wrong kind even if its number looks right.
  InstructionKind kind;
  // Decides how far a reader of a record moves to reach the next code: InlineDouble takes its own
  // word plus four, five in all. Text and Block have no fixed size: the text AB with its NUL is
  // three bytes, padded to two words, and a block gives its own length. A wrong shape would make
  // an operand be read as a code.
  Operands operands;
  // Made from the list entry by the preprocessor, so it follows a renamed constant by itself. It
  // identifies a row only together with the kind.
  const char* name;       // the name in code, without its k
  // Several opcodes share a text, so it cannot be turned back into a code: 82 and 84 both show
  // CLEAR screen, 113 and 155 both show USE. Rows of the other two kinds hold null, which must be
  // tested before the text is printed.
  const char* statement;  // statements: the name shown in messages; else null
  // Free text for a reader; no lookup or check in this header depends on its wording.
  const char* meaning;
};

// The shape column is a bare word such as Word, which becomes Operands::Word here, so a misspelt
// shape stops the build. The comma at the end of the row lets the three expansions follow one
// another in a single initialiser.
#define KOR_ITEM_ROW(code, name, shape, meaning) \
  {code, InstructionKind::Expression, Operands::shape, #name, nullptr, meaning},
// The third column of this list is the display text, not a shape, and for that reason the operands
// are fixed as None. A statement that was to carry operand words would need another column in the
// list, not just a changed entry.
#define KOR_STATEMENT_ROW(code, name, statement, meaning) \
  {code, InstructionKind::Statement, Operands::None, #name, statement, meaning},
// Differs from the expression row only in the kind. None here means that no words follow the code,
// not that the clause has no input: FileDbf has this shape and takes its text from the value
// stack.
#define KOR_CLAUSE_ROW(code, name, shape, meaning) \
  {code, InstructionKind::Clause, Operands::shape, #name, nullptr, meaning},

// Every instruction in ascending order of code.
inline constexpr Instruction kInstructions[] = {
    KOR_EXPRESSION_ITEMS(KOR_ITEM_ROW) KOR_STATEMENTS(KOR_STATEMENT_ROW) KOR_CLAUSES(KOR_CLAUSE_ROW)};

#undef KOR_ITEM_ROW
#undef KOR_STATEMENT_ROW
#undef KOR_CLAUSE_ROW

// Taken from the array itself, so it follows the lists: 62 expression items, 130 statements and 49
// clauses give 241 rows. Kept as an int to match the signed indices of the search and its -1
// result.
inline constexpr int kInstructionCount = sizeof kInstructions / sizeof kInstructions[0];

// The index of the row of code in kInstructions, or -1 for a code without a
// meaning.
constexpr int instruction_index(uint16_t code) {
  // The search range is half open: lo is the first row still possible and hi is one past the last,
  // so the start is 0 and 241. An empty range is lo == hi.
  int lo = 0, hi = kInstructionCount;
  // On each pass a row with the wanted code, if there is one, lies in lo up to but not including
  // hi. Each pass removes at least the middle row, so the loop ends, after at most eight passes
  // for 241 rows.
  while (lo < hi) {
    // Rounds down, so mid is below hi whenever lo is, and the access to the table stays within
    // bounds. The sum stays under twice the row count and cannot overflow an int.
    int mid = (lo + hi) / 2;
    // For code 69 the rows tried are 120 (code 127), 60 (67), 90 (97), 75 (82), 68 (75), 64 (71)
    // and 62, which matches. The row index is not the code: the gaps among the expression codes
    // put opcode 69 at row 62.
    if (kInstructions[mid].code == code) return mid;
    // A code that is too small rules out its own row as well, hence mid + 1. In the other case hi
    // = mid already leaves that row out, because hi is exclusive. Setting lo to mid instead could
    // repeat the same middle row without end.
    if (kInstructions[mid].code < code)
      lo = mid + 1;
    else
      hi = mid;
  }
  // Reached when the range is empty. For code 11 it closes in between row 9 (code 10) and row 10
  // (code 14) and stops with lo = hi = 10. The unlisted codes within the ranges, the gap from 199
  // to 499 and both end markers all finish here.
  return -1;
}

// The row of code, or null for a code without a meaning.
inline const Instruction* find_instruction(uint16_t code) {
  // Kept signed so that the -1 of a missing code can be told from row 0, which is a real row, the
  // one for Symbol.
  int k = instruction_index(code);
  // Points into the constant table itself, so the result stays valid for the whole run and must
  // not be deleted. The table is an inline variable, so the same code gives the same address in
  // all source files that include this header.
  return k < 0 ? nullptr : &kInstructions[k];
}

// Evaluated at compile time over the joined table, so it covers the order inside each list and
// also the order in which the three lists are placed one after another.
constexpr bool instructions_in_order() {
  // Starts at 1 because each row is compared with the one before it. Using >= also rejects equal
  // neighbours, so a code entered twice fails here just like a code out of order; with duplicates
  // the search would return whichever row it met first.
  for (int k = 1; k < kInstructionCount; ++k)
    if (kInstructions[k - 1].code >= kInstructions[k].code) return false;
  // Strict order between neighbours carries over to the whole table, so each code has at most one
  // row.
  return true;
}
// Goes through the opcode numbers and not through the rows, since a gap in the numbering can only
// be noticed by asking for the number that is absent.
constexpr bool every_opcode_listed() {
  // The last opcode is included, so 69 to 198 gives 130 lookups.
  for (int code = kFirstOpcode; code <= kLastOpcode; ++code) {
    // The counter is an int while the lookup takes a uint16_t; the cast loses nothing, as the
    // values end at 198.
    int k = instruction_index(static_cast<uint16_t>(code));
    // The test for a missing row has to come first: it keeps -1 from being used as an index, which
    // would be an error in a constant expression. The test of the kind catches a number from this
    // range that was entered in the expression or clause list.
    if (k < 0 || kInstructions[k].kind != InstructionKind::Statement) return false;
  }
  // Once this holds, a lookup for an opcode from 69 to 198 cannot give -1, and statement_name
  // depends on that.
  return true;
}
// A build with rows out of order stops here instead of producing a program in which some codes are
// not found. The check below needs this one, because it finds its rows with the same search.
static_assert(instructions_in_order(), "the lookup needs the rows in ascending order of code");
// The literal 130 pins the size of the range on purpose: changing the first or last opcode fails
// the build until the number is changed too. Extending the statements therefore means a new row, a
// new kLastOpcode and a new count here.
static_assert(kStatementCount == 130 && every_opcode_listed(),
              "one row for each entry of the statement table");

// The statement name of opcode (69..198) shown in messages, or null.
inline const char* statement_name(int opcode) {
  // Tested on the int before it is narrowed. Without this, 65605 would be cut to 69 by the cast
  // and return the name of the output list, and a negative number could likewise turn into a valid
  // opcode.
  if (opcode < kFirstOpcode || opcode > kLastOpcode) return nullptr;
  // The index is used without a test for -1 because the compile-time check has proved a statement
  // row for each opcode let through above. Opcode 117, for example, is at row 110 and gives DO.
  return kInstructions[instruction_index(static_cast<uint16_t>(opcode))].statement;
}

}  // namespace kor::interp
