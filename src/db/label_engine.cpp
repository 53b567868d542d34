/*
 * Lays out labels row by row: it pulls up to a row's worth of records from the source, then sends
 * the sink one joined line per label line. A row is held in memory until complete, since its first
 * line needs the text of every label across.
 */
#include "db/label_engine.h"

#include <algorithm>

namespace kor::db {

void run_labels(const LabelDefinition& d, LabelRows& rows, ReportSink& out) {
  const int across = std::max(d.across, 1);
  const size_t width = static_cast<size_t>(std::max(d.width, 0));
  bool more = true;
  while (more) {
    // The labels of one row: up to `across` records, fewer at the end.
    std::vector<std::vector<std::string>> row;
    for (int k = 0; k < across; ++k) {
      std::vector<std::string> lines;
      if (!rows.next(&lines)) {
        more = false;
        break;
      }
      row.push_back(std::move(lines));
    }
    // The previous row used up the last record, so no blank row follows.
    if (row.empty()) break;
    for (int i = 0; i < d.lines_per_label; ++i) {
      std::string line(static_cast<size_t>(std::max(d.left_margin, 0)), ' ');
      for (const std::vector<std::string>& label : row) {
        std::string text = static_cast<size_t>(i) < label.size() ? label[static_cast<size_t>(i)] : "";
        // Cuts longer texts as well as padding short ones, which keeps the columns aligned.
        text.resize(width, ' ');
        line += text;
        line.append(static_cast<size_t>(std::max(d.spaces_between, 0)), ' ');
      }
      out.line(line);
    }
    for (int i = 0; i < d.lines_between; ++i) out.line("");
    if (out.interrupted()) break;
  }
}

}  // namespace kor::db
