// Statements on memory variables: assignment, PUBLIC, PRIVATE, PARAMETERS,
// array declaration, RELEASE, INC and DEC, CLEAR, DISPLAY MEMORY.
#include "interp/memvar_statements.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "interp/display.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/operators.h"
#include "interp/program.h"
#include "interp/set_options.h"
#include "interp/table_lookup.h"
#include "interp/value_stack.h"
#include "interp/variables.h"

namespace kor::interp {

namespace {

SymbolEntry& symbol_row(const Value& v) {
  const uint16_t index = static_cast<uint16_t>(v.i);
  if (!g_view.symbols || index >= g_view.symbol_count) raise_error(kCorruptCode);
  return g_view.symbols[index];
}

// Follows Pointer records to the variable they refer to.
VariableRecord* follow_pointers(VariableRecord* rec) {
  int guard = 0;
  while (rec->kind == kPointer) {
    if (!rec->target || rec->target == rec || ++guard > 64) raise_error(kCorruptCode);
    rec = rec->target;
  }
  return rec;
}

// Resolves an assignment target; creates it when missing.
VariableRecord* assignment_target(const Value& value) {
  Value ref = pop_raw();
  VariableRecord* rec = nullptr;
  if (ref.kind == kNameRef) {
    rec = resolve_name(ref.str);
    if (!rec) rec = create_memory_variable(nullptr, -1, ref.str);
  } else if (ref.kind == kSymbolRef) {
    SymbolEntry& row = symbol_row(ref);
    int index = static_cast<uint16_t>(ref.i);
    rec = row.cached ? row.cached : resolve_symbol(row, index);
    if (!rec) rec = create_memory_variable(&row, index, row.name);
  } else {
    raise_error(kWrongOperandKind);
  }
  rec = follow_pointers(rec);
  if (rec->kind == kArray) {
    if (value.kind == kPicture) raise_error(kPictureNotAllowed);
    rec = follow_pointers(take_array_element(rec));
  }
  return rec;
}

}  // namespace

HandlerResult assignment_statement() {
  const int targets = g_clauses.flag_word > 0 ? g_clauses.flag_word : 1;  // STORE ... TO a, b, ...
  if (assign_number_quick()) return kHandlerNext;
  Value value = pop_raw();
  switch (value.kind) {
    case kInteger:
    case kLogical:
    case kDate:
    case kNumeric:
    case kCharacter:
    case kMemo:
    case kExpression:
    case kPicture: break;
    default: raise_variable_error(nullptr, nullptr, 15, kUnknownKind);
  }
  for (int t = 0; t < targets; ++t) {
    VariableRecord* rec = assignment_target(value);
    if (int err = assign_value(*rec, value)) raise_error(err);
    if (value.kind == kNumeric && rec->area == kMemoryArea) {
      int d = g_interp.decimals >= 0 ? g_interp.decimals : set_value(kSetDecimals);
      rec->decimals = static_cast<uint8_t>(d);
    }
  }
  return kHandlerNext;
}

namespace {

// PUBLIC and PRIVATE: a count, then that many symbol references.
HandlerResult declare_scope(bool is_public) {
  int n = pop_integer();
  for (int k = 0; k < n; ++k) {
    Value ref = pop_raw();
    if (ref.kind != kSymbolRef) raise_error(kSymbolRefExpected);
    SymbolEntry& row = symbol_row(ref);
    int index = static_cast<uint16_t>(ref.i);
    VariableRecord* rec = nullptr;
    if (is_public) rec = g_memory.find(row.name);
    if (!rec) rec = create_memory_variable(&row, index, row.name);
    rec->owner = static_cast<int16_t>(index);
    row.cached = rec;
    Value v;
    v.kind = kLogical;
    v.i = std::strcmp(rec->name, "KORVAN") == 0 ? 1 : 0;
    assign_value(*rec, v);
    if (is_public)
      rec->flags |= kFlagPublic;
    else
      rec->flags &= ~kFlagPublic;
  }
  return kHandlerNext;
}

HandlerResult public_statement() {
  return declare_scope(true);
}
HandlerResult private_statement() {
  return declare_scope(false);
}

// PARAMETERS, once per parameter in the order written: the formal on the
// stack; the argument at the same position of the call (a parameter without
// one holds .F.; arguments beyond the last parameter are left alone).
HandlerResult parameters_statement() {
  Value formal = pop_raw();
  if (formal.kind != kSymbolRef) raise_error(kSymbolRefExpected);
  bind_parameter(static_cast<uint16_t>(formal.i));
  return kHandlerNext;
}

}  // namespace

namespace {
// A new variable for an unqualified symbol, at the top of the memory area
// (create_memory_variable, in one step when the symbol already keeps its
// name and its name-index entry).
VariableRecord* new_variable_of(SymbolEntry& row, int index) {
  if (!row.alias && (row.flags & 0x80) && row.index_hint && row.key[0] && g_memory.has_room()) {
    row.area = kMemoryArea;
    VariableRecord* rec = g_memory.create_top(row.key, static_cast<int16_t>(index), *row.index_hint);
    row.cached = rec;
    return rec;
  }
  return create_memory_variable(&row, index, row.name);
}
}  // namespace

namespace {
// bind_parameter for the common case, without a check of what it already
// knows: the counted argument of a routine's frame, a number or a variable
// that a symbol found, for an unqualified formal that keeps its name and
// name-index entry, with room at the top of the memory area.  False, with
// nothing changed, for every other case.
[[gnu::always_inline]] inline bool bind_parameter_quick(uint16_t formal_index) {
  if (g_frame_depth <= 0 || formal_index >= g_view.symbol_count) return false;
  CallArguments& call = g_frames[g_frame_depth - 1].arguments;
  const int at = call.base + call.taken;
  if (call.taken >= call.count || at < 0 || at >= kStackCapacity) return false;
  SymbolEntry& row = g_view.symbols[formal_index];
  if (row.alias || !(row.flags & 0x80) || !row.index_hint || !row.key[0] || !g_memory.has_room())
    return false;
  const Value& arg = g_stack.slots[at];
  VariableRecord* target = nullptr;
  if (arg.kind == kSymbolRef) {
    const uint16_t a = static_cast<uint16_t>(arg.i);
    if (a >= g_view.symbol_count || !(target = g_view.symbols[a].cached)) return false;
  } else if (arg.kind == kPointer) {
    if (!(target = arg.rec)) return false;
  } else if (arg.kind != kInteger && arg.kind != kNumeric) {
    return false;
  }
  ++call.taken;
  row.area = kMemoryArea;
  VariableRecord* rec = g_memory.create_top(row.key, static_cast<int16_t>(formal_index), *row.index_hint);
  row.cached = rec;
  // What new_variable_of and storing the argument do to the new variable
  // (its value is already cleared, its public flag not set).
  if (target) {
    rec->kind = kPointer;
    rec->target = target;
  } else if (arg.kind == kInteger) {
    rec->kind = kInteger;
    rec->width = 17;
    rec->v.i = arg.i;
    rec->flags |= kFlagChanged;
  } else {
    rec->kind = kNumeric;
    rec->width = 17;
    rec->decimals = static_cast<uint8_t>(set_value(kSetDecimals));
    rec->v.num = arg.num;
    rec->flags |= kFlagChanged;
  }
  return true;
}
}  // namespace

void bind_parameter(uint16_t formal_index) {
  if (bind_parameter_quick(formal_index)) return;
  Value formal;
  formal.kind = kSymbolRef;
  formal.i = static_cast<int16_t>(formal_index);
  Value arg;
  arg.kind = kLogical;
  arg.i = 0;
  CallArguments* call = g_frame_depth > 0 ? &g_frames[g_frame_depth - 1].arguments : current_call_arguments();
  if (call && call->count < 0) {
    // The call did not say how many arguments it passed: they are popped.
    arg = pop_raw();
    ++call->taken;
  } else if (call && call->taken < call->count) {
    int at = call->base + call->taken++;
    if (at < 0 || at >= kStackCapacity) raise_error(kCorruptCode);
    arg = g_stack.slots[at];
  }
  SymbolEntry& row = symbol_row(formal);
  int index = static_cast<uint16_t>(formal.i);
  VariableRecord* target = nullptr;
  if (arg.kind == kSymbolRef) {
    SymbolEntry& arow = symbol_row(arg);
    // The record the symbol found last, as a read of it would take.
    target = arow.cached ? arow.cached : resolve_symbol(arow, static_cast<uint16_t>(arg.i));
    if (!target) raise_variable_error(&arow, nullptr, 1, kNoSuchVariable);
  } else if (arg.kind == kPointer) {
    target = arg.rec;
  } else if (!(arg.kind >= kInteger && arg.kind <= kCharacter)) {
    raise_variable_error(&row, nullptr, 20, kUnknownKind);
  }
  VariableRecord* rec = new_variable_of(row, index);
  if (target) {
    rec->clear_value();
    rec->kind = kPointer;
    rec->target = target;
  } else if (arg.kind == kInteger && rec->kind == kNoValue) {
    // What storing the Integer does to the new variable.
    rec->kind = kInteger;
    rec->width = 17;
    rec->decimals = 0;
    rec->v.num = 0;
    rec->v.i = arg.i;
    rec->flags |= kFlagChanged;
  } else {
    assign_value(*rec, arg);
  }
  rec->flags &= ~kFlagPublic;
}

namespace {

// Array declaration: the variable on top, then the column count (with a
// non-zero flag word) and the row count.  A variable of that name that does
// not exist yet is created here: creating it beforehand with clause 569
// would take an element of an array that already exists.
HandlerResult array_declaration() {
  const bool count_only = g_clauses.second_word != 0;  // only checks the size
  const bool with_columns = g_clauses.flag_word != 0;
  Value ref = pop_raw();
  VariableRecord* rec = nullptr;
  if (ref.kind == kSymbolRef) {
    SymbolEntry& row = symbol_row(ref);
    const uint16_t index = static_cast<uint16_t>(ref.i);
    rec = resolve_symbol(row, index);
    if (!rec) rec = create_memory_variable(&row, index, row.name);
  } else if (ref.kind == kNameRef) {
    rec = resolve_name(ref.str);
    if (!rec) rec = create_memory_variable(nullptr, -1, ref.str);
  } else if (ref.kind == kPointer) {
    rec = ref.rec;
  } else {
    raise_error(kNoArrayVariable);
  }
  if (!rec) raise_error(kNoArrayVariable);
  rec = follow_pointers(rec);
  if (!count_only && rec->kind > 8 && rec->kind != kNoValue) raise_error(kRedeclared);
  int cols = 0;
  if (with_columns) cols = pop_integer();
  int rows = pop_integer();
  long count = cols ? long(rows) * cols : rows;
  if (rows < 0 || cols < 0 || count > kMaxArrayElements) raise_error(kArrayTooLarge);
  if (count_only) return kHandlerNext;
  if (rec->area != kMemoryArea) raise_error(kNotInMemoryArea);
  auto elements = std::unique_ptr<VariableRecord[]>(new (std::nothrow) VariableRecord[count ? count : 1]);
  if (!elements) raise_error(kOutOfMemory);
  for (long k = 0; k < count; ++k) {
    VariableRecord& e = elements[k];
    std::memcpy(e.name, rec->name, sizeof e.name);
    e.area = kMemoryArea;
    e.balance = kArrayElementMark;
    e.kind = kNoValue;
    e.flags = 0x03;
    e.in_use = true;
  }
  rec->clear_value();
  rec->kind = kArray;
  rec->width = static_cast<uint16_t>(rows);
  rec->decimals = static_cast<uint8_t>(cols);
  rec->v.i = cols ? 2 : 1;
  rec->elements = std::move(elements);
  return kHandlerNext;
}

HandlerResult release_named() {
  int n = pop_integer();
  for (int k = 0; k < n; ++k) {
    Value ref = pop_raw();
    VariableRecord* rec = nullptr;
    if (ref.kind == kSymbolRef) {
      SymbolEntry& row = symbol_row(ref);
      rec = resolve_symbol(row, static_cast<uint16_t>(ref.i));
    } else if (ref.kind == kNameRef) {
      rec = resolve_name(ref.str);
    } else {
      raise_error(kWrongOperandKind);
    }
    if (!rec) continue;
    if (rec->balance == kArrayElementMark) raise_error(kUnsupportedKind);
    if (rec->area == kMemoryArea) release_memory_variable(rec);
  }
  g_memory.trim_top();  // released records at the top are given back
  return kHandlerNext;
}

HandlerResult release_all() {
  const int mode = g_clauses.flag_word;
  const char* pattern = nullptr;
  char buf[64] = {};
  if (mode != 1) {
    std::strncpy(buf, pop_string(), sizeof buf - 1);
    for (char* p = buf; *p; ++p) *p = static_cast<char>(std::toupper((unsigned char)*p));
    pattern = buf;
  }
  int mark = g_program ? g_program->variable_mark : 0;
  g_memory.release_above_mark(mark, mode, pattern, true);
  return kHandlerNext;
}

HandlerResult step_variable(int delta) {
  const int n = g_clauses.flag_word > 0 ? g_clauses.flag_word : 1;
  for (int k = 0; k < n; ++k) {
    Value ref = pop_raw();
    if (ref.kind != kSymbolRef) raise_error(kCorruptCode);
    SymbolEntry& row = symbol_row(ref);
    VariableRecord* rec = resolve_symbol(row, static_cast<uint16_t>(ref.i));
    if (!rec) raise_variable_error(&row, nullptr, 1, kNoSuchVariable);
    rec = follow_pointers(rec);
    if (rec->kind == kArray) rec = follow_pointers(take_array_element(rec));
    switch (rec->kind) {
      case kInteger: {
        int32_t r = int32_t(rec->v.i) + delta;
        if (r >= -32768 && r <= 32767) {
          rec->v.i = static_cast<int16_t>(r);
        } else {
          // Past the 16-bit range the counter becomes Numeric.
          rec->kind = kNumeric;
          rec->width = 17;
          rec->decimals = 0;
          rec->v.num = r;
        }
        break;
      }
      case kDate: rec->v.date = date_moved(rec->v.date, delta); break;
      case kNumeric:
        if (rec->v.num > 2147483647.0) raise_error(kNumberOutOfRange);
        rec->v.num += delta;
        break;
      default: raise_variable_error(&row, rec, 1, kCannotStep);
    }
    rec->flags |= kFlagChanged;
  }
  return kHandlerNext;
}

HandlerResult inc_statement() {
  return step_variable(1);
}
HandlerResult dec_statement() {
  return step_variable(-1);
}

void clear_memory() {
  g_memory.release_above_mark(0, 1, nullptr, true);
}

void clear_all() {
  release_get_list();
  close_all_tables();
  g_clauses.selected_area = 0;
  clear_memory();
}

HandlerResult clear_statement() {
  switch (g_clauses.flag_word) {
    case 0: release_get_list(); break;
    case 1: clear_output_window(); break;
    case 3:
      release_get_list();
      clear_output_window();
      break;
    case 4: clear_memory(); break;
    default:
      clear_all();
      clear_output_window();
      break;
  }
  return kHandlerNext;
}

HandlerResult clear_all_statement() {
  clear_all();
  return kHandlerNext;
}

HandlerResult display_memory() {
  auto out = [](const char* s) { write_output_text(s); };
  out("\r\nVar     Field Name  Type            Width   Dec   Contents");
  long strings = 0;
  char line[256];
  for (int i = 0; i < g_memory.count(); ++i) {
    VariableRecord& r = g_memory.record(i);
    if (!r.in_use || !r.name[0]) continue;
    char contents[256] = {};
    int width = r.width;
    if (r.kind >= kInteger && r.kind <= kCharacter) {
      if (width >= 200) {
        std::strcpy(contents, "Too Big");
      } else {
        variable_value_text(r, contents, width < 199 ? (width > 0 ? width : 0) : 199);
      }
    }
    contents[25] = '\0';
    const char* kind = r.kind == kInteger ? "Numeric" : kind_name(r.kind);
    int decimals = r.kind == kArray ? r.decimals : r.decimals;
    std::snprintf(line, sizeof line, "\r\n%-6d  %-11s %-10s   %8d  %4d  %-25.25s", i + 1, r.name, kind, width,
                  decimals, contents);
    out(line);
    if (r.kind == kCharacter) strings += width;
  }
  std::snprintf(line, sizeof line, "\nTotal of strings ......   -%ld-.\n", strings);
  out(line);
  out("\n\n");
  return kHandlerNext;
}

}  // namespace

void register_memvar_statements() {
  set_statement_handler(op::kAssign, assignment_statement);
  set_statement_handler(op::kReleaseAll, release_all);
  set_statement_handler(op::kClear, clear_statement);
  set_statement_handler(op::kDec, dec_statement);
  set_statement_handler(op::kInc, inc_statement);
  set_statement_handler(op::kRelease, release_named);
  set_statement_handler(op::kPublic, public_statement);
  set_statement_handler(op::kPrivate, private_statement);
  set_statement_handler(op::kParameters, parameters_statement);
  set_statement_handler(op::kClearAll, clear_all_statement);
  set_statement_handler(op::kDeclare, array_declaration);
  set_statement_handler(op::kDisplayMemory, display_memory);
}

}  // namespace kor::interp
