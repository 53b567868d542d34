// The file slots with their buffer windows over kor::win::File.
#include "db/file_slots.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "interp/file_errors.h"
#include "win/dos_path.h"

namespace kor::db {

using kor::win::File;
using kor::win::SeekOrigin;

int error_for_dos_code(int dos_code) {
  return kor::interp::file_error_number(dos_code, kor::win::FileOperation::Other);
}

int open_error_for_dos_code(int dos_code) {
  return kor::interp::file_error_number(dos_code, kor::win::FileOperation::Open);
}

int write_error_for_dos_code(int dos_code) {
  return kor::interp::file_error_number(dos_code, kor::win::FileOperation::Write);
}

// State of one slot. While the window is valid, the dirty range lies inside window_length, which
// is at most capacity. Transfers name their file offset explicitly, so position is this layer's
// own and moving it costs no system call.
struct FileSlots::Slot {
  bool in_use = false;
  std::string name;
  File file;
  int mode = 0;
  std::unique_ptr<char[]> buffer;
  size_t capacity = 0;  // 0: unbuffered
  bool window_valid = false;
  int64_t window_offset = 0;            // file offset of buffer[0]
  size_t window_length = 0;             // bytes of the window that hold file data
  size_t dirty_from = 0, dirty_to = 0;  // unwritten part of the window (empty: clean)
  int64_t position = 0;                 // logical position

  bool dirty() const { return dirty_to > dirty_from; }
  int64_t window_end() const { return window_offset + static_cast<int64_t>(window_length); }
  bool holds(int64_t offset, size_t count) const {
    return window_valid && offset >= window_offset && offset + static_cast<int64_t>(count) <= window_end();
  }
  // Both ranges exclude their end: with a window of 512..1024, a transfer starting at 1024 does
  // not overlap.
  bool overlaps(int64_t offset, size_t count) const {
    return window_valid && offset < window_end() && offset + static_cast<int64_t>(count) > window_offset;
  }
  // Drops unwritten bytes without saving them, so write_back has to come first on a slot in use.
  void free_buffer() {
    buffer.reset();
    capacity = 0;
    window_valid = false;
    window_length = 0;
    dirty_from = dirty_to = 0;
  }
};

FileSlots::FileSlots(int count) {
  reset(count);
}

FileSlots::~FileSlots() {
  close_all();
}

void FileSlots::reset(int count) {
  close_all();
  slots_.clear();
  // Slots are held by pointer because Slot is only declared in the header. A reset destroys them,
  // so pointers from slot_at do not outlive it.
  for (int i = 0; i < std::max(count, 1); ++i) slots_.push_back(std::make_unique<Slot>());
  error_ = 0;
}

FileSlots::Slot* FileSlots::slot_at(int slot) {
  if (slot < 0 || slot >= count() || !slots_[slot]->in_use) return nullptr;
  return slots_[slot].get();
}

const FileSlots::Slot* FileSlots::slot_at(int slot) const {
  if (slot < 0 || slot >= count() || !slots_[slot]->in_use) return nullptr;
  return slots_[slot].get();
}

// Records the number and returns it, so that a caller can leave with it directly or follow it with
// -1.
int FileSlots::fail(int error) {
  error_ = error;
  return error;
}

bool FileSlots::is_open(int slot) const {
  return slot_at(slot) != nullptr;
}

const std::string& FileSlots::name(int slot) const {
  static const std::string none;
  const Slot* s = slot_at(slot);
  return s ? s->name : none;
}

int FileSlots::mode(int slot) const {
  const Slot* s = slot_at(slot);
  if (!s) return 0;
  // The clean bit is worked out on request from the dirty range and is not stored in s->mode.
  return s->mode | (s->dirty() ? 0 : kModeBufferClean);
}

File* FileSlots::file(int slot) {
  Slot* s = slot_at(slot);
  return s ? &s->file : nullptr;
}

void FileSlots::choose_buffer(Slot& s) {
  if (!(s.mode & (kModeReadBuffer | kModeWriteBuffer))) {
    s.free_buffer();
    return;
  }
  // An existing buffer is kept with its size and window when only the kind of buffering changes.
  if (s.capacity) return;
  size_t want = kMaxFileBuffer;
  if (!(s.mode & kModeWriteBuffer)) {
    int64_t size = s.file.size();
    // With read buffering alone, a 1500-byte file gets a 1500-byte window and an empty one 512
    // bytes. If the size cannot be read, the full size stays wanted.
    if (size >= 0 && static_cast<size_t>(size) < want) want = static_cast<size_t>(size);
    want = std::max(want, kMinFileBuffer);
  }
  // Less memory, a smaller window; none at all, no window.
  for (; want >= kMinFileBuffer; want -= kMinFileBuffer) {
    // The nothrow form returns null instead of throwing, which lets the loop try 512 bytes less.
    // If no size succeeds, capacity stays 0 and reads and writes of one byte or more go directly
    // to the file.
    s.buffer.reset(new (std::nothrow) char[want]);
    if (s.buffer) {
      s.capacity = want;
      break;
    }
  }
  s.window_valid = false;
  s.window_length = 0;
  s.dirty_from = s.dirty_to = 0;
}

// The caller has already found the slot free and opened the file. File and mode must be set before
// choose_buffer, which looks at both.
int FileSlots::start(int slot, File file, std::string_view dos_name, int mode) {
  Slot& s = *slots_[slot];
  s = Slot();
  s.in_use = true;
  s.name = std::string(dos_name);
  s.file = std::move(file);
  s.mode = mode & ~kModeBufferClean;
  choose_buffer(s);
  error_ = 0;
  return slot;
}

int FileSlots::open(std::string_view dos_name, int mode) {
  int slot = -1;
  for (int i = 0; i < count(); ++i)
    if (!slots_[i]->in_use) {
      slot = i;
      break;
    }
  // Two error values are kept: the DOS code for callers that want the system's cause and the
  // engine number in error_.
  if (slot < 0) return open_dos_error_ = kor::win::kDosTooManyOpenFiles, fail(kErrTooManyFiles), -1;
  int code = 0;
  auto access = (mode & kModeAccessMask) ? kor::win::FileAccess::ReadWrite : kor::win::FileAccess::Read;
  File f = File::open(dos_name, access, code);
  if (!f.is_open()) return open_dos_error_ = code, fail(open_error_for_dos_code(code)), -1;
  return start(slot, std::move(f), dos_name, mode);
}

int FileSlots::create(std::string_view dos_name, int mode) {
  int slot = -1;
  for (int i = 0; i < count(); ++i)
    if (!slots_[i]->in_use) {
      slot = i;
      break;
    }
  if (slot < 0) return open_dos_error_ = kor::win::kDosTooManyOpenFiles, fail(kErrTooManyFiles), -1;
  int code = 0;
  File f = File::create(dos_name, code);
  if (!f.is_open()) return open_dos_error_ = code, fail(open_error_for_dos_code(code)), -1;
  // A created file is open for reading and writing.
  if (!(mode & kModeAccessMask)) mode |= 2;
  return start(slot, std::move(f), dos_name, mode);
}

// Writes only the changed part of the window and leaves the window valid, so it can still serve
// reads.
int FileSlots::write_back(Slot& s) {
  if (!s.dirty()) return 0;
  size_t count = s.dirty_to - s.dirty_from;
  int64_t n = s.file.write_at(s.window_offset + static_cast<int64_t>(s.dirty_from),
                              s.buffer.get() + s.dirty_from, count);
  if (n != static_cast<int64_t>(count)) {
    // After a partial write the part still unwritten stays dirty for a later attempt. If 120 bytes
    // of a dirty range 100..400 went out, 220..400 remains.
    if (n > 0) s.dirty_from += static_cast<size_t>(n);
    // A short write can come without an error code from the file; it is then taken as a full disk.
    return fail(write_error_for_dos_code(s.file.error() ? s.file.error() : kor::win::kDosDiskFull));
  }
  s.dirty_from = s.dirty_to = 0;
  return 0;
}

int FileSlots::close(int slot) {
  Slot* s = slot_at(slot);
  if (!s) return fail(kErrInvalidHandle);
  // Both steps run before either result is looked at, so a failed write-back still releases the
  // file and frees the slot. The write-back error is reported first, as it means lost data.
  int r = write_back(*s);
  int c = s->file.close();
  *s = Slot();
  if (r) return fail(r);
  if (c) return fail(write_error_for_dos_code(c));
  return 0;
}

void FileSlots::close_all() {
  for (int i = 0; i < count(); ++i)
    if (slots_[i]->in_use) close(i);
}

int FileSlots::set_mode(int slot, int mode) {
  Slot* s = slot_at(slot);
  if (!s) return fail(kErrInvalidHandle);
  int buffering = kModeReadBuffer | kModeWriteBuffer;
  // Stored modes do not carry the clean bit, and only the buffering bits are taken from the
  // request, so the comparison below detects a real change.
  int wanted = (s->mode & ~buffering) | (mode & buffering);
  if (wanted == s->mode) return 0;
  // Must precede choose_buffer, which may free the buffer. On failure the old mode and the
  // unwritten bytes stay.
  if (int r = write_back(*s)) return r;
  s->mode = wanted;
  choose_buffer(*s);
  return 0;
}

int FileSlots::flush(int slot) {
  Slot* s = slot_at(slot);
  if (!s) return fail(kErrInvalidHandle);
  return write_back(*s);
}

int FileSlots::discard_buffer(int slot) {
  Slot* s = slot_at(slot);
  if (!s) return fail(kErrInvalidHandle);
  // A failed write-back keeps the window, since forgetting it would lose the unwritten bytes.
  if (int r = write_back(*s)) return r;
  // The memory stays allocated; a later buffered read or write sets up the window again.
  s->window_valid = false;
  s->window_length = 0;
  return 0;
}

int FileSlots::sync(int slot) {
  Slot* s = slot_at(slot);
  if (!s) return fail(kErrInvalidHandle);
  // The system can only pass on bytes it has received, so the window goes out before the sync.
  if (int r = write_back(*s)) return r;
  if (int c = s->file.sync()) return fail(write_error_for_dos_code(c));
  return 0;
}

int64_t FileSlots::size(int slot) {
  Slot* s = slot_at(slot);
  if (!s) return fail(kErrInvalidHandle), -1;
  int64_t n = s->file.size();
  if (n < 0) return fail(error_for_dos_code(s->file.error())), -1;
  // Gathered writes may reach past the end on disk: with 1000 bytes in the file and a window of
  // 900..1100, the size is 1100.
  if (s->window_valid) n = std::max(n, s->window_end());
  return n;
}

int FileSlots::truncate(int slot, int64_t size) {
  Slot* s = slot_at(slot);
  if (!s) return fail(kErrInvalidHandle);
  if (!(s->mode & kModeAccessMask)) return fail(kErrAccessDenied);
  if (int r = write_back(*s)) return r;
  // The window could hold bytes beyond the new end, so it is dropped after the write-back. The
  // logical position is not moved, even if it now lies past the end.
  s->window_valid = false;
  s->window_length = 0;
  if (int c = s->file.truncate(size)) return fail(write_error_for_dos_code(c));
  return 0;
}

// Changes only the logical position and does not move or flush the window. A target past the end
// is accepted. Seeking from the end counts bytes not yet written back, because it uses size().
int64_t FileSlots::seek(int slot, int64_t offset, SeekOrigin origin) {
  Slot* s = slot_at(slot);
  if (!s) return fail(kErrInvalidHandle), -1;
  int64_t base = 0;
  if (origin == SeekOrigin::Current) base = s->position;
  if (origin == SeekOrigin::End) {
    base = size(slot);
    if (base < 0) return -1;
  }
  int64_t target = base + offset;
  if (target < 0) return fail(kErrSeek), -1;
  s->position = target;
  return target;
}

int64_t FileSlots::tell(int slot) const {
  const Slot* s = slot_at(slot);
  return s ? s->position : -1;
}

int FileSlots::fill_window(Slot& s, int64_t offset, size_t count) {
  // The buffer is about to be overwritten, so its unwritten bytes must leave first; this also
  // empties the dirty range.
  if (int r = write_back(s)) return r;
  // Marked invalid until the read succeeds, so that a failed read cannot leave old offsets over
  // changed bytes.
  s.window_valid = false;
  int64_t n = s.file.read_at(offset, s.buffer.get(), count);
  if (n < 0) return fail(kErrReadFailed);
  s.window_valid = true;
  s.window_offset = offset;
  // Near the end of the file this is less than asked for, and holds() then refuses the bytes that
  // are not there.
  s.window_length = static_cast<size_t>(n);
  return 0;
}

int64_t FileSlots::direct_read(Slot& s, void* buffer, size_t count) {
  // The file lacks the gathered bytes, so they are written first when the read touches the window.
  // A window elsewhere can stay dirty.
  if (s.dirty() && s.overlaps(s.position, count))
    if (write_back(s)) return -1;
  int64_t n = s.file.read_at(s.position, buffer, count);
  if (n < 0) return fail(kErrReadFailed), -1;
  s.position += n;
  return n;
}

int64_t FileSlots::read(int slot, void* buffer, size_t count) {
  Slot* s = slot_at(slot);
  if (!s) return fail(kErrInvalidHandle), -1;
  if (count == 0) return 0;
  // This comes before the mode test, so a window built by write buffering alone also serves reads
  // that lie wholly inside it.
  if (s->holds(s->position, count)) {
    std::memcpy(buffer, s->buffer.get() + (s->position - s->window_offset), count);
    s->position += static_cast<int64_t>(count);
    return static_cast<int64_t>(count);
  }
  if (!(s->mode & kModeReadBuffer) || count > s->capacity) return direct_read(*s, buffer, count);
  // Refill from the position; a read just before the window (a backward
  // walk) refills so that the new window ends with the bytes asked for.  A
  // read far from the window (records in index order, a search) takes only
  // the 512-byte blocks it touches, so that a jump does not copy a whole
  // window; the next read on from there fills the whole window again.
  int64_t from = s->position;
  int64_t cap = static_cast<int64_t>(s->capacity);
  size_t length = s->capacity;
  // Backward case: with a full-size window at 100000, a read of 200 bytes at 99000 loads
  // 66432..99200. The following reads further back then find their bytes in the window.
  if (s->window_valid && from < s->window_offset && from + cap > s->window_offset) {
    from = std::max<int64_t>(0, s->position + static_cast<int64_t>(count) - cap);
  } else if (s->window_valid && (from < s->window_offset || from > s->window_end() + cap)) {
    // Far case: with a window of 0..32768, a read of 300 bytes at 100000 loads the single block
    // 99840..100352.
    constexpr int64_t kBlock = static_cast<int64_t>(kMinFileBuffer);
    from = s->position / kBlock * kBlock;
    int64_t to = (s->position + static_cast<int64_t>(count) + kBlock - 1) / kBlock * kBlock;
    length = static_cast<size_t>(std::min(to - from, cap));
    // Aligning the start downwards can push the end of a large read out of the buffer. For 32768
    // bytes at 100000, an aligned window would end at 132608, short of 132768. Starting at the
    // position itself is enough, because count is at most the capacity here.
    if (from + static_cast<int64_t>(length) < s->position + static_cast<int64_t>(count)) {
      from = s->position;
      length = s->capacity;
    }
  }
  if (fill_window(*s, from, length)) return -1;
  // The window may end before the request does, or even before the position when that lies past
  // the end of the file; the clamp turns the latter into 0 bytes.
  int64_t available = std::clamp<int64_t>(s->window_end() - s->position, 0, static_cast<int64_t>(count));
  if (available) std::memcpy(buffer, s->buffer.get() + (s->position - s->window_offset), available);
  s->position += available;
  return available;
}

int64_t FileSlots::direct_write(Slot& s, const void* buffer, size_t count) {
  // Older gathered bytes reach the file before the newer ones, and a failure here stops the new
  // write before it starts.
  if (write_back(s)) return -1;
  int64_t n = s.file.write_at(s.position, buffer, count);
  if (n > 0 && s.overlaps(s.position, static_cast<size_t>(n))) {
    // Keep the window as the file now is.
    int64_t from = std::max(s.position, s.window_offset);
    // Only the common part is copied, and only from bytes that reached the file. With a window of
    // 1000..2000 and a write to 1900..2500, bytes 1900..2000 are renewed.
    int64_t to = std::min(s.position + n, s.window_end());
    std::memcpy(s.buffer.get() + (from - s.window_offset),
                static_cast<const char*>(buffer) + (from - s.position), static_cast<size_t>(to - from));
  }
  // A short write moves the position past the part that was written, so the position and the
  // returned count agree.
  if (n > 0) s.position += n;
  if (n != static_cast<int64_t>(count))
    fail(write_error_for_dos_code(s.file.error() ? s.file.error() : kor::win::kDosDiskFull));
  return n;
}

int64_t FileSlots::write(int slot, const void* buffer, size_t count) {
  Slot* s = slot_at(slot);
  if (!s) return fail(kErrInvalidHandle), -1;
  if (!(s->mode & kModeAccessMask)) return fail(kErrAccessDenied), -1;
  if (count == 0) return 0;
  if (!(s->mode & kModeWriteBuffer) || count > s->capacity) return direct_write(*s, buffer, count);
  int64_t cap = static_cast<int64_t>(s->capacity);
  // A write may overlap the window or start exactly at its end, but may not leave a gap, whose
  // bytes would be undefined. With a window of 0..1000, a write at 1000 extends it and one at 1001
  // starts a new window. The end must also stay within the capacity.
  bool fits = s->window_valid && s->position >= s->window_offset && s->position <= s->window_end() &&
              s->position + static_cast<int64_t>(count) <= s->window_offset + cap;
  if (!fits) {
    if (write_back(*s)) return -1;
    s->window_valid = true;
    s->window_offset = s->position;
    // The new window starts empty without reading the file, so it holds just what is written into
    // it from here on.
    s->window_length = 0;
  }
  size_t at = static_cast<size_t>(s->position - s->window_offset);
  std::memcpy(s->buffer.get() + at, buffer, count);
  if (s->dirty()) {
    // One range covers all changes: after 100..110, a write to 200..220 makes 100..220 dirty. The
    // bytes between are valid window contents, so writing them again changes nothing in the file.
    s->dirty_from = std::min(s->dirty_from, at);
    s->dirty_to = std::max(s->dirty_to, at + count);
  } else {
    s->dirty_from = at;
    s->dirty_to = at + count;
  }
  s->window_length = std::max(s->window_length, at + count);
  s->position += static_cast<int64_t>(count);
  return static_cast<int64_t>(count);
}

int FileSlots::read_at(int slot, int64_t offset, void* buffer, size_t count) {
  // Any failed seek is reported as kErrSeek, including one on a slot that is not open.
  if (offset < 0 || seek(slot, offset, SeekOrigin::Begin) != offset) return fail(kErrSeek);
  int64_t n = read(slot, buffer, count);
  if (n < 0) return error_;
  // The bytes before the end of the file are already in the buffer and the position has moved past
  // them, though the call fails.
  if (static_cast<size_t>(n) != count) return fail(kErrShortRead);
  error_ = 0;
  return 0;
}

int FileSlots::write_at(int slot, int64_t offset, const void* buffer, size_t count) {
  if (offset < 0 || seek(slot, offset, SeekOrigin::Begin) != offset) return fail(kErrSeek);
  int64_t n = write(slot, buffer, count);
  // Only a full transfer counts as success; a short one returns the number that write recorded.
  if (n != static_cast<int64_t>(count)) return error_ ? error_ : fail(kErrDiskFull);
  error_ = 0;
  return 0;
}

int FileSlots::read_line(int slot, std::string& line, int maximum, bool expand_tabs, int tab_size) {
  line.clear();
  Slot* s = slot_at(slot);
  if (!s) return fail(kErrInvalidHandle), -1;
  // Keeps the remainder below from dividing by zero.
  if (tab_size < 1) tab_size = 1;
  // Counts bytes of the file, not characters of the line. An empty line ended by CR LF gives 2,
  // which tells it apart from the end of the input, 0.
  int taken = 0;
  while (static_cast<int>(line.size()) < maximum) {
    char c;
    // Reading single bytes is cheap with read buffering, where the window serves most of them.
    // Without it, each byte is a direct read.
    int64_t n = read(slot, &c, 1);
    if (n < 0) return -1;
    if (n == 0) break;
    if (c == '\x1a') {
      // Stepping back lets the next call meet the same byte and return 0.
      s->position -= 1;  // the input stays ended
      break;
    }
    ++taken;
    if (c == '\r') {
      // Looks one byte ahead and gives it back if it is no line feed. "AB\r\nCD" takes 4 bytes and
      // "AB\rCD" takes 3; both leave "CD" for the next call.
      n = read(slot, &c, 1);
      if (n < 0) return -1;
      if (n == 1) {
        if (c == '\n')
          ++taken;
        else
          s->position -= 1;
      }
      break;
    }
    if (c == '\n') continue;
    if (c == '\t' && expand_tabs) {
      // With tab_size 8, a tab after 3 characters adds 5 blanks, and after 8 characters it adds 8.
      size_t blanks = static_cast<size_t>(tab_size) - line.size() % static_cast<size_t>(tab_size);
      // Blanks that do not fit are dropped: the tab byte is already consumed, so the next call
      // does not continue them.
      blanks = std::min(blanks, static_cast<size_t>(maximum) - line.size());
      line.append(blanks, ' ');
      continue;
    }
    line.push_back(c);
  }
  return taken;
}

// Works on the name alone and does not look for a slot that has the file open.
int FileSlots::delete_file(std::string_view dos_name) {
  int code = kor::win::remove_file(dos_name);
  if (code == 0) return 0;
  return fail(code == kor::win::kDosAccessDenied ? kErrAccessDenied : error_for_dos_code(code));
}

int FileSlots::rename_file(std::string_view old_name, std::string_view new_name) {
  int code = kor::win::rename_file(old_name, new_name);
  switch (code) {
    case 0: return 0;
    case kor::win::kDosFileNotFound: return fail(kErrFileNotFound);
    // A refused rename arrives as the C run-time's code, unlike in delete_file, which tests the
    // DOS code.
    case kor::win::kCrtAccessDenied: return fail(kErrAccessDenied);
    default: return fail(kErrFileOther);
  }
}

FileSlots& file_slots() {
  // Built on the first call and destroyed at program end, when the destructor closes the open
  // slots and writes their windows back.
  static FileSlots slots(kDefaultFileSlots);
  return slots;
}

}  // namespace kor::db
