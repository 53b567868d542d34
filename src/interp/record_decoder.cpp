// Decoding of statement records: the steps of a record, checked once, and
// the fused steps put before the runs of steps they stand for.
#include <cstring>
#include <memory>
#include <vector>

#include "expr/function_ids.h"
#include "interp/decoded_code.h"
#include "interp/instructions.h"
#include "interp/interpreter.h"
#include "interp/program.h"

namespace kor::interp {

DecodedCode g_decoded;

namespace {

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

}  // namespace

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

void forget_decoded_code() {
  g_decoded.retired = std::move(g_decoded.records);
  g_decoded.records.clear();
  g_decoded.at.clear();
  g_decoded.leaf_at.clear();
  g_decoded.leaves.clear();
  g_decoded.base = nullptr;
}

}  // namespace kor::interp
