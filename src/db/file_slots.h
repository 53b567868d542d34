// The buffered file layer under every database file (tables, indexes, memo
// files, temporary files): a fixed table of file slots, each an open file
// with an optional buffer window, and the engine's error numbers for what
// the operating system reports.
//
// Mode word of a slot:
//   bits 0..1  access: 0 read only, 1 write, 2 or 3 read/write (every value
//              but 0 opens the file for reading and writing)
//   0x20       read buffering: reads inside the window are served from it
//   0x40       write buffering: writes are gathered in the window
//   0x100      buffer clean: the window holds nothing that the file lacks
//              (kept by the layer; ignored in a mode passed in)
//
// The window is one block of the file, at most 32768 bytes: the file's size
// when it is smaller (but at least 512 bytes), and the full 32768 bytes with
// write buffering, so that a file that is being written grows through it.
// The window always agrees with what was written through the slot (a write
// that bypasses it updates the bytes it holds), so read buffering may stay on
// while a file is being changed by this process.  discard_buffer() forgets
// it when another process may have changed the file.
//
// Results: positions and byte counts, -1 (or a short count) on failure with
// the error number in error(); the other calls return 0 or the error number.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interp/error_numbers.h"
#include "win/file_io.h"

namespace kor::db {

// Error numbers of the engine for file failures (the run-time error numbers
// where the system already names them).
inline constexpr int kErrAccessDenied = kor::interp::kAccessDenied;  // 10
inline constexpr int kErrDiskFull = kor::interp::kWriteFailed;       // 26
// 29: a sharing or lock violation, network access denied
inline constexpr int kErrLocked = kor::interp::kFileLocked;
inline constexpr int kErrTooManyFiles = kor::interp::kTooManyOpenFiles;  // 38
inline constexpr int kErrShortRead = kor::interp::kEndOfFile;            // 39
inline constexpr int kErrReadFailed = kor::interp::kReadFailed;          // 43
inline constexpr int kErrFileNotFound = kor::interp::kCannotOpenFile;    // 79
inline constexpr int kErrSeek = kor::interp::kSeekError;                 // 83
inline constexpr int kErrNetwork = 98;                                   // other network errors
inline constexpr int kErrFileOther = kor::interp::kFileOperationFailed;  // 101
inline constexpr int kErrInvalidHandle = kor::interp::kInvalidHandle;    // 160

// The engine's number for a DOS error code (interp/file_errors.h): 2, 3, 15
// -> 79; 4 -> 38; 5 -> 10; 6 -> 160; 25 -> 83; 32, 33, 65 -> 29; other
// network codes (50..72) -> 98; anything else -> 101.
int error_for_dos_code(int dos_code);
// A failed open: 79, 38 or 29 as above, 10 for every other cause.
int open_error_for_dos_code(int dos_code);
// A failed write: as error_for_dos_code, with 101 reported as 26 (disk full).
int write_error_for_dos_code(int dos_code);

inline constexpr int kModeAccessMask = 0x03;
inline constexpr int kModeReadBuffer = 0x20;
inline constexpr int kModeWriteBuffer = 0x40;
inline constexpr int kModeBufferClean = 0x100;

inline constexpr int kDefaultFileSlots = 20;
inline constexpr size_t kMaxFileBuffer = 32768;
inline constexpr size_t kMinFileBuffer = 512;

class FileSlots {
 public:
  explicit FileSlots(int count = kDefaultFileSlots);
  ~FileSlots();
  FileSlots(const FileSlots&) = delete;
  FileSlots& operator=(const FileSlots&) = delete;

  // Closes every slot and makes a table of count slots (at least 1).
  void reset(int count);
  int count() const { return static_cast<int>(slots_.size()); }

  // Opens an existing file or creates (truncates) one by DOS name: the slot
  // number, or -1 with the error number (79, 38, 29 or 10).  Without a free
  // slot: 38.  Buffering starts as the mode asks.
  int open(std::string_view dos_name, int mode);
  int create(std::string_view dos_name, int mode);
  // Writes the window back, frees it and releases the file: 0 or the error
  // number of the write-back (the slot is free either way); 160 for a slot
  // that is not open.
  int close(int slot);
  void close_all();

  bool is_open(int slot) const;
  const std::string& name(int slot) const;
  // The mode word, with 0x100 set while the window is clean.
  int mode(int slot) const;
  // Switches buffering as the mode's bits 0x20 and 0x40 say (the access bits
  // are kept as the file was opened): 0 or the error of writing the window back.
  int set_mode(int slot, int mode);
  // Writes the window back: 0 or the error number.
  int flush(int slot);
  // Writes the window back and forgets what it holds.
  int discard_buffer(int slot);
  // Writes the window back and hands the data to the storage device.
  int sync(int slot);

  // The new position, or -1 (83) when it would lie before the start.
  int64_t seek(int slot, int64_t offset, kor::win::SeekOrigin origin);
  int64_t tell(int slot) const;
  // Bytes read (fewer at the end of the file), or -1 (43) when the read failed.
  int64_t read(int slot, void* buffer, size_t count);
  // Bytes written, or -1 / a short count with the error number (26 for a full
  // disk, 10 for a file opened read-only).
  int64_t write(int slot, const void* buffer, size_t count);
  // The size of the file including what the window holds unwritten; -1 on failure.
  int64_t size(int slot);
  // Cuts or extends the file: 0 or the error number.
  int truncate(int slot, int64_t size);

  // Seek, then transfer: 0 when the whole count was transferred, 83 when the
  // seek did not reach the offset, else the error word (a short read: 39).
  int read_at(int slot, int64_t offset, void* buffer, size_t count);
  int write_at(int slot, int64_t offset, const void* buffer, size_t count);

  // One line of a text file, read at the current position into line (at
  // most maximum characters).  A carriage return ends the line (a line feed
  // right after it belongs to the line end); any other line feed is
  // dropped; the byte 0x1A or the end of the file ends the input.  With
  // expand_tabs a tab becomes blanks up to the next multiple of tab_size.
  // A line that reaches maximum characters ends there and the next call goes
  // on with the rest.  The result is the number of bytes taken from the file
  // (the line end included); 0 when the input had ended before any byte;
  // -1 when the read failed.
  int read_line(int slot, std::string& line, int maximum, bool expand_tabs, int tab_size);

  // The file itself, for locks; null for a slot that is not open.
  kor::win::File* file(int slot);

  // The error number of the last failed call (0 after a success of open,
  // create and the positioned helpers).
  int error() const { return error_; }
  // The DOS code behind the last failed open or create (4 when no slot was
  // free).
  int open_dos_error() const { return open_dos_error_; }

  // Deletes or renames a file by DOS name: 0 or the error number (79 when
  // it is missing, 10 when access is denied, 101 for a move between drives).
  int delete_file(std::string_view dos_name);
  int rename_file(std::string_view old_name, std::string_view new_name);

 private:
  struct Slot;
  Slot* slot_at(int slot);
  const Slot* slot_at(int slot) const;
  int start(int slot, kor::win::File file, std::string_view dos_name, int mode);
  int write_back(Slot& s);
  int fill_window(Slot& s, int64_t offset, size_t count);
  int64_t direct_read(Slot& s, void* buffer, size_t count);
  int64_t direct_write(Slot& s, const void* buffer, size_t count);
  void choose_buffer(Slot& s);
  int fail(int error);

  std::vector<std::unique_ptr<Slot>> slots_;
  int error_ = 0;
  int open_dos_error_ = 0;
};

// The table of the run-time system (20 slots until the configuration says
// otherwise).
FileSlots& file_slots();

}  // namespace kor::db
