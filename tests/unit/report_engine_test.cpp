// The report and label layouts over records given directly, compared with
// pages worked out by hand from the layout rules.
#include "db/report_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/label_engine.h"

namespace {

using kor::db::ReportValue;
using Kind = ReportValue::Kind;

// Hands out the given records in order. It serves one run only, as at_ is not set back; a second
// report needs a new object.
class Rows : public kor::db::ReportRows {
 public:
  explicit Rows(std::vector<kor::db::ReportRecord> r) : records_(std::move(r)) {}
  bool next(kor::db::ReportRecord* out) override {
    // At the end *out is left as it was, so it holds a new record only after true.
    if (at_ >= records_.size()) return false;
    *out = records_[at_++];
    return true;
  }

 private:
  std::vector<kor::db::ReportRecord> records_;
  size_t at_ = 0;
};

// Text lines and ejects go into one vector, so comparing it also checks where each eject falls
// between the lines.
class Lines : public kor::db::ReportSink {
 public:
  void line(std::string_view text) override { lines.emplace_back(text); }
  void eject() override { lines.push_back("<eject>"); }
  std::vector<std::string> lines;
};

ReportValue text(const std::string& s) {
  return {Kind::Character, 0, s};
}
ReportValue number(double v) {
  return {Kind::Numeric, v, ""};
}

std::string spaces(int n) {
  return std::string(static_cast<size_t>(n), ' ');
}

// Each column takes its width plus one, then the gap. Qty starts at 2 + 11 + 10 = 23 whether the
// name comes padded ("apple") or not ("pear"). The total 3 + 4.5 = 7.5 is right-aligned in the
// same 23..28, so it begins at 26.
TEST(ReportEngine, ColumnsGapHeadingsAndGrandTotal) {
  kor::db::ReportDefinition d;
  d.page_width = 40;
  d.left_margin = 2;
  // Centred over the full page width without adding the margin: (40 - 5) / 2 = 17.
  d.page_heading = {"STOCK"};
  d.columns = {{10, 0, false, {"Name"}}, {6, 1, true, {"Qty", "units"}}};
  kor::db::ReportOptions o;
  o.date = "12/24/26";
  o.has_heading = true;
  o.heading = "Q2";
  Rows rows({{{text("apple     "), number(3)}, "", ""}, {{text("pear"), number(4.5)}, "", ""}});
  Lines out;
  kor::db::run_report(d, o, rows, out);
  // Gap (40 - 2 - 0 - (11 + 7)) / 2 = 10: the columns start at 2 and 23.
  std::vector<std::string> expected = {
      "  Page No.   1     Q2",  // the heading centred at (40 - 2) / 2 = 19
      "  12/24/26",
      spaces(17) + "STOCK",
      "",
      "  Name" + spaces(20) + "Qty",  // numeric headings right-aligned in 23..28
      spaces(24) + "units",
      "",
      "",
      "  apple" + spaces(16) + "  3.00",  // detail numbers with SET DECIMALS 2
      "  pear" + spaces(17) + "  4.50",
      "",
      "  *** Total ***",
      spaces(26) + "7.5",  // totals with the column's 1 decimal
  };
  EXPECT_EQ(out.lines, expected);
}

// With the summary on, only headings and totals are printed. Subgroup a of N gives 1 + 2 = 3 and b
// gives 3, so N totals 6; S gives 4, and all four records 10. At a change the subgroup is totalled
// before its group.
TEST(ReportEngine, GroupsSubgroupsSubtotalsAndSummary) {
  kor::db::ReportDefinition d;
  d.page_width = 30;
  d.has_group = d.has_subgroup = true;
  // Only the group gets a heading text, so its lines read "**Region N" and those of the subgroup
  // just "**a".
  d.group_heading = "Region";
  d.columns = {{5, 0, true, {}}};
  kor::db::ReportOptions o;
  o.date = "D";
  o.summary = true;
  Rows rows(
      {{{number(1)}, "N", "a"}, {{number(2)}, "N", "a"}, {{number(3)}, "N", "b"}, {{number(4)}, "S", "b"}});
  Lines out;
  kor::db::run_report(d, o, rows, out);
  std::vector<std::string> expected = {
      "Page No.   1",
      "D",
      "",
      "",
      "",
      "",
      "**Region N",
      "**a",
      "* SubSubTotal *",
      "    3",
      "**b",
      // The group changes with the subgroup value the same: both end.
      "* SubSubTotal *",
      "    3",
      "** SubTotal **",
      "    6",
      "",
      "**Region S",
      "**b",
      // The last subgroup and group are totalled too.
      "* SubSubTotal *",
      "    4",
      "** SubTotal **",
      "    4",
      "",
      "*** Total ***",
      "   10",
  };
  EXPECT_EQ(out.lines, expected);
}

// A record is not split between pages: "abcdefghij" wraps at width 4 into three lines, which stay
// together on page 1 although the count passes 10. The count of 8 is two more than the six heading
// lines printed.
TEST(ReportEngine, WrappingPageBreaksEjectsAndGapZero) {
  kor::db::ReportDefinition d;
  d.page_width = 10;  // narrower than the columns: gap 0
  d.lines_per_page = 10;
  d.eject_before = true;
  d.eject_after = true;
  d.columns = {{4, 0, false, {"T"}}, {8, 0, false, {}}};
  kor::db::ReportOptions o;
  o.date = "D";
  o.ejects = true;
  // With eject_after and no_eject both set, there is an eject before page 1 and one between the
  // pages, but none at the end.
  o.no_eject = true;
  Rows rows({{{text("abcdefghij"), text("x")}, "", ""},
             {{text("ab"), text("y")}, "", ""},
             {{text("cd"), text("z")}, "", ""}});
  Lines out;
  kor::db::run_report(d, o, rows, out);
  // Counter after the headings: 5 + 0 + 1 + 2 = 8; the first record takes
  // three lines (11 > 10: the page is full), the next two fit page 2 (9, 10).
  std::vector<std::string> expected = {
      "<eject>", "Page No.   1", "D", "", "T", "", "", "abcd x", "efgh",   "ij",
      "<eject>", "Page No.   2", "D", "", "T", "", "", "ab   y", "cd   z",
  };
  EXPECT_EQ(out.lines, expected);
}

// A page already full after its headings must still take one record, or page breaks would follow
// each other without end.
TEST(ReportEngine, EveryPageTakesARecordAndAnEmptyScopePrintsNothing) {
  kor::db::ReportDefinition d;
  d.page_width = 20;
  d.lines_per_page = 1;  // less than the headings
  d.eject_before = true;
  d.columns = {{3, 0, false, {}}};
  kor::db::ReportOptions o;
  o.date = "D";
  Rows rows({{{text("r1")}, "", ""}, {{text("r2")}, "", ""}});
  Lines out;
  kor::db::run_report(d, o, rows, out);
  std::vector<std::string> expected = {"Page No.   1", "D", "", "", "", "r1",
                                       "Page No.   2", "D", "", "", "", "r2"};
  EXPECT_EQ(out.lines, expected);

  Rows none({});
  Lines empty;
  // Switched on so that an eject sent for an empty scope would show up in the list.
  o.ejects = true;
  kor::db::run_report(d, o, none, empty);
  EXPECT_TRUE(empty.lines.empty());
}

// Width 6 cuts "one two three" in mid-word. CR LF starts a new line, but the one at the end adds
// no blank line.
TEST(ReportEngine, MemoValuesBreakAtTheirLineEnds) {
  kor::db::ReportDefinition d;
  d.columns = {{6, 0, false, {}}, {2, 0, false, {}}};
  d.page_width = 10;  // gap (10 - 10) / 2 = 0: columns at 0 and 7
  kor::db::ReportOptions o;
  Rows rows({{{{Kind::Memo, 0, "one two three\r\nfour\r\n"}, text("k")}, "", ""}});
  Lines out;
  kor::db::run_report(d, o, rows, out);
  // Skips the five heading lines: page number, date and three blank ones, as no column has a
  // heading text.
  std::vector<std::string> detail(out.lines.begin() + 5, out.lines.end());
  std::vector<std::string> expected = {"one tw k", "o thre", "e", "four"};
  EXPECT_EQ(detail, expected);
}

class LabelRecords : public kor::db::LabelRows {
 public:
  explicit LabelRecords(std::vector<std::vector<std::string>> r) : records_(std::move(r)) {}
  bool next(std::vector<std::string>* out) override {
    if (at_ >= records_.size()) return false;
    *out = records_[at_++];
    return true;
  }

 private:
  std::vector<std::vector<std::string>> records_;
  size_t at_ = 0;
};

TEST(LabelEngine, ThreeAcrossWithFiveRecordsPrintsTwoRows) {
  // In order: two lines, width 5, margin 1, one blank line after each row, two spaces after each
  // label, three across. A full row is 1 + 3 x (5 + 2) = 22 characters; the row of two labels
  // stops at 15.
  kor::db::LabelDefinition d{2, 5, 1, 1, 2, 3};
  LabelRecords rows({{"A1", "A2"}, {"B1", "B2"}, {"C1", "C2"}, {"D1", "D2"}, {"E1", "ABCDEFGH"}});
  Lines out;
  kor::db::run_labels(d, rows, out);
  std::vector<std::string> expected = {
      " A1     B1     C1     ", " A2     B2     C2     ", "",
      " D1     E1     ",        " D2     ABCDE  ",        "",  // cut to the width 5
  };
  EXPECT_EQ(out.lines, expected);
}

// The lines are padded to width 4, and the two blank lines follow the last label too.
TEST(LabelEngine, OneAcrossRecordsFollowEachOther) {
  kor::db::LabelDefinition d{3, 4, 0, 2, 0, 1};
  LabelRecords rows({{"a", "b", "c"}, {"d", "e", "f"}});
  Lines out;
  kor::db::run_labels(d, rows, out);
  std::vector<std::string> expected = {"a   ", "b   ", "c   ", "", "", "d   ", "e   ", "f   ", "", ""};
  EXPECT_EQ(out.lines, expected);
}

}  // namespace
