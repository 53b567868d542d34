#include "interp/set_options.h"

#include "interp/interpreter.h"
#include "interp/value_stack.h"

namespace kor::interp {

SetOptionTable g_set;

namespace {
// Options bound to a setting variable.  Options without a variable either run
// a special case (SET COLOR, SET DEVICE, SET PRINTER, ...) or do nothing.
constexpr bool kHasVariable[kSetOptionCount] = {
    1, 1, 1, 1, 1, 0, 1, 1, 1, 1,  // 0-9   (5 SET COLOR is special)
    1, 0, 1, 1, 1, 1, 1, 1, 1, 1,  // 10-19 (11 standard colour is special)
    1, 1, 1, 1, 0, 1, 1, 1, 0, 0,  // 20-29
    1, 0, 1, 1, 0, 0, 0, 1, 1, 1,  // 30-39 (31, 34, 35 special)
    0, 1, 1, 1, 0, 1, 1, 1, 0, 0,  // 40-49 (44, 48, 49 special)
    1, 1, 1, 0, 1, 1, 1, 0, 0, 0,  // 50-59
    1,                             // 60
};
ColourOptionHandler g_colour_option_handler = nullptr;

}  // namespace

void (*g_console_font_option)() = nullptr;

void set_colour_option_handler(ColourOptionHandler handler) {
  g_colour_option_handler = handler;
}

void SetOptionTable::reset() {
  for (int16_t& v : value) v = 0;
  value[kSetOpenMode] = 3;  // tables, indexes and memo files read and write
  value[kSetConsole] = 1;
  value[kSetDecimals] = 2;
  value[kSetMemoWidth] = 50;
  value[kSetMessageRow] = -2;
  value[kSetBell] = 1;
  value[kSetGetFrame] = 1;  // the frame around the GET being edited
  value[kSetRememberPictures] = 1;
  value[kSetSayColor] = 240;
  value[kSetEnhancedColor] = 15;
  value[kSetActiveGetColor] = 15;
  value[kSetSavedEnhanced] = 15;
  value[kSetCursor] = 1;
  value[kSetEventMask] = 30;  // menu events, mouse clicks, clicks on GETs
  value[kSetDelimiterChars] = (':' << 8) | ':';
}

bool SetOptionTable::has_variable(int k) const {
  return k >= 0 && k < kSetOptionCount && kHasVariable[k];
}

HandlerResult set_option_statement() {
  int k = pop_integer();
  int16_t v = g_clauses.flag_word;
  if (k < 0 || k >= kSetOptionCount) return kHandlerNext;
  if (g_set.has_variable(k)) {
    g_set.value[k] = v;
    return kHandlerNext;
  }
  switch (k) {
    case kSetColor:
    case kSetStandardColor:
    case kSetIntensity:
      if (!g_colour_option_handler)
        statement_not_available(k == kSetIntensity ? "SET INTENSITY" : "SET COLOR");
      g_colour_option_handler(k);
      return kHandlerNext;
    case kSetDevicePrinter:
      if (v) statement_not_available("SET DEVICE TO PRINTER");
      return kHandlerNext;
    case kSetPrinter:
      if (v) statement_not_available("SET PRINTER ON");
      return kHandlerNext;
    case kSetConsoleFont:
      g_set.value[k] = v;
      if (g_console_font_option) g_console_font_option();
      return kHandlerNext;
    case kSetGetFrame:
    case kSetCursor: g_set.value[k] = v; return kHandlerNext;
    default: return kHandlerNext;
  }
}

}  // namespace kor::interp
