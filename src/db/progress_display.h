// The progress display of SORT, INDEX ON, REINDEX and PACK.  While the
// progress switch (SET ODOMETER) is on, the operation's message becomes the
// title of the progress dialog and its count of records moves the bar; the
// dialog is closed when the display ends, by close() or by the destructor,
// so also when the operation ends with an error.
#pragma once
#include <cstdint>

#include "db/area_indexes.h"

namespace kor::db {

class ProgressDisplay {
 public:
  // total: the records the operation goes through.  Without the switch, or
  // with no records, the hooks are empty and nothing is shown.
  explicit ProgressDisplay(uint64_t total);
  ~ProgressDisplay();
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  const IndexProgress& hooks() const { return hooks_; }
  void close();

 private:
  IndexProgress hooks_;
  bool opened_ = false;
};

}  // namespace kor::db
