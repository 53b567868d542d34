/*
 * Translates a DOS error code, together with the file operation that met it, into a run-time error
 * number. The order of the tests matters, since an earlier one hides the later ones: a failed Read
 * gives kReadFailed whatever the code.
 */
#include "interp/file_errors.h"

#include "interp/error_numbers.h"

namespace kor::interp {

namespace {
constexpr int kDosSharingViolation = 32;
constexpr int kDosNetworkAccessDenied = 65;
constexpr int kDosFirstNetworkError = 50;
constexpr int kDosLastNetworkError = 72;
constexpr int kNetworkError = 98;
}  // namespace

int file_error_number(int dos_code, kor::win::FileOperation operation) {
  using kor::win::FileOperation;
  if (operation == FileOperation::Read) return kReadFailed;
  switch (dos_code) {
    case kor::win::kDosFileNotFound:
    case kor::win::kDosPathNotFound:
    case kor::win::kDosInvalidDrive: return kCannotOpenFile;
    case kor::win::kDosTooManyOpenFiles: return kTooManyOpenFiles;
    case kDosSharingViolation:
    case kor::win::kDosLockViolation:
    case kDosNetworkAccessDenied: return kFileLocked;
    default: break;
  }
  // An Open with a code not matched above ends here, network codes included.
  if (operation == FileOperation::Open) return kAccessDenied;
  switch (dos_code) {
    case kor::win::kDosAccessDenied: return kAccessDenied;
    case kor::win::kDosInvalidHandle: return kInvalidHandle;
    case kor::win::kDosSeekError: return kSeekError;
    default: break;
  }
  // Code 65 lies within 50 to 72 but has already returned kFileLocked; a Write with code 50 gives
  // 98.
  if (dos_code >= kDosFirstNetworkError && dos_code <= kDosLastNetworkError) return kNetworkError;
  return operation == FileOperation::Write ? kWriteFailed : kFileOperationFailed;
}

}  // namespace kor::interp
