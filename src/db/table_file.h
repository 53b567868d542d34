// One open DBF table: the facts of its header, its fields, the record
// buffer and the current position, and the record operations (read, flush,
// append, delete and recall marks, insert before) over the buffered file
// layer.  The work area builds on it; what the table cannot know itself
// (indexes, relations, memo contents held with the fields, notifications)
// it hears through TableListener.
//
// Checks on opening (error 42 unless said otherwise): a header shorter than
// 32 bytes or than its stated length, a version byte other than 0x03 and
// 0x83, a descriptor of width 255, a field name longer than 10 characters or
// with a byte outside 32..127, a record length that is not the sum of the
// widths + 1, a sum above 4000; a sum of exactly 4000 is error 130.  At most
// 128 descriptors are read.  The header's record count alone says how many
// records there are: bytes after the last record are never read.
//
// Results: 0 or the error number.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/dbf_header.h"
#include "db/file_slots.h"
#include "db/memo_file.h"

namespace kor::db {

inline constexpr int kErrNotATable = 42;
inline constexpr int kErrRecordTooLong = 130;

// A field as the table holds it.
struct FieldInfo {
  std::string name;  // as stored
  char type = 'C';   // type letter
  int kind = 9;      // value kind of the letter (-1 for an unknown letter)
  int width = 0;
  int decimals = 0;
  int offset = 0;  // of the field's bytes in the record (the deletion flag is byte 0)
};

// A field for a new table.
struct FieldSpec {
  std::string name;
  char type = 'C';
  int width = 0;
  int decimals = 0;
};

class TableFile;

// What the work area does around the table's record operations.
class TableListener {
 public:
  virtual ~TableListener() = default;
  // A changed record is about to be written (its number is the current
  // one): indexes collect the keys that change, memo contents are written
  // into the memo file.  A nonzero result stops the write.
  virtual int before_record_write(TableFile&) { return 0; }
  // The changed record was written: keys are replaced.
  virtual void after_record_write(TableFile&) {}
  // A new record was appended (it is the current one): keys are inserted.
  virtual void after_append(TableFile&) {}
  // A record was read into the buffer (related areas follow).
  virtual void after_read(TableFile&) {}
};

class TableFile {
 public:
  TableFile() = default;
  ~TableFile();
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  // Opens a table (".DBF" added when the name has none) with the open mode
  // as its mode word; a table with version 0x83 opens (or first creates)
  // its memo file.  The table is positioned before its first record with a
  // blank buffer.  On failure nothing stays open.
  int open(std::string_view dos_name, int mode, bool multi_user = false, FileSlots& slots = file_slots(),
           MemoFiles& memos = memo_files());
  // Creates a table from a field list and writes its header (zero records);
  // with a memo or picture field its memo file is created and opened too.
  // The fields are checked as opening checks them (42, 130).
  int create(std::string_view dos_name, const std::vector<FieldSpec>& fields, int mode = 3,
             FileSlots& slots = file_slots(), MemoFiles& memos = memo_files());
  // Flushes the record, brings the header up to date, closes the memo file
  // and the file: the first error met (everything is closed either way).
  int close();
  bool is_open() const { return slot_ >= 0; }

  void set_listener(TableListener* listener) { listener_ = listener; }

  // Shared with other run-time systems (host locks on): every append and
  // every write of a changed record happens under the header lock, with the
  // record count read again from the file first and written through at
  // once, so that two processes never take the same record number; closing
  // and COMMIT write the date with the count the file holds.
  void set_shared(bool shared) { shared_ = shared; }
  bool shared() const { return shared_; }
  // Reads the record count from the header again (shared tables): 0 or the
  // error number.
  int refresh_record_count();

  // Writes the whole header from the field table and the record count.
  int write_header();
  // Rewrites the first 20 header bytes: today's date and the record count.
  int update_header();

  // Reads record n (1..count) into the buffer: 83 when it cannot be
  // reached (or n is no record of the table), 43 when the read fails, 39
  // when it comes back short; on failure the table is past its last record
  // with a blank buffer.
  int read_record(uint32_t n);
  // Writes what is pending: an append, or the changed current record.
  int flush_record();
  // Appends the buffer as a new record after the last one.
  int append_buffer();
  // Starts an append: flushes, then a buffer of blanks to be appended by
  // the next flush.
  int start_append();
  // Drops a pending append and goes back to the record it started from.
  int cancel_append();
  // Sets or clears the deletion mark of the buffer (written by the next flush).
  void set_deleted(bool deleted);
  // Inserts a blank record before the current one by moving every following
  // record one place on; the blank record is then the current one.  At the
  // end of the table (or in an empty one) a blank record is appended.
  int insert_blank_before();
  // Flushes the record, updates the header and writes every buffered byte
  // to the file.
  int commit();
  // Keeps the first count records and cuts the file after them (with the end
  // marker); the table is then positioned at both ends (PACK and ZAP).
  int truncate_records(uint32_t count);

  // The record buffer with blank fields (numbers as formatted zeros), or
  // filled with blanks throughout (what an appended blank record holds).
  void blank_buffer();
  void space_buffer();
  // Marks the area before the first (record 0) / past the last record
  // (count + 1) with a blank buffer; an empty table is at both ends, record 0.
  void position_at_bof();
  void position_at_eof();

  // --- facts --------------------------------------------------------------
  const std::string& file_name() const { return file_name_; }
  int slot() const { return slot_; }
  FileSlots& slots() { return *slots_; }
  MemoFile* memo() { return memo_; }
  MemoFiles& memos() { return *memos_; }
  uint8_t version() const { return version_; }
  uint8_t update_year() const { return date_[0]; }  // year - 1900
  uint8_t update_month() const { return date_[1]; }
  uint8_t update_day() const { return date_[2]; }
  uint32_t record_count() const { return record_count_; }
  int header_length() const { return header_length_; }
  int data_width() const { return data_width_; }
  int record_length() const { return data_width_ + 1; }
  const std::vector<FieldInfo>& fields() const { return fields_; }
  // The field list that makes a table of the same structure.
  std::vector<FieldSpec> field_specs() const;
  int field_count() const { return static_cast<int>(fields_.size()); }
  // The field of that name (compared without regard to case), or -1.
  int find_field(std::string_view name) const;

  // --- position and state --------------------------------------------------
  uint32_t record_number() const { return record_number_; }
  uint32_t previous_record() const { return previous_record_; }
  bool bof() const { return bof_; }
  bool eof() const { return eof_; }
  bool record_changed() const { return record_changed_; }
  void mark_changed() { record_changed_ = header_changed_ = true; }
  bool append_pending() const { return append_pending_; }
  bool header_changed() const { return header_changed_; }
  bool deleted() const { return deletion_mark_ == kRecordDeleted; }

  // --- the record buffer ---------------------------------------------------
  char* record() { return record_.data(); }
  const char* record() const { return record_.data(); }
  char* field_place(int i) { return record_.data() + fields_[i].offset; }
  std::string_view field_bytes(int i) const {
    return std::string_view(record_.data() + fields_[i].offset, static_cast<size_t>(fields_[i].width));
  }
  // Decoded values of the buffer's fields (field_codec.h): never failing.
  std::string_view character_value(int i) const { return field_bytes(i); }
  double numeric_value(int i) const;
  int32_t date_value(int i) const;
  bool logical_value(int i) const;
  // Stores a value into field i of the buffer (cut or formatted to its width)
  // and marks the record changed.
  void set_character(int i, std::string_view text);
  void set_numeric(int i, double value);
  void set_date(int i, int32_t day);
  void set_logical(int i, bool value);
  // Memo and picture contents of field i of the buffer (97 for a field that
  // is not M or P, or unreadable; 44 without a memo file).
  int read_memo(int i, std::string& text);
  // Writes the text into the memo file at once and puts its block into the
  // field (the record is marked changed).
  int write_memo(int i, std::string_view text, int64_t old_length = -1);

 private:
  int check_and_load(const std::vector<char>& header);
  void reset_state();
  int write_record_at(uint32_t n);
  int release(int first_error);
  int lock_header();
  int unlock_header(int result);

  FileSlots* slots_ = nullptr;
  MemoFiles* memos_ = nullptr;
  TableListener* listener_ = nullptr;
  std::string file_name_;
  int slot_ = -1;
  MemoFile* memo_ = nullptr;
  uint8_t version_ = kDbfVersionPlain;
  uint8_t date_[3] = {};
  uint32_t record_count_ = 0;
  int header_length_ = 0;
  int data_width_ = 0;
  std::vector<FieldInfo> fields_;
  std::vector<char> record_;
  uint32_t record_number_ = 0;
  uint32_t previous_record_ = 0;
  uint32_t append_from_ = 0;  // the record an append started from
  bool bof_ = true, eof_ = true;
  bool record_changed_ = false;
  bool append_pending_ = false;
  bool header_changed_ = false;
  bool shared_ = false;
  char deletion_mark_ = kRecordLive;
};

// The name with ext (".DBF") added when its file part has no extension.
std::string with_default_extension(std::string_view dos_name, std::string_view ext);

}  // namespace kor::db
