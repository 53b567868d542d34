// The memo file of a table: 512-byte blocks, the first of which is the
// header (the next free block number, little-endian, at offset 0; the rest
// zero).  A memo text starts at the first byte of its block, runs over as
// many blocks as it needs and ends with two bytes 0x1A; a picture is stored
// the same way without the end bytes (a 32-byte picture header whose
// offset 4 holds the length of the data that follows it).  A new memo file
// is the header and one byte 0x1A: 513 bytes.
//
// The memo field in the record holds the first block number (field_codec.h).
// At most 10 memo files are open at once (MemoFiles).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/file_slots.h"

namespace kor::db {

inline constexpr int kMemoBlock = 512;
inline constexpr int kMaxMemoFiles = 10;
inline constexpr int kMemoReadPieces = 10;  // a text must end within 5120 bytes
inline constexpr int kMaxMemoGap = 32749;   // zero bytes written to reach a block boundary
inline constexpr uint32_t kMaxPictureData = 64000;
inline constexpr int kPictureHeader = 32;

// Error numbers of the memo file.
inline constexpr int kErrMemoClose = 8;
inline constexpr int kErrNoMemory = kor::interp::kOutOfMemory;  // 9
inline constexpr int kErrMemoNotOpen = 11;
inline constexpr int kErrNoMemoFile = 44;  // a picture field of a table without memo file
inline constexpr int kErrMemoUnreadable = 97;
inline constexpr int kErrPictureTooLarge = 130;

// The memo file name of a table: the file part's extension replaced by ".DBT".
std::string memo_file_name(std::string_view table_name);

// Blocks a content of that many bytes takes (rounded up; at least 1).
inline uint32_t memo_blocks(uint64_t bytes) {
  return bytes == 0 ? 1 : static_cast<uint32_t>((bytes + kMemoBlock - 1) / kMemoBlock);
}

struct MemoFile {
  int slot = -1;
  bool in_use = false;
  bool shared = false;            // opened in multi-user mode
  uint32_t header_next_free = 0;  // as read from the header
  uint32_t next_free = 0;         // as it now is
};

enum class MemoKind { Text, Picture };

class MemoFiles {
 public:
  explicit MemoFiles(FileSlots& slots) : slots_(slots) {}

  // Writes a new memo file (513 bytes): 0 or the error number.
  int create(std::string_view dos_name);
  // Opens a memo file: its control, or null with error() set (38 when all
  // 10 entries are in use, the buffered layer's error, 39 when the header
  // is short).
  MemoFile* open(std::string_view dos_name, int mode, bool multi_user);
  // Writes the next free block back when it changed and closes the file:
  // 0, 26 when the header cannot be written, 8 when the close fails, 11 for
  // a control that is not an open entry.
  int close(MemoFile* memo);
  void close_all();
  int open_count() const;

  // The text of a memo field: 0 and the text (empty for a field without a
  // block); 97 for an unreadable field or a text without its end in 5120
  // bytes; 83 when the block cannot be reached; 43 for a failed read.
  int read_text(MemoFile* memo, std::string_view field, std::string& text);
  // Stores text for a memo field: in place when the field has a block and
  // the old text (old_length bytes, as it was read) took at least as many
  // blocks as the new one needs, else at the end of the file with the new
  // block number put into the field (field_width bytes at field).
  int write_text(MemoFile* memo, std::string_view text, char* field, int field_width, int64_t old_length);
  // A picture: the 32-byte header and the data its length names (error 130
  // above 64000 bytes of data, 97 for an unreadable field or a header that
  // is cut short).  Empty for a field without a block.
  int read_picture(MemoFile* memo, std::string_view field, std::string& picture);
  int write_picture(MemoFile* memo, std::string_view picture, char* field, int field_width,
                    int64_t old_length);

  int error() const { return error_; }

 private:
  bool is_entry(const MemoFile* memo) const;
  int write_contents(MemoFile* memo, std::string_view contents, MemoKind kind, char* field, int field_width,
                     int64_t old_length);
  int fail(int e) { return error_ = e; }

  FileSlots& slots_;
  std::array<MemoFile, kMaxMemoFiles> entries_{};
  int error_ = 0;
};

// The table of the run-time system over file_slots().
MemoFiles& memo_files();

}  // namespace kor::db
