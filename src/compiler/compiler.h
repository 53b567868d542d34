// The compiler: source text to a program file.
//
// Choices the run-time system leaves to the compiler, written down once:
// - Every statement record starts with the routine-name clause (the name as
//   a pool string, item 9, then clause 527) and the line-number clause 528.
// - Structured statements (IF, DO WHILE, DO CASE, FOR, EXIT, LOOP) are built
//   from the jump items 67 and 68 with the target pushed as an Integer.
// - The main code ends with a RETURN and the end-of-program record (a called
//   program file running off its end goes back to its caller); routines follow it,
//   each closed by a RETURN (a FUNCTION by RETURN .T.).  RETURN in the main
//   code is followed by a jump to the end-of-program record.
// - All routines have kind 0 in the procedure directory.
// - Arguments of DO ... WITH and of user-defined function calls: a variable
//   (or a whole array) standing alone goes by reference (item 3), as does
//   @name; any other argument, (x) included, is an expression passed by
//   value.
// - An element assignment checks with clause 530 that the variable holds an
//   array (a reference to it, then 530) before its own reference.
// - Every call (DO, a user-defined function) carries clause 529 with the
//   number of arguments it passes, before the routine's entry; PARAMETERS
//   names its parameters in the order written, each taking the argument at
//   its position.
// - ? and ?? items: column, width and decimals as Integers (-1, 0, -1 when
//   absent), then the item as an expression block; the flag word carries the
//   number of items (see kSetOptionNames in compile_tables.cpp for SET).
// - REPORT FORM and LABEL FORM: the layout file is read when the program is
//   compiled and its definition written into the code.  The definitions
//   follow the last record of the code, behind an end-of-program record of
//   their own, so that the statement loop never reaches them; word 0 of each
//   holds its length in words.  The statement: its clauses in the order
//   written (NEXT/RECORD n by clause 511, FOR by 567, WHILE by 571, HEADING
//   into text buffer A by 519, TO FILE into file name 1 by 552), the scope
//   kind by 510 (ALL when none is written, WHILE when only WHILE is), the
//   definition's position as an Integer, the flag word, the opcode.  The
//   layouts of both definitions are drawn in form_statements.cpp.
// - Work-area statements (table_statements.cpp) always emit the scope kind
//   (clause 510); without a scope word it is ALL for LIST, COUNT, SUM,
//   AVERAGE, LOCATE, SCAN and FILL, and the current record for REPLACE,
//   DELETE, RECALL and DISPLAY, turned into ALL by a FOR and into WHILE by a
//   WHILE.  FOR and WHILE are clauses 567 and 571.  "IN x" takes an area
//   letter or number only and becomes clause 508.
// - USE: the name (clause 550), ALIAS as a string (526), opcode 155; each
//   INDEX name follows in a record of its own (551, opcode 152), then a
//   record of opcode 79.  USE alone is opcode 113.
// - GO: flag word 1 TOP, 2 BOTTOM, else 0 with the record number in the
//   long register (518); SKIP: the count (1 when none) in the long register.
// - APPEND: flag word 1 for BLANK; INSERT: bit 0 BLANK, bit 1 BEFORE.
// - REPLACE and FILL: the pairs through clause 565; DELETE flag word 1,
//   RECALL 0; COUNT, SUM, AVERAGE: variables by 569 (created), expressions
//   by 566.  LIST/DISPLAY: items by 566, flag word bit 0 DISPLAY, bit 1
//   OFF, bit 2 TO PRINTER; STRUCTURE is opcode 128 with bit 0 for DISPLAY.
// - SET RELATION TO expr INTO area: the expression as a block, the area
//   by clause 564; flag word 1 for TO KEY (by key), else 0 (by key for a
//   Character value, by record number for a number).  SET FILTER never asks
//   for a starting key.
// - SCAN: a LOCATE record with the clauses, a loop while FOUND(), and a
//   CONTINUE record before the jump back.
// - FILL a WITH expr [STARTING n] [scope]: ON form 44 (flag word 44), n by
//   clause 506.
// - CREATE new FROM structure: file name 2 the structure table, file name 1
//   the new one (opcode 97).
// - Index statements (table_statements.cpp): an index name of a list (USE
//   ... INDEX, SET INDEX TO) ends at a comma as well as a blank.  SET INDEX
//   TO a, b: one record per name (551, opcode 152), then a record of opcode
//   79; SET INDEX TO alone and CLOSE INDEX: opcode 160.  SET ORDER TO n: n
//   in the long register (518; 0 when none), opcode 171.  SEEK expr: the
//   value on the stack, opcode 80; FIND text: the rest of the line (quotes
//   dropped) as a string, opcode 80.  INDEX ON key TO name [UNIQUE] [FOR
//   cond]: the file (551), the key's source text as a string (526), the FOR
//   condition's source text into text buffer B (517), flag word bit 0
//   UNIQUE, bit 2 FOR given; opcode 143.  SORT TO name ON f1 [/A/D/C], f2
//   ... [scope]: the file (550), the field names joined by commas as a
//   string (526), the scope clauses, flag word bit 0 for any /D; opcode 111.
//   REINDEX 161, PACK 89, ZAP 116.
// - Moving records (copy_statements.cpp): COPY TO / APPEND FROM name with
//   the file (552 with SDF or DELIMITED, else 550), the FIELDS names joined
//   as "A,B," into text buffer B (517), the WITH character as the second
//   word, flag word bit 0 SDF, bit 1 DELIMITED, bit 2 WITH BLANK, the scope
//   clauses (ALL by default); opcodes 124 and 125 (COPY TO a text file, a
//   table), 135 and 145 (APPEND FROM).  TOTAL ON key TO name: the key as the
//   one expression (566), opcode 167.  JOIN WITH alias TO name [FOR c]
//   [FIELDS ...]: the alias (564), the file (550), FOR (567), the names
//   (517), opcode 132.  UPDATE ON key FROM alias REPLACE f WITH e, ...
//   [RANDOM]: the key's name (519), the alias (564), the pairs (565), flag
//   word 1 RANDOM, opcode 131.  COPY RECORD TO alias: the alias (564),
//   opcode 127.  MERGE template TO name-expression [scope]: the template
//   (552), the expression (566), the scope clauses, opcode 108.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kor::compiler {

struct CompileError : std::runtime_error {
  int line;
  std::string file;  // the procedure file the line is in; empty for the source itself
  CompileError(int l, const std::string& message, std::string f = {})
      : std::runtime_error(message), line(l), file(std::move(f)) {}
};

// Reads the procedure file that SET PROCEDURE TO names (as written, with
// ".PRG" added when it has no extension); nothing when there is none.
using ProcedureFileReader = std::function<std::optional<std::string>(const std::string& file_name)>;

// Reads the report or label layout file that REPORT FORM or LABEL FORM
// names (upper case, ".FRM" or ".LBL" added when it has no extension);
// nothing when there is none.
using LayoutFileReader = std::function<std::optional<std::vector<uint8_t>>(const std::string& file_name)>;

// Compiles source text; throws CompileError.  program_name is the routine
// name of the main code (the file name without directory and extension).
// The procedures and functions of the files named by SET PROCEDURE TO are
// compiled into the same program file.
std::vector<uint8_t> compile_program(const std::string& source, const std::string& program_name,
                                     const ProcedureFileReader& read_procedure_file = nullptr,
                                     const LayoutFileReader& read_layout = nullptr);

}  // namespace kor::compiler
