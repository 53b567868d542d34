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
#include "interp/decoded_code.h"
#include "interp/decoded_steps.h"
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

}  // namespace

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
void push_symbol_detached(SymbolEntry& row, uint16_t index) {
  const VariableRecord* rec = row.cached;
  if (!rec || rec->area != kMemoryArea ||
      (rec->kind != kInteger && rec->kind != kNumeric && rec->kind != kLogical && rec->kind != kDate))
    copy_variable_texts();
  push_row_value(row, index);
}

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
            take_figures(v);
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
