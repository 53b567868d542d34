// Leaf routines: a call of a routine that only binds its parameters,
// computes and returns, run without a frame.
#include <cstring>
#include <memory>
#include <new>

#include "expr/function_ids.h"
#include "interp/decoded_code.h"
#include "interp/decoded_steps.h"
#include "interp/interpreter.h"
#include "interp/program.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "interp/variables.h"

namespace kor::interp {

bool g_leaf_running = false;

namespace {

struct LeafAbandoned {};

// What a pure function does to the stack, as the signature table gives its
// argument counts: the arguments it pops (with the count pushed before it
// for those with optional arguments), or -1 when the count is not a
// constant of the record.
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
    copy_name(formal_names[k], g_view.symbols[leaf->formal_index[k]].name);
  auto formal_of = [&](uint16_t symbol) {
    for (int k = 0; k < leaf->formals; ++k)
      if (leaf->formal_index[k] == symbol) return k;
    return -1;
  };
  // A variable read that is not a formal must not be a formal's name.
  auto other_name_clashes = [&](uint16_t symbol) {
    char name[11];
    copy_name(name, g_view.symbols[symbol].name);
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

// The plan of the routine at entry, made at the first call of it; null for
// a routine that is no leaf or an entry outside the program's code.
[[gnu::noinline]] LeafRoutine* plan_at(uint16_t entry) {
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

// The same, for a routine looked at before in one step: the plans are
// dropped with the decoded records whenever the program changes, so one
// found for this program's code is its own.
[[gnu::always_inline]] inline LeafRoutine* find_leaf_routine(uint16_t entry) {
  if (g_decoded.base == g_view.code_base && entry < g_decoded.leaf_at.size()) {
    const int32_t at = g_decoded.leaf_at[entry];
    if (at > 0) return g_decoded.leaves[static_cast<size_t>(at - 1)].get();
    if (at < 0) return nullptr;
  }
  return plan_at(entry);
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
  LeafRoutine* leaf = find_leaf_routine(entry);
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

}  // namespace

int leaf_call(const DecodedStep& d) {
  const int n = d.target;
  LeafRoutine* leaf = leaf_for_call(d.word, n);
  if (!leaf) return 0;
  if (!call_leaf(*leaf, StepArguments{&d + 1}, g_stack.top, d.constant != 0)) return 0;
  g_call_argument_count = -1;
  return d.constant ? 1 : 2;
}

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

}  // namespace kor::interp
