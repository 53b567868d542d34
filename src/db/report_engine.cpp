/*
 * Turns a stream of records into the finished lines of a report. Report::run() reads one record
 * ahead: the first record fixes the columns in layout(), and each later one is compared with the
 * remembered group texts to decide which subtotals come before it. Each record passes through
 * detail(), unless only a summary is wanted, and then add_totals(). Lines go out through emit(),
 * which advances the page counter, while page_heading() writes directly to the sink and then sets
 * that counter itself. The column positions, the list of totalled columns and the sums are shared
 * state, so layout() has to run before anything is printed.
 */
#include "db/report_engine.h"

#include <algorithm>
#include <cstdio>

#include "expr/number_format.h"

namespace kor::db {

namespace {

using Kind = ReportValue::Kind;

// A line built by placing texts at columns; trailing blanks are not printed.
class Line {
 public:
  // Writes over whatever already stands at those columns and fills any gap before the text with
  // blanks: "ab" placed at column 5 of an empty line gives 7 characters. A negative column counts
  // as 0.
  void place(int column, std::string_view text) {
    if (column < 0) column = 0;
    size_t at = static_cast<size_t>(column);
    if (text_.size() < at + text.size()) text_.resize(at + text.size(), ' ');
    text_.replace(at, text.size(), text);
  }
  std::string done() const {
    std::string s = text_;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

 private:
  std::string text_;
};

std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Pieces of a text in a column of width w: the text without its trailing
// blanks cut into pieces of w characters; memo texts also break at their
// line ends.
std::vector<std::string> wrap(const std::string& text, int width, bool memo) {
  // With width 3, "abcdefg" becomes "abc", "def" and "g"; words are not kept together.
  std::vector<std::string> pieces;
  std::vector<std::string> paragraphs;
  if (memo) {
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' || text[i] == '\n') {
        // CR LF is one line end, while a lone CR or LF is one too. "a\r\n\r\nb" therefore gives
        // "a", an empty paragraph and "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        paragraphs.push_back(trim_right(cur));
        cur.clear();
      } else {
        cur += text[i];
      }
    }
    paragraphs.push_back(trim_right(cur));
    while (paragraphs.size() > 1 && paragraphs.back().empty()) paragraphs.pop_back();
  } else {
    paragraphs.push_back(trim_right(text));
  }
  // A width below 1 is taken as 1, since a step of 0 would keep the loop below from ending.
  size_t w = static_cast<size_t>(std::max(width, 1));
  for (const std::string& p : paragraphs) {
    // The cutting loop yields nothing for an empty paragraph, so its piece is added here; this
    // keeps blank lines inside a memo.
    if (p.empty()) pieces.push_back("");
    for (size_t i = 0; i < p.size(); i += w) pieces.push_back(p.substr(i, w));
  }
  return pieces;
}

class Report {
 public:
  Report(const ReportDefinition& d, const ReportOptions& o, ReportRows& rows, ReportSink& out)
      : d_(d), o_(o), rows_(rows), out_(out) {}

  void run() {
    ReportRecord record;
    // An empty scope prints nothing at all, neither headings nor totals nor an eject.
    if (!rows_.next(&record)) return;
    layout(record);
    if (d_.eject_before && o_.ejects) out_.eject();
    // Copies, because next() overwrites the record: they hold the values of the group being
    // printed until its subtotals are out.
    std::string group = record.group, subgroup = record.subgroup;
    bool new_group = true, new_subgroup = true;
    page_heading();
    bool more = true;
    while (more) {
      // Every page takes at least one record, however long its headings.
      bool first_on_page = true;
      // The page length is tested only before a record, so a wrapped record and the subtotals
      // after it may run past the limit but are not split between pages.
      while (more && (first_on_page || counter_ <= d_.lines_per_page)) {
        first_on_page = false;
        if (d_.has_group && new_group) {
          emit("");
          emit(level_heading(d_.group_heading, group));
          new_group = false;
        }
        if (d_.has_subgroup && new_subgroup) {
          emit(level_heading(d_.subgroup_heading, subgroup));
          new_subgroup = false;
        }
        if (!summary()) detail(record);
        add_totals(record);
        // An interruption ends the report at once, without the pending subtotals, the grand total
        // or the final eject.
        if (out_.interrupted()) return;
        if (d_.double_spacing) emit("");
        if (!rows_.next(&record)) {
          more = false;
          break;
        }
        bool group_changed = d_.has_group && record.group != group;
        // A new group starts a new subgroup as well.
        if (d_.has_subgroup && (record.subgroup != subgroup || group_changed)) {
          // The inner level is closed before the outer one, so the subgroup's totals stand above
          // those of its group.
          totals_block("* SubSubTotal *", subgroup_totals_);
          subgroup = record.subgroup;
          new_subgroup = true;
        }
        if (group_changed) {
          group = record.group;
          new_group = true;
          totals_block("** SubTotal **", group_totals_);
          if (d_.new_page_after_group) {
            // The break returns to the outer loop, which sets first_on_page again, so the new
            // group's first record is printed on the new page.
            next_page();
            break;
          }
        }
      }
      if (more && counter_ > d_.lines_per_page) next_page();
    }
    // The last subgroup and group get their subtotals too.
    if (d_.has_subgroup) totals_block("* SubSubTotal *", subgroup_totals_);
    if (d_.has_group) totals_block("** SubTotal **", group_totals_);
    if (!totalled_.empty()) {
      emit("");
      emit(place_at_first("*** Total ***"));
      totals_line(report_totals_);
    }
    // NOEJECT holds back only this last eject; the one before the report and those between pages
    // do not depend on it.
    if (d_.eject_after && !o_.no_eject && o_.ejects) out_.eject();
  }

 private:
  bool summary() const { return d_.summary || o_.summary; }

  // Spreads the spare page width evenly over the columns and chooses the totalled ones. With a
  // page width of 80, no margins and columns of 10 and 20, used is 32 and gap is (80 - 32) / 2 =
  // 24, so the columns start at 0 and 35. Columns too wide for the page get a gap of 0.
  void layout(const ReportRecord& first) {
    int n = static_cast<int>(d_.columns.size());
    int used = 0;
    for (const ReportColumn& c : d_.columns) used += c.width + 1;
    int gap = n > 0 ? std::max(0, (d_.page_width - d_.left_margin - d_.right_margin - used) / n) : 0;
    int at = d_.left_margin;
    for (int k = 0; k < n; ++k) {
      if (k > 0) at += gap + d_.columns[k - 1].width + 1;
      position_.push_back(at);
      // The first record alone decides whether a column is numeric, and with it the alignment of
      // its heading and whether it can be totalled.
      bool numeric = k < static_cast<int>(first.values.size()) && first.values[k].kind == Kind::Numeric;
      numeric_.push_back(numeric);
      if (numeric && d_.columns[k].totalled && static_cast<int>(totalled_.size()) < kReportTotalColumns)
        totalled_.push_back(k);
    }
    // Entry t of each sum vector belongs to column totalled_[t], not to column t.
    report_totals_.assign(totalled_.size(), 0);
    group_totals_.assign(totalled_.size(), 0);
    subgroup_totals_.assign(totalled_.size(), 0);
  }

  int first_column() const { return position_.empty() ? d_.left_margin : position_[0]; }

  std::string place_at_first(std::string_view text) const {
    Line l;
    l.place(first_column(), text);
    return l.done();
  }

  // Centres on the page width, rounding the start down: 15 characters on a page of 80 start at
  // column 32. A negative cut leaves the text at full length.
  std::string centred(std::string text, int cut) const {
    if (cut >= 0 && static_cast<int>(text.size()) > cut) text.resize(static_cast<size_t>(cut));
    Line l;
    l.place(std::max(0, (d_.page_width - static_cast<int>(text.size())) / 2), text);
    return l.done();
  }

  void emit(const std::string& text) {
    out_.line(text);
    ++counter_;
  }

  void page_heading() {
    char page[32];
    std::snprintf(page, sizeof page, "Page No.%4d", page_number_);
    Line first;
    first.place(first_column(), page);
    if (o_.has_heading) {
      std::string h = o_.heading;
      if (static_cast<int>(h.size()) > d_.page_width)
        h.resize(static_cast<size_t>(std::max(d_.page_width, 0)));
      first.place(std::max(0, (d_.page_width - static_cast<int>(h.size())) / 2), h);
    }
    out_.line(first.done());
    out_.line(place_at_first(o_.date));
    for (const std::string& h : d_.page_heading) out_.line(centred(h, d_.page_width - 1));
    out_.line("");
    int heading_lines = 0;
    for (int i = 0; i < 4; ++i) {
      bool any = false;
      Line l;
      for (size_t k = 0; k < d_.columns.size(); ++k) {
        const ReportColumn& c = d_.columns[k];
        if (static_cast<int>(c.heading.size()) <= i) continue;
        any = true;
        std::string h = c.heading[i];
        if (static_cast<int>(h.size()) > c.width) h.resize(static_cast<size_t>(c.width));
        // A numeric column's heading is set flush right: "Qty" in a width of 10 starts 7 columns
        // in.
        int at = position_[k] + (numeric_[k] ? c.width - static_cast<int>(h.size()) : 0);
        l.place(at, h);
      }
      // Heading lines end at the first one that no column has, so short headings take less of the
      // page.
      if (!any) break;
      out_.line(l.done());
      ++heading_lines;
    }
    out_.line("");
    out_.line("");
    // Replaces the old count, which starts the new page. The result is two more than the lines
    // just written: with no page heading and one column heading line, 6 lines are written and the
    // counter stands at 8.
    counter_ = 5 + static_cast<int>(d_.page_heading.size()) + heading_lines + 2;
  }

  void next_page() {
    ++page_number_;
    if (o_.ejects) out_.eject();
    page_heading();
  }

  std::string level_heading(const std::string& heading, const std::string& value) const {
    return place_at_first(heading.empty() ? "**" + value : "**" + heading + " " + value);
  }

  // Prints one record on as many lines as its longest cell needs; shorter cells leave their
  // columns blank on the later lines. At least one line is printed, even when there are no cells.
  void detail(const ReportRecord& r) {
    std::vector<std::vector<std::string>> cells;
    size_t lines = 1;
    for (size_t k = 0; k < d_.columns.size(); ++k) {
      const ReportColumn& c = d_.columns[k];
      std::vector<std::string> pieces;
      if (k < r.values.size()) {
        const ReportValue& v = r.values[k];
        if (v.kind == Kind::Numeric)
          pieces.push_back(kor::expr::format_number(v.number, c.width, o_.set_decimals,
                                                    kor::expr::NumberEnd::unterminated, o_.set_decimals));
        else
          pieces = wrap(v.text, c.width, v.kind == Kind::Memo);
      }
      lines = std::max(lines, pieces.size());
      cells.push_back(std::move(pieces));
    }
    for (size_t i = 0; i < lines; ++i) {
      Line l;
      for (size_t k = 0; k < cells.size(); ++k)
        if (i < cells[k].size()) l.place(position_[k], cells[k][i]);
      emit(l.done());
    }
  }

  // Adds a value to each level in use at once, so the outer sums do not depend on the inner ones,
  // which are cleared at each break. A value that is not numeric in this record is passed over.
  void add_totals(const ReportRecord& r) {
    for (size_t t = 0; t < totalled_.size(); ++t) {
      size_t k = static_cast<size_t>(totalled_[t]);
      if (k >= r.values.size() || r.values[k].kind != Kind::Numeric) continue;
      double v = r.values[k].number;
      report_totals_[t] += v;
      if (d_.has_group) group_totals_[t] += v;
      if (d_.has_subgroup) subgroup_totals_[t] += v;
    }
  }

  void totals_line(const std::vector<double>& totals) {
    Line l;
    for (size_t t = 0; t < totalled_.size(); ++t) {
      const ReportColumn& c = d_.columns[static_cast<size_t>(totalled_[t])];
      l.place(position_[static_cast<size_t>(totalled_[t])],
              kor::expr::format_number(totals[t], c.width, c.decimals, kor::expr::NumberEnd::unterminated,
                                       o_.set_decimals));
    }
    emit(l.done());
  }

  // Prints a level's sums and sets them to 0 for the next group, which is why they come in by
  // reference. The grand total does not pass through here. Without totalled columns the title is
  // still followed by an empty line.
  void totals_block(const char* title, std::vector<double>& totals) {
    emit(place_at_first(title));
    totals_line(totals);
    std::fill(totals.begin(), totals.end(), 0);
  }

  // These four are references, so the caller's objects must outlive the Report; run_report() keeps
  // it only for the length of one call.
  const ReportDefinition& d_;
  const ReportOptions& o_;
  ReportRows& rows_;
  ReportSink& out_;
  std::vector<int> position_;
  std::vector<bool> numeric_;
  std::vector<int> totalled_;  // the totalled numeric columns, at most 10
  std::vector<double> report_totals_, group_totals_, subgroup_totals_;
  int counter_ = 0;
  int page_number_ = 1;
};

}  // namespace

void run_report(const ReportDefinition& definition, const ReportOptions& options, ReportRows& rows,
                ReportSink& out) {
  Report(definition, options, rows, out).run();
}

}  // namespace kor::db
