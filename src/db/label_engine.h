// The layout of LABEL FORM over an abstract source of records: rows of
// labels side by side, each line of a row holding that line of every label
// across, and the empty lines between rows.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "db/report_engine.h"

namespace kor::db {

struct LabelDefinition {
  int lines_per_label = 1;  // at most 16
  int width = 35;
  int left_margin = 0;
  int lines_between = 1;   // empty lines after each row
  int spaces_between = 0;  // after each label across
  int across = 1;
};

// The records of the statement's scope, in order.
class LabelRows {
 public:
  virtual ~LabelRows() = default;
  // Fills *lines with the texts of the label lines of the next record (the
  // first on the first call); false at the end of the scope.
  virtual bool next(std::vector<std::string>* lines) = 0;
};

// Lines go to a ReportSink (its eject is not used).
void run_labels(const LabelDefinition& definition, LabelRows& rows, ReportSink& out);

}  // namespace kor::db
