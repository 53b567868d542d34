// Message boxes.  The presenter answers them: a real window asks the user,
// the headless presenter takes the next answer queued with the keys.
#pragma once
#include <string>

namespace kor::win {

// Captions of the system's own boxes.
inline constexpr const char* kErrorCaption = "!!!Fehler !!!";
inline constexpr const char* kConfirmCaption = "!!Bitte bestaetigen !!";

// Style bits: the button set in the low nibble, the icon in the next one,
// and the default button.
inline constexpr unsigned kMbOk = 0x0000;
inline constexpr unsigned kMbOkCancel = 0x0001;
inline constexpr unsigned kMbAbortRetryIgnore = 0x0002;
inline constexpr unsigned kMbYesNoCancel = 0x0003;
inline constexpr unsigned kMbYesNo = 0x0004;
inline constexpr unsigned kMbRetryCancel = 0x0005;
inline constexpr unsigned kMbIconHand = 0x0010;  // error
inline constexpr unsigned kMbIconQuestion = 0x0020;
inline constexpr unsigned kMbIconExclamation = 0x0030;  // warning
inline constexpr unsigned kMbIconAsterisk = 0x0040;
inline constexpr unsigned kMbDefButton2 = 0x0100;
inline constexpr unsigned kMbDefButton3 = 0x0200;
inline constexpr unsigned kMbTaskModal = 0x2000;

// Answers.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// Shows a box and returns the button chosen.
int message_box(const std::string& text, const std::string& caption, unsigned style);

}  // namespace kor::win
