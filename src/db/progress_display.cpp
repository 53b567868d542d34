#include "db/progress_display.h"

#include "interp/set_options.h"
#include "win/progress_dialog.h"

namespace kor::db {

ProgressDisplay::ProgressDisplay(uint64_t total) {
  if (kor::interp::set_value(kor::interp::kSetProgress) == 0 || total == 0) return;
  const int64_t all = static_cast<int64_t>(total);
  hooks_.message = [this, all](const std::string& text) {
    // A later message (the next index of a REINDEX) starts a new bar.
    opened_ = true;
    kor::win::progress_dialog(text, 0, all);
  };
  // (A value and total of 0 would close the dialog: no count moves it to 0.)
  hooks_.advance = [](uint64_t done) {
    if (done) kor::win::progress_dialog({}, static_cast<int64_t>(done), 0);
  };
}

ProgressDisplay::~ProgressDisplay() {
  close();
}

void ProgressDisplay::close() {
  if (!opened_) return;
  opened_ = false;
  kor::win::progress_dialog({}, 0, 0);
}

}  // namespace kor::db
