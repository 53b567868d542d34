// The SET option table: numbered switches and values that SET statements
// change and every subsystem reads.
#pragma once
#include <cstdint>

#include "interp/interpreter.h"

namespace kor::interp {

// Option numbers that the run-time system reads.
enum SetOption : int {
  kSetOpenMode = 0,
  kSetMargin = 1,
  kSetAlternate = 2,
  kSetPageNumber = 4,
  kSetColor = 5,
  kSetDelimiters = 6,
  kSetDelimiterChars = 7,
  kSetTopMargin = 8,
  kSetSayColor = 9,
  kSetEnhancedColor = 10,
  kSetStandardColor = 11,
  kSetExact = 12,
  kSetProgress = 13,
  kSetConfirm = 16,
  kSetConsole = 17,
  kSetUnique = 18,
  kSetPrinterSwitch = 20,
  kSetCentury = 22,
  kSetDecimals = 25,
  kSetDeleted = 26,
  kSetTrimZeros = 27,
  kSetDateStyle = 30,
  kSetDevicePrinter = 31,
  kSetMemoWidth = 32,
  kSetIntensity = 34,
  kSetPrinter = 35,
  kSetActiveGetColor = 37,
  kSetSavedEnhanced = 38,
  kSetSoftSeek = 39,
  kSetWindowType = 41,
  kSetMessageRow = 42,
  kSetBell = 43,
  kSetGetFrame = 44,
  kSetEventMask = 47,
  kSetConsoleFont = 48,
  kSetCursor = 49,
  kSetYield = 51,
  kSetRememberPictures = 52,
  kSetControlOptions = 55,
  kSetStrictSubstring = 56,
};
inline constexpr int kSetOptionCount = 60;

struct SetOptionTable {
  int16_t value[kSetOptionCount] = {};
  void reset();
  bool has_variable(int k) const;
};
extern SetOptionTable g_set;

inline int16_t set_value(int k) {
  return g_set.value[k];
}

// SET option statement (opcode 147).
HandlerResult set_option_statement();

}  // namespace kor::interp
