// Message boxes: the presenter hook and the headless presenter.
#include "win/message_box.h"

#include <cstdio>
#include <sstream>

#include "win/input_queue.h"
#include "win/message_box_presenter.h"

namespace kor::win {

namespace {

// Empty until a presenter is installed, and message_box tests for that.
MessageBoxPresenter g_presenter;

}  // namespace

void set_message_box_presenter(MessageBoxPresenter presenter) {
  g_presenter = std::move(presenter);
}

// Only the low nibble counts, so icon and default-button bits may stay in the style. The order
// matters: default_button picks by position and falls back to the first entry.
std::vector<int> message_box_buttons(unsigned style) {
  switch (style & 0x0F) {
    case kMbOkCancel: return {kIdOk, kIdCancel};
    case kMbAbortRetryIgnore: return {kIdAbort, kIdRetry, kIdIgnore};
    case kMbYesNoCancel: return {kIdYes, kIdNo, kIdCancel};
    case kMbYesNo: return {kIdYes, kIdNo};
    case kMbRetryCancel: return {kIdRetry, kIdCancel};
    default: return {kIdOk};
  }
}

// The third-button bit is tested first and wins when both are set. A position the box lacks falls
// back to the first button: Yes/No with kMbDefButton3 asks for index 2 of 2 and gives Yes.
int default_button(unsigned style) {
  const std::vector<int> buttons = message_box_buttons(style);
  size_t index = 0;
  if (style & kMbDefButton3)
    index = 2;
  else if (style & kMbDefButton2)
    index = 1;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

const char* answer_name(int id) {
  switch (id) {
    case kIdOk: return "OK";
    case kIdCancel: return "Cancel";
    case kIdAbort: return "Abort";
    case kIdRetry: return "Retry";
    case kIdIgnore: return "Ignore";
    case kIdYes: return "Yes";
    case kIdNo: return "No";
    default: return "?";
  }
}

// An empty line is logged as the bare prefix without a trailing space; an empty text yields just
// the answer line.
std::string headless_box_log(const std::string& text, const std::string& caption, int answer) {
  const std::string prefix = "[" + caption + "]";
  std::string out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += prefix;
    if (!line.empty()) out += " " + line;
    out += "\n";
  }
  out += prefix + " -> " + answer_name(answer) + "\n";
  return out;
}

int headless_message_box(const std::string& text, const std::string& caption, unsigned style) {
  int answer = default_button(style);
  // A queued answer replaces the default only if this box has such a button; otherwise it is used
  // up without effect.
  if (std::optional<int> queued = take_answer()) {
    for (int b : message_box_buttons(style)) {
      if (b == *queued) answer = b;
    }
  }
  // Through the C library: an iostream would set up the C++ locale at start.
  const std::string log = headless_box_log(text, caption, answer);
  std::fwrite(log.data(), 1, log.size(), stderr);
  std::fflush(stderr);
  return answer;
}

int message_box(const std::string& text, const std::string& caption, unsigned style) {
  if (g_presenter) return g_presenter(text, caption, style);
  return headless_message_box(text, caption, style);
}

}  // namespace kor::win
