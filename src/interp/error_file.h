// The error data file ERR.DAT: the message text and fatal marker of every
// run-time error number.
//
// | offset       | size | content                                        |
// |--------------|------|------------------------------------------------|
// | 0            | 36   | head, not read                                 |
// | 36 + 62 × n  | 62   | record of error n, 1 ≤ n ≤ 182 (the 62 bytes   |
// |              |      | at 36 are therefore a record 0 nobody reads)   |
//
// Record of an error:
// | offset | size | content                                                 |
// |--------|------|---------------------------------------------------------|
// | 0      | 60   | message text, padded with blanks (a zero byte ends it   |
// |        |      | early); trailing blanks are not part of the text        |
// | 60     | 1    | zero: the end of the text                               |
// | 61     | 1    | fatal marker: fatal when, as a signed character, it is  |
// |        |      | 1 or greater than '0'                                   |
#pragma once
#include <string>
#include <string_view>

namespace kor::interp {

inline constexpr int kErrorFileHead = 36;
inline constexpr int kErrorRecordSize = 62;
inline constexpr int kErrorTextSize = 60;
inline constexpr int kErrorFatalOffset = 61;
inline constexpr int kLastErrorNumber = 182;

// Byte offset of the record of error n.
constexpr long error_record_offset(int n) {
  return kErrorFileHead + long{kErrorRecordSize} * n;
}

struct ErrorText {
  std::string message;  // the record's text, or the composed message
  int fatal = -1;       // 1 fatal, 0 not, -1 file or record not available
};

// The text and fatal marker of error n from the file at err_dat_path.  The
// file is read once and kept; a file that could not be read is tried again
// next time, and another path replaces the kept copy.
ErrorText lookup_error_record(int n, const std::string& err_dat_path);

// The message of error n as the error box shows it: "%s." with the text, or
// "%s.\n%s" with the text and the detail line when that is not empty; for a
// missing file or record, or n outside 1 to 182, "Can't Open ERR.DAT, Error %d"
// with fatal -1.
ErrorText compose_error_message(int n, std::string_view detail_line, const std::string& err_dat_path);

// Drops the kept copy of the file (the next lookup reads it again).
void forget_error_file();

}  // namespace kor::interp
