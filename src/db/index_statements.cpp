// The index statements: the indexes of an area live in its attachment,
// which attaches them to the table (the area stays the listener they pass
// every notice on to) and, while a master index is set, makes it the
// area's navigator.
#include "db/index_statements.h"

#include <memory>
#include <string>
#include <vector>

#include "db/area_indexes.h"
#include "db/index_expressions.h"
#include "db/progress_display.h"
#include "db/table_operations.h"
#include "db/work_area.h"
#include "expr/function_dispatch.h"
#include "expr/function_ids.h"
#include "interp/error_numbers.h"
#include "interp/errors.h"
#include "interp/instructions.h"
#include "interp/interpreter.h"
#include "interp/memvar_statements.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "interp/variables.h"

namespace kor::db {

using namespace kor::interp;

namespace {

// Clears the clause lists even when the statement ends with an error.
struct ClauseReset {
  ~ClauseReset() { reset_clauses(); }
};

// Key and FOR expressions run with the area of their table as the current
// one, so that the names in them are its fields.
AreaRunHook run_in_area(int slot) {
  return [slot](TableFile&, const std::function<void()>& evaluate) {
    const int target = g_clauses.target_area, selected = g_clauses.selected_area;
    struct Restore {
      int t, s;
      ~Restore() {
        g_clauses.target_area = t;
        g_clauses.selected_area = s;
      }
    } restore{target, selected};
    g_clauses.target_area = g_clauses.selected_area = slot;
    evaluate();
  };
}

class IndexAttachment final : public AreaAttachment {
 public:
  explicit IndexAttachment(WorkArea& area) : indexes(macro_index_compiler(run_in_area(area.slot()))) {
    indexes.attach(&area.table(), &area);
  }
  // The record still pending is written first, so that its keys reach the
  // indexes before they close (a failure is reported again when the table
  // itself closes and flushes).
  void close(WorkArea& area) override {
    area.set_navigator(nullptr);
    (void)area.table().flush_record();
    indexes.close_all();
    indexes.attach(nullptr, &area);
  }
  int take_error() override { return indexes.take_error(); }
  AreaIndexes indexes;
};

uint32_t record_or_none(int err, uint32_t record) {
  if (err == kEmptyIndex || err == kEndOfIndex || err == kStartOfIndex || err == kNoTableOpen) return 0;
  if (err) raise_error(err);
  return record;
}

// Reads record n and tells whether the area shows it.
bool record_visible(WorkArea& area, uint32_t n) {
  area.read(n);
  return area.visible();
}

class MasterNavigator final : public Navigator {
 public:
  explicit MasterNavigator(AreaIndexes& ix) : ix_(ix) {}
  uint32_t first(WorkArea&) override {
    uint32_t r = 0;
    const int err = ix_.first(r);
    return record_or_none(err, r);
  }
  uint32_t last(WorkArea&) override {
    uint32_t r = 0;
    const int err = ix_.last(r);
    return record_or_none(err, r);
  }
  uint32_t next(WorkArea&, uint32_t) override {
    uint32_t r = 0;
    const int err = ix_.next(r);
    return record_or_none(err, r);
  }
  uint32_t previous(WorkArea&, uint32_t) override {
    uint32_t r = 0;
    const int err = ix_.previous(r);
    return record_or_none(err, r);
  }
  uint32_t seek(WorkArea& area, const Value& value, bool soft) override {
    IndexKeyValue key;
    if (key_of_value(value, key)) return 0;
    SeekOutcome out;
    if (int err = ix_.seek(
            key, soft, [&](uint32_t n) { return record_visible(area, n); }, out))
      raise_error(err);
    return out.move == SeekOutcome::Move::Record ? out.record : 0;
  }
  bool has_keys() const override { return true; }

 private:
  AreaIndexes& ix_;
};

// The master index orders the area while there is one.
void follow_master(WorkArea& area) {
  AreaIndexes* ix = attached_indexes(area);
  if (ix && ix->master())
    area.set_navigator(std::make_unique<MasterNavigator>(*ix));
  else
    area.set_navigator(nullptr);
}

void raise_with_name(int err, const std::string& name) {
  if (!err) return;
  set_detail_line(name);
  raise_error(err);
}

WorkArea& target() {
  return area_with_table(g_clauses.target_area);
}

// The records the area shows (SET DELETED, the filter), in its order.
RecordSource visible_source(WorkArea& area) {
  auto started = std::make_shared<bool>(false);
  WorkArea* a = &area;
  return [a, started](TableFile&) -> int {
    if (!*started) {
      *started = true;
      a->go_top();
    } else {
      a->skip_one(1);
    }
    return a->table().eof() || a->table().bof() ? kEndOfIndex : 0;
  };
}

// The records of the statement's scope that pass its FOR condition.
RecordSource scope_source(WorkArea& area, Scope scope) {
  auto started = std::make_shared<bool>(false);
  auto s = std::make_shared<Scope>(scope);
  WorkArea* a = &area;
  return [a, started, s](TableFile&) -> int {
    bool on;
    if (!*started) {
      *started = true;
      on = a->scope_first(*s);
    } else {
      on = a->scope_next(*s);
    }
    return on ? 0 : kEndOfIndex;
  };
}

// --- opening, numbering and closing ----------------------------------------

HandlerResult open_index_statement() {
  ClauseReset reset;
  WorkArea& area = target();
  std::string name = g_clauses.file_name_2;
  AreaIndexes& ix = indexes_of(area);
  // The indexes of a table opened read-only are read-only too.
  const bool read_only = !(area.table().slots().mode(area.table().slot()) & kModeAccessMask);
  int err = ix.open_index(name, read_only);
  follow_master(area);
  raise_with_name(err, name);
  return kHandlerNext;
}

HandlerResult number_indexes_statement() {
  ClauseReset reset;
  WorkArea& area = target();
  if (AreaIndexes* ix = attached_indexes(area)) ix->number_indexes();
  follow_master(area);
  area.go_top();
  return kHandlerNext;
}

HandlerResult close_indexes_statement() {
  ClauseReset reset;
  WorkArea* area = work_area(g_clauses.target_area);
  if (!area) return kHandlerNext;
  area->flush();
  int err = 0;
  if (AreaIndexes* ix = attached_indexes(*area)) {
    area->set_navigator(nullptr);
    err = ix->close_all();
  }
  follow_master(*area);
  if (err) raise_error(err);
  return kHandlerNext;
}

HandlerResult set_order_statement() {
  ClauseReset reset;
  WorkArea& area = target();
  AreaIndexes* ix = attached_indexes(area);
  const int n = g_clauses.long_value;
  if (!ix || ix->count() == 0) {
    if (n != 0) raise_error(kErrNoIndexOrder);
    return kHandlerNext;
  }
  area.flush();
  int err = ix->set_order(n);
  follow_master(area);
  if (err) raise_error(err);
  return kHandlerNext;
}

// --- SEEK and FIND ------------------------------------------------------------

// Searches the master index of the area; the found flag tells the outcome.
void seek_in(WorkArea& area, const Value& value) {
  AreaIndexes* ix = attached_indexes(area);
  if (!ix || !ix->master()) return;
  area.flush();
  area.found = false;
  if (area.table().record_count() == 0) return;
  IndexKeyValue key;
  if (int err = key_of_value(value, key)) raise_error(err);
  const bool soft = g_set.value[kSetSoftSeek] != 0;
  SeekOutcome out;
  if (int err = ix->seek(
          key, soft, [&](uint32_t n) { return record_visible(area, n); }, out))
    raise_error(err);
  switch (out.move) {
    case SeekOutcome::Move::Record: area.read(out.record); break;
    case SeekOutcome::Move::Top: area.go_top(); break;
    case SeekOutcome::Move::Eof:
      area.go_bottom();
      area.to_eof();
      break;
    case SeekOutcome::Move::None: break;
  }
  area.found = out.found;
}

HandlerResult seek_statement() {
  ClauseReset reset;
  Value v = pop_raw();
  seek_in(target(), v);
  return kHandlerNext;
}

// SEEK(value [, area]): the argument count comes last.
void fn_seek() {
  int count = pop_integer();
  int slot = g_clauses.target_area;
  for (; count > 2; --count) pop_raw();
  if (count == 2) {
    Value a = pop_raw();
    double n = a.kind == kInteger ? a.i : a.kind == kNumeric ? a.num : 0;
    if (n >= 1 && n <= 25) slot = static_cast<int>(n) - 1;
  }
  Value v = pop_raw();
  WorkArea* area = work_area(slot);
  if (!area) {
    push_logical(false);
    return;
  }
  seek_in(*area, v);
  push_logical(area->found);
}

// --- building ---------------------------------------------------------------

WorkArea& area_for_building() {
  WorkArea* area = work_area(g_clauses.target_area);
  if (!area) raise_error(kErrNoTableForIndex);
  return *area;
}

// INDEX ON: the key text in the string register, the FOR text in text
// buffer B (flag bit 2), UNIQUE in flag bit 0, the file in file name 2.
HandlerResult index_on_statement() {
  ClauseReset reset;
  WorkArea& area = area_for_building();
  area.flush();
  IndexOnOptions o;
  o.key_text = g_clauses.string ? g_clauses.string : "";
  o.index_name = g_clauses.file_name_2;
  if (g_clauses.flag_word & 4) o.for_text = g_clauses.text_b;
  o.unique = (g_clauses.flag_word & 1) != 0 || g_set.value[kSetUnique] != 0;
  if (o.unique) o.source = visible_source(area);
  AreaIndexes& ix = indexes_of(area);
  area.set_navigator(nullptr);
  ProgressDisplay shown(area.table().record_count());
  o.progress = shown.hooks();
  int err = ix.index_on(o);
  shown.close();
  follow_master(area);
  raise_with_name(err, o.index_name);
  area.go_top();
  return kHandlerNext;
}

HandlerResult reindex_statement() {
  ClauseReset reset;
  WorkArea& area = target();
  area.flush();
  AreaIndexes* ix = attached_indexes(area);
  if (!ix || ix->count() == 0) return kHandlerNext;
  area.set_navigator(nullptr);
  ProgressDisplay shown(area.table().record_count());
  int err = ix->reindex(g_set.value[kSetUnique] != 0, shown.hooks(), kSortDefaultMemory, "",
                        [&area]() { return visible_source(area); });
  shown.close();
  follow_master(area);
  if (err) raise_error(err);
  area.go_top();
  return kHandlerNext;
}

HandlerResult pack_statement() {
  ClauseReset reset;
  WorkArea& area = area_for_building();
  area.flush();
  area.set_navigator(nullptr);
  ProgressDisplay shown(area.table().record_count());
  int err = pack_table(area.table(), attached_indexes(area), g_set.value[kSetUnique] != 0, shown.hooks());
  shown.close();
  follow_master(area);
  if (err) raise_error(err);
  area.go_top();
  return kHandlerNext;
}

HandlerResult zap_statement() {
  ClauseReset reset;
  WorkArea& area = area_for_building();
  area.flush();
  area.set_navigator(nullptr);
  int err = zap_table(area.table(), attached_indexes(area), g_set.value[kSetUnique] != 0);
  follow_master(area);
  if (err) raise_error(err);
  area.go_top();
  return kHandlerNext;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// SORT: the field names in the string register, joined by commas; the
// target in file name 1; descending with flag bit 0.
HandlerResult sort_statement() {
  ClauseReset reset;
  WorkArea& area = target();
  area.flush();
  SortOptions o;
  o.target = g_clauses.file_name_1;
  o.descending = (g_clauses.flag_word & 1) != 0;
  std::string names = upper(g_clauses.string ? g_clauses.string : "");
  size_t at = 0;
  while (at <= names.size()) {
    size_t comma = names.find(',', at);
    if (comma == std::string::npos) comma = names.size();
    std::string n = names.substr(at, comma - at);
    at = comma + 1;
    if (n.empty()) continue;
    VariableRecord* rec = area.find_field(n.c_str());
    int k = rec ? area.field_index(rec) : -1;
    if (k < 0) {
      set_detail_line(n);
      raise_error(kErrEmptySortKey);
    }
    o.fields.push_back(k);
  }
  Scope scope;
  scope.kind = g_clauses.scope_kind;
  scope.number = g_clauses.scope_number;
  scope.for_condition = g_clauses.condition;
  scope.while_condition = g_clauses.second_condition;
  const bool whole = scope.kind == kScopeAll && !scope.for_condition && !scope.while_condition &&
                     !g_set.value[kSetDeleted] && !area.filter();
  if (!whole) o.source = scope_source(area, scope);
  ProgressDisplay shown(area.table().record_count());
  o.progress = shown.hooks();
  int err = sort_table(area.table(), o);
  shown.close();
  if (err) raise_with_name(err, o.target);
  return kHandlerNext;
}

// A key expression put in place by the program: a stored block run for the
// current record; the FOR condition stays the one compiled from the file.
class BlockKey final : public IndexExpressions {
 public:
  BlockKey(int slot, Block block, std::unique_ptr<IndexExpressions> base)
      : slot_(slot), block_(std::move(block)), base_(std::move(base)) {}
  int key(TableFile& table, IndexKeyValue& out) override {
    int err = 0;
    run_in_area(slot_)(table, [&] {
      const Value* v = evaluate_expression(block_.data(), true);
      err = !v || key_of_value(*v, out) ? kErrBadKey : 0;
    });
    return err;
  }
  int condition(TableFile& table, bool& out) override { return base_->condition(table, out); }

 private:
  int slot_;
  Block block_;
  std::unique_ptr<IndexExpressions> base_;
};

// Replacing the key expression of the n-th open index (flag word) by the
// block of the condition register.
HandlerResult index_key_statement() {
  ClauseReset reset;
  WorkArea& area = target();
  const uint16_t* block = g_clauses.condition;
  AreaIndexes* ix = attached_indexes(area);
  const int n = g_clauses.flag_word <= 0 ? 1 : g_clauses.flag_word;
  NdxIndex* ndx = ix ? ix->index(n) : nullptr;
  if (!ndx) raise_error(kErrNoSuchIndex);
  // The room for a block is 126 bytes: its length word plus 2 words.
  if (block && block[0] == kBlockMark && block[1] <= 61) {
    std::unique_ptr<IndexExpressions> base;
    if (int err = macro_index_compiler(run_in_area(area.slot()))(ndx->key_text(), ndx->for_text(),
                                                                 area.table(), base))
      raise_error(err);
    if (int err = ix->replace_key_expression(
            n, std::make_unique<BlockKey>(area.slot(), copy_block(block), std::move(base))))
      raise_error(err);
  }
  area.go_top();
  return kHandlerNext;
}

}  // namespace

AreaIndexes* attached_indexes(WorkArea& area) {
  auto* a = dynamic_cast<IndexAttachment*>(area.attachment());
  return a ? &a->indexes : nullptr;
}

AreaIndexes& indexes_of(WorkArea& area) {
  if (AreaIndexes* ix = attached_indexes(area)) return *ix;
  area.set_attachment(std::make_unique<IndexAttachment>(area));
  return *attached_indexes(area);
}

void register_index_statements() {
  set_statement_handler(op::kOpenIndex, open_index_statement);
  set_statement_handler(op::kNumberIndexes, number_indexes_statement);
  set_statement_handler(op::kCloseIndexes, close_indexes_statement);
  set_statement_handler(op::kSetOrder, set_order_statement);
  set_statement_handler(op::kSeek, seek_statement);
  set_statement_handler(op::kIndexOn, index_on_statement);
  set_statement_handler(op::kReindex, reindex_statement);
  set_statement_handler(op::kPack, pack_statement);
  set_statement_handler(op::kZap, zap_statement);
  set_statement_handler(op::kSort, sort_statement);
  set_statement_handler(op::kIndexKey, index_key_statement);
  kor::expr::set_function_body(kor::expr::fn::kSeek, fn_seek);
  set_target_indexes_hook([]() -> AreaIndexes* {
    WorkArea* a = work_area(g_clauses.target_area);
    return a ? attached_indexes(*a) : nullptr;
  });
}

}  // namespace kor::db
