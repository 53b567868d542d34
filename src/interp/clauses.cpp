/*
 * Executes the clause items of a statement record, which gather a statement's operands in the
 * shared registers g_clauses before its handler runs. run_clause takes operands either from the
 * words after the item or from the value stack, and hands back the position of the next item.
 * Variable references are resolved to records by pop_variable_reference, and most file names are
 * built by pop_file_name. Items depend on the registers and stack contents left by earlier ones,
 * so their order in the record matters. Bad code or operands leave through raise_error, which does
 * not come back.
 */
#include "interp/clauses.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "expr/dll_functions.h"
#include "expr/macro.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/program.h"
#include "interp/table_lookup.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "win/file_names.h"

namespace kor::interp {

namespace {

// Limits the value before the cast, because converting a double outside the int32_t range is
// undefined. The fraction is cut toward zero: 2.9 gives 2, -2.9 gives -2, and 3e9 gives
// 2147483647. NaN fails both comparisons, so it needs its own test first.
int32_t to_long(double d) {
  if (std::isnan(d)) raise_error(44);  // no number at all: only a damaged program pushes one
  if (d >= 2147483647.0) return 2147483647;
  if (d <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(d);
}

// Copies at most room - 1 characters and the NUL; longer texts are cut.
void copy_text(char* dst, size_t room, const char* src) {
  // strnlen stops at room - 1, so a long source is not scanned to its end. room must be at least
  // 1; with 12, up to 11 characters are kept.
  size_t n = strnlen(src, room - 1);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// Pops a stored expression (kind 10, else error 72).
const uint16_t* pop_block() {
  Value v = pop_raw();
  if (v.kind != kExpression) raise_error(kWrongOperandKind);
  return v.block;
}

// Used in rotation by kNameOfText, each holding 11 characters and the NUL. The fifth such clause
// after a given one overwrites its buffer, so at most five names exist at a time.
char g_name_buffers[5][12];
int g_next_name_buffer = 0;

}  // namespace

void reset_clause_buffers() {
  for (auto& b : g_name_buffers) b[0] = '\0';
  g_next_name_buffer = 0;
}

VariableRecord* pop_variable_reference(bool create, int err, bool take_element) {
  Value v = pop_raw();
  VariableRecord* rec = nullptr;
  if (v.kind == kSymbolRef) {
    ProgramImage* p = g_program.get();
    uint16_t index = static_cast<uint16_t>(v.i);
    // The last row of the symbol table is not accepted as a reference: with 10 rows, indexes 0 to
    // 8 pass.
    if (!p || index >= p->symbols.size() - 1) raise_error(kCorruptCode);
    SymbolEntry& row = p->symbols[index];
    rec = resolve_symbol(row, index);
    if (!rec) {
      if (!create) raise_variable_error(&row, nullptr, 1, kNoSuchVariable);
      rec = create_memory_variable(&row, index, row.name);
    }
  } else if (v.kind == kNameRef) {
    rec = resolve_name(v.str);
    if (!rec) {
      if (!create) raise_variable_error(nullptr, nullptr, 2, kNoSuchVariable);
      rec = create_memory_variable(nullptr, -1, v.str);
    }
  } else {
    raise_error(err);
  }
  while (rec->kind == kPointer && rec->target) rec = rec->target;
  // Taken only after by-reference parameters were followed, so an array passed by reference yields
  // its element as well. A pointer without a target is returned as it is.
  if (rec->kind == kArray && take_element) rec = take_array_element(rec);
  return rec;
}

// The name is built and checked in a local buffer, so out keeps its old content when an error is
// raised. out needs room for 70 bytes, the 69 characters allowed plus the NUL.
void pop_file_name(char* out, int kind, const char* ext) {
  const char* text = pop_as_text();
  char built[kor::win::kFileNameBufferSize];
  int err = kor::win::build_file_name(built, kor::win::default_directory(kind), ext, text,
                                      static_cast<int>(std::strlen(text)));
  if (err) raise_error(err);
  if (std::strlen(built) > 69) raise_error(kBadPath);
  std::strcpy(out, built);
}

const uint16_t* run_clause(uint16_t code, const uint16_t* ip, const uint16_t* end) {
  ClauseRegisters& cr = g_clauses;
  // Reads one operand word and advances ip itself, so the return at the end already points past
  // the operands. The bound check keeps a damaged record from reading beyond its end.
  auto operand = [&]() -> uint16_t {
    if (ip >= end) raise_error(kCorruptCode);
    return *ip++;
  };
  switch (code) {
    case clause::kNoOpTrap:
    case clause::kNoOpTrapAlias: no_op_trap(); break;
    case clause::kKindWord: cr.kind_word = static_cast<int16_t>(operand()); break;
    case clause::kPopSecondWord: cr.second_word = pop_integer(); break;
    case clause::kPopVariable: {
      // Resolved before the list is cleared, so a failing reference leaves the former list in
      // place.
      VariableRecord* rec = pop_variable_reference(false, kCorruptCode);
      cr.variable_list.clear();
      cr.variable_list.push_back(rec);
      break;
    }
    case clause::kTargetArea: {
      uint16_t a = operand();
      // 0xFFFF stands for the selected area; the range check follows the substitution and covers
      // both cases.
      cr.target_area = a == 0xFFFF ? cr.selected_area : a;
      if (cr.target_area > 26) raise_error(kCorruptCode);
      // The names of this statement are looked up in the other area.
      if (cr.target_area != cr.selected_area) forget_cached_record(nullptr);
      break;
    }
    case clause::kSecondArea:
      cr.second_area = operand();
      if (cr.second_area > 26) raise_error(kCorruptCode);
      break;
    case clause::kScopeKind: cr.scope_kind = operand(); break;
    case clause::kPopScopeNumber: cr.scope_number = to_long(pop_number()); break;
    case clause::kThirdArea: {
      uint16_t a = operand();
      // Here 0xFFFF means area 12, not the selected area as in kTargetArea.
      cr.third_area = a == 0xFFFF ? 12 : a;
      if (cr.third_area > 26) raise_error(kCorruptCode);
      break;
    }
    // Pushes the record exactly as found: unlike pop_variable_reference, it neither follows a
    // pointer to its target nor takes an array element, and a missing variable is always an error.
    case clause::kPointer: {
      Value v = pop_raw();
      VariableRecord* rec = nullptr;
      if (v.kind == kSymbolRef) {
        ProgramImage* p = g_program.get();
        uint16_t index = static_cast<uint16_t>(v.i);
        if (!p || index >= p->symbols.size() - 1) raise_error(kCorruptCode);
        rec = resolve_symbol(p->symbols[index], index);
        if (!rec) raise_variable_error(&p->symbols[index], nullptr, 1, kNoSuchVariable);
      } else if (v.kind == kNameRef) {
        rec = resolve_name(v.str);
        if (!rec) raise_variable_error(nullptr, nullptr, 2, kNoSuchVariable);
      } else {
        raise_error(kCorruptCode);
      }
      push_pointer(rec);
      break;
    }
    case clause::kPopFlag: cr.flag_word = pop_integer(); break;
    case clause::kCallDll: kor::expr::call_declared_library_function(); break;
    case clause::kTextB: copy_text(cr.text_b, sizeof cr.text_b, pop_as_text()); break;
    case clause::kPopLong: cr.long_value = to_long(pop_number()); break;
    case clause::kTextA: {
      // The kind word is kept across the pop, so evaluating the text cannot change what an earlier
      // kKindWord stored.
      int16_t kind = cr.kind_word;
      copy_text(cr.text_a, sizeof cr.text_a, pop_as_text());
      cr.kind_word = kind;
      break;
    }
    case clause::kPopText: cr.text = pop_as_text(); break;
    case clause::kClearVariables: cr.variable_list.clear(); break;
    case clause::kPopNumber: cr.number = pop_number(); break;
    case clause::kPopSecondNumber: cr.second_number = pop_number(); break;
    case clause::kPopString: cr.string = pop_string(); break;
    case clause::kRoutineName: {
      take_routine_name(pop_string());
      break;
    }
    case clause::kLineNumber: g_interp.line_number = operand(); break;
    case clause::kArgumentCount: g_call_argument_count = operand(); break;
    case clause::kArrayCheck: {
      // Before an element is read or assigned: the variable referenced must hold an
      // Array (a by-reference parameter is followed to its variable).  Macro code
      // names the variable by its text.
      Value v = pop_raw();
      if (v.kind == kNameRef) {
        VariableRecord* rec = v.str ? resolve_name(v.str) : nullptr;
        if (!rec) raise_variable_error(nullptr, nullptr, 2, kNoSuchVariable);
        // The guard ends the walk after 64 hops, so pointers that form a ring cannot hang the run;
        // the record is then still a pointer and raises kNotAnArray.
        for (int guard = 0; rec->kind == kPointer && rec->target && guard < 64; ++guard) rec = rec->target;
        if (rec->kind != kArray) raise_variable_error(nullptr, rec, 2, kNotAnArray);
        break;
      }
      ProgramImage* p = g_program.get();
      uint16_t index = static_cast<uint16_t>(v.i);
      if (v.kind != kSymbolRef || !p || index >= p->symbols.size() - 1) raise_error(kCorruptCode);
      SymbolEntry& row = p->symbols[index];
      VariableRecord* rec = resolve_symbol(row, index);
      if (!rec) raise_variable_error(&row, nullptr, 1, kNoSuchVariable);
      for (int guard = 0; rec->kind == kPointer && rec->target && guard < 64; ++guard) rec = rec->target;
      if (rec->kind != kArray) raise_variable_error(&row, nullptr, 1, kNotAnArray);
      break;
    }
    case clause::kFileDbf: pop_file_name(cr.file_name_1, 0, ".DBF"); break;
    // Goes to the second register, so a statement can hold a table name and an index name
    // together.
    case clause::kFileNdx: pop_file_name(cr.file_name_2, 1, ".NDX"); break;
    case clause::kFileTxt: pop_file_name(cr.file_name_1, 2, ".TXT"); break;
    case clause::kFileMem: pop_file_name(cr.file_name_1, 3, ".MEM"); break;
    // No directory or extension is added, and a name too long for the register is cut instead of
    // raising kBadPath.
    case clause::kFileAsIs: copy_text(cr.file_name_1, sizeof cr.file_name_1, pop_string()); break;
    case clause::kFileDat: pop_file_name(cr.file_name_1, 5, ".DAT"); break;
    case clause::kFileAny: pop_file_name(cr.file_name_1, 7, nullptr); break;
    case clause::kFileFrm: pop_file_name(cr.file_name_1, 3, ".FRM"); break;
    case clause::kAlias:
    case clause::kAliasTarget: {
      // An alias, area letter or number naming a work area.
      const char* s = pop_string();
      char name[16];
      size_t n = 0;
      // Keeps at most 15 characters in upper case, then drops trailing blanks, so "cust  " is
      // looked up as "CUST". The cast matters because toupper is undefined for negative char
      // values.
      for (; s[n] && n < sizeof name - 1; ++n) name[n] = static_cast<char>(std::toupper((unsigned char)s[n]));
      while (n > 0 && name[n - 1] == ' ') --n;
      name[n] = '\0';
      int area = area_of_name(name);
      if (area < 0) raise_error(kNoSuchAlias);
      if (code == clause::kAlias) {
        cr.second_area = area;
      } else {
        cr.target_area = area;
        if (cr.target_area != cr.selected_area) forget_cached_record(nullptr);
      }
      break;
    }
    // Each pair lies on the stack with its variable below its expression, and the last pair is
    // popped first. Pushing v1 e1 v2 e2 therefore gives the lists v2 v1 and e2 e1, still matched
    // by index. The registers are replaced only once all pairs have resolved.
    case clause::kAssignPairs: {
      uint16_t n = operand();
      std::vector<const uint16_t*> exprs;
      std::vector<VariableRecord*> vars;
      for (uint16_t k = 0; k < n; ++k) {
        exprs.push_back(pop_block());
        // A whole array stays one (the array fill of form 44).
        vars.push_back(pop_variable_reference(false, kWrongOperandKind, false));
      }
      cr.expression_list = std::move(exprs);
      cr.variable_list = std::move(vars);
      break;
    }
    case clause::kExpressions: {
      uint16_t n = operand();
      if (n > stack_depth()) raise_error(kCorruptCode);
      cr.expression_list.assign(n, nullptr);
      // Filled from the back because the last expression pushed is popped first; the list ends up
      // in push order.
      for (int k = n - 1; k >= 0; --k) cr.expression_list[k] = pop_block();
      break;
    }
    case clause::kCondition:
    case clause::kSecondCondition: {
      // The condition is not run here; only its address in the program code is stored, for later
      // evaluation. Its length word counts itself and the body but not the mark: with length 5 the
      // block takes 6 words, and the next item starts at block + 6.
      const uint16_t* block = ip;
      if (ip >= end || *ip != kBlockMark) raise_error(kWrongOperandKind);
      if (ip + 1 >= end) raise_error(kCorruptCode);
      uint16_t l = ip[1];
      if (l < 2 || ip + 1 + l > end) raise_error(kCorruptCode);
      if (code == clause::kCondition)
        cr.condition = block;
      else
        cr.second_condition = block;
      ip = block + 1 + l;
      break;
    }
    case clause::kVariables:
    case clause::kCreateVars: {
      uint16_t n = operand();
      if (n > stack_depth()) raise_error(kCorruptCode);
      cr.variable_list.assign(n, nullptr);
      // Filled from the back to restore push order, as for kExpressions. An error part way leaves
      // null entries in the list.
      for (int k = n - 1; k >= 0; --k)
        cr.variable_list[k] = pop_variable_reference(code == clause::kCreateVars, kWrongOperandKind);
      break;
    }
    case clause::kCopyName: copy_text(cr.file_name_2, 70, cr.file_name_1); break;
    case clause::kNameOfText: {
      const char* s = pop_string();
      char* buf = g_name_buffers[g_next_name_buffer];
      // The turn moves on at once, so the next kNameOfText gets another buffer. The text is cut to
      // 11 characters before trailing blanks are removed.
      g_next_name_buffer = (g_next_name_buffer + 1) % 5;
      copy_text(buf, 12, s);
      size_t n = std::strlen(buf);
      while (n > 0 && buf[n - 1] == ' ') buf[--n] = '\0';
      push_name_ref(buf);
      break;
    }
    case clause::kClearCondition: cr.condition = nullptr; break;
    case clause::kMacro: kor::expr::run_macro(pop_string()); break;
    case clause::kOutputVariables: {
      // With a flag other than 0, the current variable list is appended to the output list, so
      // several clauses can add up; flag 0 empties it. Variables past 128 are dropped without an
      // error: 126 held and 3 more give 128. The flag word then carries the total count.
      if (cr.flag_word != 0) {
        for (VariableRecord* rec : cr.variable_list) {
          if (!rec) continue;
          if (rec->kind > 16 && rec->kind != kNoValue) raise_error(kWrongOutputKind);
          if (cr.output_list.size() >= 128) break;
          cr.output_list.push_back(rec);
        }
        cr.flag_word = static_cast<int16_t>(cr.output_list.size());
      } else {
        cr.output_list.clear();
      }
      break;
    }
    case clause::kUserFunction: invoke_user_function(); break;
    case clause::kDoTarget: {
      uint16_t entry = resolve_do_target(static_cast<uint16_t>(cr.kind_word));
      if (entry == 0) {
        // A program file of that name: run it instead of the rest of the record.
        run_program_file();
        // Null tells the caller to abandon this record, since ip still points into the program
        // that was replaced.
        return nullptr;
      }
      // The stack Integer is signed, so an entry above 32767 is pushed as a negative number (40000
      // as -25536) and must be cast back to uint16_t when read.
      push_integer(static_cast<int16_t>(entry));
      break;
    }
    default: break;  // the unused clause codes do nothing
  }
  return ip;
}

}  // namespace kor::interp
