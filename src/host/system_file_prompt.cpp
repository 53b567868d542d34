/*
 * Turns a system file name into its host path, or turns the user's answer about a missing file
 * into control flow, so the caller gets control back normally only when the file was found.
 */
#include "host/system_file_prompt.h"

#include "interp/errors.h"
#include "interp/exit_request.h"
#include "interp/interpreter.h"
#include "win/message_box.h"
#include "win/system_files.h"

namespace kor::host {

std::string open_system_file_or_ask(std::string_view name) {
  if (auto path = kor::win::open_system_file(name)) return *path;
  std::string text = "Systemdatei nicht da  " + std::string(name) + "....\nWhat do you want to do?";
  int answer = kor::win::message_box(text, kor::win::kErrorCaption,
                                     kor::win::kMbAbortRetryIgnore | kor::win::kMbIconHand);
  if (answer == kor::win::kIdRetry) {
    // Pointing next_statement back at the current one makes the loop repeat it after the unwind;
    // Ignore leaves it untouched.
    kor::interp::g_interp.next_statement = kor::interp::g_interp.current_statement;
    throw kor::interp::ErrorUnwind{};
  }
  if (answer == kor::win::kIdIgnore) throw kor::interp::ErrorUnwind{};
  // Must not return, as there is no path to hand back.
  kor::interp::exit_runtime("Abgebrochen!");
}

}  // namespace kor::host
