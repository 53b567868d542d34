// The handle table of the low-level file functions: small integers that
// stand for open files.  The functions reach their files through a
// FileHandleBackend.  The run-time system installs one that keeps each
// handle in a slot of the database engine's buffered file layer (so handles
// and tables share the configured number of files, and the mode a program
// opens a file with is the slot's mode word).  Without an installed backend
// a table of its own is used: kMaxFileHandles files reached unbuffered
// through the platform layer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "win/file_io.h"

namespace kor::expr {

class FileHandleBackend {
 public:
  virtual ~FileHandleBackend() = default;
  // Opens an existing file by DOS name: the handle (1 and up), or -1 with
  // dos_error set (4 when the table is full).  Bits 0..1 of the mode: 0 for
  // reading, anything else for reading and writing.
  virtual int open(std::string_view dos_name, int mode, int& dos_error) = 0;
  virtual bool is_open(int handle) const = 0;
  // Closes a handle: 0, or the DOS code of the failed close (6 for a handle
  // that is not open).  The handle is free either way.
  virtual int close(int handle) = 0;
  // Closes every handle (the start of a run).
  virtual void close_all() = 0;
  // Handles in use.
  virtual int open_count() const = 0;
  // The mode word the handle was opened with.
  virtual int mode(int handle) const = 0;
  // Bytes read (fewer at the end of the file), or -1.
  virtual int64_t read(int handle, void* buffer, size_t count) = 0;
  // Bytes written; -1 or a short count on failure.
  virtual int64_t write(int handle, const void* buffer, size_t count) = 0;
  // The new position, or -1.
  virtual int64_t seek(int handle, int64_t offset, kor::win::SeekOrigin origin) = 0;
  virtual int64_t tell(int handle) = 0;
  // The DOS code of the handle's last failure (0 when none is known).
  virtual int error(int handle) const = 0;
};

inline constexpr int kMaxFileHandles = 255;

// Installs the backend the functions use (not owned); nullptr goes back to
// the built-in table.
void install_file_handle_backend(FileHandleBackend* backend);
FileHandleBackend& file_handle_backend();

// Shorthands over the installed backend.
inline int open_file_handle(std::string_view dos_name, int mode, int& dos_error) {
  return file_handle_backend().open(dos_name, mode, dos_error);
}
inline int close_file_handle(int handle) {
  return file_handle_backend().close(handle);
}
inline void close_all_file_handles() {
  file_handle_backend().close_all();
}
inline int open_file_handle_count() {
  return file_handle_backend().open_count();
}

}  // namespace kor::expr
