// The end of the run: the one place that finishes what the run left open.
#pragma once
#include "interp/exit_request.h"

namespace kor::host {

// Releases the GET list, closes the tables and the alternate file, writes
// the request's message on the console's second to last row and takes the
// final screen; returns the exit code (255 when finishing itself failed).
int finish_run(const kor::interp::ExitRequest& request);

}  // namespace kor::host
