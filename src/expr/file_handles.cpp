#include "expr/file_handles.h"

#include <array>

namespace kor::expr {

namespace {
std::array<std::unique_ptr<FileHandleEntry>, kMaxFileHandles> g_handles;
}

int open_file_handle(std::string_view dos_name, kor::win::FileAccess access, int mode, int& dos_error) {
  size_t slot = 0;
  while (slot < g_handles.size() && g_handles[slot]) ++slot;
  if (slot == g_handles.size()) {
    dos_error = kor::win::kDosTooManyOpenFiles;
    return -1;
  }
  dos_error = 0;
  kor::win::File f = kor::win::File::open(dos_name, access, dos_error);
  if (!f.is_open()) return -1;
  auto entry = std::make_unique<FileHandleEntry>();
  entry->file = std::move(f);
  entry->mode = mode;
  g_handles[slot] = std::move(entry);
  return static_cast<int>(slot) + 1;
}

FileHandleEntry* file_handle(int handle) {
  if (handle < 1 || handle > kMaxFileHandles) return nullptr;
  return g_handles[handle - 1].get();
}

int close_file_handle(int handle) {
  FileHandleEntry* e = file_handle(handle);
  if (!e) return kor::win::kDosInvalidHandle;
  int rc = e->file.close();
  g_handles[handle - 1].reset();
  return rc;
}

void close_all_file_handles() {
  for (auto& h : g_handles) h.reset();
}

int open_file_handle_count() {
  int n = 0;
  for (auto& h : g_handles) n += h ? 1 : 0;
  return n;
}

}  // namespace kor::expr
