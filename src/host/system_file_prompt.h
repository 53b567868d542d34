// A system file the run cannot do without: when it is missing the user is
// asked what to do.
#pragma once
#include <string>
#include <string_view>

namespace kor::host {

// The host path of the system file; when it is missing, the three-choice
// box "Systemdatei nicht da  NAME...." / "What do you want to do?": Abort
// ends the run with "Abgebrochen!", Retry runs the current statement again,
// Ignore goes on with the next statement (both unwind to the statement loop).
std::string open_system_file_or_ask(std::string_view name);

}  // namespace kor::host
