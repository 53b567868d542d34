/*
 * Turns the word after SET into the option number the run-time system uses. The lookup walks one
 * constant table from the top and returns the first entry that fits, in full or abbreviated, so it
 * keeps no state between calls. No two names now share their first four letters, which makes every
 * accepted abbreviation unambiguous.
 */
#include "compiler/compile_tables.h"

#include <cstring>

#include "interp/set_option_numbers.h"

namespace kor::compiler {

namespace {

// SET options by name (keywords may be abbreviated to four letters and more).
struct SetName {
  const char* name;
  int number;
};
// Several names may carry one number: TYPEAHEAD gives that of ESCAPE, and DEBUG that of ECHO. A
// new name that shares four letters with an earlier one loses the common abbreviation to it.
const SetName kSetOptionNames[] = {
    {"ALTERNATE", kor::interp::kSetAlternate},
    {"BELL", kor::interp::kSetBell},
    {"CENTURY", kor::interp::kSetCentury},
    {"COLOR", kor::interp::kSetColor},
    {"CONFIRM", kor::interp::kSetConfirm},
    {"CONSOLE", kor::interp::kSetConsole},
    {"DATE", kor::interp::kSetDateStyle},
    {"DECIMALS", kor::interp::kSetDecimals},
    {"DELETED", kor::interp::kSetDeleted},
    {"DELIMITERS", kor::interp::kSetDelimiters},
    {"DEVICE", kor::interp::kSetDevicePrinter},
    {"ESCAPE", kor::interp::kSetEscape},
    {"EVENTMSK", kor::interp::kSetEventMask},
    {"EXACT", kor::interp::kSetExact},
    {"EXCLUSIVE", kor::interp::kSetOpenMode},
    {"FIXED", kor::interp::kSetTrimZeros},
    {"HEADING", kor::interp::kSetHeading},
    {"IBMFONT", kor::interp::kSetConsoleFont},
    {"INTENSITY", kor::interp::kSetIntensity},
    {"MARGIN", kor::interp::kSetMargin},
    {"MEMOWIDTH", kor::interp::kSetMemoWidth},
    {"MESSAGE", kor::interp::kSetMessageRow},
    {"MULTIUSER", kor::interp::kSetMultiUser},
    {"ODOMETER", kor::interp::kSetProgress},
    {"PRINTER", kor::interp::kSetPrinter},
    {"SAFETY", kor::interp::kSetSafety},
    {"SOFTSEEK", kor::interp::kSetSoftSeek},
    {"STATUS", kor::interp::kSetStatus},
    {"STEP", kor::interp::kSetStep},
    {"TALK", kor::interp::kSetTalk},
    {"UNIQUE", kor::interp::kSetUnique},
    {"YIELD", kor::interp::kSetYield},  // long operations handle window messages
    {"CURSOR", kor::interp::kSetCursor},
    {"ECHO", kor::interp::kSetEcho},
    {"SCOREBOARD", kor::interp::kSetScoreboard},
    {"MENUS", kor::interp::kSetMenus},
    {"TYPEAHEAD", kor::interp::kSetEscape},
    {"DEBUG", kor::interp::kSetEcho},
};

}  // namespace

int set_option_number(const std::string& w) {
  if (w.empty()) return -1;
  for (const SetName& s : kSetOptionNames) {
    // A word of full length must be equal; a shorter one needs four letters and must be a prefix.
    // EXAC finds EXACT, while EXA and EXACTLY find nothing. Case counts, so the word must arrive
    // in upper case.
    size_t n = std::strlen(s.name);
    if (w.size() == n ? w == s.name
                      : (w.size() >= 4 && w.size() < n && std::strncmp(s.name, w.c_str(), w.size()) == 0))
      return s.number;
  }
  return -1;
}

}  // namespace kor::compiler
