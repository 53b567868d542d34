/*
 * Keeps one cursor shape and one show counter for the whole program; looking up a shape by name
 * changes neither.
 */
#include "win/cursor.h"

#include <strings.h>

namespace kor::win {

namespace {
int g_cursor = kCursorArrow;
int g_show_count = 0;
}  // namespace

int load_cursor(const std::string& name) {
  struct Named {
    const char* name;
    int cursor;
  };
  static constexpr Named kNames[] = {
      {"Finger", kCursorHand}, {"Hand", kCursorHand},    {"Another", kCursorArrow}, {"Help", kCursorHelp},
      {"IBeam", kCursorIBeam}, {"Box", kCursorCross},    {"Check", kCursorArrow},   {"Radio", kCursorArrow},
      {"Money", kCursorArrow}, {"Size", kCursorSizeAll}, {"Move", kCursorSizeAll},  {"Cross", kCursorCross},
      {"Wait", kCursorWait},   {"Arrow", kCursorArrow},
  };
  for (const Named& n : kNames) {
    // Case is ignored, so "WAIT" finds Wait; an unknown name falls through to the arrow.
    if (strcasecmp(n.name, name.c_str()) == 0) return n.cursor;
  }
  return kCursorArrow;
}

// Returns the previous shape so that a caller can put it back.
int set_cursor(int cursor) {
  const int old = g_cursor;
  g_cursor = cursor;
  return old;
}

int current_cursor() {
  return g_cursor;
}

// Calls nest: after two hides the count is -2, and two shows are needed before the cursor counts
// as shown.
int show_cursor(bool show) {
  g_show_count += show ? 1 : -1;
  return g_show_count;
}

bool cursor_shown() {
  return g_show_count >= 0;
}

}  // namespace kor::win
