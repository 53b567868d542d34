// Statement handlers and built-in functions of the work areas: USE, SELECT,
// CLOSE, GO, SKIP, APPEND BLANK, INSERT, REPLACE, DELETE/RECALL, LOCATE and
// CONTINUE, SET FILTER, SET RELATION, COMMIT, COUNT and the statistics,
// LIST/DISPLAY, the structure statements, and the array fill from records.
//
// Every handler works on the target area of the statement and calls
// reset_clauses when it is done, so that the scope and conditions of one
// statement never reach the next.
#include "db/area_statements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "db/field_codec.h"
#include "db/host_locks.h"
#include "db/move_statements.h"
#include "db/statement_clauses.h"
#include "db/work_area.h"
#include "expr/function_dispatch.h"
#include "expr/function_signatures.h"
#include "expr/variable_arguments.h"
#include "interp/display.h"
#include "interp/error_numbers.h"
#include "interp/errors.h"
#include "interp/instructions.h"
#include "interp/interpreter.h"
#include "interp/long_operation.h"
#include "interp/memvar_statements.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "interp/variables.h"

namespace kor::db {

using namespace kor::interp;

namespace {

// The result is a reference, so handlers that use this need a table in the target area. Those that
// accept an empty area, such as SET RELATION or FCOUNT, ask work_area instead and test for null.
WorkArea& target() {
  return area_with_table(g_clauses.target_area);
}

void out(const std::string& text) {
  show_console_text(text.c_str());
}

// Changes the letters a to z only, whatever the locale is. Accented letters and all other bytes
// stay as they are.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Cuts everything up to the last backslash, slash or colon and folds the rest to upper case:
// "c:\data\cust.dbf" and "d:cust.dbf" both give "CUST.DBF". Two names are therefore compared
// without their directories.
std::string file_part(const std::string& name) {
  size_t p = name.find_last_of("\\/:");
  return upper(p == std::string::npos ? name : name.substr(p + 1));
}

// --- USE, SELECT, CLOSE -----------------------------------------------------

HandlerResult use_statement() {
  ClauseReset reset;
  const int slot = g_clauses.target_area;
  std::string name = g_clauses.file_name_1;
  WorkArea* here = work_area(slot);
  if (here && file_part(here->table().file_name()) == file_part(name)) {
    // The same table again: keep it open, drop its filter and relations.
    here->flush();
    // The flush above has to come first, while the record listener is still in place, so that a
    // pending change reaches whatever follows the records. Only then are the navigator, the
    // attachment and the listener taken away.
    here->set_navigator(nullptr);
    // The attachment is closed through its own method before the area lets go of it, because it
    // needs the area to finish its work.
    if (here->attachment()) here->attachment()->close(*here);
    here->set_attachment(nullptr);
    here->set_record_listener(nullptr);
    here->set_filter(nullptr);
    here->relations().clear();
  } else {
    if (here) {
      for (int s = 0; s < 26; ++s)
        if (WorkArea* a = work_area(s);
            a && s != slot && file_part(a->table().file_name()) == file_part(name))
          raise_error(kTableAlreadyOpen);
    }
    here = &use_table(slot, name);
  }
  // Without an alias in the statement this is skipped. A table that stays open then keeps the
  // alias it had.
  if (g_clauses.string && g_clauses.string[0]) here->set_alias(upper(g_clauses.string));
  here->go_top();
  return kHandlerNext;
}

// The area to close is the statement's target, which may differ from the selected one.
HandlerResult close_table_statement() {
  ClauseReset reset;
  close_area(g_clauses.target_area);
  return kHandlerNext;
}

HandlerResult close_databases_statement() {
  ClauseReset reset;
  // Goes through all 26 slots but leaves out the one that stands for the memory variables, which
  // holds no table.
  for (int s = 0; s < 26; ++s)
    if (s != kMemoryVariableSlot) close_area(s);
  return kHandlerNext;
}

// The slot named by a popped area operand: a number or a name.
int pop_area_operand() {
  Value v = pop_raw();
  if (v.kind == kInteger || v.kind == kNumeric) {
    double n = v.kind == kInteger ? v.i : v.num;
    // Area numbers count from 1 and slots from 0, so 1 gives slot 0 and 26 gives slot 25. A
    // fraction is cut off after the range test: 3.7 gives slot 2, while 26.5 is refused.
    if (n < 1 || n > 26) raise_error(kBadWorkArea);
    return static_cast<int>(n) - 1;
  }
  if (v.kind == kCharacter) {
    // A name that no area answers to gives a negative slot, which is a different error from a
    // number out of range.
    int slot = resolve_area_name(v.str);
    if (slot < 0) raise_error(kNoSuchAlias);
    return slot;
  }
  raise_error(kBadWorkArea);
}

HandlerResult select_statement() {
  ClauseReset reset;
  int slot = pop_area_operand();
  // The operand may still be the memory variable slot, which the range test in pop_area_operand
  // lets through: 13 gives slot 12 and is refused here.
  if (slot == kMemoryVariableSlot || slot < 0 || slot > 25) raise_error(kBadWorkArea);
  // Both are set, because some functions read the selected area (DBF, EOF without an argument) and
  // others the target (RECNO, FOUND). SELECTED with an argument changes the area by the same
  // steps.
  g_clauses.selected_area = g_clauses.target_area = slot;
  forget_cached_record(nullptr);
  return kHandlerNext;
}

// --- positioning --------------------------------------------------------------

HandlerResult go_statement() {
  ClauseReset reset;
  WorkArea& a = target();
  // Flag word 1 is the top and 2 the bottom. Any other value takes the record number from
  // long_value.
  switch (g_clauses.flag_word) {
    case 1: a.go_top(); break;
    case 2: a.go_bottom(); break;
    default: a.go_to(g_clauses.long_value); break;
  }
  return kHandlerNext;
}

HandlerResult skip_statement() {
  ClauseReset reset;
  // The count is signed, and the area decides what a step is, so the order of an index can apply
  // here as well as the physical order.
  target().skip(g_clauses.long_value);
  return kHandlerNext;
}

// --- record changes -----------------------------------------------------------

HandlerResult append_statement() {
  ClauseReset reset;
  // Flag word 1 is the one form of APPEND handled here. Every other form is reported as not
  // available before the table is touched.
  if (g_clauses.flag_word != 1) statement_not_available("APPEND");
  WorkArea& a = target();
  if (int err = a.table().start_append()) raise_error(err);
  // An append listener returns nothing, so its failure cannot come back through start_append. It
  // is kept aside and raised here, at which point the append itself has already been started.
  a.raise_follow_error();
  return kHandlerNext;
}

HandlerResult insert_statement() {
  ClauseReset reset;
  WorkArea& a = target();
  // Bit 1 of the flag word selects INSERT BEFORE.
  const bool before = (g_clauses.flag_word & 2) != 0;
  TableFile& t = a.table();
  // The table can only insert in front of the current record, so a plain INSERT first steps one
  // record on. Standing on record 3 of 5 in physical order, it moves to 4 and inserts there. At
  // the end of the file, or before the first record with number 0, there is nothing to step from.
  if (!before && !t.eof() && !(t.bof() && t.record_number() == 0)) a.skip_one(1);
  // After a step past the last record, or in an empty table, no record is left to insert before,
  // so the blank one is appended instead.
  if (t.eof() || t.record_count() == 0) {
    if (int err = t.start_append()) raise_error(err);
  } else if (int err = t.insert_blank_before()) {
    raise_error(err);
  }
  return kHandlerNext;
}

// Assigns the pairs of the lists to the current record.
void replace_current(WorkArea&) {
  const auto& exprs = g_clauses.expression_list;
  const auto& vars = g_clauses.variable_list;
  // The lists are parallel: expression k goes into variable k, and the shorter list ends the loop.
  // Each expression is evaluated after the pairs before it have been assigned, so the order of the
  // pairs can matter.
  for (size_t k = 0; k < exprs.size() && k < vars.size(); ++k) {
    if (!exprs[k] || !vars[k]) continue;
    const Value* v = evaluate_expression(exprs[k], true);
    Value value = *v;
    // A number written into a Character field takes the text ? would show
    // for the expression: its width and decimals.
    g_interp.width = g_interp.block_width;
    g_interp.decimals = g_interp.block_decimals;
    // The first failing assignment ends the whole statement. Pairs and records handled before it
    // keep their new values.
    if (int err = assign_value(*vars[k], value)) raise_error(err);
  }
}

HandlerResult replace_statement() {
  ClauseReset reset;
  WorkArea& a = target();
  // The scope is a local value that scope_first and scope_next update as they go. When the first
  // call gives false no record qualifies and nothing is changed.
  Scope s = statement_scope();
  for (bool on = a.scope_first(s); on; on = a.scope_next(s)) replace_current(a);
  return kHandlerNext;
}

HandlerResult delete_recall_statement() {
  ClauseReset reset;
  WorkArea& a = target();
  // One handler serves both statements: a nonzero flag word marks records as deleted, zero takes
  // the mark away.
  const bool deleting = g_clauses.flag_word != 0;
  const int16_t deleted_setting = g_set.value[kSetDeleted];
  // With SET DELETED on, the scope would pass over exactly the records that RECALL is meant to
  // find. The setting is switched off for the duration of the walk.
  if (!deleting) g_set.value[kSetDeleted] = 0;
  // Puts the setting back from its destructor, so that it is restored whichever way the function
  // is left. For DELETE it writes back the value that is already there.
  struct Restore {
    int16_t v;
    ~Restore() { g_set.value[kSetDeleted] = v; }
  } restore{deleted_setting};
  Scope s = statement_scope();
  for (bool on = a.scope_first(s); on; on = a.scope_next(s)) {
    a.table().set_deleted(deleting);
  }
  return kHandlerNext;
}

// Flag word 0: COMMIT and FLUSH.  1: UNLOCK, 2: UNLOCK ALL; without host
// locks nothing is held and they do nothing, with them the current record
// is written before the area's locks are released.
HandlerResult commit_statement() {
  ClauseReset reset;
  const int flag = g_clauses.flag_word;
  if (flag == 1 || flag == 2) {
    // This test comes before any area is looked at, so UNLOCK needs no open table when there are
    // no host locks.
    if (!host_locks()) return kHandlerNext;
    for (int s = 0; s < 26; ++s) {
      if (flag == 1 && s != g_clauses.target_area) continue;
      WorkArea* a = work_area(s);
      // Areas without a table, or whose lock bit 0 is clear, are passed over. UNLOCK ALL therefore
      // neither writes nor releases anything for them.
      if (!a || !(a->lock_flags() & 1)) continue;
      // The record is written while the lock is still held. The other way round, another process
      // could read or change it before this write arrives.
      a->flush();
      a->unlock_all();
    }
    return kHandlerNext;
  }
  WorkArea& a = target();
  if (int err = a.table().commit()) raise_error(err);
  // The table can be written while something that follows it fails. That failure is kept apart
  // from the result of commit and raised afterwards.
  a.raise_follow_error();
  return kHandlerNext;
}

// --- LOCATE and CONTINUE --------------------------------------------------------

void locate_from(WorkArea& a, LocateRecord& l, bool first) {
  Scope s;
  // The scope is put together afresh from the stored search for each call. Its condition pointers
  // lead into the vectors of the LocateRecord, so that record must not be replaced while the scope
  // is in use.
  s.kind = l.scope;
  s.number = l.remaining;
  // An empty block becomes null, which is how the scope is told that there is no condition.
  s.for_condition = l.for_condition.empty() ? nullptr : l.for_condition.data();
  s.while_condition = l.while_condition.empty() ? nullptr : l.while_condition.data();
  bool on = first ? a.scope_first(s) : a.scope_next(s);
  // The walk may change the number, as in a search limited to a count of records. Keeping it lets
  // the next CONTINUE go on with what is left instead of starting the count again.
  l.remaining = s.number;
  a.found = on;
  // A search of the whole table goes on to the end with CONTINUE.
  if (l.scope == kScopeAll) l.scope = kScopeRest;
}

HandlerResult locate_statement() {
  ClauseReset reset;
  WorkArea& a = target();
  auto l = std::make_unique<LocateRecord>();
  l->scope = g_clauses.scope_kind;
  l->remaining = g_clauses.scope_number;
  // The blocks are copied because the clauses are reset at the end of this statement, while
  // CONTINUE may evaluate the conditions much later.
  l->for_condition = copy_block(g_clauses.condition);
  l->while_condition = copy_block(g_clauses.second_condition);
  a.set_locate(std::move(l));
  // Ownership has moved to the area by now and l is null, so the record is taken from the area
  // again.
  locate_from(a, *a.locate(), true);
  return kHandlerNext;
}

HandlerResult continue_statement() {
  ClauseReset reset;
  WorkArea& a = target();
  // CONTINUE depends on an earlier LOCATE in the same area, since it has no conditions of its own.
  if (!a.locate()) raise_error(kNoLocate);
  locate_from(a, *a.locate(), false);
  return kHandlerNext;
}

// --- SET FILTER, SET RELATION ----------------------------------------------------

HandlerResult set_filter_statement() {
  ClauseReset reset;
  WorkArea& a = target();
  // The old filter goes first in every case, so SET FILTER without a condition simply leaves the
  // area unfiltered.
  a.set_filter(nullptr);
  if (g_clauses.condition) {
    auto f = std::make_unique<Filter>();
    f->condition = copy_block(g_clauses.condition);
    // Flag bit 0 asks for a starting key (the second condition block); it
    // makes a filter of kind 1 only while an index orders the area.
    if ((g_clauses.flag_word & 1) && g_clauses.second_condition && a.navigator() &&
        a.navigator()->has_keys()) {
      f->kind = 1;
      f->start_key = copy_block(g_clauses.second_condition);
    }
    a.set_filter(std::move(f));
  }
  // The record that was current may be hidden by the new filter, so the area moves to the first
  // one that is visible now.
  a.go_top();
  return kHandlerNext;
}

HandlerResult clear_relations_statement() {
  ClauseReset reset;
  target().relations().clear();
  return kHandlerNext;
}

// The relation expression (a stored block) is on the stack; the child area is
// the second area; the flag word: 1 by key, 2 by record number, 0 by the
// type of the expression's value.
HandlerResult set_relation_statement() {
  ClauseReset reset;
  // The operand is taken off the stack before any test, so the early return further down leaves no
  // value behind.
  Value block = pop_raw();
  if (block.kind != kExpression) raise_error(kWrongOperandKind);
  const int child = g_clauses.second_area;
  if (child < 0 || child > 25 || child == kMemoryVariableSlot) raise_error(kNoSuchAlias);
  // An area cannot be its own child, as every move would then call for another move of the same
  // area.
  if (child == g_clauses.target_area) raise_error(kSameTable);
  WorkArea* parent = work_area(g_clauses.target_area);
  WorkArea* c = work_area(child);
  // If either area has no table the statement does nothing and gives no error.
  if (!parent || !c) return kHandlerNext;
  Relation r;
  r.child = child;
  r.expression = copy_block(block.block);
  // Evaluated once now to learn the kind of its value. This happens before the list is touched, so
  // an expression that fails or has an unsuitable kind leaves the existing relations as they were.
  const Value* v = evaluate_expression(r.expression.data(), true);
  const bool numeric = v->kind == kInteger || v->kind == kNumeric;
  if (!numeric && v->kind != kCharacter) raise_error(kBadRelationKind);
  // With flag word 0, a value such as "A12" makes a relation by key and a value such as 7 one by
  // record number. Flag word 1 forces the key, and 2 leaves by_key false.
  r.by_key = g_clauses.flag_word == 1 || (g_clauses.flag_word == 0 && !numeric);
  auto& list = parent->relations();
  bool replaced = false;
  // A parent has at most one relation to a child. A second one for the same child takes the place
  // of the first and keeps its position in the list.
  for (Relation& old : list)
    if (old.child == child) {
      old = std::move(r);
      replaced = true;
      break;
    }
  if (!replaced) list.push_back(std::move(r));
  // The child follows the current record at once.
  if (!parent->table().eof() && !(parent->table().bof() && parent->table().record_number() == 0))
    parent->after_read(parent->table());
  return kHandlerNext;
}

// --- COUNT and the statistics -----------------------------------------------------

// Stores a result; a memory variable shows it with the given decimals.
void store_number(VariableRecord* rec, double x, int decimals) {
  // A null variable is accepted and the result is dropped.
  if (!rec) return;
  Value v;
  v.kind = kNumeric;
  v.num = x;
  if (int err = assign_value(*rec, v)) raise_error(err);
  // Fields keep the decimals of their table layout, so only memory variables are changed. Negative
  // decimals count as none.
  if (rec->area == kMemoryVariableSlot) rec->decimals = static_cast<uint8_t>(decimals < 0 ? 0 : decimals);
}

HandlerResult count_statement() {
  ClauseReset reset;
  WorkArea& a = target();
  Scope s = statement_scope();
  double n = 0;
  for (bool on = a.scope_first(s); on; on = a.scope_next(s)) ++n;
  // Only the first variable receives the count. With no variable the records are still walked,
  // which moves the area.
  if (!g_clauses.variable_list.empty()) store_number(g_clauses.variable_list[0], n, 0);
  return kHandlerNext;
}

double numeric_value_of(const uint16_t* block, int* decimals) {
  // Cleared before the evaluation, so that the width and decimals of an earlier expression do not
  // carry over into this one.
  g_interp.width = 0;
  g_interp.decimals = -1;
  const Value* v = evaluate_expression(block, true);
  // The caller's number only grows: values with 1, 3 and 2 decimals over three records leave it at
  // 3.
  if (g_interp.block_decimals > *decimals) *decimals = g_interp.block_decimals;
  if (v->kind == kNumeric) return v->num;
  if (v->kind == kInteger) return v->i;
  raise_error(kNumericExpected);
}

// kind 0 sums, 1 averages, 2 sum/average/smallest/largest/deviation, 3 deviation.
void statistics(int kind) {
  ClauseReset reset;
  WorkArea& a = target();
  std::vector<const uint16_t*> exprs;
  for (const uint16_t* e : g_clauses.expression_list)
    if (e) exprs.push_back(e);
  // At most eight expressions are worked out; those after the eighth are ignored.
  if (exprs.size() > 8) exprs.resize(8);
  std::vector<VariableRecord*> vars;
  for (VariableRecord* v : g_clauses.variable_list)
    if (v) vars.push_back(v);
  const size_t n = exprs.size();
  std::vector<double> sum(n, 0), low(n, 0), high(n, 0), squares(n, 0);
  std::vector<int> decimals(n, 0);
  double count = 0;
  Scope s = statement_scope();
  // The first pass changes s, so an untouched copy of the scope is kept for the second one.
  const Scope start = s;
  for (bool on = a.scope_first(s); on; on = a.scope_next(s)) {
    for (size_t k = 0; k < n; ++k) {
      double x = numeric_value_of(exprs[k], &decimals[k]);
      sum[k] += x;
      // The first record sets both limits, whatever its value. Starting from 0 would give a wrong
      // smallest value when all numbers are positive.
      if (count == 0 || x < low[k]) low[k] = x;
      if (count == 0 || x > high[k]) high[k] = x;
    }
    ++count;
  }
  // The deviation needs the finished average, so the records are walked a second time. Sums and
  // averages alone skip this pass, and so does an empty scope, where the average would divide by
  // zero.
  if ((kind == 2 || kind == 3) && count > 0) {
    s = start;
    for (bool on = a.scope_first(s); on; on = a.scope_next(s))
      for (size_t k = 0; k < n; ++k) {
        double d = numeric_value_of(exprs[k], &decimals[k]) - sum[k] / count;
        squares[k] += d * d;
      }
  }
  size_t next_var = 0;
  int shown = 0;
  // Hands out the variables in order over all expressions. With kind 2 each expression uses five,
  // so the second one starts at variable 5. Results beyond the last variable are dropped.
  auto put = [&](double x) {
    if (next_var < vars.size()) store_number(vars[next_var], x, shown);
    ++next_var;
  };
  const int set_decimals = g_set.value[kSetDecimals];
  for (size_t k = 0; k < n; ++k) {
    // A sum shows as many decimals as its values had. Averages and the other results show at least
    // the number from SET DECIMALS: values with 1 decimal and a setting of 2 give 2.
    shown = kind == 0 ? decimals[k] : std::max(decimals[k], set_decimals);
    double avg = count > 0 ? sum[k] / count : 0;
    // This divides by the number of records, not by one less. For 2, 4, 4, 4, 5, 5, 7, 9 the
    // average is 5, the squares add up to 32, and the root of 32 / 8 is 2.
    double dev = count > 0 ? std::sqrt(squares[k] / count) : 0;
    switch (kind) {
      case 0: put(sum[k]); break;
      case 1: put(avg); break;
      case 2:
        put(sum[k]);
        put(avg);
        put(low[k]);
        put(high[k]);
        put(dev);
        break;
      default: put(dev); break;
    }
  }
}

HandlerResult sum_statement() {
  statistics(0);
  return kHandlerNext;
}
HandlerResult average_statement() {
  statistics(1);
  return kHandlerNext;
}
HandlerResult statistics_statement() {
  statistics(2);
  return kHandlerNext;
}
HandlerResult deviation_statement() {
  statistics(3);
  return kHandlerNext;
}

// --- LIST and DISPLAY ----------------------------------------------------------------

std::string field_text(WorkArea& a, int i) {
  // i counts from 0 and must be below the number of fields, as nothing is tested here.
  const FieldInfo& f = a.table().fields()[static_cast<size_t>(i)];
  char buf[64];
  switch (f.type) {
    case 'N':
    case 'F': format_number(buf, a.table().numeric_value(i), f.width, f.decimals); return buf;
    case 'D': format_date_text(buf, a.table().date_value(i)); return buf;
    case 'L': return a.table().logical_value(i) ? ".T." : ".F.";
    // Memo and picture fields show a fixed word, so a listing never has to read their contents.
    case 'M': return "memo";
    case 'P': return "pict";
    // The stored bytes are used with their padding, which keeps the columns of a listing aligned.
    default: return std::string(a.table().field_bytes(i));
  }
}

std::string value_text(const Value& v) {
  char buf[64];
  switch (v.kind) {
    case kNumeric: format_number_for_display(buf, v.num); return buf;
    case kInteger: std::snprintf(buf, sizeof buf, "%10d", v.i); return buf;
    case kLogical: return v.i ? ".T." : ".F.";
    case kDate: format_date_text(buf, v.date); return buf;
    case kCharacter:
    // A null text pointer counts as an empty text.
    case kMemo: return v.str ? v.str : "";
    default: return value_to_text(v);
  }
}

// Each record starts a new line, as the ? output does.
void list_line(WorkArea& a, bool off) {
  // The line break comes in front, so after the listing the cursor stays at the end of the last
  // record's line.
  std::string line = "\r\n";
  if (!off) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%7u ", static_cast<unsigned>(a.table().record_number()));
    line += buf;
  }
  // The column is filled for undeleted records too, so that what follows starts at the same place
  // on each line.
  line += a.table().deleted() ? '*' : ' ';
  const auto& exprs = g_clauses.expression_list;
  // Tells whether anything has been written yet. It decides about the separating blank and, after
  // the loop, whether all fields are to be listed. A list that holds only null entries counts as
  // no list.
  bool any = false;
  for (const uint16_t* e : exprs) {
    if (!e) continue;
    if (any) line += ' ';
    any = true;
    g_interp.width = 0;
    g_interp.decimals = -1;
    const Value* v = evaluate_expression(e, true);
    // The width and decimals found while evaluating become the current ones, so that a number is
    // formatted as its expression asks. They have to be set before value_text runs.
    g_interp.width = g_interp.block_width;
    g_interp.decimals = g_interp.block_decimals;
    line += value_text(*v);
  }
  if (!any)
    for (int i = 0; i < a.field_count(); ++i) {
      if (i) line += ' ';
      line += field_text(a, i);
    }
  out(line);
}

// The pages of the pausing form (DISPLAY): the window's lines, 5 fewer on
// the first page and 4 fewer on the others; when a page is full a key is
// awaited, and Esc ends the listing.  Nothing pauses for the printer.
class Pages {
 public:
  // With 25 rows the first page takes 20 lines and each later one 21. escape_ends says whether Esc
  // stops the listing or is a key like any other.
  Pages(bool pausing, bool escape_ends)
      : pausing_(pausing), escape_ends_(escape_ends), rows_(output_window_rows()), left_(rows_ - 5) {}
  // Before a line: false when the listing ends here.
  bool line() {
    // A window that reports no rows cannot be paged, so it is treated like the form without
    // pauses.
    if (!pausing_ || rows_ <= 0) return true;
    if (left_ <= 0) {
      if (wait_for_key_prompt() == kEscapeKey && escape_ends_) return false;
      // In a window of four rows or fewer this is not positive, so the next call waits again and
      // one line is shown for each key.
      left_ = rows_ - 4;
    }
    --left_;
    return true;
  }

 private:
  static constexpr int kEscapeKey = 27;
  bool pausing_;
  bool escape_ends_;
  // Must stay declared before left_: members are initialized in this order, and the starting value
  // of left_ is computed from rows_.
  int rows_;
  int left_;
};

// This build has no printer: a listing TO PRINTER is refused before a line
// is written, so that nothing meant for paper lands on the screen alone.
constexpr int kToPrinterFlag = 4;
void refuse_printer(const char* list, const char* display) {
  // Bit 0 of the flag word picks the name for the message, as both forms share one handler.
  if (g_clauses.flag_word & kToPrinterFlag) statement_not_available(g_clauses.flag_word & 1 ? display : list);
}

// Flag word: bit 0 the pausing form (DISPLAY), bit 1 OFF, bit 2 TO PRINTER.
HandlerResult list_statement() {
  ClauseReset reset;
  WorkArea& a = target();
  refuse_printer("LIST TO PRINTER", "DISPLAY TO PRINTER");
  const bool off = (g_clauses.flag_word & 2) != 0;
  const bool pausing = (g_clauses.flag_word & 1) && !(g_clauses.flag_word & 4);
  Pages pages(pausing, true);
  Scope s = statement_scope();
  for (bool on = a.scope_first(s); on; on = a.scope_next(s)) {
    // Asked before the record is written, so Esc at a pause leaves that record out.
    if (!pages.line()) break;
    list_line(a, off);
    // An Esc typed meanwhile ends LIST; the pausing form takes the keys
    // typed ahead at its pauses.
    if (pausing)
      kor::interp::yield_step();
    else if (kor::interp::listing_step())
      break;
  }
  return kHandlerNext;
}

const char* type_name(char type) {
  switch (type) {
    case 'C': return "Character";
    case 'N': return "Numeric";
    case 'F': return "Numeric";
    case 'D': return "Date";
    case 'L': return "Logical";
    case 'M': return "Memo";
    case 'P': return "Picture";
    default: return "?";
  }
}

HandlerResult list_structure_statement() {
  ClauseReset reset;
  WorkArea& a = target();
  refuse_printer("LIST STRUCTURE TO PRINTER", "DISPLAY STRUCTURE TO PRINTER");
  TableFile& t = a.table();
  char buf[200];
  std::string text = "\r\nStructure for database: " + t.file_name();
  // An appended record that is not yet in the file is counted too, as RECCOUNT does.
  std::snprintf(buf, sizeof buf, "\r\nNumber of Data Records: %ld",
                static_cast<long>(t.record_count()) + (t.append_pending() ? 1 : 0));
  text += buf;
  char date[32];
  // The year is kept as an offset from 1900, so 124 stands for 2024. A date that cannot be encoded
  // is formatted as day number 0.
  auto day = kor::expr::encode_date(1900 + t.update_year(), t.update_month(), t.update_day());
  format_date_text(date, day ? *day : 0);
  text += std::string("\r\nDate of last update: ") + date;
  text += "\nField   Field Name  Type            Width   Dec";
  out(text);
  // The pausing form (DISPLAY STRUCTURE) waits after each page of lines;
  // every key goes on.
  Pages pages((g_clauses.flag_word & 1) != 0, false);
  int n = 1;
  for (const FieldInfo& f : t.fields()) {
    std::snprintf(buf, sizeof buf, "\r\n%-6d  %-11s %-10s   %8d  %4d", n++, f.name.c_str(), type_name(f.type),
                  f.width, f.decimals);
    // The result can be ignored: these pages were made with escape_ends false, so line() always
    // gives true and serves only for the pause.
    pages.line();
    out(buf);
  }
  // The extra 1 is the byte in front of each record that holds the deletion mark. Fields of 10 and
  // 5 bytes give a total of 16, the same as RECSIZE.
  std::snprintf(buf, sizeof buf, "\r\n**Total**                            %4d\n", t.data_width() + 1);
  out(buf);
  return kHandlerNext;
}

// --- COPY STRUCTURE, CREATE FROM ---------------------------------------------------

HandlerResult copy_structure_statement() {
  ClauseReset reset;
  WorkArea& a = target();
  const std::vector<int> fields = listed_fields(a);
  const std::string name = g_clauses.file_name_1;
  // Making the table anew would destroy one that is open in an area.
  if (slot_holding_table(name) >= 0) raise_error(kTableAlreadyOpen);
  // The numbers in fields refer to this full list, so it is fetched once and the chosen entries
  // are picked from it in the order given.
  const std::vector<FieldSpec> all = a.table().field_specs();
  std::vector<FieldSpec> specs;
  for (int i : fields) specs.push_back(all[static_cast<size_t>(i)]);
  TableFile out_table;
  if (int err = out_table.create(name, specs)) raise_error(err);
  // The close has its own result, since the last writes to the new file can still fail here.
  if (int err = out_table.close()) raise_error(err);
  return kHandlerNext;
}

HandlerResult copy_structure_extended_statement() {
  ClauseReset reset;
  WorkArea& a = target();
  // CREATE FROM looks these names up when it reads such a table back. The field numbers 0 to 3
  // used below follow the order of this list.
  std::vector<FieldSpec> layout = {{"FIELD_NAME", 'C', 10, 0},
                                   {"FIELD_TYPE", 'C', 1, 0},
                                   {"FIELD_LEN", 'N', 3, 0},
                                   {"FIELD_DEC", 'N', 3, 0}};
  TableFile t;
  if (int err = t.create(g_clauses.file_name_1, layout)) raise_error(err);
  for (const FieldInfo& f : a.table().fields()) {
    // A row is started, filled and flushed before the next begins. The setters work on the current
    // record, so they need the append first.
    int err = t.start_append();
    if (!err) {
      t.set_character(0, f.name);
      t.set_character(1, std::string(1, f.type));
      t.set_numeric(2, f.width);
      t.set_numeric(3, f.decimals);
      err = t.flush_record();
    }
    if (err) {
      // The new table is closed before the error is raised, which leaves the rows written so far
      // in the file.
      t.close();
      raise_error(err);
    }
  }
  if (int err = t.close()) raise_error(err);
  return kHandlerNext;
}

// File name 1: the new table; file name 2: the structure table it is made from.
HandlerResult create_from_statement() {
  ClauseReset reset;
  // The structure table may be open with a record still to be written.
  for (int slot = 0; slot < kWorkAreaSlots; ++slot)
    if (WorkArea* a = work_area(slot))
      if (int err = a->table().commit()) raise_error(err);
  std::vector<FieldSpec> specs;
  {
    // The inner block ends the use of the structure table before the new one is created.
    TableFile from;
    if (int err = from.open(g_clauses.file_name_2, 0x22)) {
      // Set before the error is raised, so that the message can name the structure table and not
      // the new one.
      set_detail_line(g_clauses.file_name_2);
      raise_error(err);
    }
    int fn = from.find_field("FIELD_NAME"), ft = from.find_field("FIELD_TYPE"),
        fl = from.find_field("FIELD_LEN"), fd = from.find_field("FIELD_DEC");
    // Name, type and length are required. Without FIELD_DEC every field gets 0 decimals.
    if (fn < 0 || ft < 0 || fl < 0) {
      from.close();
      raise_error(kErrNotATable);
    }
    // Reads all rows in physical order without testing the deletion mark, so a deleted row still
    // describes a field.
    for (uint32_t r = 1; r <= from.record_count(); ++r) {
      if (int err = from.read_record(r)) {
        from.close();
        raise_error(err);
      }
      FieldSpec f;
      std::string name(from.field_bytes(fn));
      while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
      f.name = upper(name);
      std::string_view type = from.field_bytes(ft);
      // Only the first character counts, and an empty type means a character field.
      f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(type.empty() ? 'C' : type[0])));
      double len = from.numeric_value(fl);
      f.width = static_cast<int>(len);
      f.decimals = fd >= 0 ? static_cast<int>(from.numeric_value(fd)) : 0;
      // Character fields longer than 255 carry the high byte in the decimals.
      if (f.type == 'C' && f.decimals > 0) {
        // A length of 44 with 1 in the decimals gives 256 + 44 = 300 characters. The decimals are
        // then cleared, since a character field has none.
        f.width += 256 * f.decimals;
        f.decimals = 0;
      }
      specs.push_back(f);
    }
    from.close();
  }
  TableFile t;
  if (int err = t.create(g_clauses.file_name_1, specs)) raise_error(err);
  if (int err = t.close()) raise_error(err);
  // The new table is opened in the target area, replacing what was there.
  use_table(g_clauses.target_area, g_clauses.file_name_1).go_top();
  return kHandlerNext;
}

}  // namespace

// Fills arrays from the records of a scope (the SET-option form 44).
void fill_arrays_from_records() {
  // Errors in the loop are collected here and raised after the inner block, when the clauses have
  // already been reset.
  int error = 0;
  {
    ClauseReset reset;
    WorkArea& a = target();
    // The starting element counts from 1 in the statement, and 0 means the first. With 3 the first
    // record fills element index 2, the next one index 3.
    int index = g_clauses.second_word ? g_clauses.second_word - 1 : 0;
    if (index < 0) raise_error(kBadArgument);
    auto exprs = g_clauses.expression_list;
    auto vars = g_clauses.variable_list;
    Scope s = statement_scope();
    for (bool on = a.scope_first(s); on && !error; on = a.scope_next(s)) {
      for (size_t k = 0; k < exprs.size() && k < vars.size(); ++k) {
        if (!exprs[k] || !vars[k]) continue;
        VariableRecord* arr = vars[k];
        // The kind and the size are tested again for every record, because index grows with each
        // one. More records than elements ends in an error, with the elements filled so far kept.
        if (arr->kind != kArray || !arr->elements) {
          error = kNotAnArray;
          break;
        }
        if (index >= arr->element_count()) {
          error = kSubscriptOutOfRange;
          break;
        }
        const Value* v = evaluate_expression(exprs[k], true);
        Value value = *v;
        VariableRecord& e = arr->elements[static_cast<size_t>(index)];
        // Done by hand rather than through put_element, which would raise the error at once
        // instead of leaving it for the end.
        e.clear_value();
        if (int err = assign_value(e, value)) {
          error = err;
          break;
        }
      }
      ++index;
    }
  }
  if (error) raise_error(error);
}

// --- functions ---------------------------------------------------------------------

namespace {

// The optional area argument of EOF/BOF (areas 1..10; any other means 1).
int pop_small_area_argument() {
  // The number of arguments lies on top of the stack, above the arguments themselves, and has to
  // be popped first.
  int count = pop_integer();
  // Without an argument this takes the selected area, while pop_area_argument takes the target.
  if (count <= 0) return g_clauses.selected_area;
  Value v = pop_raw();
  if (v.kind != kInteger) raise_error(kIntegerExpected);
  return v.i >= 1 && v.i <= 10 ? v.i - 1 : 0;
}

// The optional area argument of RECNO/RECCOUNT/RECSIZE (1..25, else the target).
int pop_area_argument(bool integer_only) {
  int count = pop_integer();
  if (count <= 0) return g_clauses.target_area;
  Value v = pop_raw();
  if (integer_only && v.kind != kInteger) raise_error(kIntegerExpected);
  // Where other kinds are allowed, a value that is not a number becomes 0, which falls outside the
  // range and so means the target area. A numeric 2.7 means area 2.
  double n = v.kind == kInteger ? v.i : v.kind == kNumeric ? v.num : 0;
  return n >= 1 && n <= 25 ? static_cast<int>(n) - 1 : g_clauses.target_area;
}

// While an appended record is pending the area stands on that record, so neither end is reported
// even if the table's own flag is still set.
bool at_bof(WorkArea& a) {
  return a.table().bof() && !a.table().append_pending();
}
bool at_eof(WorkArea& a) {
  return a.table().eof() && !a.table().append_pending();
}

void fn_eof() {
  WorkArea* a = work_area(pop_small_area_argument());
  // An area without a table is at its end and, in BOF, at its beginning too. A loop that runs
  // until EOF therefore stops at once.
  push_logical(!a || at_eof(*a));
}
void fn_bof() {
  WorkArea* a = work_area(pop_small_area_argument());
  push_logical(!a || at_bof(*a));
}
void fn_recno() {
  WorkArea& a = area_with_table(pop_area_argument(false));
  TableFile& t = a.table();
  // A pending record has no number in the file yet and gets the one it will have: with 10 records
  // stored, RECNO gives 11.
  push_number(t.append_pending() ? t.record_count() + 1.0 : static_cast<double>(t.record_number()));
}
void fn_reccount() {
  WorkArea& a = area_with_table(pop_area_argument(true));
  // A shared table: the records another process appended count too.
  if (a.table().shared() && !a.table().append_pending())
    if (int err = a.table().refresh_record_count()) raise_error(err);
  push_number(a.table().record_count() + (a.table().append_pending() ? 1.0 : 0.0));
}
void fn_recsize() {
  WorkArea& a = area_with_table(pop_area_argument(true));
  push_number(a.table().data_width() + 1.0);
}
void fn_deleted() {
  push_logical(area_with_table(g_clauses.target_area).table().deleted());
}
void fn_found() {
  push_logical(area_with_table(g_clauses.target_area).found);
}
void fn_fcount() {
  WorkArea* a = work_area(g_clauses.target_area);
  // An empty area has 0 fields and is no error.
  push_number(a ? a->field_count() : 0);
}
void fn_fieldname() {
  int n = pop_integer();
  WorkArea* a = work_area(g_clauses.target_area);
  char* t = new_string_temp();
  t[0] = '\0';
  // Fields count from 1. A number out of range, or an area without a table, leaves the empty text
  // set above.
  if (a && n >= 1 && n <= a->field_count()) {
    // The limit of 12 includes the closing zero, so at most 11 characters are copied.
    std::snprintf(t, 12, "%s", a->table().fields()[static_cast<size_t>(n - 1)].name.c_str());
    for (char* p = t; *p; ++p)
      if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
  push_string(t);
}
void fn_dbf() {
  WorkArea* a = work_area(g_clauses.selected_area);
  char* t = new_string_temp();
  std::snprintf(t, 256, "%s", a ? a->table().file_name().c_str() : "");
  push_string(t);
}
void fn_lupdate() {
  WorkArea* a = work_area(g_clauses.target_area);
  int32_t day = 0;
  if (a) {
    auto d = kor::expr::encode_date(1900 + a->table().update_year(), a->table().update_month(),
                                    a->table().update_day());
    // Day number 0 is the result for an area without a table and for a stored date that is not
    // valid.
    day = d ? *d : 0;
  }
  push_date(day);
}
void fn_used() {
  int count = pop_integer();
  int slot = g_clauses.target_area;
  if (count > 0) {
    double n = pop_number();
    // A number outside 1 to 26 asks about the first area and is not refused.
    slot = n >= 1 && n <= 26 ? static_cast<int>(n) - 1 : 0;
  }
  push_logical(work_area(slot) != nullptr);
}
void fn_selected() {
  int count = pop_integer();
  // The result is the area as it was before any change, so a program can keep it and go back
  // later.
  int before = g_clauses.target_area;
  if (count > 0) {
    double n = pop_number();
    // A number out of range falls back to the selected area, so the target returns to it. Number
    // 13 is the memory variable slot and is refused.
    int slot = n >= 1 && n <= 26 ? static_cast<int>(n) - 1 : g_clauses.selected_area;
    if (slot == kMemoryVariableSlot) raise_error(kBadWorkArea);
    g_clauses.selected_area = g_clauses.target_area = slot;
    forget_cached_record(nullptr);
  }
  push_number(before + 1);
}

// --- the array functions over fields and records -------------------------------

VariableRecord* pop_array_argument() {
  VariableRecord* rec = kor::expr::pop_variable_reference(kor::expr::PointerVariables::Keep);
  if (rec->kind != kArray || !rec->elements) raise_error(kNotAnArray);
  return rec;
}

// Clears the old value before assigning, so the element can take a value of another kind. An error
// ends the calling function at once.
void put_element(VariableRecord& e, const Value& v) {
  e.clear_value();
  if (int err = assign_value(e, v)) raise_error(err);
}

// The text is copied into a temporary string of the evaluator, because the value holds only a
// pointer. Anything beyond kMaxText characters is cut off.
Value text_value(const std::string& text) {
  char* t = new_string_temp();
  std::snprintf(t, kMaxText + 1, "%s", text.c_str());
  Value v;
  v.kind = kCharacter;
  v.str = t;
  return v;
}

Value number_value(double x) {
  Value v;
  v.kind = kNumeric;
  v.num = x;
  return v;
}

// A slot argument of AGETFIELDS and BSEARCH (0..25, not 12).
int pop_slot_argument(int count) {
  if (count <= 0) return g_clauses.target_area;
  // Counts from 0, unlike the area arguments of the functions above: 0 is the first area.
  int slot = pop_integer();
  if (slot < 0 || slot > 25 || slot == kMemoryVariableSlot) raise_error(kBadArgument);
  return slot;
}

void fn_afields() {
  WorkArea& a = area_with_table(g_clauses.target_area);
  int count = pop_integer() - 1;  // the arrays after the names
  // Arguments come off the stack from last to first, so surplus ones are dropped before the real
  // ones can be reached. With six arguments count is 5 and two are dropped.
  for (; count > 3; --count) pop_raw();
  VariableRecord* optional[3] = {};
  // Filled from the back for the same reason: index 0 is the array of types, 1 of widths, 2 of
  // decimals. Arrays not given stay null and are skipped below.
  for (int k = count - 1; k >= 0; --k) optional[k] = pop_array_argument();
  VariableRecord* names = pop_array_argument();
  int listed = 0;
  for (const FieldInfo& f : a.table().fields()) {
    // The width of an array record is its number of elements. The shortest of the given arrays
    // ends the listing, so all of them describe the same fields.
    if (listed >= names->width) break;
    bool room = true;
    for (VariableRecord* o : optional)
      if (o && listed >= o->width) room = false;
    if (!room) break;
    put_element(names->elements[static_cast<size_t>(listed)], text_value(upper(f.name.substr(0, 10))));
    if (optional[0])
      put_element(optional[0]->elements[static_cast<size_t>(listed)], text_value(std::string(1, f.type)));
    if (optional[1]) put_element(optional[1]->elements[static_cast<size_t>(listed)], number_value(f.width));
    if (optional[2])
      put_element(optional[2]->elements[static_cast<size_t>(listed)], number_value(f.decimals));
    ++listed;
  }
  push_integer(static_cast<int16_t>(listed));
}

void fn_agetfields() {
  int count = pop_integer() - 1;
  for (; count > 1; --count) pop_raw();
  int slot = pop_slot_argument(count);
  WorkArea& a = area_with_table(slot);
  VariableRecord* array = pop_array_argument();
  const int n = std::min<int>(array->width, a.field_count());
  // Counts filled elements apart from the field number, so skipped fields leave no gap: fields of
  // types C, M and N fill elements 0 and 1.
  int next = 0;
  for (int i = 0; i < n; ++i) {
    const FieldInfo& f = a.table().fields()[static_cast<size_t>(i)];
    if (f.type == 'M' || f.type == 'P') continue;
    VariableRecord* field = a.field(i);
    // Brings the value of the current record into the field's variable before it is read below.
    a.load_field(*field);
    Value v;
    v.kind = field->kind;
    switch (field->kind) {
      case kNumeric: v.num = field->v.num; break;
      case kDate: v.date = field->v.date; break;
      case kLogical: v.i = field->v.i; break;
      default: v = text_value(field->text); break;
    }
    VariableRecord& e = array->elements[static_cast<size_t>(next++)];
    put_element(e, v);
    if (field->kind == kNumeric) {
      // The element takes over the field's layout, so the number is shown as the field itself
      // would show it.
      e.width = field->width;
      e.decimals = field->decimals;
    }
  }
  // The number pushed is that of the fields looked at, including memo and picture fields that were
  // passed over.
  push_integer(static_cast<int16_t>(n));
}

void fn_bsearch() {
  // Key and field are required, so only what goes beyond these two is counted. The slot is the
  // last argument and therefore comes off first.
  int count = pop_integer() - 2;
  for (; count > 1; --count) pop_raw();
  int slot = pop_slot_argument(count);
  WorkArea& a = area_with_table(slot);
  std::string key = pop_string();
  VariableRecord* field = kor::expr::pop_variable_reference(kor::expr::PointerVariables::Follow);
  if (field->kind != kCharacter) raise_error(kNotACharacterField);
  int index = a.field_index(field);
  // A key longer than the field can never match, and comparing it would read past the field's
  // bytes.
  if (index < 0 || a.table().fields()[static_cast<size_t>(index)].width < static_cast<int>(key.size())) {
    push_number(0);
    return;
  }
  // The search halves the range of physical record numbers, so it needs a table whose records are
  // sorted by this field in ascending byte order. It looks at neither index, filter nor deletion
  // marks.
  TableFile& t = a.table();
  const bool on_record = !t.bof() && !t.eof() && !t.append_pending();
  const uint32_t remembered = t.record_number();
  // A changed record has to be written before the search reads others into the same buffer.
  a.flush();
  uint32_t found = 0;
  // Signed and wider than a record number, so that hi can fall to 0 when the key sorts before
  // record 1. An empty table never enters the loop.
  int64_t lo = 1, hi = t.record_count();
  while (lo <= hi) {
    int64_t mid = lo + (hi - lo) / 2;
    a.read(static_cast<uint32_t>(mid));
    // Only the length of the key is compared, so "AB" matches "ABC". Of several matching records
    // the one met first is taken: with 7 records the probes start at 4, then go to 2 or 6.
    int c = std::memcmp(key.data(), t.field_bytes(index).data(), key.size());
    if (c < 0) {
      hi = mid - 1;
    } else if (c > 0) {
      lo = mid + 1;
    } else {
      found = static_cast<uint32_t>(mid);
      break;
    }
  }
  // The function only reports the record number. The area goes back to the record it was on before
  // the search.
  if (on_record) a.read(remembered);
  push_number(found);
}

}  // namespace

void register_area_statements() {
  // The array fill has no opcode of its own here. It is reached through this action, while the
  // other statements are entered under their opcodes.
  set_fill_arrays_action(fill_arrays_from_records);
  set_statement_handler(op::kUse, use_statement);
  set_statement_handler(op::kCloseTable, close_table_statement);
  set_statement_handler(op::kCloseDatabases, close_databases_statement);
  set_statement_handler(op::kSelect, select_statement);
  set_statement_handler(op::kGo, go_statement);
  set_statement_handler(op::kSkip, skip_statement);
  set_statement_handler(op::kAppend, append_statement);
  set_statement_handler(op::kInsert, insert_statement);
  set_statement_handler(op::kReplace, replace_statement);
  set_statement_handler(op::kDeleteRecall, delete_recall_statement);
  set_statement_handler(op::kCommit, commit_statement);
  set_statement_handler(op::kLocate, locate_statement);
  set_statement_handler(op::kContinueLocate, continue_statement);
  set_statement_handler(op::kSetFilter, set_filter_statement);
  set_statement_handler(op::kSetRelation, set_relation_statement);
  set_statement_handler(op::kClearRelations, clear_relations_statement);
  set_statement_handler(op::kCount, count_statement);
  set_statement_handler(op::kSum, sum_statement);
  set_statement_handler(op::kAverage, average_statement);
  set_statement_handler(op::kStatistics, statistics_statement);
  set_statement_handler(op::kDeviation, deviation_statement);
  set_statement_handler(op::kList, list_statement);
  set_statement_handler(op::kListStructure, list_structure_statement);
  set_statement_handler(op::kCopyStructure, copy_structure_statement);
  set_statement_handler(op::kCopyStructureExtended, copy_structure_extended_statement);
  set_statement_handler(op::kCreateFrom, create_from_statement);
}

void register_area_functions() {
  using kor::expr::set_function_body;
  set_function_body(kor::expr::fn::kEof, fn_eof);
  set_function_body(kor::expr::fn::kBof, fn_bof);
  set_function_body(kor::expr::fn::kDeleted, fn_deleted);
  set_function_body(kor::expr::fn::kFound, fn_found);
  set_function_body(kor::expr::fn::kRecno, fn_recno);
  set_function_body(kor::expr::fn::kSelected, fn_selected);
  set_function_body(kor::expr::fn::kFcount, fn_fcount);
  set_function_body(kor::expr::fn::kReccount, fn_reccount);
  set_function_body(kor::expr::fn::kRecsize, fn_recsize);
  set_function_body(kor::expr::fn::kFieldname, fn_fieldname);
  set_function_body(kor::expr::fn::kDbf, fn_dbf);
  // SELFILE shares the body of DBF, so both give the file name of the selected area.
  set_function_body(kor::expr::fn::kSelfile, fn_dbf);
  set_function_body(kor::expr::fn::kLupdate, fn_lupdate);
  set_function_body(kor::expr::fn::kUsed, fn_used);
  set_function_body(kor::expr::fn::kAfields, fn_afields);
  set_function_body(kor::expr::fn::kAgetfields, fn_agetfields);
  set_function_body(kor::expr::fn::kBsearch, fn_bsearch);
}

}  // namespace kor::db
