#include "interp/file_errors.h"

namespace kor::interp {

namespace {
constexpr int kDosSharingViolation = 32;
}  // namespace

int file_error_number(int dos_code, kor::win::FileOperation operation) {
  using kor::win::FileOperation;
  if (operation == FileOperation::Read) return 43;
  switch (dos_code) {
    case kor::win::kDosFileNotFound:
    case kor::win::kDosPathNotFound:
    case kor::win::kDosInvalidDrive: return 79;
    case kor::win::kDosTooManyOpenFiles: return 38;
    case kDosSharingViolation:
    case kor::win::kDosLockViolation: return 29;
    default: break;
  }
  if (operation == FileOperation::Open) return 10;
  switch (dos_code) {
    case kor::win::kDosAccessDenied: return 10;
    case kor::win::kDosInvalidHandle: return 160;
    case kor::win::kDosSeekError: return 83;
    default: return operation == FileOperation::Write ? 26 : 101;
  }
}

}  // namespace kor::interp
