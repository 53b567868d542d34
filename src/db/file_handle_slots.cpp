/*
 * Serves the file functions' handles from the shared table of buffered file slots. An open takes a
 * free slot and marks it as owned; later calls check that mark, turn the handle into its slot
 * number and pass the request on to file_slots(). The slot layer reports engine error numbers
 * while callers here expect DOS codes, so failures are translated on the way back. The code of a
 * failed read, write or seek is kept with the handle until error() asks for it.
 */
#include "db/file_handle_slots.h"

#include <vector>

#include "db/file_slots.h"
#include "expr/file_handles.h"

namespace kor::db {

namespace {

// The DOS code for an engine error number, when the file itself reports none.
int dos_code_for_error(int error) {
  // Several engine numbers share one DOS code, so the translation cannot be reversed. Numbers not
  // listed, such as kErrNetwork, become a write fault.
  switch (error) {
    case 0: return 0;
    case kErrFileNotFound: return kor::win::kDosFileNotFound;
    case kErrTooManyFiles: return kor::win::kDosTooManyOpenFiles;
    case kErrAccessDenied: return kor::win::kDosAccessDenied;
    case kErrLocked: return kor::win::kDosLockViolation;
    case kErrSeek: return kor::win::kDosSeekError;
    case kErrDiskFull: return kor::win::kDosDiskFull;
    case kErrReadFailed:
    case kErrShortRead: return kor::win::kDosReadFault;
    case kErrInvalidHandle: return kor::win::kDosInvalidHandle;
    default: return kor::win::kDosWriteFault;
  }
}

// Only the slots opened through a handle are handles: a table's slot number
// passed to a file function is a handle that is not open.
class SlotHandles final : public kor::expr::FileHandleBackend {
 public:
  int open(std::string_view dos_name, int mode, int& dos_error) override {
    FileSlots& slots = file_slots();
    int slot = slots.open(dos_name, mode & ~kModeBufferClean);
    if (slot < 0) {
      dos_error = slots.open_dos_error() ? slots.open_dos_error() : dos_code_for_error(slots.error());
      return -1;
    }
    dos_error = 0;
    // The list grows only as far as the highest slot opened here, so is_open checks its size
    // before indexing.
    if (static_cast<size_t>(slot) >= owned_.size()) owned_.resize(slot + 1);
    // A fresh entry also clears the error left by an earlier handle on the same slot.
    owned_[slot] = Owned{true, 0};
    return slot + 1;
  }
  bool is_open(int handle) const override {
    // The mark alone is not enough, because a slot can also be closed directly through
    // file_slots().
    int slot = handle - 1;
    return slot >= 0 && static_cast<size_t>(slot) < owned_.size() && owned_[slot].handle &&
           file_slots().is_open(slot);
  }
  int close(int handle) override {
    if (!is_open(handle)) return kor::win::kDosInvalidHandle;
    int slot = handle - 1;
    // The mark goes before the close, since the slot is freed even when writing its buffer back
    // fails.
    owned_[slot] = Owned{};
    int rc = file_slots().close(slot);
    return rc ? dos_code_for_error(rc) : 0;
  }
  void close_all() override {
    for (size_t slot = 0; slot < owned_.size(); ++slot)
      if (owned_[slot].handle && file_slots().is_open(static_cast<int>(slot)))
        file_slots().close(static_cast<int>(slot));
    owned_.clear();
  }
  int open_count() const override {
    int n = 0;
    for (size_t slot = 0; slot < owned_.size(); ++slot) n += is_open(static_cast<int>(slot) + 1) ? 1 : 0;
    return n;
  }
  int mode(int handle) const override { return is_open(handle) ? file_slots().mode(handle - 1) : 0; }
  int64_t read(int handle, void* buffer, size_t count) override {
    if (!is_open(handle)) return -1;
    int64_t got = file_slots().read(handle - 1, buffer, count);
    // A short read is the end of the file and no failure, whereas write below treats a short count
    // as one.
    note(handle, got < 0);
    return got;
  }
  int64_t write(int handle, const void* buffer, size_t count) override {
    if (!is_open(handle)) return -1;
    int64_t put = file_slots().write(handle - 1, buffer, count);
    note(handle, put < static_cast<int64_t>(count));
    return put;
  }
  int64_t seek(int handle, int64_t offset, kor::win::SeekOrigin origin) override {
    if (!is_open(handle)) return -1;
    int64_t pos = file_slots().seek(handle - 1, offset, origin);
    note(handle, pos < 0);
    return pos;
  }
  int64_t tell(int handle) override { return is_open(handle) ? file_slots().tell(handle - 1) : -1; }
  int error(int handle) const override {
    return is_open(handle) ? owned_[handle - 1].dos_error : kor::win::kDosInvalidHandle;
  }

 private:
  struct Owned {
    bool handle = false;
    int dos_error = 0;
  };
  // Remembers the DOS code of a failed call: the file's own, else the one
  // for the layer's error number.
  void note(int handle, bool failed) {
    // A success leaves an earlier code in place; only a new open resets it.
    if (!failed) return;
    kor::win::File* f = file_slots().file(handle - 1);
    int dos = f ? f->error() : 0;
    owned_[handle - 1].dos_error = dos ? dos : dos_code_for_error(file_slots().error());
  }
  std::vector<Owned> owned_;
};

SlotHandles g_slot_handles;

}  // namespace

void install_file_handle_slots() {
  kor::expr::install_file_handle_backend(&g_slot_handles);
}

}  // namespace kor::db
