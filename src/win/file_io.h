// Files, the way the run-time system reaches them: opened by DOS name (or,
// for the system's own files, by host path), read, written, positioned,
// sized, truncated and locked, with DOS error codes as results.  Every file
// access of the run-time system goes through File, so that a test can make
// the n-th open, read or write fail or come up short (FileFaults).
//
// Error codes (0 for success), as the DOS file functions report them:
//   2  file not found           3  path not found (a directory is missing)
//   4  too many open files      5  access denied (also: the name is a directory)
//   6  invalid handle (the File is not open)
//   15 invalid drive (the letter is not mapped)
//   25 seek error               29 write fault       30 read fault
//   33 lock violation (another process holds the range)
//   39 disk full                80 file exists (create_new_host)
// A File owns its descriptor: it is closed when the File is destroyed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "win/dos_path.h"

namespace kor::win {

inline constexpr int kDosTooManyOpenFiles = 4;
inline constexpr int kDosInvalidHandle = 6;
inline constexpr int kDosSeekError = 25;
inline constexpr int kDosWriteFault = 29;
inline constexpr int kDosReadFault = 30;
inline constexpr int kDosLockViolation = 33;
inline constexpr int kDosDiskFull = 39;
inline constexpr int kDosFileExists = 80;

enum class FileAccess { Read, Write, ReadWrite };
enum class SeekOrigin { Begin, Current, End };
enum class LockKind { Shared, Exclusive };

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file; on failure the File is not open and error holds
  // the code (a directory is 5).
  static File open(std::string_view dos_name, FileAccess access, int& error);
  // Creates a file, or truncates an existing one, for reading and writing.
  static File create(std::string_view dos_name, int& error);
  // The same by host path, for files that lie on no drive (the run-time
  // system's own directory).
  static File open_host(const std::string& host_path, FileAccess access, int& error);
  static File create_host(const std::string& host_path, int& error);
  // Creates a file that must not exist yet (80 when it does).
  static File create_new_host(const std::string& host_path, int& error);

  // A file already open for reading (a descriptor that the File now owns),
  // with its size as known when it was opened (-1: not known).
  static File adopt_host(int fd, const std::string& host_path, int64_t size);
  bool is_open() const { return fd_ >= 0; }
  const std::string& host_path() const { return path_; }
  // The code of the last failed operation (0 when none failed).
  int error() const { return error_; }

  // Reads up to count bytes at the current position: the number read (0 at
  // the end of the file), or -1 with error() set.
  int64_t read(void* buffer, size_t count);
  // Writes count bytes: the number written; fewer (with error() set, 39 for
  // a full disk) when the write could not be completed, -1 when nothing was.
  int64_t write(const void* buffer, size_t count);
  // The same at a file offset, leaving the current position alone (one
  // system call each; counted and faulted like read and write).
  int64_t read_at(int64_t offset, void* buffer, size_t count);
  int64_t write_at(int64_t offset, const void* buffer, size_t count);
  // Moves the position: the new position, or -1 with error() set (25).
  int64_t seek(int64_t offset, SeekOrigin origin);
  // The current position (-1 when not open).
  int64_t tell();
  // The size in bytes, or -1 with error() set.
  int64_t size();
  // The size the file had when open_host opened it (-1 when not known): a
  // reader that needs the size once takes it without another system call.
  int64_t size_at_open() const { return size_at_open_; }
  // Cuts or extends the file to size bytes: 0 or the code.
  int truncate(int64_t size);
  // Hands the written data to the storage device: 0 or the code.
  int sync();
  // Advisory lock of a byte range, without waiting: 0, or 33 when another
  // process holds a conflicting lock.  unlock releases a range: 0 or the code.
  int lock(int64_t offset, int64_t length, LockKind kind);
  // The same, waiting until the range is free: 0 or the code.
  int lock_wait(int64_t offset, int64_t length, LockKind kind);
  int unlock(int64_t offset, int64_t length);
  // Closes the file: 0 or the code; the File is no longer open.
  int close();

 private:
  int fail(int code);
  int64_t read_from(int64_t offset, void* buffer, size_t count);
  int64_t write_to(int64_t offset, const void* buffer, size_t count);
  int fd_ = -1;
  int error_ = 0;
  int64_t size_at_open_ = -1;
  std::string path_;
};

// A file written in full before it takes the place of another one.  The data
// goes to a new file under a temporary name in the target's directory;
// commit() closes it and renames it over the target in one step, so that the
// target is always either the old file or the complete new one.  Discarded,
// or destroyed without a commit, the temporary file is removed and the
// target is left as it was.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&& other) noexcept;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // The replacement of the file of that DOS name (which need not exist yet);
  // on failure it is not open and error holds the code, as for File::create.
  static ReplacementFile create(std::string_view dos_name, int& error);

  bool is_open() const { return file_.is_open(); }
  // The file to write (opened for reading and writing).
  File& file() { return file_; }
  // The host path of the target.
  const std::string& target_path() const { return target_; }
  // Closes the file and puts it in the target's place: 0, or the code (the
  // temporary file is then removed).
  int commit();
  // Closes and removes the temporary file; the target stays as it was.
  void discard();

 private:
  File file_;
  std::string temporary_;
  std::string target_;
};

// Reads a whole file into out: 0 or the code.
int read_whole_file(std::string_view dos_name, std::string& out);
int read_whole_host_file(const std::string& host_path, std::string& out);

// The DOS code of a host errno value, for an operation of the given kind
// (the default for an unknown cause: 29 for writes, 30 for reads, 5 else).
enum class FileOperation { Open, Read, Write, Other };
int dos_error_from_errno(int err, FileOperation op);

// Fault injection for tests.  Each count names the n-th operation of its
// kind from the moment the faults are set (1: the next one); 0 never.  The
// failing operation reports the code given (or the kind's usual code: 5 for
// opens, 30 for reads, 39 for writes).  A short read or write transfers half
// the bytes asked for (at least one fewer); a short write reports 39.
struct FileFaults {
  int fail_open = 0;
  int fail_read = 0;
  int fail_write = 0;
  int short_read = 0;
  int short_write = 0;
  int error = 0;  // 0: the kind's usual code
};
void set_file_faults(const FileFaults& faults);
void clear_file_faults();
// Operations counted since the faults were last set or cleared.
struct FileOperationCounts {
  int opens = 0, reads = 0, writes = 0;
};
FileOperationCounts file_operation_counts();

}  // namespace kor::win
