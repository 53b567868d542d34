// Memo files: the table of open memo files, reading and writing texts and
// pictures in 512-byte blocks.
#include "db/memo_file.h"

#include <algorithm>
#include <cstring>

#include "db/field_codec.h"
#include "win/byte_order.h"

namespace kor::db {

using kor::win::SeekOrigin;

// The dot is looked for only after the last separator, so a dot in a directory name is left alone:
// C:\A.B\CUST.DBF gives C:\A.B\CUST.DBT, and a name without an extension just gains one.
std::string memo_file_name(std::string_view table_name) {
  size_t part = table_name.find_last_of(":\\/");
  part = part == std::string_view::npos ? 0 : part + 1;
  size_t dot = table_name.find('.', part);
  return std::string(table_name.substr(0, dot)) + ".DBT";
}

// Compares addresses only and never reads through the pointer, so null or a pointer from elsewhere
// is simply no entry.
bool MemoFiles::is_entry(const MemoFile* memo) const {
  for (const MemoFile& e : entries_)
    if (&e == memo) return e.in_use;
  return false;
}

int MemoFiles::open_count() const {
  return static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [](const MemoFile& e) { return e.in_use; }));
}

// Writes a header block naming block 1 as the next free one, plus a single 0x1a byte, 513 bytes in
// all, and closes the file again; open() must follow before use.
int MemoFiles::create(std::string_view dos_name) {
  int slot = slots_.create(dos_name, 2);
  if (slot < 0) return fail(slots_.error());
  char bytes[kMemoBlock + 1] = {};
  bytes[0] = 1;  // next free block
  bytes[kMemoBlock] = 0x1a;
  int r = slots_.write_at(slot, 0, bytes, sizeof bytes);
  // The file is closed even after a failed write, and the write error is the one reported.
  int c = slots_.close(slot);
  if (r) return fail(r);
  if (c) return fail(c);
  error_ = 0;
  return 0;
}

// The free entry is found before the file is opened, so a full table leaves no slot to give back.
MemoFile* MemoFiles::open(std::string_view dos_name, int mode, bool multi_user) {
  MemoFile* entry = nullptr;
  for (MemoFile& e : entries_)
    if (!e.in_use) {
      entry = &e;
      break;
    }
  if (!entry) return fail(kErrTooManyFiles), nullptr;
  int slot = slots_.open(dos_name, mode);
  if (slot < 0) return fail(slots_.error()), nullptr;
  kor::win::Le32 head;
  if (int r = slots_.read_at(slot, 0, head.bytes, sizeof head)) {
    slots_.close(slot);
    return fail(r), nullptr;
  }
  *entry = MemoFile();
  entry->slot = slot;
  entry->in_use = true;
  entry->shared = multi_user;
  entry->header_next_free = head.get();
  // Two copies: next_free moves on with each append, while header_next_free keeps what the file
  // says, and close() compares them.
  entry->next_free = entry->header_next_free;
  error_ = 0;
  return entry;
}

// The header is brought up to date here, and only when appends moved next_free. The entry is
// released even when writing or closing fails, so the pointer must not be used afterwards; the
// first error wins.
int MemoFiles::close(MemoFile* memo) {
  if (!is_entry(memo)) return fail(kErrMemoNotOpen);
  int result = 0;
  if (memo->next_free != memo->header_next_free) {
    uint8_t head[4] = {static_cast<uint8_t>(memo->next_free), static_cast<uint8_t>(memo->next_free >> 8),
                       static_cast<uint8_t>(memo->next_free >> 16),
                       static_cast<uint8_t>(memo->next_free >> 24)};
    if (slots_.write_at(memo->slot, 0, head, sizeof head)) result = kErrDiskFull;
  }
  if (slots_.close(memo->slot) && !result) result = kErrMemoClose;
  *memo = MemoFile();
  if (result) return fail(result);
  return 0;
}

void MemoFiles::close_all() {
  for (MemoFile& e : entries_)
    if (e.in_use) close(&e);
}

// The field holds a block number, 0 meaning no contents, which gives an empty text and success.
// Otherwise the text runs to the first 0x1a or the end of the file.
int MemoFiles::read_text(MemoFile* memo, std::string_view field, std::string& text) {
  text.clear();
  if (!is_entry(memo)) return fail(kErrMemoNotOpen);
  int64_t block = read_memo_block(field);
  if (block < 0) return fail(kErrMemoUnreadable);
  if (block == 0) return 0;
  if (slots_.seek(memo->slot, block * kMemoBlock, SeekOrigin::Begin) != block * kMemoBlock)
    return fail(kErrSeek);
  char piece[kMemoBlock];
  for (int i = 0; i < kMemoReadPieces; ++i) {
    int64_t n = slots_.read(memo->slot, piece, sizeof piece);
    if (n < 0) return fail(slots_.error());
    const char* end = static_cast<const char*>(std::memchr(piece, 0x1a, static_cast<size_t>(n)));
    if (end) {
      text.append(piece, static_cast<size_t>(end - piece));
      return 0;
    }
    text.append(piece, static_cast<size_t>(n));
    if (n < kMemoBlock) return 0;  // the end of the file ends the text
  }
  // No end mark within kMemoReadPieces blocks: the part gathered so far is dropped, not returned
  // as if it were whole.
  text.clear();
  return fail(kErrMemoUnreadable);
}

// The result is the picture header followed by its data, the same form write_picture() stores. The
// data length comes from bytes 4 to 7 of the header and is checked against the limit before any
// memory is sized by it.
int MemoFiles::read_picture(MemoFile* memo, std::string_view field, std::string& picture) {
  picture.clear();
  if (!is_entry(memo)) return fail(kErrMemoNotOpen);
  int64_t block = read_memo_block(field);
  if (block < 0) return fail(kErrMemoUnreadable);
  if (block == 0) return 0;
  char head[kPictureHeader];
  int r = slots_.read_at(memo->slot, block * kMemoBlock, head, sizeof head);
  if (r == kErrShortRead) return fail(kErrMemoUnreadable);
  if (r) return fail(r);
  kor::win::Le32 length_field;
  std::memcpy(length_field.bytes, head + 4, sizeof length_field);
  uint32_t length = length_field.get();
  if (length > kMaxPictureData) return fail(kErrPictureTooLarge);
  picture.assign(head, sizeof head);
  picture.resize(sizeof head + length);
  r = slots_.read_at(memo->slot, block * kMemoBlock + kPictureHeader, picture.data() + kPictureHeader,
                     length);
  if (r) {
    picture.clear();
    return fail(r == kErrShortRead ? kErrMemoUnreadable : r);
  }
  return 0;
}

// Overwrites the old contents in place when the new ones need no more blocks, and otherwise
// appends and points the field at the new blocks. With the two end bytes, a text of 510 characters
// fills one 512-byte block and one of 511 needs two. The old blocks are not reclaimed after an
// append.
int MemoFiles::write_contents(MemoFile* memo, std::string_view contents, MemoKind kind, char* field,
                              int field_width, int64_t old_length) {
  if (!is_entry(memo)) return fail(kErrMemoNotOpen);
  const uint64_t ends = kind == MemoKind::Text ? 2 : 0;
  const char end_bytes[2] = {0x1a, 0x1a};
  int64_t block = read_memo_block(std::string_view(field, static_cast<size_t>(field_width)));
  if (block > 0 && old_length < 0) {
    // The old contents' length is not known: measure it.
    std::string old;
    int r = kind == MemoKind::Text ? read_text(memo, std::string_view(field, field_width), old)
                                   : read_picture(memo, std::string_view(field, field_width), old);
    // When measuring fails, old_length stays negative and the contents are appended instead of
    // written over blocks of unknown extent.
    if (r == 0) old_length = static_cast<int64_t>(old.size());
  }
  if (block > 0 && old_length >= 0 &&
      memo_blocks(static_cast<uint64_t>(old_length) + ends) >= memo_blocks(contents.size() + ends)) {
    int64_t at = block * kMemoBlock;
    if (int r = slots_.write_at(memo->slot, at, contents.data(), contents.size())) return fail(r);
    if (ends && slots_.write_at(memo->slot, at + static_cast<int64_t>(contents.size()), end_bytes, 2))
      return fail(slots_.error());
    return 0;
  }
  // Until the append succeeds the field says "no contents", so an error below cannot leave it
  // pointing at a partly written block.
  store_memo_block(field, field_width, 0);
  int64_t size = slots_.size(memo->slot);
  if (size < 0) return fail(slots_.error());
  int64_t free_at = int64_t(memo->next_free) * kMemoBlock;
  // One byte beyond the free block is accepted because create() leaves its 0x1a there; the new
  // contents overwrite it.
  if (memo->next_free < 1 || (size != free_at && size != free_at + 1)) {
    // The file does not end where the header says: new contents go after
    // its end (another station may have written there), never into the header.
    int64_t blocks = std::max<int64_t>(1, (size + kMemoBlock - 1) / kMemoBlock);
    if (blocks > UINT32_MAX) return fail(kErrMemoUnreadable);
    memo->next_free = static_cast<uint32_t>(blocks);
    free_at = blocks * kMemoBlock;
    // Appends do not pad their last block, so this is also the usual path after a short text: 100
    // characters and two end bytes in block 1 leave 614 bytes with next_free 2, and 410 zeros
    // bring the file to 1024.
    int64_t gap = free_at - size;
    if (gap > kMaxMemoGap) return fail(kErrMemoUnreadable);
    if (gap > 0) {
      std::string zeros(static_cast<size_t>(gap), '\0');
      if (int r = slots_.write_at(memo->slot, size, zeros.data(), zeros.size())) return fail(r);
    }
  }
  uint64_t blocks_used = memo_blocks(contents.size() + ends);
  // Block numbers must fit the four bytes of the header.
  if (uint64_t(memo->next_free) + blocks_used > UINT32_MAX) return fail(kErrMemoUnreadable);
  if (int r = slots_.write_at(memo->slot, free_at, contents.data(), contents.size())) return fail(r);
  if (ends && slots_.write_at(memo->slot, free_at + static_cast<int64_t>(contents.size()), end_bytes, 2))
    return fail(slots_.error());
  // The field gets the first block of the new contents, so it is stored before next_free moves
  // past them.
  store_memo_block(field, field_width, memo->next_free);
  memo->next_free += static_cast<uint32_t>(blocks_used);
  return 0;
}

// Empty text is handled apart because its two end bytes alone would otherwise take up a block.
int MemoFiles::write_text(MemoFile* memo, std::string_view text, char* field, int field_width,
                          int64_t old_length) {
  if (text.empty()) {
    // An empty text needs no block: the field says "no contents".
    if (!is_entry(memo)) return fail(kErrMemoNotOpen);
    store_memo_block(field, field_width, 0);
    return 0;
  }
  return write_contents(memo, text, MemoKind::Text, field, field_width, old_length);
}

// No end bytes are added: the length in the picture's own header tells read_picture() where it
// stops.
int MemoFiles::write_picture(MemoFile* memo, std::string_view picture, char* field, int field_width,
                             int64_t old_length) {
  return write_contents(memo, picture, MemoKind::Picture, field, field_width, old_length);
}

// Built on the first call, over the shared file slots.
MemoFiles& memo_files() {
  static MemoFiles files(file_slots());
  return files;
}

}  // namespace kor::db
