// Reading error records from ERR.DAT (layout in error_file.h).
#include "interp/error_file.h"

#include "win/file_io.h"

namespace kor::interp {

namespace {

struct ErrorFileCache {
  std::string path;     // the file the bytes came from
  std::string bytes;    // its whole contents
  bool loaded = false;  // bytes hold a successful read of path
};

ErrorFileCache g_cache;

// The old copy is dropped before the read, so bytes of one path never answer for another. After a
// failure loaded stays false and the next call reads again.
bool load(const std::string& path) {
  if (g_cache.loaded && g_cache.path == path) return true;
  g_cache = ErrorFileCache{};
  if (kor::win::read_whole_host_file(path, g_cache.bytes) != 0) {
    g_cache.bytes.clear();
    return false;
  }
  g_cache.path = path;
  g_cache.loaded = true;
  return true;
}

}  // namespace

ErrorText lookup_error_record(int n, const std::string& err_dat_path) {
  ErrorText result;
  // The number is tested first, so one out of range never touches the file; each early return
  // leaves fatal at -1.
  if (n < 1 || n > kLastErrorNumber || !load(err_dat_path)) return result;
  long offset = error_record_offset(n);
  // Record 182 starts at 36 + 62 × 182 = 11320, so the file needs 11382 bytes for it; a shorter
  // file still serves its complete records.
  if (static_cast<long>(g_cache.bytes.size()) < offset + kErrorRecordSize) return result;
  const char* record = g_cache.bytes.data() + offset;
  size_t length = 0;
  while (length < static_cast<size_t>(kErrorTextSize) && record[length] != '\0') ++length;
  while (length > 0 && record[length - 1] == ' ') --length;
  result.message.assign(record, length);
  signed char marker = static_cast<signed char>(record[kErrorFatalOffset]);
  // Byte 1 and the digit '1' (49) are fatal; zero, a blank (32) and '0' (48) are not, nor are
  // bytes from 0x80 up, which the cast makes negative.
  result.fatal = (marker == 1 || marker > '0') ? 1 : 0;
  return result;
}

ErrorText compose_error_message(int n, std::string_view detail_line, const std::string& err_dat_path) {
  ErrorText record = lookup_error_record(n, err_dat_path);
  if (record.fatal < 0) return {"Can't Open ERR.DAT, Error " + std::to_string(n), -1};
  std::string message = record.message + ".";
  if (!detail_line.empty()) {
    message += '\n';
    message += detail_line;
  }
  return {message, record.fatal};
}

void forget_error_file() {
  g_cache = ErrorFileCache{};
}

}  // namespace kor::interp
