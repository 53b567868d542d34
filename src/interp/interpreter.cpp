#include "interp/interpreter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "expr/function_dispatch.h"
#include "expr/function_ids.h"
#include "interp/clauses.h"
#include "interp/errors.h"
#include "interp/memvar_statements.h"
#include "interp/operators.h"
#include "interp/program.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "win/invariant.h"

static_assert(std::endian::native == std::endian::little, "code words and inline texts are read in place");

namespace kor::interp {

InterpreterState g_interp;
ClauseRegisters g_clauses;
ProcedureFrame g_frames[kMaxProcedureFrames];
int g_frame_depth = 0;
StatementHandler g_statement_table[kStatementCount];
int64_t g_statement_budget = -1;
int g_call_argument_count = -1;

void set_statement_handler(int opcode, StatementHandler h) {
  KOR_ASSERT(opcode >= kFirstOpcode && opcode <= kLastOpcode && h);
  g_statement_table[opcode - kFirstOpcode] = h;
}

namespace {

// Reads the operand words of the item at ip; every read stays inside the
// record (corrupt code otherwise).
//
// Item codes are checked against the end of the record; operand words are
// read without a check, because every buffer that code runs from carries
// kCodePadding spare words after its end: an item whose operands run past
// the record is caught at the next item code.
struct Cursor {
  const uint16_t* ip;
  const uint16_t* end;  // one past the last word of the record
  uint16_t item() {
    if (ip >= end) raise_error(kCorruptCode);
    return *ip++;
  }
  uint16_t word() {
    KOR_ASSERT(ip < end + kCodePadding);  // at most 4 operand words follow an item code
    return *ip++;
  }
  // An inline NUL-terminated text padded to whole words.
  const char* text() {
    if (ip >= end) raise_error(kCorruptCode);
    const char* s = reinterpret_cast<const char*>(ip);
    size_t room = static_cast<size_t>(end - ip) * 2;
    const void* nul = std::memchr(s, 0, room);
    if (!nul) raise_error(kCorruptCode);
    size_t n = static_cast<const char*>(nul) - s + 1;
    ip += (n + 1) / 2;
    return s;
  }
};

const char* pool_text(uint16_t offset) {
  if (offset >= g_view.pool_size) raise_error(kCorruptCode);
  return g_view.pool + offset;
}

double pool_double(uint16_t offset) {
  if (size_t(offset) + 8 > g_view.pool_size) raise_error(kCorruptCode);
  double d;
  std::memcpy(&d, g_view.pool + offset, 8);
  return d;
}

const char* copy_to_temp(const char* s) {
  char* t = new_string_temp();
  std::strncpy(t, s, kMaxText);
  t[kMaxText] = '\0';
  return t;
}

// Copies at most room - 1 characters and the NUL, without padding.
void copy_bounded(char* dst, const char* src, size_t room) {
  size_t n = strnlen(src, room - 1);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// Copies the name at src, a text of the program's constant pool, into dst
// (room for max characters and the NUL); returns its length.  Eight bytes
// at a time while they lie inside the pool.
[[gnu::always_inline]] inline size_t copy_pool_name(char* dst, const char* src, size_t max) {
  const char* const pool_end = g_view.pool + g_view.pool_size;
  size_t n = 0;
  while (n + 8 <= max && src + n + 8 <= pool_end) {
    uint64_t w;
    std::memcpy(&w, src + n, 8);
    const uint64_t zero = (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
    std::memcpy(dst + n, &w, 8);
    if (zero) {
      n += static_cast<size_t>(std::countr_zero(zero)) / 8;
      dst[n] = '\0';
      return n;
    }
    n += 8;
  }
  for (; n < max && src[n]; ++n) dst[n] = src[n];
  dst[n] = '\0';
  return n;
}

[[gnu::noinline]] void take_pool_routine_name(const char* s) {
  g_interp.routine_length =
      static_cast<int>(copy_pool_name(g_interp.routine_name, s, sizeof g_interp.routine_name - 1));
  g_interp.routine_source = s;
  g_interp.routine_pending = nullptr;
}

// s is a text of the program's constant pool.
inline void set_routine_name(const char* s) {
  if (s != g_interp.routine_source) take_pool_routine_name(s);
}

// The same for the name of a decoded record's head, whose length (at most
// 120) the decoding worked out: copied in only when it is read.
[[gnu::always_inline]] inline void set_head_routine_name(const char* s, uint16_t length) {
  if (s == g_interp.routine_source) return;
  g_interp.routine_source = s;
  g_interp.routine_pending = s;
  g_interp.routine_length = length;
}

[[gnu::always_inline]] inline void push_row_value(SymbolEntry& row, uint16_t index) {
  VariableRecord* rec = row.cached;
  if (!rec) rec = resolve_symbol(row, index);
  if (!rec) raise_variable_error(&row, nullptr, 1, kNoSuchVariable);
  // Numbers of memory variables, the most frequent operands, directly.
  if (rec->area == kMemoryArea) {
    if (rec->kind == kNumeric) {
      InterpreterState& st = g_interp;
      if (rec->width > st.width) st.width = rec->width;
      if (rec->decimals > st.decimals) st.decimals = rec->decimals;
      push_number(rec->v.num);
      return;
    }
    if (rec->kind == kInteger) {
      push_integer(rec->v.i);
      return;
    }
    // A by-reference parameter standing for a memory variable's number.
    if (rec->kind == kPointer && rec->target) {
      const VariableRecord* t = rec->target;
      if (t->area == kMemoryArea && t->kind == kNumeric) {
        InterpreterState& st = g_interp;
        if (t->width > st.width) st.width = t->width;
        if (t->decimals > st.decimals) st.decimals = t->decimals;
        push_number(t->v.num);
        return;
      }
      if (t->area == kMemoryArea && t->kind == kInteger) {
        push_integer(t->v.i);
        return;
      }
    }
  }
  push_record_value(rec, &row, 0);
}

// Texts that a record's in-place reads pushed (pointing into a variable,
// neither a temporary nor a constant) are copied into temporaries.
void copy_variable_texts() {
  const char* const pool = g_view.pool;
  for (int k = 0; k < g_stack.top; ++k) {
    Value& v = g_stack.slots[k];
    if (v.kind != kCharacter || !v.str || is_string_temp(v.str)) continue;
    if (pool && v.str >= pool && v.str < pool + g_view.pool_size) continue;
    v.str = copy_to_temp(v.str);
  }
}

// A read of a record with in-place reads that is not a Character memory
// variable: a stored expression or a parameter standing for one runs code
// that may assign the variables already read.
[[gnu::noinline]] void push_symbol_detached(SymbolEntry& row, uint16_t index) {
  const VariableRecord* rec = row.cached;
  if (!rec || rec->area != kMemoryArea ||
      (rec->kind != kInteger && rec->kind != kNumeric && rec->kind != kLogical && rec->kind != kDate))
    copy_variable_texts();
  push_row_value(row, index);
}

void push_symbol_value(uint16_t index) {
  if (index >= g_view.symbol_count) raise_error(kCorruptCode);
  push_row_value(g_view.symbols[index], index);
}

void jump_to(uint16_t target) {
  if (!g_view.code_base || g_view.code_base + target >= g_view.code_end) raise_error(kCorruptCode);
  g_interp.next_statement = g_view.code_base + target;
}

uint16_t pop_jump_word() {
  Value v = pop_raw();
  if (v.kind != kInteger && v.kind != kLogical) raise_error(kBadJump);
  return static_cast<uint16_t>(v.i);
}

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
DecodedCode g_decoded;

bool is_number_constant(const DecodedStep& d) {
  return d.kind == DecodedStep::kInteger || d.kind == DecodedStep::kDouble;
}

void take_constant(DecodedStep& fused, const DecodedStep& d) {
  fused.constant = d.kind == DecodedStep::kInteger ? kInteger : kNumeric;
  fused.k = d.kind == DecodedStep::kInteger ? static_cast<int16_t>(d.word) : d.number;
}

bool is_comparison(uint16_t code) {
  return (code >= item::kGreater && code <= item::kNotEqual) ||
         (code >= item::kNumGreater && code <= item::kNumNotEqual);
}

inline constexpr size_t kNoLeafCall = ~size_t{0};

// The number of arguments when the steps from j are a call of a user
// routine whose arguments are references and number constants: the
// arguments, their count, the entry, and the DO or the function call.
size_t leaf_call_arguments(const std::vector<DecodedStep>& steps, size_t j) {
  size_t n = 0;
  while (j + n < steps.size() && n < 8 &&
         (steps[j + n].kind == DecodedStep::kRef || is_number_constant(steps[j + n])))
    ++n;
  if (j + n + 2 >= steps.size()) return kNoLeafCall;
  const DecodedStep* c = &steps[j + n];
  if (c[0].kind != DecodedStep::kArgumentCount || c[0].word != n || c[1].kind != DecodedStep::kInteger)
    return kNoLeafCall;
  if (c[2].kind == DecodedStep::kUserFunction ||
      (c[2].kind == DecodedStep::kStatement && c[2].word == op::kDoProcedure))
    return n;
  return kNoLeafCall;
}

// Puts a fused step before each run of steps that it can stand for.
void fuse_steps(std::vector<DecodedStep>& steps) {
  for (size_t j = 0; j + 1 < steps.size(); ++j) {
    const DecodedStep* s = &steps[j];
    if (j + 4 < steps.size() && s[0].kind == DecodedStep::kRef && s[1].kind == DecodedStep::kSymbol &&
        s[1].word == s[0].word && is_number_constant(s[2]) && s[3].kind == DecodedStep::kOperator &&
        (s[3].word == item::kAdd || s[3].word == item::kPlus || s[3].word == item::kSubtract ||
         s[3].word == item::kMinus) &&
        s[4].kind == DecodedStep::kLastStatement && s[4].word == op::kAssign) {
      DecodedStep fused = s[1];
      fused.kind = DecodedStep::kAddToSelf;
      fused.target = s[3].word;
      take_constant(fused, s[2]);
      steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(j), fused);
      j += 5;
      continue;
    }
    if (s[0].kind == DecodedStep::kRef && s[1].kind == DecodedStep::kStatement &&
        s[1].word == op::kParameters) {
      DecodedStep fused = s[0];
      fused.kind = DecodedStep::kParameters;
      steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(j), fused);
      j += 2;
      continue;
    }
    if (s[0].kind == DecodedStep::kOperator &&
        (s[0].word == item::kAdd || s[0].word == item::kPlus || s[0].word == item::kSubtract ||
         s[0].word == item::kMinus || s[0].word == item::kMultiply) &&
        s[1].kind == DecodedStep::kLastStatement && s[1].word == op::kAssign) {
      DecodedStep fused = s[0];
      fused.kind = DecodedStep::kOperatorAssign;
      steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(j), fused);
      j += 2;
      continue;
    }
    if (j + 4 < steps.size() && s[0].kind == DecodedStep::kRef && s[1].kind == DecodedStep::kSymbol &&
        s[1].word == s[0].word && s[2].kind == DecodedStep::kSymbol && s[3].kind == DecodedStep::kOperator &&
        (s[3].word == item::kAdd || s[3].word == item::kPlus || s[3].word == item::kSubtract ||
         s[3].word == item::kMinus) &&
        s[4].kind == DecodedStep::kLastStatement && s[4].word == op::kAssign) {
      DecodedStep fused = s[1];
      fused.kind = DecodedStep::kAddVariable;
      fused.target = s[3].word;
      steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(j), fused);
      j += 3;  // the operator and the assignment may still take their own fused step
      continue;
    }
    if (s[0].kind == DecodedStep::kInteger && s[1].kind == DecodedStep::kJump &&
        g_view.code_base + s[0].word < g_view.code_end) {
      DecodedStep fused = s[0];
      fused.kind = DecodedStep::kJumpTo;
      steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(j), fused);
      j += 2;
      continue;
    }
    if (size_t n = leaf_call_arguments(steps, j); n != kNoLeafCall) {
      DecodedStep fused = s[0];
      fused.kind = DecodedStep::kLeafCall;
      fused.word = steps[j + n + 1].word;
      fused.target = static_cast<uint16_t>(n);
      fused.constant = steps[j + n + 2].kind == DecodedStep::kUserFunction ? 1 : 0;
      steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(j), fused);
      j += n + 3;
      continue;
    }
    if (j + 4 < steps.size() && s[0].kind == DecodedStep::kInteger && s[1].kind == DecodedStep::kSymbol &&
        is_number_constant(s[2]) && s[3].kind == DecodedStep::kOperator && is_comparison(s[3].word) &&
        s[4].kind == DecodedStep::kJumpIfFalse) {
      DecodedStep fused = s[1];
      fused.kind = DecodedStep::kCompareAndJump;
      fused.constant = 0;
      take_constant(fused, s[2]);
      fused.target = s[0].word;
      fused.word = s[3].word;
      fused.row = s[1].row;
      steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(j), fused);
      j += 5;
      continue;
    }
  }
}

// Built-in functions that only compute their result from their arguments:
// they assign no variable and run no program code.
bool is_pure_function(uint16_t id) {
  namespace fn = kor::expr::fn;
  switch (id) {
    case fn::kUpper:
    case fn::kLower:
    case fn::kRtrim:
    case fn::kLtrim:
    case fn::kAlltrim:
    case fn::kStr:
    case fn::kSubstr:
    case fn::kLeft:
    case fn::kRight:
    case fn::kLen:
    case fn::kAt:
    case fn::kVal:
    case fn::kInt:
    case fn::kAbs:
    case fn::kMod:
    case fn::kChr:
    case fn::kAsc:
    case fn::kSpace:
    case fn::kReplicate: return true;
    default: return false;
  }
}

// A record that pushes, computes with operators and pure functions and ends
// with an assignment or a conditional jump cannot change a variable while the texts it has read
// are on the stack: nothing runs between the reads and the assignment but
// the record's own steps (reading a variable that holds a stored expression
// runs code: that read first copies the texts already pushed, see
// push_symbol_detached).  Its reads of Character variables take the
// variable's text in place.
void mark_text_reads(std::vector<DecodedStep>& steps) {
  bool has_read = false;
  for (size_t j = 1; j < steps.size(); ++j) {
    const DecodedStep& d = steps[j];
    switch (d.kind) {
      case DecodedStep::kSymbol: has_read = true; break;
      case DecodedStep::kLine:
      case DecodedStep::kRef:
      case DecodedStep::kInteger:
      case DecodedStep::kLogical:
      case DecodedStep::kDouble:
      case DecodedStep::kString:
      case DecodedStep::kRoutine:
      case DecodedStep::kOperator:
      case DecodedStep::kFlagWord:
      case DecodedStep::kSecondWord:
      case DecodedStep::kAddToSelf:
      case DecodedStep::kAddVariable:
      case DecodedStep::kOperatorAssign: break;
      case DecodedStep::kCall:
        if (!is_pure_function(d.word)) return;
        break;
      case DecodedStep::kCompareAndJump: break;
      case DecodedStep::kJumpIfFalse:
        // IF, DO WHILE: the condition is all the record computes.
        if (j + 1 != steps.size() || !has_read) return;
        for (DecodedStep& s : steps)
          if (s.kind == DecodedStep::kSymbol) s.kind = DecodedStep::kSymbolText;
        return;
      case DecodedStep::kLastStatement:
        if (d.word != op::kAssign || j + 1 != steps.size()) return;
        if (!has_read) return;
        for (DecodedStep& s : steps)
          if (s.kind == DecodedStep::kSymbol) s.kind = DecodedStep::kSymbolText;
        steps[j].target = 1;  // the assignment copies the value first
        return;
      default: return;
    }
  }
}

const DecodedStep* decode_record(const uint16_t* rec, uint16_t length) {
  const uint16_t* const end = rec + length;
  std::vector<DecodedStep> steps;
  steps.reserve(length);
  auto add = [&](DecodedStep::Kind kind, uint16_t word = 0) -> DecodedStep& {
    DecodedStep& d = steps.emplace_back();
    d.kind = kind;
    d.word = word;
    d.text = nullptr;
    return d;
  };
  // The head: where the next record starts.
  add(DecodedStep::kEnd).resume = end;
  steps[0].name = nullptr;
  const uint16_t* ip = rec + 1;
  if (length >= 7 && rec[1] == item::kPoolString && rec[3] == clause::kRoutineName &&
      rec[4] == clause::kLineNumber && rec[2] < g_view.pool_size) {
    const char* name = g_view.pool + rec[2];
    steps[0].name = name;
    steps[0].word = rec[5];
    // What copying the name would take of it (see copy_pool_name).
    uint16_t n = 0;
    while (n < sizeof g_interp.routine_name - 1 && name[n]) ++n;
    steps[0].target = n;
    ip = rec + 6;
  }
  for (;;) {
    // Operand words are read as the item loop reads them: the record's
    // padding lies behind its end, and the item after them is checked.
    if (ip >= end) break;
    const uint16_t code = *ip;
    const uint16_t w = ip[1];
    if (code == kEndItem) {
      add(DecodedStep::kEnd);
      goto done;
    }
    const Instruction* in = find_instruction(code);
    if (!in) break;
    if (in->kind == InstructionKind::Statement) {
      add(code <= op::kAssign ? DecodedStep::kLastStatement : DecodedStep::kStatement, code);
      if (code <= op::kAssign) goto done;
      ++ip;
      continue;
    }
    if (in->kind == InstructionKind::Clause) {
      if (code == clause::kLineNumber) {
        add(DecodedStep::kLine, w);
        ip += 2;
        continue;
      }
      if (code == clause::kFiller) {
        ++ip;
        continue;
      }
      if (code == clause::kArgumentCount && ip + 2 <= end) {
        add(DecodedStep::kArgumentCount, w);
        ip += 2;
        continue;
      }
      if (code == clause::kUserFunction) {
        add(DecodedStep::kUserFunction);
        ++ip;
        continue;
      }
      break;
    }
    switch (code) {
      case item::kSymbol:
        if (w >= g_view.symbol_count) goto resume;
        add(DecodedStep::kSymbol, w).row = &g_view.symbols[w];
        break;
      case item::kRef: add(DecodedStep::kRef, w); break;
      case item::kInteger: add(DecodedStep::kInteger, w); break;
      case item::kLogical: add(DecodedStep::kLogical, w); break;
      case item::kPoolDouble: {
        if (size_t(w) + 8 > g_view.pool_size) goto resume;
        double d;
        std::memcpy(&d, g_view.pool + w, 8);
        add(DecodedStep::kDouble).number = d;
        break;
      }
      case item::kPoolString:
        if (w >= g_view.pool_size) goto resume;
        if (ip + 2 < end && ip[2] == clause::kRoutineName) {
          add(DecodedStep::kRoutine).text = g_view.pool + w;
          ++ip;
        } else {
          add(DecodedStep::kString).text = g_view.pool + w;
        }
        break;
      case item::kCall: add(DecodedStep::kCall, w); break;
      case item::kNoOpTrap: add(DecodedStep::kNoOpTrap); break;
      case item::kFlagWord: add(DecodedStep::kFlagWord, w); break;
      case item::kSecondWord: add(DecodedStep::kSecondWord, w); break;
      case item::kJumpIfFalse: add(DecodedStep::kJumpIfFalse); goto done;
      case item::kJump: add(DecodedStep::kJump); goto done;
      default:
        if (in->operands != Operands::None || code < item::kSubtract || code > item::kNumNotEqual)
          goto resume;
        add(DecodedStep::kOperator, code);
        break;
    }
    ip += in->operands == Operands::Word ? 2 : 1;
  }
resume:
  add(DecodedStep::kResume).resume = ip;
done:
  fuse_steps(steps);
  mark_text_reads(steps);
  auto storage = std::make_unique<DecodedStep[]>(steps.size());
  std::copy(steps.begin(), steps.end(), storage.get());
  const DecodedStep* first = storage.get();
  g_decoded.records.push_back(std::move(storage));
  return first;
}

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

}  // namespace

void take_routine_name(const char* s) {
  if (s >= g_view.pool && s < g_view.pool + g_view.pool_size) {
    set_routine_name(s);
    return;
  }
  // A text elsewhere (a string temporary) may hold another name next time
  // at the same address: copied every time, and nothing remembered.
  copy_bounded(g_interp.routine_name, s, sizeof g_interp.routine_name);
  g_interp.routine_source = nullptr;
  g_interp.routine_pending = nullptr;
}

void copy_pending_routine_name() {
  const char* s = g_interp.routine_pending;
  if (!s) return;
  const auto n = static_cast<size_t>(g_interp.routine_length);
  std::memcpy(g_interp.routine_name, s, n);
  g_interp.routine_name[n] = '\0';
  g_interp.routine_pending = nullptr;
}

void forget_decoded_code() {
  g_decoded.retired = std::move(g_decoded.records);
  g_decoded.records.clear();
  g_decoded.at.clear();
  g_decoded.leaf_at.clear();
  g_decoded.leaves.clear();
  g_decoded.base = nullptr;
}

namespace {

// The steps that the statement loop and a leaf routine's run share.

// A read marked as one of a record's own text reads (kSymbolText).
[[gnu::always_inline]] inline void push_text_read(const DecodedStep& d) {
  const VariableRecord* v = d.row->cached;
  if (v && v->area == kMemoryArea) {
    if (v->kind == kCharacter && v->text.size() <= size_t(kMaxText)) {
      push_string(v->text.c_str());
      return;
    }
    // A number, or a by-reference parameter standing for one: no code runs.
    if (v->kind == kNumeric || v->kind == kInteger ||
        (v->kind == kPointer && v->target && v->target->area == kMemoryArea &&
         (v->target->kind == kNumeric || v->target->kind == kInteger))) {
      push_row_value(*d.row, d.word);
      return;
    }
  }
  push_symbol_detached(*d.row, d.word);
}

[[gnu::always_inline]] inline void operator_step(uint16_t code) {
  if (run_fast_operator(code) || run_operator(code)) return;
  raise_error(kCorruptCode);
}

[[gnu::always_inline]] inline void call_step(uint16_t id) {
  if (id == kor::expr::fn::kMod && run_inline_mod()) return;
  kor::expr::call_function(id);
}

// kAddToSelf: what the steps after it do when x is a memory variable that
// keeps its kind.  True when it did the whole record.
[[gnu::always_inline]] inline bool add_to_self(const DecodedStep& d) {
  InterpreterState& st = g_interp;
  VariableRecord* v = d.row->cached;
  if (!v || v->area != kMemoryArea || g_stack.top + 3 > kStackCapacity) return false;
  const bool add = d.target == item::kAdd || d.target == item::kPlus;
  if (v->kind == kInteger && d.constant == kInteger) {
    const int32_t k = static_cast<int32_t>(d.k);
    const int32_t x = add ? v->v.i + k : v->v.i - k;
    if (x < -32768 || x > 32767) return false;  // becomes Numeric
    v->v.i = static_cast<int16_t>(x);
  } else if (v->kind == kNumeric) {
    if (v->width > st.width) st.width = v->width;
    if (v->decimals > st.decimals) st.decimals = v->decimals;
    const double a = v->v.num, b = d.k;
    v->v.num = add ? a + b : a == b ? 0.0 : a - b;
    v->decimals = static_cast<uint8_t>(st.decimals >= 0 ? st.decimals : set_value(kSetDecimals));
  } else {
    return false;
  }
  v->flags |= kFlagChanged;
  if (g_result_kind == -1) g_result_kind = kNumeric;
  return true;
}

// kAddVariable: what the steps after it do when x and y are memory
// variables holding numbers and x keeps its kind.  True when it did the
// whole record.
[[gnu::always_inline]] inline bool add_variable(const DecodedStep& d) {
  InterpreterState& st = g_interp;
  VariableRecord* v = d.row->cached;
  const VariableRecord* w = (&d)[3].row->cached;
  if (!v || !w || v->area != kMemoryArea || w->area != kMemoryArea || g_stack.top + 3 > kStackCapacity)
    return false;
  const bool add = d.target == item::kAdd || d.target == item::kPlus;
  if (v->kind == kInteger && w->kind == kInteger) {
    const int32_t x = add ? int32_t{v->v.i} + w->v.i : int32_t{v->v.i} - w->v.i;
    if (x < -32768 || x > 32767) return false;  // becomes Numeric
    v->v.i = static_cast<int16_t>(x);
  } else if (v->kind == kNumeric && (w->kind == kNumeric || w->kind == kInteger)) {
    // The reads' figures, as pushing x and then y takes them.
    if (v->width > st.width) st.width = v->width;
    if (v->decimals > st.decimals) st.decimals = v->decimals;
    double b;
    if (w->kind == kNumeric) {
      if (w->width > st.width) st.width = w->width;
      if (w->decimals > st.decimals) st.decimals = w->decimals;
      b = w->v.num;
    } else {
      b = w->v.i;
    }
    const double a = v->v.num;
    v->v.num = add ? a + b : a == b ? 0.0 : a - b;
    v->decimals = static_cast<uint8_t>(st.decimals >= 0 ? st.decimals : set_value(kSetDecimals));
  } else {
    return false;
  }
  v->flags |= kFlagChanged;
  if (g_result_kind == -1) g_result_kind = kNumeric;
  return true;
}

// kOperatorAssign: what the operator and the assignment after it do for two
// numbers stored into a memory variable of the result's kind.  True when it
// did the whole record.
[[gnu::always_inline]] inline bool operator_assign(const DecodedStep& d) {
  InterpreterState& st = g_interp;
  const int top = g_stack.top;
  if (top < 3 || g_clauses.flag_word > 1) return false;
  const Value& ref = g_stack.slots[top - 3];
  const Value& l = g_stack.slots[top - 2];
  const Value& r = g_stack.slots[top - 1];
  if (ref.kind != kSymbolRef || static_cast<uint16_t>(ref.i) >= g_view.symbol_count) return false;
  VariableRecord* v = g_view.symbols[static_cast<uint16_t>(ref.i)].cached;
  if (!v || v->area != kMemoryArea) return false;
  const bool add = d.word == item::kAdd || d.word == item::kPlus;
  if (l.kind == kInteger && r.kind == kInteger) {
    if (d.word == item::kMultiply || v->kind != kInteger) return false;
    const int32_t x = add ? int32_t{l.i} + r.i : int32_t{l.i} - r.i;
    if (x < -32768 || x > 32767) return false;  // becomes Numeric
    v->v.i = static_cast<int16_t>(x);
  } else {
    if (v->kind != kNumeric || (l.kind != kInteger && l.kind != kNumeric) ||
        (r.kind != kInteger && r.kind != kNumeric))
      return false;
    const double a = l.kind == kInteger ? l.i : l.num, b = r.kind == kInteger ? r.i : r.num;
    v->v.num = d.word == item::kMultiply ? a * b : add ? a + b : a == b ? 0.0 : a - b;
    v->decimals = static_cast<uint8_t>(st.decimals >= 0 ? st.decimals : set_value(kSetDecimals));
  }
  v->flags |= kFlagChanged;
  if (g_result_kind == -1) g_result_kind = kNumeric;
  g_stack.top = top - 3;
  return true;
}

// kLastStatement: the output list or the assignment that ends the record.
[[gnu::always_inline]] inline HandlerResult last_statement(const DecodedStep& d) {
  const StatementHandler h = g_statement_table[d.word - kFirstOpcode];
  if (d.word == op::kAssign && h == &assignment_statement && assign_number_quick()) return kHandlerNext;
  // The value may be a variable's own text: making the target can move the
  // variables (a squeeze of the area).
  if (d.target && g_stack.top > 0) {
    Value& value = g_stack.slots[g_stack.top - 1];
    if (value.kind == kCharacter && !is_string_temp(value.str)) copy_variable_texts();
  }
  return h();
}

}  // namespace

namespace {
int leaf_call(const DecodedStep& d);
}  // namespace

void run_statements() {
  // A leaf routine runs no statement loop of its own (a stored expression
  // read as a variable would): it is given up and run with a frame.
  if (g_leaf_running) [[unlikely]]
    abandon_leaf_routine();
  InterpreterState& st = g_interp;
  for (;;) {
    // Head of the loop: a new record.
    const uint16_t* rec = st.next_statement;
    const DecodedStep* d = nullptr;
    Cursor c;
    if (!st.single_record) {
      g_clauses.target_area = g_clauses.selected_area;
      g_clauses.condition = nullptr;
      // A string popped by an earlier record (an ALIAS, a key text) is not
      // this record's.
      g_clauses.string = nullptr;
      // A record of the program's code, decoded once: its length was
      // checked then.
      if (rec >= g_view.code_base && rec < g_view.code_end && st.limit == g_view.code_end &&
          (d = decoded_record(rec)) != nullptr) [[likely]] {
        st.width = 0;
        st.decimals = -1;
        st.current_statement = rec;
        if (g_statement_budget >= 0 && g_statement_budget-- == 0) throw StatementBudgetSpent{};
        st.next_statement = d->resume;
        g_result_kind = -1;
        g_clauses.flag_word = 0;
        g_clauses.second_word = 0;
        if (d->name) {
          set_head_routine_name(d->name, d->target);
          st.line_number = d->word;
        }
        goto decoded;
      }
    }
    {
      st.width = 0;
      st.decimals = -1;
      st.current_statement = rec;
      if (!rec || rec + 2 > st.limit) return;  // ran off the end of the code
      uint16_t length = rec[0];
      if (length == 2 && rec[1] == kEndProgram) return;
      if (g_statement_budget >= 0 && g_statement_budget-- == 0) throw StatementBudgetSpent{};
      if (length < 2 || rec + length > st.limit) {
        // Without a valid length there is no next record to go on with: after
        // the error the run ends instead of meeting this record again.
        st.next_statement = nullptr;
        raise_error(kCorruptCode);
      }
      st.next_statement = rec + length;
      g_result_kind = -1;
      g_clauses.flag_word = 0;
      g_clauses.second_word = 0;

      c = Cursor{rec + 1, rec + length};
      // Nearly every record starts with its routine name and line number
      // ("9 name 527 528 line"): taken here in one step.
      if (length >= 7 && rec[1] == item::kPoolString && rec[3] == clause::kRoutineName &&
          rec[4] == clause::kLineNumber) {
        set_routine_name(pool_text(rec[2]));
        st.line_number = rec[5];
        c.ip = rec + 6;
      }
      goto items;
    }
  decoded:
    for (++d;; ++d) {
      switch (d->kind) {
        case DecodedStep::kLine: st.line_number = d->word; continue;
        case DecodedStep::kSymbol: push_row_value(*d->row, d->word); continue;
        case DecodedStep::kSymbolText: push_text_read(*d); continue;
        case DecodedStep::kRef: {
          Value& e = new_stack_entry();
          e.kind = kSymbolRef;
          e.num = 0;
          e.i = static_cast<int16_t>(d->word);
          continue;
        }
        case DecodedStep::kInteger: push_integer(static_cast<int16_t>(d->word)); continue;
        case DecodedStep::kLogical: push_logical(d->word != 0); continue;
        case DecodedStep::kDouble: push_number(d->number); continue;
        case DecodedStep::kString: push_string(d->text); continue;
        case DecodedStep::kRoutine: set_routine_name(d->text); continue;
        case DecodedStep::kOperator: operator_step(d->word); continue;
        case DecodedStep::kCall: call_step(d->word); continue;
        case DecodedStep::kNoOpTrap: no_op_trap(); continue;
        case DecodedStep::kFlagWord: g_clauses.flag_word = static_cast<int16_t>(d->word); continue;
        case DecodedStep::kSecondWord: g_clauses.second_word = static_cast<int16_t>(d->word); continue;
        case DecodedStep::kJumpIfFalse: {
          Value cond = pop_raw();
          if (cond.kind != kLogical && cond.kind != kInteger) raise_error(kBadJump);
          uint16_t target = pop_jump_word();
          if (cond.i == 0) jump_to(target);
          goto next_record;
        }
        case DecodedStep::kJump: jump_to(pop_jump_word()); goto next_record;
        case DecodedStep::kStatement: {
          HandlerResult r = g_statement_table[d->word - kFirstOpcode]();
          if (r >= 0) continue;
          if (r == kHandlerLeave) return;
          goto next_record;
        }
        case DecodedStep::kLastStatement:
          if (last_statement(*d) == kHandlerLeave) return;
          goto next_record;
        case DecodedStep::kEnd:
          if (st.single_record) return;
          goto next_record;
        case DecodedStep::kResume:
          c.ip = d->resume;
          c.end = rec + rec[0];
          goto items;
        case DecodedStep::kAddToSelf:
          if (add_to_self(*d)) goto next_record;
          continue;
        case DecodedStep::kCompareAndJump: {
          VariableRecord* v = d->row->cached;
          if (!v || v->area != kMemoryArea || (v->kind != kInteger && v->kind != kNumeric) ||
              g_stack.top + 3 > kStackCapacity)
            continue;
          double a;
          if (v->kind == kNumeric) {
            if (v->width > st.width) st.width = v->width;
            if (v->decimals > st.decimals) st.decimals = v->decimals;
            a = v->v.num;
          } else {
            a = v->v.i;
          }
          const double b = d->k;
          bool holds;
          switch (d->word) {
            case item::kGreater:
            case item::kNumGreater: holds = a > b; break;
            case item::kLess:
            case item::kNumLess: holds = a < b; break;
            case item::kGreaterEqual:
            case item::kNumGreaterEqual: holds = a >= b; break;
            case item::kLessEqual:
            case item::kNumLessEqual: holds = a <= b; break;
            case item::kEqual:
            case item::kNumEqual: holds = a == b; break;
            default: holds = a != b; break;
          }
          g_result_kind = kLogical;
          if (!holds) jump_to(d->target);
          goto next_record;
        }
        case DecodedStep::kOperatorAssign:
          if (operator_assign(*d)) goto next_record;
          continue;
        case DecodedStep::kParameters:
          // The reference and the statement after it, without the stack.
          if (g_stack.top >= kStackCapacity) continue;
          bind_parameter(d->word);
          d += 2;
          continue;
        case DecodedStep::kArgumentCount: g_call_argument_count = d->word; continue;
        case DecodedStep::kUserFunction: invoke_user_function(); continue;
        case DecodedStep::kAddVariable:
          if (add_variable(*d)) goto next_record;
          continue;
        case DecodedStep::kJumpTo:
          // What pushing the target and the jump do, with room on the stack.
          if (g_stack.top >= kStackCapacity) continue;
          st.next_statement = g_view.code_base + d->word;
          goto next_record;
        case DecodedStep::kLeafCall:
          switch (leaf_call(*d)) {
            case 1: d += d->target + 3; continue;  // on after the call
            case 2: goto next_record;              // a DO ends its record
            default: continue;
          }
        default: __builtin_unreachable();  // every step has one of the kinds above
      }
    }
  items:
    for (;;) {
      uint16_t code = c.item();
      if (code == kEndItem) {
        if (st.single_record) return;
        break;
      }
      if (code <= op::kAssign) {
        switch (code) {
          case item::kSymbol: push_symbol_value(c.word()); continue;
          case item::kName: {
            const char* name = c.text();
            VariableRecord* r = resolve_name(name);
            if (!r) raise_variable_error(nullptr, nullptr, 2, kNoSuchVariable);
            push_record_value(r, nullptr, 0);
            continue;
          }
          case item::kRef: push_symbol_ref(c.word()); continue;
          case item::kInteger: push_integer(static_cast<int16_t>(c.word())); continue;
          case item::kLogical: push_logical(c.word() != 0); continue;
          case item::kDate: {
            uint32_t lo = c.word();
            uint32_t hi = c.word();
            push_date(static_cast<int32_t>(lo | (hi << 16)));
            g_result_kind = kDate;
            continue;
          }
          case item::kPoolDouble: push_number(pool_double(c.word())); continue;
          case item::kPoolString: {
            const char* text = pool_text(c.word());
            if (c.ip < c.end && *c.ip == clause::kRoutineName) {
              // The routine-name clause that starts nearly every record.
              ++c.ip;
              set_routine_name(text);
              continue;
            }
            push_string(text);
            continue;
          }
          case item::kBlock: {
            // An inline expression block: word 10, length L, items, 0xFFFE.
            const uint16_t* block = c.ip;
            if (c.word() != kBlockMark) raise_error(kCorruptCode);
            uint16_t l = c.word();
            if (l < 2 || block + 1 + l > c.end || block[l] != kEndItem) raise_error(kCorruptCode);
            push_expression(block);
            c.ip = block + 1 + l;
            continue;
          }
          case item::kInlineString: push_string(copy_to_temp(c.text())); continue;
          case item::kNameRef: push_name_ref(copy_to_temp(c.text())); continue;
          case item::kPoolPicture: {
            Value v;
            v.kind = kPicture;
            v.picture = const_cast<char*>(pool_text(c.word()));
            push_value(v);
            continue;
          }
          case item::kInlineDouble: {
            uint16_t w[4] = {c.word(), c.word(), c.word(), c.word()};
            double d;
            std::memcpy(&d, w, 8);
            push_number(d);
            continue;
          }
          case item::kCall: {
            uint16_t id = c.word();
            if (id == kor::expr::fn::kMod && run_inline_mod()) continue;
            kor::expr::call_function(id);
            continue;
          }
          case item::kNoOpTrap: no_op_trap(); continue;
          case item::kFlagWord: g_clauses.flag_word = static_cast<int16_t>(c.word()); continue;
          case item::kSecondWord: g_clauses.second_word = static_cast<int16_t>(c.word()); continue;
          case item::kJumpIfFalse: {
            Value cond = pop_raw();
            if (cond.kind != kLogical && cond.kind != kInteger) raise_error(kBadJump);
            uint16_t target = pop_jump_word();
            if (cond.i == 0) jump_to(target);
            goto next_record;
          }
          case item::kJump: jump_to(pop_jump_word()); goto next_record;
          case op::kOutputList:
          case op::kAssign: {
            HandlerResult r = g_statement_table[code - kFirstOpcode]();
            if (r == kHandlerLeave) return;
            goto next_record;
          }
          default:
            if (run_fast_operator(code) || run_operator(code)) continue;
            raise_error(kCorruptCode);
        }
      }
      if (code <= kLastOpcode) {
        HandlerResult r = g_statement_table[code - kFirstOpcode]();
        if (r >= 0) continue;
        if (r == kHandlerLeave) return;
        goto next_record;
      }
      if (code < kFirstClause) raise_error(kCorruptCode);
      if (code == clause::kLineNumber) {
        st.line_number = c.word();
        continue;
      }
      if (code == clause::kFiller) continue;  // a clause that does nothing (filler left by the compiler)
      {
        if (c.ip > c.end) raise_error(kCorruptCode);
        const uint16_t* resume = run_clause(code, c.ip, c.end);
        if (!resume) goto next_record;  // a program file was started
        c.ip = resume;
      }
    }
  next_record:;
  }
}

namespace {
// A new procedure frame for the routine at entry; function_call: its value
// goes back on the stack.
[[gnu::always_inline]] inline void open_frame(uint16_t entry, bool function_call) {
  if (g_frame_depth >= kMaxProcedureFrames) raise_error(kTooManyProcedures);
  const ProgramImage* p = g_program.get();
  if (!p || p->code_base() + entry >= p->code_end()) raise_error(kCorruptCode);
  // The arguments are checked before the frame is taken: a frame is never
  // left half filled.
  const CallArguments arguments = take_call_arguments();
  ProcedureFrame& f = g_frames[g_frame_depth++];
  f.arguments = arguments;
  f.function_call = function_call;
  f.return_address = g_interp.next_statement;
  f.calling_statement = g_interp.current_statement;
  f.variable_mark = g_memory.count();
  f.nesting = g_interp.nesting_counter++;
  f.caller_run_state = g_interp.run_state;
  const char* source = g_interp.routine_source;
  if (source && source >= g_view.pool && source < g_view.pool + g_view.pool_size) {
    f.caller_source = source;  // the pool outlives the frame
    f.caller_length = g_interp.routine_length;
  } else {
    f.caller_source = nullptr;
    copy_bounded(f.caller_routine, current_routine_name(), sizeof f.caller_routine);
  }
  g_interp.next_statement = p->code_base() + entry;
}
}  // namespace

HandlerResult enter_procedure(uint16_t entry) {
  open_frame(entry, false);
  return kHandlerJumped;
}

CallArguments take_call_arguments() {
  CallArguments a;
  int n = g_call_argument_count;
  g_call_argument_count = -1;
  int depth = stack_depth();
  if (n > depth) raise_error(44);
  a.base = depth - (n > 0 ? n : 0);
  a.count = n;
  return a;
}

CallArguments* current_call_arguments() {
  if (g_frame_depth > 0) return &g_frames[g_frame_depth - 1].arguments;
  if (g_file_depth > 0) return &g_file_frames[g_file_depth - 1].arguments;
  return nullptr;
}

namespace {
// The stack depth the caller had before it pushed the arguments.
int call_floor(const CallArguments& a) {
  int floor = a.count < 0 ? a.base - a.taken : a.base;
  return floor < 0 ? 0 : floor;
}
}  // namespace

void drop_call_leftovers(const CallArguments& a) {
  int floor = call_floor(a);
  if (stack_depth() > floor) set_stack_depth(floor);
}

namespace {
void pop_one_frame() {
  KOR_ASSERT(g_frame_depth > 0);
  ProcedureFrame& f = g_frames[--g_frame_depth];
  if (f.function_call) {
    // The function's value is what its RETURN left on top; nothing else of
    // the call stays.  A routine that left nothing returns .T.
    const int floor = call_floor(f.arguments);
    if (g_stack.top > floor) {
      // The value moves down to where the arguments began.
      g_stack.slots[floor] = g_stack.slots[g_stack.top - 1];
      g_stack.top = floor + 1;
    } else {
      push_logical(true);
    }
  } else {
    drop_call_leftovers(f.arguments);
  }
  g_interp.next_statement = f.return_address;
  g_interp.current_statement = f.calling_statement;
  g_interp.run_state = f.caller_run_state;
  g_interp.nesting_counter--;
  g_memory.release_frame_variables(f.variable_mark);
  constexpr int kKept = sizeof f.caller_routine - 1;
  if (const char* source = f.caller_source; source && f.caller_length < kKept) {
    // The whole name: copied when it is asked for, and the caller's next
    // record need not copy it again.
    g_interp.routine_source = source;
    g_interp.routine_pending = source;
    g_interp.routine_length = f.caller_length;
  } else if (source) {
    // The name as the frame would have kept it, cut.
    copy_pool_name(g_interp.routine_name, source, kKept);
    g_interp.routine_source = nullptr;
    g_interp.routine_pending = nullptr;
  } else {
    copy_bounded(g_interp.routine_name, f.caller_routine, sizeof f.caller_routine);
    g_interp.routine_source = nullptr;
    g_interp.routine_pending = nullptr;
  }
}
}  // namespace

void detach_frames_from_program() {
  for (ProcedureFrame& f : g_frames) {
    if (!f.caller_source) continue;
    copy_bounded(f.caller_routine, f.caller_source, sizeof f.caller_routine);
    f.caller_source = nullptr;
  }
  copy_pending_routine_name();
  g_interp.routine_source = nullptr;
}

void return_from_procedure(int flag) {
  if (flag == 16) {
    if (g_frame_depth > 0) {
      while (g_frame_depth > 1) --g_frame_depth;
      pop_one_frame();
    }
    if (g_file_depth > 0) {
      g_file_depth = 1;
      return_to_caller_file();
    }
    return;
  }
  if (g_frame_depth > 0) {
    pop_one_frame();
  } else if (g_file_depth > 0) {
    return_to_caller_file();
  } else {
    g_interp.run_state = -1;
  }
}

void run_procedure_nested(uint16_t entry) {
  const SavedPosition saved;
  // The interrupted statement's line: errors met in the rest of its record
  // name it, not the procedure's last line.
  const int line_number = g_interp.line_number;
  const int depth = stack_depth();
  const int saved_argument_count = g_call_argument_count;
  g_call_argument_count = 0;  // a procedure run for an event gets no arguments
  enter_procedure(entry);
  g_call_argument_count = saved_argument_count;
  g_interp.run_state = 0;
  g_interp.single_record = false;
  g_interp.limit = g_program->code_end();
  run_statements();
  saved.restore();
  g_interp.line_number = line_number;
  set_stack_depth(depth);
}

bool g_leaf_running = false;

namespace {

struct LeafAbandoned {};

// The name as variables keep it: at most 10 characters, upper case.
void variable_name(char* dst, const char* src) {
  int n = 0;
  for (; src && src[n] && n < 10; ++n) {
    const char c = src[n];
    dst[n] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  dst[n] = '\0';
}

// What a pure function does to the stack: the arguments it pops (with the
// count pushed before it for those with optional arguments), or -1 when
// the count is not a constant of the record.
int pure_function_pops(uint16_t id, const DecodedStep& before) {
  namespace fn = kor::expr::fn;
  switch (id) {
    case fn::kStr:
    case fn::kSubstr: {
      if (before.kind != DecodedStep::kInteger) return -1;
      const int n = static_cast<int16_t>(before.word);
      const int required = id == fn::kStr ? 1 : 2;
      if (n < required || n > 3) return -1;
      return n + 1;
    }
    case fn::kLeft:
    case fn::kRight:
    case fn::kAt:
    case fn::kMod:
    case fn::kReplicate: return 2;
    default: return 1;
  }
}

// Whether the records of a routine from entry make a leaf routine, and its
// plan if they do.  The stack is followed through each step: no step may
// take a value the routine did not push (the arguments below stay as the
// call left them).
std::unique_ptr<LeafRoutine> plan_leaf_routine(const uint16_t* entry) {
  auto leaf = std::make_unique<LeafRoutine>();
  const DecodedStep* d = decoded_record(entry);
  if (!d) return nullptr;
  // PARAMETERS: the fused step, its reference and its statement, for each
  // formal.
  const DecodedStep* first = d;
  bool parameters = false;
  for (const DecodedStep* s = d + 1;; ++s) {
    if (s->kind == DecodedStep::kLine) continue;
    if (s->kind == DecodedStep::kEnd) break;
    if (s->kind != DecodedStep::kParameters || s[1].kind != DecodedStep::kRef ||
        s[2].kind != DecodedStep::kStatement || s[2].word != op::kParameters ||
        leaf->formals >= kMaxLeafFormals)
      return nullptr;
    const uint16_t f = s->word;
    if (f >= g_view.symbol_count) return nullptr;
    const SymbolEntry& row = g_view.symbols[f];
    if (row.alias || !(row.flags & 0x80) || !row.name) return nullptr;
    for (int k = 0; k < leaf->formals; ++k)
      if (leaf->formal_index[k] == f) return nullptr;
    leaf->formal_index[leaf->formals++] = f;
    parameters = true;
    s += 2;
  }
  char formal_names[kMaxLeafFormals][11];
  for (int k = 0; k < leaf->formals; ++k)
    variable_name(formal_names[k], g_view.symbols[leaf->formal_index[k]].name);
  auto formal_of = [&](uint16_t symbol) {
    for (int k = 0; k < leaf->formals; ++k)
      if (leaf->formal_index[k] == symbol) return k;
    return -1;
  };
  // A variable read that is not a formal must not be a formal's name.
  auto other_name_clashes = [&](uint16_t symbol) {
    char name[11];
    variable_name(name, g_view.symbols[symbol].name);
    for (int k = 0; k < leaf->formals; ++k)
      if (std::strcmp(name, formal_names[k]) == 0) return true;
    return false;
  };
  const uint16_t* rec = parameters ? first->resume : entry;
  leaf->records = parameters ? 1 : 0;
  int depth = 0;  // values the routine has pushed above the arguments
  int assignments = 0;
  for (;;) {
    if (leaf->body_count >= kMaxLeafRecords) return nullptr;
    if (rec < g_view.code_base || rec >= g_view.code_end) return nullptr;
    d = decoded_record(rec);
    if (!d) return nullptr;
    leaf->body[leaf->body_count++] = d;
    ++leaf->records;
    const int record_start = depth;
    bool returns = false, assigns = false;
    for (const DecodedStep* s = d + 1; !returns && !assigns; ++s) {
      switch (s->kind) {
        case DecodedStep::kLine:
        case DecodedStep::kAddToSelf:
        case DecodedStep::kOperatorAssign: break;  // the steps after them say what they do
        case DecodedStep::kSymbol:
        case DecodedStep::kSymbolText:
          if (formal_of(s->word) < 0 && other_name_clashes(s->word)) return nullptr;
          ++depth;
          break;
        case DecodedStep::kRef: {
          // Only as the target of the assignment that ends the record.
          const int k = formal_of(s->word);
          if (k < 0 || depth != record_start) return nullptr;
          leaf->assigned |= 1u << k;
          ++depth;
          break;
        }
        case DecodedStep::kInteger:
        case DecodedStep::kLogical:
        case DecodedStep::kDouble:
        case DecodedStep::kString: ++depth; break;
        case DecodedStep::kOperator:
          if (s->word == item::kNegate || s->word == item::kNot) {
            if (depth < record_start + 1) return nullptr;
          } else {
            if (depth < record_start + 2) return nullptr;
            --depth;
          }
          break;
        case DecodedStep::kCall: {
          if (!is_pure_function(s->word)) return nullptr;
          const int pops = pure_function_pops(s->word, s[-1]);
          if (pops < 0 || depth < record_start + pops) return nullptr;
          depth += 1 - pops;
          break;
        }
        case DecodedStep::kLastStatement:
          // The assignment of the value on top to the reference below it.
          if (s->word != op::kAssign || depth != record_start + 2) return nullptr;
          depth = record_start;
          assigns = true;
          break;
        case DecodedStep::kStatement:
          if (s->word != op::kReturn || s[1].kind != DecodedStep::kEnd) return nullptr;
          returns = true;
          break;
        default: return nullptr;
      }
    }
    if (assigns) {
      ++assignments;
      rec = d->resume;
      continue;
    }
    // The return: a bare RETURN after a single assignment leaves nothing
    // to fail once that assignment is made.
    leaf->ref_writes_safe =
        assignments == 0 || (assignments == 1 && leaf->body_count >= 2 && depth == 0 && record_start == 0);
    break;
  }
  for (int k = 0; k < leaf->formals; ++k) {
    VariableRecord& r = leaf->slots[k];
    std::memcpy(r.name, formal_names[k], sizeof r.name);
    r.owner = static_cast<int16_t>(leaf->formal_index[k]);
    leaf->formal_row[k] = &g_view.symbols[leaf->formal_index[k]];
    r.area = kMemoryArea;
    r.in_use = true;
  }
  return leaf;
}

const LeafRoutine* find_leaf_routine(uint16_t entry) {
  const ProgramImage* p = g_program.get();
  if (!p || p->code_base() != g_view.code_base || p->code_end() != g_view.code_end ||
      g_view.code_base + entry >= g_view.code_end)
    return nullptr;
  const uint16_t* rec = g_view.code_base + entry;
  if (!decoded_record(rec)) return nullptr;  // also starts the tables for this program
  int32_t& at = g_decoded.leaf_at[entry];
  if (at == 0) {
    std::unique_ptr<LeafRoutine> leaf = plan_leaf_routine(rec);
    if (leaf) {
      g_decoded.leaves.push_back(std::move(leaf));
      at = static_cast<int32_t>(g_decoded.leaves.size());
    } else {
      at = -1;
    }
  }
  return at > 0 ? g_decoded.leaves[static_cast<size_t>(at - 1)].get() : nullptr;
}

// Fills a formal's slot from its argument as PARAMETERS fills a new
// variable (bind_parameter): a Pointer to the variable a reference names, or
// the number.
[[gnu::always_inline]] inline void fill_slot(VariableRecord& r, VariableRecord* target, uint16_t kind,
                                             int16_t i, double num) {
  // A value of another kind that the last call assigned.
  if (r.kind != kPointer && r.kind != kInteger && r.kind != kNumeric) r.clear_value();
  r.flags = 0x03;
  r.target = target;
  if (target) {
    r.kind = kPointer;
    r.width = 0;
    r.decimals = 0;
    r.v.num = 0;
  } else if (kind == kInteger) {
    r.kind = kInteger;
    r.width = 17;
    r.decimals = 0;
    r.v.num = 0;
    r.v.i = i;
  } else {
    r.kind = kNumeric;
    r.width = 17;
    r.decimals = static_cast<uint8_t>(set_value(kSetDecimals));
    r.v.num = num;
  }
}

// The arguments of a call as the stack holds them.
struct StackArguments {
  const Value* values;
  // The variable a reference argument stands for, or the number; false for
  // an argument that PARAMETERS takes another way.
  [[gnu::always_inline]] bool take(int k, VariableRecord*& target, uint16_t& kind, int16_t& i,
                                   double& num) const {
    const Value& a = values[k];
    switch (a.kind) {
      case kSymbolRef: {
        const uint16_t s = static_cast<uint16_t>(a.i);
        return s < g_view.symbol_count && (target = g_view.symbols[s].cached) != nullptr;
      }
      case kPointer: return (target = a.rec) != nullptr;
      case kInteger:
        kind = kInteger;
        i = a.i;
        return true;
      case kNumeric:
        kind = kNumeric;
        num = a.num;
        return true;
      default: return false;
    }
  }
};

// The same for the steps of a kLeafCall (references and number constants).
struct StepArguments {
  const DecodedStep* steps;
  [[gnu::always_inline]] bool take(int k, VariableRecord*& target, uint16_t& kind, int16_t& i,
                                   double& num) const {
    const DecodedStep& a = steps[k];
    if (a.kind == DecodedStep::kRef)
      return a.word < g_view.symbol_count && (target = g_view.symbols[a.word].cached) != nullptr;
    if (a.kind == DecodedStep::kInteger) {
      kind = kInteger;
      i = static_cast<int16_t>(a.word);
    } else {
      kind = kNumeric;
      num = a.number;
    }
    return true;
  }
};

// Runs the body of a leaf routine.  An error, or anything that would run
// other code, abandons it (LeafAbandoned) before it has assigned anything
// that outlives the call.
[[gnu::always_inline]] inline void run_leaf_body(LeafRoutine& leaf) {
  InterpreterState& st = g_interp;
  for (int b = 0; b < leaf.body_count; ++b) {
    const DecodedStep* d = leaf.body[b];
    // What the head of each record sets.
    st.width = 0;
    st.decimals = -1;
    g_result_kind = -1;
    g_clauses.flag_word = 0;
    g_clauses.second_word = 0;
    if (d->name) st.line_number = d->word;
    for (++d;; ++d) {
      switch (d->kind) {
        case DecodedStep::kLine: st.line_number = d->word; continue;
        case DecodedStep::kSymbol: push_row_value(*d->row, d->word); continue;
        case DecodedStep::kSymbolText: push_text_read(*d); continue;
        case DecodedStep::kRef: {
          Value& e = new_stack_entry();
          e.kind = kSymbolRef;
          e.num = 0;
          e.i = static_cast<int16_t>(d->word);
          continue;
        }
        case DecodedStep::kInteger: push_integer(static_cast<int16_t>(d->word)); continue;
        case DecodedStep::kLogical: push_logical(d->word != 0); continue;
        case DecodedStep::kDouble: push_number(d->number); continue;
        case DecodedStep::kString: push_string(d->text); continue;
        case DecodedStep::kOperator: operator_step(d->word); continue;
        case DecodedStep::kCall: call_step(d->word); continue;
        case DecodedStep::kAddToSelf:
          if (add_to_self(*d)) break;
          continue;
        case DecodedStep::kOperatorAssign:
          if (operator_assign(*d)) break;
          continue;
        case DecodedStep::kLastStatement: last_statement(*d); break;
        default: return;  // the RETURN ends the last record
      }
      break;
    }
  }
}

}  // namespace

void abandon_leaf_routine() {
  throw LeafAbandoned{};
}

namespace {

// The leaf routine at entry when a call of it with n arguments can run
// without a frame; null when the call is to open one: another count of
// arguments, an error for too many frames or too many variables, the
// statement budget running out, the caller's name cut to the frame's room.
[[gnu::always_inline]] inline LeafRoutine* leaf_for_call(uint16_t entry, int n) {
  if (g_leaf_running) return nullptr;
  LeafRoutine* leaf;
  // The plans are dropped with the decoded records whenever the program
  // changes: one found for this program's code is its own.
  if (g_decoded.base == g_view.code_base && entry < g_decoded.leaf_at.size() &&
      g_decoded.leaf_at[entry] != 0) {
    const int32_t at = g_decoded.leaf_at[entry];
    if (at < 0) return nullptr;
    leaf = g_decoded.leaves[static_cast<size_t>(at - 1)].get();
  } else {
    leaf = const_cast<LeafRoutine*>(find_leaf_routine(entry));
  }
  if (!leaf || leaf->formals != n || g_frame_depth >= kMaxProcedureFrames ||
      g_memory.count() + n > g_memory.capacity() ||
      (g_statement_budget >= 0 && g_statement_budget < leaf->records))
    return nullptr;
  const InterpreterState& st = g_interp;
  const char* source = st.routine_source;
  if (!source || source < g_view.pool || source >= g_view.pool + g_view.pool_size ||
      st.routine_length >= static_cast<int>(sizeof(ProcedureFrame{}.caller_routine)) - 1)
    return nullptr;
  return leaf;
}

// Calls a leaf routine with its arguments at args; its value (a function's)
// goes to the stack at base, where the arguments began.  False, with
// everything as it was, when the call is to run with a frame after all.
template <class Arguments>
bool call_leaf(LeafRoutine& leaf, const Arguments& args, int base, bool function_call) {
  InterpreterState& st = g_interp;
  const int n = leaf.formals;
  const int top = g_stack.top;
  // Bind in the order PARAMETERS takes them: a reference to a formal
  // already bound finds its slot, as it would find the new variable.
  VariableRecord* saved_cache[kMaxLeafFormals];
  uint16_t saved_area[kMaxLeafFormals];
  uint32_t by_reference = 0;
  int bound = 0;
  auto unbind = [&] {
    while (bound > 0) {
      --bound;
      SymbolEntry& row = *leaf.formal_row[bound];
      row.cached = saved_cache[bound];
      row.area = saved_area[bound];
    }
  };
  for (; bound < n; ++bound) {
    VariableRecord* target = nullptr;
    uint16_t kind = kInteger;
    int16_t i = 0;
    double num = 0;
    if (!args.take(bound, target, kind, i, num)) break;
    if (target) by_reference |= 1u << bound;
    SymbolEntry& row = *leaf.formal_row[bound];
    saved_cache[bound] = row.cached;
    saved_area[bound] = row.area;
    fill_slot(leaf.slots[bound], target, kind, i, num);
    row.cached = &leaf.slots[bound];
    row.area = kMemoryArea;
  }
  if (bound < n || ((leaf.assigned & by_reference) && !leaf.ref_writes_safe)) {
    unbind();
    return false;
  }
  const int saved_width = st.width, saved_decimals = st.decimals;
  const int saved_line = st.line_number;
  const int saved_target_area = g_clauses.target_area;
  const uint16_t* const saved_condition = g_clauses.condition;
  g_clauses.target_area = g_clauses.selected_area;
  g_clauses.condition = nullptr;
  g_leaf_running = true;
  bool abandoned = false;
  try {
    run_leaf_body(leaf);
  } catch (const LeafAbandoned&) {
    abandoned = true;
  } catch (const std::bad_alloc&) {
    abandoned = true;
  } catch (...) {
    // Passed on as from a call with a frame, the formals' rows as they were.
    g_leaf_running = false;
    unbind();
    throw;
  }
  if (abandoned) {
    // Back to the call as it was: it runs again with a frame, and meets
    // the error there.
    g_leaf_running = false;
    st.width = saved_width;
    st.decimals = saved_decimals;
    g_stack.top = top;
    st.line_number = saved_line;
    g_clauses.target_area = saved_target_area;
    g_clauses.condition = saved_condition;
    unbind();
    return false;
  }
  g_leaf_running = false;
  // The return: what the frame's end does with the stack and the formals.
  if (function_call) {
    if (g_stack.top > base) {
      g_stack.slots[base] = g_stack.slots[g_stack.top - 1];
      g_stack.top = base + 1;
    } else {
      g_stack.top = base;
      push_logical(true);
    }
    st.line_number = saved_line;
  } else if (g_stack.top > base) {
    set_stack_depth(base);
  }
  for (int k = 0; k < n; ++k) {
    SymbolEntry& row = *leaf.formal_row[k];
    row.cached = nullptr;
    row.area = kMemoryArea;
  }
  st.width = saved_width;
  st.decimals = saved_decimals;
  if (g_statement_budget >= 0) g_statement_budget -= leaf.records;
  return true;
}

// kLeafCall: the call after it, its arguments taken from its steps.
// 1 when it ran (a function: its value is on the stack), 2 when a DO ran
// (the record ends), 0 when the steps are to run.
int leaf_call(const DecodedStep& d) {
  const int n = d.target;
  LeafRoutine* leaf = leaf_for_call(d.word, n);
  if (!leaf) return 0;
  if (!call_leaf(*leaf, StepArguments{&d + 1}, g_stack.top, d.constant != 0)) return 0;
  g_call_argument_count = -1;
  return d.constant ? 1 : 2;
}

}  // namespace

bool run_leaf_routine(uint16_t entry, bool function_call) {
  const int n = g_call_argument_count;
  const int base = g_stack.top - n;
  if (n < 0 || base < 0) return false;
  LeafRoutine* leaf = leaf_for_call(entry, n);
  if (!leaf) return false;
  g_call_argument_count = -1;
  if (call_leaf(*leaf, StackArguments{&g_stack.slots[base]}, base, function_call)) return true;
  g_call_argument_count = n;
  return false;
}

void invoke_user_function() {
  uint16_t entry = static_cast<uint16_t>(pop_integer_quick());
  if (run_leaf_routine(entry, true)) return;
  const SavedPosition saved;
  // The calling statement's line: an error in the rest of the expression
  // names it, not the function's last line.
  const int line_number = g_interp.line_number;
  g_interp.single_record = false;
  open_frame(entry, true);
  g_interp.run_state = 0;
  g_interp.limit = g_program->code_end();
  run_statements();
  // The function's value stays on the stack.
  saved.restore();
  g_interp.line_number = line_number;
}

void reset_clauses() {
  g_clauses.condition = nullptr;
  g_clauses.second_condition = nullptr;
  g_clauses.scope_kind = 90;
  g_clauses.scope_number = 0;
  g_clauses.variable_list.clear();
  g_clauses.expression_list.clear();
}

const Value* evaluate_expression(const uint16_t* block, bool want_result) {
  if (g_leaf_running) abandon_leaf_routine();  // stored code: the routine needs its frame
  if (!block || block[0] != kBlockMark) raise_error(kCorruptCode);
  InterpreterState& st = g_interp;
  const SavedPosition saved;
  // The registers of the record that asked for the value.
  const uint16_t* const condition = g_clauses.condition;
  const int16_t flag_word = g_clauses.flag_word;
  const int16_t second_word = g_clauses.second_word;
  const int result_kind = g_result_kind;
  const int depth = stack_depth();
  // Where the recovery point resumes when the evaluation is interrupted.
  if (!st.saved_statement) {
    st.saved_statement = saved.current_statement;
    st.saved_next = saved.next_statement;
    st.saved_limit = saved.limit;
  }
  st.single_record = true;
  st.next_statement = block + 1;
  st.limit = block + 1 + block[1];
  run_statements();
  st.block_width = st.width;
  st.block_decimals = st.decimals;
  saved.restore();
  g_clauses.condition = condition;
  g_clauses.flag_word = flag_word;
  g_clauses.second_word = second_word;
  g_result_kind = result_kind;
  if (!want_result) return nullptr;
  if (stack_depth() != depth + 1) raise_error(kCorruptCode);
  Value& result = st.block_result;
  result = pop_values(1)[0];
  int k = result.kind;
  if (!(k == kSymbolRef || (k >= kInteger && k <= kCharacter) || k == kMemo || k == kPicture))
    raise_error(kNotAValue);
  return &result;
}

const char* evaluate_to_text(const uint16_t* block) {
  return value_to_text(*evaluate_expression(block, true));
}

void unwind_frames() {
  g_interp.run_state = 0;
  do {
    return_from_procedure(0);
  } while (g_interp.run_state == 0);
  g_interp.run_state = 1;
}

// The recovery point.  Every error and every RETRY or continue statement
// unwinds to here with the interpreter's position as the failing statement
// left it; settle_unwind handles it from that position.
void enter_interpreter() {
  g_clauses.selected_area = 0;
  bool unwound = false;
  UnwindReason reason = UnwindReason::kResume;
  // Set from running out of memory until error 9 is settled.
  bool settling_memory_error = false;
  for (;;) {
    try {
      InterpreterState& st = g_interp;
      if (unwound) {
        settle_unwind(reason);
        settling_memory_error = false;
        if (st.saved_statement) {
          st.next_statement = st.saved_next;
          st.current_statement = st.saved_statement;
        }
      }
      reset_stack();
      g_call_argument_count = -1;  // a count whose call never came
      st.single_record = false;
      st.saved_statement = st.saved_next = st.saved_limit = nullptr;
      g_clauses.condition = nullptr;
      st.limit = g_program ? g_program->code_end() : nullptr;
      if (!g_program) return;
      run_statements();
      return;
    } catch (const ErrorUnwind& e) {
      unwound = true;
      reason = e.reason;
    } catch (const std::bad_alloc&) {
      // Running out again while error 9 is handled ends the run instead of
      // raising it for ever.
      if (settling_memory_error) throw;
      // Memory ran out below a handler: the run-time error for it, taken by
      // the error procedure even when it ran out inside that procedure.
      settling_memory_error = true;
      g_error.handler_depth = 0;
      try {
        raise_error(kOutOfMemory);
      } catch (const ErrorUnwind& e) {
        unwound = true;
        reason = e.reason;
      }
    }
  }
}

void reset_interpreter_state() {
  g_interp = {};
  g_clauses = {};
  for (ProcedureFrame& f : g_frames) f = {};
  g_frame_depth = 0;
  reset_clause_buffers();
}

void reset_interpreter_for_load() {
  g_frame_depth = 0;
  g_call_argument_count = -1;
  g_interp.nesting_counter = 0;
  g_interp.line_number = 0;
  g_interp.run_state = 1;
  g_interp.next_statement = g_program ? g_program->code_base() : nullptr;
  g_interp.limit = g_program ? g_program->code_end() : nullptr;
}

}  // namespace kor::interp
