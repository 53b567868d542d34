// The compiler's own numbering: SET option names and opcodes it emits.
#pragma once
#include <string>

namespace kor::compiler {

// SET option number of a SET keyword (abbreviations of four letters and more
// allowed), or -1 when the word is no SET option.
int set_option_number(const std::string& upper_word);

// Opcodes and items emitted by the compiler.
namespace op {
inline constexpr int kOutputList = 69, kAssign = 70, kAtPosition = 71, kReleaseAll = 73, kSay = 74,
                     kReturn = 78, kBeep = 81, kClearToEndOfRow = 86, kClearTo = 87, kEvaluate = 91,
                     kClear = 92, kDec = 94, kInc = 95, kRestore = 100, kSave = 102, kRename = 115,
                     kDoProcedure = 117, kRelease = 118, kPublic = 121, kPrivate = 122, kParameters = 123,
                     kCopyFile = 126, kErase = 130, kNewLine = 134, kQuit = 137, kSetDefault = 141,
                     kDirectory = 146, kSetOption = 147, kCancel = 149, kSetAlternateTo = 153,
                     kClearAll = 164, kOn = 165, kContinue = 166, kRun = 168, kDeclare = 170, kRetry = 174,
                     kDisplayMemory = 177, kClearToEnd = 190, kCd = 191;
}
namespace item {
inline constexpr int kSymbol = 1, kName = 2, kRef = 3, kInteger = 5, kLogical = 6, kDate = 7, kPoolDouble = 8,
                     kPoolString = 9, kBlock = 10, kInlineString = 14, kNameRef = 15, kCall = 30,
                     kJumpIfFalse = 67, kJump = 68, kFlagWord = 45, kSecondWord = 46;
inline constexpr int kKindWord = 502, kPopFlag = 514, kTextA = 519, kRoutineName = 527, kLineNumber = 528,
                     kFileDbf = 550, kFileTxt = 552, kFileMem = 553, kFileAny = 557, kCopyName = 570,
                     kCreateVars = 569, kPointer = 513, kNameOfText = 572, kMacro = 574, kUserFunction = 576,
                     kDoTarget = 577;
inline constexpr uint16_t kEnd = 0xFFFE;
}  // namespace item

}  // namespace kor::compiler
