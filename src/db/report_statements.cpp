// REPORT FORM and LABEL FORM.  The operand names a definition in the code
// of the current program (form_definitions.h); the records of the target
// area's scope, FOR and WHILE are fed to the report or label engine, whose
// lines go to the console (as ? writes) and, with TO FILE, to a text file
// that is closed at the end of the statement, also when it ends in an error.
#include "db/report_statements.h"

#include <cstdio>
#include <string>
#include <vector>

#include "db/form_definitions.h"
#include "db/label_engine.h"
#include "db/report_engine.h"
#include "db/statement_clauses.h"
#include "db/work_area.h"
#include "expr/clock.h"
#include "interp/display.h"
#include "interp/error_numbers.h"
#include "interp/errors.h"
#include "interp/instructions.h"
#include "interp/interpreter.h"
#include "interp/long_operation.h"
#include "interp/program.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "win/file_io.h"

namespace kor::db {

using namespace kor::interp;

namespace {

// Statement flags.
constexpr int kToPrinter = 1, kHeading = 4, kNoEject = 8, kSummary = 16, kToFile = 32;

// Gives the text form used for labels, group values and non-numeric columns. Integers are padded
// to 10 characters, so 42 becomes eight blanks and "42", and a null string gives an empty text.
// The result is a copy, independent of the value passed in.
std::string value_text(const Value& v) {
  char buf[64];
  switch (v.kind) {
    case kNumeric: format_number_for_display(buf, v.num); return buf;
    case kInteger: std::snprintf(buf, sizeof buf, "%10d", v.i); return buf;
    case kLogical: return v.i ? ".T." : ".F.";
    case kDate: format_date_text(buf, v.date); return buf;
    case kCharacter:
    case kMemo: return v.str ? v.str : "";
    default: return value_to_text(v);
  }
}

// Evaluates the expression that starts block elements after the code base. Width and decimals are
// set to 0 and -1 for the evaluation and afterwards take the block's own settings. The result is a
// reference to a value held elsewhere, so callers here copy what they need before evaluating
// again.
const Value& evaluate(size_t block) {
  g_interp.width = 0;
  g_interp.decimals = -1;
  const Value* v = evaluate_expression(g_view.code_base + block, true);
  g_interp.width = g_interp.block_width;
  g_interp.decimals = g_interp.block_decimals;
  return *v;
}

// The console and the TO FILE file.
class StatementSink : public ReportSink {
 public:
  // Without TO FILE the file stays unopened, and put(), finish() and the destructor then do
  // nothing with it.
  explicit StatementSink(bool to_file) {
    if (!to_file) return;
    int error = 0;
    file_ = kor::win::File::create(g_clauses.file_name_1, error);
    if (!file_.is_open()) raise_error(kCannotCreateFile);
  }
  void line(std::string_view text) override {
    std::string s(text);
    s += "\r\n";
    write_output_text(s.c_str());
    put(s);
  }
  // The form feed goes to the file only; the console gets none.
  void eject() override { put("\f"); }
  bool interrupted() override { return kor::interp::listing_step(); }
  // Closes the file; a write that failed is the error.
  void finish() {
    // Drains before closing, so the last partial block is written, and raises only after the
    // close. A write that failed earlier in the report is also reported here.
    if (!file_.is_open()) return;
    drain();
    int err = file_.close();
    if (failed_ || err) raise_error(kWriteFailed);
  }
  // A report ended by an error keeps the lines it made.
  ~StatementSink() override {
    // Writes what is still gathered when finish() was not reached. A failure is only noted in
    // failed_, not raised.
    if (file_.is_open()) drain();
  }

 private:
  // The lines are gathered and written in blocks.
  static constexpr size_t kBlock = 1 << 16;
  // After a failed write further text is dropped, while line() goes on writing to the console; the
  // error waits for finish().
  void put(const std::string& s) {
    if (!file_.is_open() || failed_) return;
    pending_ += s;
    if (pending_.size() >= kBlock) drain();
  }
  void drain() {
    // A short write counts as a failure too. The buffer is emptied either way, so it does not grow
    // after an error.
    if (!failed_ && !pending_.empty() &&
        file_.write(pending_.data(), pending_.size()) != static_cast<int64_t>(pending_.size()))
      failed_ = true;
    pending_.clear();
  }
  kor::win::File file_;
  std::string pending_;
  bool failed_ = false;
};

// The length in code elements, not bytes; it is handed to the definition readers along with the
// code base.
size_t code_words() {
  return static_cast<size_t>(g_view.code_end - g_view.code_base);
}

// The definition's position, the flags, the area; TO PRINTER is refused
// before anything is printed.
struct Start {
  size_t position;
  int flags;
  WorkArea* area;
};

// Takes the operand from the value stack and gathers what both statements need. It runs before a
// StatementSink is made, so a refused TO PRINTER leaves no TO FILE file behind.
Start start_statement(const char* name) {
  Start s;
  // Keeps the low 16 bits as an unsigned position, so a popped -1 becomes 65535.
  s.position = static_cast<uint16_t>(pop_integer());
  s.flags = g_clauses.flag_word;
  s.area = &area_with_table(g_clauses.target_area);
  if (s.flags & kToPrinter) {
    set_detail_line(std::string("Statement not available: ") + name + " TO PRINTER");
    raise_error(kNotAvailable);
  }
  return s;
}

// Moves the area through the scope and evaluates the column expressions on each record for
// run_report(). It holds references to the area and the definition, which must both outlive it.
class AreaReportRows : public ReportRows {
 public:
  AreaReportRows(WorkArea& area, const ReportDefinitionRecord& def) : area_(area), def_(def) {
    scope_ = statement_scope();
  }
  bool next(ReportRecord* out) override {
    // The first call starts the scope and later ones step on. The move comes before any
    // evaluation, so the expressions see the new record.
    bool on = started_ ? area_.scope_next(scope_) : area_.scope_first(scope_);
    started_ = true;
    if (!on) return false;
    // The engine passes the same record object each time, so the values of the previous call have
    // to go first.
    out->values.clear();
    for (size_t block : def_.column_blocks) {
      const Value& v = evaluate(block);
      ReportValue r;
      if (v.kind == kNumeric || v.kind == kInteger) {
        r.kind = ReportValue::Kind::Numeric;
        // Both number kinds become a double; the engine formats and sums them without knowing
        // which it was.
        r.number = v.kind == kNumeric ? v.num : v.i;
      } else {
        r.kind = v.kind == kMemo ? ReportValue::Kind::Memo : ReportValue::Kind::Character;
        r.text = value_text(v);
      }
      out->values.push_back(std::move(r));
    }
    // A report without a group gives an empty text for every record, which never counts as a
    // change of group.
    out->group = def_.group_block == kNoBlock ? std::string() : value_text(evaluate(def_.group_block));
    out->subgroup =
        def_.subgroup_block == kNoBlock ? std::string() : value_text(evaluate(def_.subgroup_block));
    return true;
  }

 private:
  WorkArea& area_;
  const ReportDefinitionRecord& def_;
  Scope scope_;
  bool started_ = false;
};

// The label counterpart of AreaReportRows: one text per line expression, in the definition's
// order, for each record of the scope. Numbers are turned into text here as well, since labels
// have no totals.
class AreaLabelRows : public LabelRows {
 public:
  AreaLabelRows(WorkArea& area, const LabelDefinitionRecord& def) : area_(area), def_(def) {
    scope_ = statement_scope();
  }
  bool next(std::vector<std::string>* lines) override {
    bool on = started_ ? area_.scope_next(scope_) : area_.scope_first(scope_);
    started_ = true;
    if (!on) return false;
    lines->clear();
    for (size_t block : def_.line_blocks) lines->push_back(value_text(evaluate(block)));
    return true;
  }

 private:
  WorkArea& area_;
  const LabelDefinitionRecord& def_;
  Scope scope_;
  bool started_ = false;
};

HandlerResult report_form_statement() {
  // Declared first and therefore destroyed last, after the rows and the sink.
  ClauseReset reset;
  Start st = start_statement("REPORT FORM");
  std::optional<ReportDefinitionRecord> def =
      read_report_definition(g_view.code_base, code_words(), st.position);
  // The code below uses *def without another test, so it relies on raise_error() not returning.
  if (!def) raise_error(kCorruptCode);
  ReportOptions options;
  options.has_heading = (st.flags & kHeading) != 0;
  if (options.has_heading) options.heading = g_clauses.text_a;
  options.no_eject = (st.flags & kNoEject) != 0;
  options.summary = (st.flags & kSummary) != 0;
  // Ejects are asked for only with TO FILE, as the sink has nowhere else to put them.
  options.ejects = (st.flags & kToFile) != 0;
  char date[32];
  format_date_text(date, kor::expr::clock_now().date);
  options.date = date;
  options.set_decimals = set_value(kSetDecimals);
  AreaReportRows rows(*st.area, *def);
  // Created after the definition has been read, so a damaged definition raises its error before
  // the output file is touched.
  StatementSink sink((st.flags & kToFile) != 0);
  run_report(def->layout, options, rows, sink);
  // Needed although the destructor also drains, because only finish() reports a failed write. An
  // interrupted report returns normally from run_report() and so passes here too.
  sink.finish();
  return kHandlerNext;
}

// Follows the same order as report_form_statement(): operand and flags, definition, rows, then the
// sink. The heading, summary and eject flags are not looked at here.
HandlerResult label_form_statement() {
  ClauseReset reset;
  Start st = start_statement("LABEL FORM");
  std::optional<LabelDefinitionRecord> def =
      read_label_definition(g_view.code_base, code_words(), st.position);
  if (!def) raise_error(kCorruptCode);
  AreaLabelRows rows(*st.area, *def);
  StatementSink sink((st.flags & kToFile) != 0);
  run_labels(def->layout, rows, sink);
  sink.finish();
  return kHandlerNext;
}

}  // namespace

// The handlers are local to this file, so the interpreter can reach them only after this call has
// entered them under their op codes.
void register_report_statements() {
  set_statement_handler(op::kReportForm, report_form_statement);
  set_statement_handler(op::kLabelForm, label_form_statement);
}

}  // namespace kor::db
