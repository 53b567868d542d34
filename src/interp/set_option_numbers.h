// The numbers of the SET options: the compiler's SET table emits them and
// the option table of the run-time system binds them to its settings.
#pragma once

namespace kor::interp {

enum SetOption : int {
  kSetOpenMode = 0,
  kSetMargin = 1,
  kSetAlternate = 2,
  kSetSystem3 = 3,  // read and written only by GETSYSENV and PUTSYSENV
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
  kSetSystem14 = 14,  // read and written only by GETSYSENV and PUTSYSENV
  kSetSystem15 = 15,  // read and written only by GETSYSENV and PUTSYSENV
  kSetConfirm = 16,
  kSetConsole = 17,
  kSetUnique = 18,
  kSetSystem19 = 19,  // read and written only by GETSYSENV and PUTSYSENV
  kSetPrinterSwitch = 20,
  kSetSortOption = 21,  // read by the sort
  kSetCentury = 22,
  kSetScopeOption = 23,  // read by the scope handling of database statements
  kSetEscape = 24,       // SET ESCAPE and SET TYPEAHEAD: no variable, no effect
  kSetDecimals = 25,
  kSetDeleted = 26,
  kSetTrimZeros = 27,
  kSetHeading = 28,  // SET HEADING: no variable, no effect
  kSetSafety = 29,   // SET SAFETY: no variable, no effect
  kSetDateStyle = 30,
  kSetDevicePrinter = 31,
  kSetMemoWidth = 32,
  kSetSystem33 = 33,  // read and written only by GETSYSENV and PUTSYSENV
  kSetIntensity = 34,
  kSetPrinter = 35,
  kSetStatus = 36,  // SET STATUS: no variable, no effect
  kSetActiveGetColor = 37,
  kSetSavedEnhanced = 38,
  kSetSoftSeek = 39,
  kSetStep = 40,  // SET STEP: no variable, no effect
  kSetWindowType = 41,
  kSetMessageRow = 42,
  kSetBell = 43,
  kSetGetFrame = 44,
  kSetDdeOption = 45,  // read by the DDE layer
  kSetSystem46 = 46,   // read and written only by GETSYSENV and PUTSYSENV
  kSetEventMask = 47,
  kSetConsoleFont = 48,
  kSetCursor = 49,
  kSetSystem50 = 50,  // read and written only by GETSYSENV and PUTSYSENV
  kSetYield = 51,
  kSetRememberPictures = 52,
  kSetTalk = 53,      // SET TALK: no variable, no effect
  kSetSystem54 = 54,  // read and written only by GETSYSENV and PUTSYSENV
  kSetControlOptions = 55,
  kSetStrictSubstring = 56,
  kSetEcho = 57,        // SET ECHO and SET DEBUG: no variable, no effect
  kSetMenus = 58,       // SET MENUS: no variable, no effect
  kSetScoreboard = 59,  // SET SCOREBOARD: no variable, no effect
  kSetMultiUser = 60,   // SET MULTIUSER: the multi-user switch of the engine
};
inline constexpr int kSetOptionCount = 61;

// SET COLOR (option 5): a colour word of -1 leaves that colour unchanged; a
// flag word of -2 takes the colours from text buffer A; a second word of -3
// says the record carries no colours (ON, OFF).
inline constexpr int kColourUnchanged = -1;
inline constexpr int kColourFromText = -2;
inline constexpr int kNoColours = -3;

}  // namespace kor::interp
