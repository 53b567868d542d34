// The page layout of REPORT FORM over an abstract source of records: page
// and column headings, columns with their gap, wrapping of long values
// inside a column, page breaks and numbers, a group and a subgroup with
// their subtotals, the grand total, SUMMARY, and the ejects.  The statement
// handler gives it the definition read from the program's code, the records
// of its scope (ReportRows) and the outputs (ReportSink).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kor::db {

struct ReportColumn {
  int width = 1;
  int decimals = 0;                  // of the totals
  bool totalled = false;             // a numeric column is totalled
  std::vector<std::string> heading;  // up to four lines
};

struct ReportDefinition {
  std::vector<std::string> page_heading;  // up to four lines
  bool has_group = false, has_subgroup = false;
  std::string group_heading, subgroup_heading;  // empty: none
  bool new_page_after_group = false;
  int page_width = 80, lines_per_page = 58, left_margin = 0, right_margin = 0;
  bool double_spacing = false, summary = false, eject_before = false, eject_after = false;
  std::vector<ReportColumn> columns;
};

// What the statement adds.
struct ReportOptions {
  bool has_heading = false;  // HEADING text
  std::string heading;
  bool no_eject = false;  // NOEJECT
  bool summary = false;   // SUMMARY
  bool ejects = false;    // output goes to the printer or a file
  std::string date;       // today's date in the current date format
  int set_decimals = 2;   // SET DECIMALS: the decimals of numbers in detail lines
};

// A column's value for one record.
struct ReportValue {
  enum class Kind { Character, Numeric, Memo } kind = Kind::Character;
  double number = 0;  // Numeric
  std::string text;   // Character (also dates and logicals as shown), Memo
};

struct ReportRecord {
  std::vector<ReportValue> values;  // one per column
  std::string group, subgroup;      // the group and subgroup values as text
};

// The records of the statement's scope, in order.
class ReportRows {
 public:
  virtual ~ReportRows() = default;
  // Fills *out with the next record of the scope (the first on the first
  // call); false at the end of the scope.
  virtual bool next(ReportRecord* out) = 0;
};

class ReportSink {
 public:
  virtual ~ReportSink() = default;
  virtual void line(std::string_view text) = 0;  // one line, without its line end
  virtual void eject() = 0;                      // a page eject
  virtual bool interrupted() { return false; }   // the user stopped the output
};

// At most this many columns are totalled (the accumulators of each level).
inline constexpr int kReportTotalColumns = 10;

void run_report(const ReportDefinition& definition, const ReportOptions& options, ReportRows& rows,
                ReportSink& out);

}  // namespace kor::db
