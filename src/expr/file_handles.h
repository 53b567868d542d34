// The handle table of the low-level file functions: small integers that
// stand for open files.  Files are reached by DOS name through the platform
// layer, so they stay within the drive mapping.  Each handle owns its File;
// closing the handle (or clearing the table) closes the file.
#pragma once
#include <memory>
#include <string_view>

#include "win/file_io.h"

namespace kor::expr {

inline constexpr int kMaxFileHandles = 255;

struct FileHandleEntry {
  kor::win::File file;
  int mode = 0;  // the mode the program opened it with
};

// Opens an existing file: the handle (1 and up), or -1 with dos_error set
// (4 when every handle is in use).
int open_file_handle(std::string_view dos_name, kor::win::FileAccess access, int mode, int& dos_error);
// The open entry of a handle, or nullptr.
FileHandleEntry* file_handle(int handle);
// Closes a handle: 0, or the DOS code of the failed close (6 for a handle
// that is not open).
int close_file_handle(int handle);
// Closes every handle (the start of a run).
void close_all_file_handles();
// Handles in use.
int open_file_handle_count();

}  // namespace kor::expr
