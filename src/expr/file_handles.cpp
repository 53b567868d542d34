/*
 * Keeps open files in a fixed table of slots and hands out the slot index plus one as the handle,
 * so zero and negative numbers name no file. Operations on a handle look it up through at(), and a
 * null result becomes a fixed failure value for the caller. This table serves while no other
 * backend is installed.
 */
#include "expr/file_handles.h"

#include <array>
#include <memory>

namespace kor::expr {

namespace {

using kor::win::File;

// The table used when no backend is installed: unbuffered files of the
// platform layer.
class BuiltinHandles final : public FileHandleBackend {
 public:
  int open(std::string_view dos_name, int mode, int& dos_error) override {
    // The lowest free slot is taken, so numbers are reused: with 1 and 3 open, the next file gets
    // 2.
    size_t slot = 0;
    while (slot < entries_.size() && entries_[slot]) ++slot;
    if (slot == entries_.size()) {
      dos_error = kor::win::kDosTooManyOpenFiles;
      return -1;
    }
    dos_error = 0;
    // Either low bit asks for writing: mode 1 or 2 gives ReadWrite, while mode 4 has both clear
    // and gives Read.
    auto access = (mode & 3) ? kor::win::FileAccess::ReadWrite : kor::win::FileAccess::Read;
    File f = File::open(dos_name, access, dos_error);
    if (!f.is_open()) return -1;
    auto entry = std::make_unique<Entry>();
    entry->file = std::move(f);
    entry->mode = mode;
    entries_[slot] = std::move(entry);
    return static_cast<int>(slot) + 1;
  }
  bool is_open(int handle) const override { return at(handle) != nullptr; }
  int close(int handle) override {
    Entry* e = at(handle);
    if (!e) return kor::win::kDosInvalidHandle;
    // The result is fetched before reset() destroys the entry; the slot is freed even when the
    // close fails.
    int rc = e->file.close();
    entries_[handle - 1].reset();
    return rc;
  }
  void close_all() override {
    for (auto& e : entries_) e.reset();
  }
  int open_count() const override {
    int n = 0;
    for (auto& e : entries_) n += e ? 1 : 0;
    return n;
  }
  int mode(int handle) const override {
    const Entry* e = at(handle);
    return e ? e->mode : 0;
  }
  int64_t read(int handle, void* buffer, size_t count) override {
    Entry* e = at(handle);
    return e ? e->file.read(buffer, count) : -1;
  }
  int64_t write(int handle, const void* buffer, size_t count) override {
    Entry* e = at(handle);
    return e ? e->file.write(buffer, count) : -1;
  }
  int64_t seek(int handle, int64_t offset, kor::win::SeekOrigin origin) override {
    Entry* e = at(handle);
    return e ? e->file.seek(offset, origin) : -1;
  }
  int64_t tell(int handle) override {
    Entry* e = at(handle);
    return e ? e->file.tell() : -1;
  }
  int error(int handle) const override {
    const Entry* e = at(handle);
    return e ? e->file.error() : kor::win::kDosInvalidHandle;
  }

 private:
  struct Entry {
    File file;
    int mode = 0;
  };
  // The range check must come before the subtraction, which maps handles 1 to 255 onto indexes 0
  // to 254.
  Entry* at(int handle) const {
    if (handle < 1 || handle > kMaxFileHandles) return nullptr;
    return entries_[handle - 1].get();
  }
  std::array<std::unique_ptr<Entry>, kMaxFileHandles> entries_;
};

BuiltinHandles g_builtin;
FileHandleBackend* g_backend = nullptr;

}  // namespace

void install_file_handle_backend(FileHandleBackend* backend) {
  g_backend = backend;
}

// Chosen anew on each call, so handles opened through one backend mean nothing to the next.
FileHandleBackend& file_handle_backend() {
  return g_backend ? *g_backend : g_builtin;
}

}  // namespace kor::expr
