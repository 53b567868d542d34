// Opening, creating and closing a DBF table, its header, and its record
// operations.
#include "db/table_file.h"

#include <algorithm>
#include <cstring>

#include "db/field_codec.h"
#include "db/host_locks.h"
#include "expr/clock.h"
#include "win/dos_path.h"

namespace kor::db {

namespace {

// Today as the header keeps it: year - 1900, month, day.
void today(uint8_t out[3]) {
  kor::expr::DateFields d = kor::expr::date_fields(kor::expr::clock_now().date);
  // The year byte counts from 1900, so 2024 is stored as 124.
  out[0] = static_cast<uint8_t>(d.year - 1900);
  out[1] = static_cast<uint8_t>(d.month);
  out[2] = static_cast<uint8_t>(d.day);
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

bool valid_name_bytes(std::string_view name) {
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u > 127) return false;
  }
  return true;
}

}  // namespace

std::string with_default_extension(std::string_view dos_name, std::string_view ext) {
  // Only a dot after the last separator counts as an extension: DATA.DIR\CUST becomes
  // DATA.DIR\CUST.DBF, while a name ending in a dot is kept as it is.
  size_t part = dos_name.find_last_of(":\\/");
  part = part == std::string_view::npos ? 0 : part + 1;
  if (dos_name.find('.', part) != std::string_view::npos) return std::string(dos_name);
  return std::string(dos_name) + std::string(ext);
}

TableFile::~TableFile() {
  if (is_open()) close();
}

void TableFile::reset_state() {
  record_number_ = previous_record_ = append_from_ = 0;
  bof_ = eof_ = true;
  record_changed_ = append_pending_ = header_changed_ = false;
  deletion_mark_ = kRecordLive;
}

// Checks the whole header before it changes any member, so a rejected header leaves no half-loaded
// table. The field list ends at kDbfHeaderEnd, at the end of the bytes read or after kMaxFields
// descriptors.
int TableFile::check_and_load(const std::vector<char>& header) {
  if (header.size() < sizeof(DbfFileHeader)) return kErrNotATable;
  DbfFileHeader head;
  std::memcpy(&head, header.data(), sizeof head);
  if (head.version != kDbfVersionPlain && head.version != kDbfVersionMemo) return kErrNotATable;
  std::vector<FieldInfo> fields;
  int sum = 0;
  size_t at = sizeof(DbfFileHeader);
  for (int i = 0; i < kMaxFields; ++i, at += sizeof(DbfFieldDescriptor)) {
    if (at >= header.size() || static_cast<uint8_t>(header[at]) == kDbfHeaderEnd) break;
    if (at + sizeof(DbfFieldDescriptor) > header.size()) return kErrNotATable;
    DbfFieldDescriptor d;
    std::memcpy(&d, header.data() + at, sizeof d);
    if (d.width == 255) return kErrNotATable;
    size_t length = strnlen(d.name, sizeof d.name);
    if (length > static_cast<size_t>(kMaxFieldName)) return kErrNotATable;
    std::string_view name(d.name, length);
    if (!valid_name_bytes(name)) return kErrNotATable;
    FieldInfo f;
    f.name = std::string(name);
    f.type = d.type;
    f.kind = kind_of_type_letter(d.type);
    f.width = d.width;
    f.decimals = d.decimals;
    // Byte 0 of a record is the deletion mark, so widths of 10 and 5 give offsets 1 and 11 and a
    // record length of 16.
    f.offset = 1 + sum;
    sum += d.width;
    fields.push_back(std::move(f));
  }
  // The widths and the deletion byte must add up to the record length in the header; otherwise
  // records would be read from the wrong places. A sum equal to kMaxDataWidth has its own error,
  // so the widest table accepted is one byte narrower.
  if (head.record_length.get() != sum + 1 || sum > kMaxDataWidth) return kErrNotATable;
  if (sum >= kMaxDataWidth) return kErrRecordTooLong;
  version_ = head.version;
  date_[0] = head.year;
  date_[1] = head.month;
  date_[2] = head.day;
  record_count_ = head.record_count.get();
  header_length_ = head.header_length.get();
  data_width_ = sum;
  fields_ = std::move(fields);
  record_.assign(static_cast<size_t>(sum) + 1, ' ');
  return 0;
}

// Takes a slot, reads the header in two steps, and opens the memo file if the version byte asks
// for one. Once slot_ is set, each failure leaves through release(), which gives the slot back.
int TableFile::open(std::string_view dos_name, int mode, bool multi_user, FileSlots& slots,
                    MemoFiles& memos) {
  if (is_open()) close();
  slots_ = &slots;
  memos_ = &memos;
  file_name_ = with_default_extension(dos_name, ".DBF");
  int slot = slots.open(file_name_, mode);
  if (slot < 0) return slots.error();
  slot_ = slot;
  // These ten bytes reach to the end of the header length field, which tells how much the second
  // read must fetch. A file too short for either read is reported as not a table.
  uint8_t start[10];
  if (int r = slots.read_at(slot, 0, start, sizeof start))
    return release(r == kErrShortRead ? kErrNotATable : r);
  DbfFileHeader head{};
  std::memcpy(&head, start, sizeof start);
  std::vector<char> header(head.header_length.get());
  if (int r = slots.read_at(slot, 0, header.data(), header.size()))
    return release(r == kErrShortRead ? kErrNotATable : r);
  if (int r = check_and_load(header)) return release(r);
  reset_state();
  blank_buffer();
  if (version_ == kDbfVersionMemo) {
    std::string memo_name = memo_file_name(file_name_);
    if (!kor::win::file_exists(memo_name))
      if (int r = memos.create(memo_name)) return release(r);
    memo_ = memos.open(memo_name, mode, multi_user);
    if (!memo_) return release(memos.error());
  }
  return 0;
}

// All specifications are checked before slots.create() is called, so a bad one touches no file of
// the new name. A field of type M or P selects the memo version and brings a memo file with it.
int TableFile::create(std::string_view dos_name, const std::vector<FieldSpec>& specs, int mode,
                      FileSlots& slots, MemoFiles& memos) {
  if (is_open()) close();
  slots_ = &slots;
  memos_ = &memos;
  if (specs.empty() || specs.size() > static_cast<size_t>(kMaxFields)) return kErrNotATable;
  std::vector<FieldInfo> fields;
  int sum = 0;
  bool memo_fields = false;
  for (const FieldSpec& s : specs) {
    if (s.name.empty() || s.name.size() > static_cast<size_t>(kMaxFieldName) || !valid_name_bytes(s.name) ||
        kind_of_type_letter(s.type) == kKindNone || s.width < 1 || s.width > kMaxFieldWidth ||
        s.decimals < 0 || s.decimals > 255)
      return kErrNotATable;
    FieldInfo f;
    f.name = s.name;
    f.type = s.type;
    f.kind = kind_of_type_letter(s.type);
    f.width = s.width;
    f.decimals = s.decimals;
    f.offset = 1 + sum;
    sum += s.width;
    memo_fields |= s.type == 'M' || s.type == 'P';
    fields.push_back(std::move(f));
  }
  if (sum >= kMaxDataWidth) return kErrRecordTooLong;
  file_name_ = with_default_extension(dos_name, ".DBF");
  int slot = slots.create(file_name_, mode);
  if (slot < 0) return slots.error();
  slot_ = slot;
  fields_ = std::move(fields);
  data_width_ = sum;
  header_length_ = dbf_header_length(static_cast<int>(fields_.size()));
  version_ = memo_fields ? kDbfVersionMemo : kDbfVersionPlain;
  record_count_ = 0;
  record_.assign(static_cast<size_t>(sum) + 2, ' ');
  record_[static_cast<size_t>(sum) + 1] = static_cast<char>(kDbfFileEnd);
  reset_state();
  header_changed_ = true;
  blank_buffer();
  if (int r = write_header()) return release(r);
  if (memo_fields) {
    std::string memo_name = memo_file_name(file_name_);
    if (int r = memos.create(memo_name)) return release(r);
    memo_ = memos.open(memo_name, mode ? mode : 2, false);
    if (!memo_) return release(memos.error());
  }
  return 0;
}

// Closes the memo file and the slot whatever went wrong and returns the first error seen:
// first_error if it is not 0, else that of the closes. The emptied record_ makes blank_buffer()
// and set_deleted() do nothing afterwards.
int TableFile::release(int first_error) {
  if (memo_) {
    int r = memos_->close(memo_);
    if (!first_error) first_error = r;
    memo_ = nullptr;
  }
  if (slot_ >= 0) {
    int r = slots_->close(slot_);
    if (!first_error) first_error = r;
    slot_ = -1;
  }
  fields_.clear();
  record_.clear();
  reset_state();
  record_count_ = 0;
  return first_error;
}

int TableFile::close() {
  if (!is_open()) return 0;
  // The record goes first because a pending append raises the count that update_header() then
  // stores. The header is updated even if this fails, and the first error is the one returned.
  int result = flush_record();
  // A table opened read-only keeps its header as it is.
  if (slots_->mode(slot_) & kModeAccessMask) {
    int r = update_header();
    if (!result) result = r;
  }
  return release(result);
}

int TableFile::write_header() {
  std::vector<char> bytes(static_cast<size_t>(header_length_) + 1, '\0');
  DbfFileHeader head{};
  head.version = version_;
  today(date_);
  head.year = date_[0];
  head.month = date_[1];
  head.day = date_[2];
  head.record_count.set(record_count_);
  head.header_length.set(static_cast<uint16_t>(header_length_));
  head.record_length.set(static_cast<uint16_t>(data_width_ + 1));
  std::memcpy(bytes.data(), &head, sizeof head);
  size_t at = sizeof head;
  for (const FieldInfo& f : fields_) {
    DbfFieldDescriptor d{};
    std::memcpy(d.name, f.name.data(), std::min(f.name.size(), static_cast<size_t>(kMaxFieldName)));
    d.type = type_letter_of_kind(f.kind) ? type_letter_of_kind(f.kind) : f.type;
    d.width = static_cast<uint8_t>(f.width);
    d.decimals = static_cast<uint8_t>(f.decimals);
    std::memcpy(bytes.data() + at, &d, sizeof d);
    at += sizeof d;
  }
  bytes[at] = static_cast<char>(kDbfHeaderEnd);
  return slots_->write_at(slot_, 0, bytes.data(), static_cast<size_t>(header_length_));
}

// Rewrites only the leading bytes, reading them first so that those other than the date and count
// are kept. When shared, lock_header() has just taken the count from the file, so records added by
// other processes stay counted.
int TableFile::update_header() {
  if (!is_open()) return 0;
  if (shared_)
    if (int r = lock_header()) return r;
  uint8_t head[kDbfUpdatedBytes];
  if (int r = slots_->read_at(slot_, 0, head, sizeof head)) return shared_ ? unlock_header(r) : r;
  today(date_);
  head[1] = date_[0];
  head[2] = date_[1];
  head[3] = date_[2];
  kor::win::Le32 count;
  count.set(record_count_);
  std::memcpy(head + 4, count.bytes, sizeof count);
  int r = slots_->write_at(slot_, 0, head, sizeof head);
  return shared_ ? unlock_header(r) : r;
}

int TableFile::refresh_record_count() {
  if (!is_open()) return 0;
  if (int r = slots_->discard_buffer(slot_)) return r;
  kor::win::Le32 count;
  if (int r = slots_->read_at(slot_, 4, count.bytes, sizeof count.bytes)) return r;
  record_count_ = count.get();
  return 0;
}

// Waits for the header lock, forgets what the buffer window holds (another
// process may have written since) and takes the record count from the file.
int TableFile::lock_header() {
  kor::win::File* f = slots_->file(slot_);
  if (!f) return kErrInvalidHandle;
  if (int r = slots_->discard_buffer(slot_)) return r;
  // A table opened read-only writes nothing: it needs no lock (and its
  // descriptor could not take a lock for writing).
  if (slots_->mode(slot_) & kModeAccessMask)
    if (int code = f->lock_wait(kHeaderLockOffset, 1, kor::win::LockKind::Exclusive))
      return error_for_dos_code(code);
  if (int r = refresh_record_count()) return unlock_header(r);
  return 0;
}

// Writes everything through and releases the header lock: the result given,
// or the first error of the write.
int TableFile::unlock_header(int result) {
  // Written out before the unlock, because the next process to take the lock must find these bytes
  // in the file. The lock is released even if a flush failed.
  int r = slots_->flush(slot_);
  if (!result) result = r;
  if (memo_) {
    r = slots_->flush(memo_->slot);
    if (!result) result = r;
  }
  if (kor::win::File* f = slots_->file(slot_)) f->unlock(kHeaderLockOffset, 1);
  return result;
}

// Gives each field the blank form of its type, whereas space_buffer() fills the whole record with
// spaces. This form is shown when no record is current; the other starts a new record.
void TableFile::blank_buffer() {
  if (record_.empty()) return;
  record_[0] = kRecordLive;
  for (const FieldInfo& f : fields_) store_blank(record_.data() + f.offset, f.type, f.width, f.decimals);
  deletion_mark_ = kRecordLive;
}

void TableFile::space_buffer() {
  if (record_.empty()) return;
  std::memset(record_.data(), ' ', static_cast<size_t>(data_width_) + 1);
  deletion_mark_ = kRecordLive;
}

// An unsaved change in the buffer is dropped here, so flush_record() must come first if it is to
// be kept. An empty table is at both ends at once.
void TableFile::position_at_bof() {
  if (record_number_ != 0) previous_record_ = record_number_;
  record_number_ = 0;
  bof_ = true;
  eof_ = record_count_ == 0;
  record_changed_ = false;
  deletion_mark_ = kRecordLive;
  blank_buffer();
}

void TableFile::position_at_eof() {
  // The position is one past the last record: 13 for a table of 12, but 0 for an empty one.
  uint32_t end = record_count_ ? record_count_ + 1 : 0;
  if (record_number_ != end) previous_record_ = record_number_;
  record_number_ = end;
  eof_ = true;
  bof_ = record_count_ == 0;
  record_changed_ = false;
  deletion_mark_ = kRecordLive;
  blank_buffer();
}

// Loads record n over the buffer without saving it, so a change must be flushed first. The range
// is checked against the count in memory; records another process has added are out of reach until
// that count is refreshed. A bad number or a failed read leaves the table at end of file.
int TableFile::read_record(uint32_t n) {
  if (!is_open()) return kErrInvalidHandle;
  if (n < 1 || n > record_count_) {
    position_at_eof();
    return kErrSeek;
  }
  // The product is formed in 64 bits, as it can pass 32 bits in a large table. With a header of 97
  // bytes and records of 16, record 3 starts at 97 + 2 * 16 = 129.
  int64_t at = header_length_ + int64_t(n - 1) * record_length();
  if (int r = slots_->read_at(slot_, at, record_.data(), static_cast<size_t>(record_length()))) {
    position_at_eof();
    return r;
  }
  previous_record_ = record_number_;
  record_number_ = n;
  bof_ = eof_ = false;
  record_changed_ = false;
  deletion_mark_ = record_[0] == kRecordDeleted ? kRecordDeleted : kRecordLive;
  if (listener_) listener_->after_read(*this);
  return 0;
}

// No end-of-file byte follows the last record: the header's count alone says
// how many records there are, and a 0x1A another program left after them is
// overwritten by the next append.
int TableFile::write_record_at(uint32_t n) {
  int64_t at = header_length_ + int64_t(n - 1) * record_length();
  return slots_->write_at(slot_, at, record_.data(), static_cast<size_t>(record_length()));
}

int TableFile::flush_record() {
  if (!is_open()) return 0;
  if (append_pending_) return append_buffer();
  if (record_count_ == 0 || eof_ || bof_) return 0;
  if (!record_changed_ || record_number_ == 0) return 0;
  if (shared_)
    if (int r = lock_header()) return r;
  // The listener can refuse the write with an error; the record is then not written and
  // record_changed_ stays set.
  int r = listener_ ? listener_->before_record_write(*this) : 0;
  if (!r) {
    r = write_record_at(record_number_);
    record_changed_ = false;
    if (!r && listener_) listener_->after_record_write(*this);
  }
  return shared_ ? unlock_header(r) : r;
}

// Writes the buffer as the record after the last. When shared, the lock refreshes the count first:
// if this process knew 10 records and another has added 2, the new one becomes 13.
int TableFile::append_buffer() {
  if (!is_open()) return kErrInvalidHandle;
  // Cleared before anything can fail, so that a later flush_record() does not try the same append
  // again.
  append_pending_ = false;
  record_changed_ = false;
  if (shared_)
    if (int r = lock_header()) {
      eof_ = true;
      return r;
    }
  // One more record would wrap the 32-bit count to 0.
  if (record_count_ == UINT32_MAX) return shared_ ? unlock_header(kErrDiskFull) : kErrDiskFull;
  if (int r = write_record_at(record_count_ + 1)) {
    eof_ = true;
    return shared_ ? unlock_header(r) : r;
  }
  ++record_count_;
  if (shared_) {
    // The new count goes to the file before the lock is given up.
    kor::win::Le32 count;
    count.set(record_count_);
    if (int r = slots_->write_at(slot_, 4, count.bytes, sizeof count.bytes)) return unlock_header(r);
  }
  previous_record_ = record_number_;
  record_number_ = record_count_;
  bof_ = eof_ = false;
  header_changed_ = true;
  deletion_mark_ = record_[0] == kRecordDeleted ? kRecordDeleted : kRecordLive;
  if (listener_) listener_->after_append(*this);
  return shared_ ? unlock_header(0) : 0;
}

// The new record lives only in the buffer until flush_record() writes it. The current record is
// saved first because both use the same buffer, and its number is kept for cancel_append().
int TableFile::start_append() {
  if (int r = flush_record()) return r;
  append_pending_ = record_changed_ = header_changed_ = true;
  bof_ = eof_ = false;
  append_from_ = record_number_;
  space_buffer();
  return 0;
}

int TableFile::cancel_append() {
  append_pending_ = false;
  record_changed_ = false;
  // Goes back to the record that was current before the append; if there was none, the table is
  // left without a current record.
  if (append_from_ >= 1 && append_from_ <= record_count_) return read_record(append_from_);
  bof_ = eof_ = true;
  blank_buffer();
  return 0;
}

void TableFile::set_deleted(bool deleted) {
  char mark = deleted ? kRecordDeleted : kRecordLive;
  if (record_.empty() || (deletion_mark_ == mark && record_[0] == mark)) return;
  record_[0] = mark;
  deletion_mark_ = mark;
  mark_changed();
}

// Makes room by moving the current record and those after it up by one number. With A, B, C and
// record 2 current, a blank is written at 2, B at 3, C is appended as 4, and record 2 is read
// again. Without a current record the new one is simply appended.
int TableFile::insert_blank_before() {
  if (!is_open()) return kErrInvalidHandle;
  if (int r = flush_record()) return r;
  if (record_count_ == 0 || eof_ || bof_ || record_number_ == 0) {
    if (int r = start_append()) return r;
    return flush_record();
  }
  const uint32_t start = record_number_;
  const uint32_t last = record_count_;
  const size_t length = static_cast<size_t>(record_length());
  std::vector<char> held(record_.begin(), record_.begin() + static_cast<std::ptrdiff_t>(length));
  std::vector<char> here(length);
  space_buffer();
  mark_changed();
  // held is the record pushed out of its place. Each round flushes the buffer to record n - 1,
  // saves record n in here before it is overwritten, and puts held in the buffer as the new record
  // n.
  for (uint32_t n = start + 1; n <= last; ++n) {
    if (int r = flush_record()) return r;
    if (int r = read_record(n)) return r;
    std::memcpy(here.data(), record_.data(), length);
    std::memcpy(record_.data(), held.data(), length);
    deletion_mark_ = record_[0] == kRecordDeleted ? kRecordDeleted : kRecordLive;
    mark_changed();
    held.swap(here);
  }
  if (int r = flush_record()) return r;
  std::memcpy(record_.data(), held.data(), length);
  if (int r = append_buffer()) return r;
  return read_record(start);
}

int TableFile::commit() {
  if (!is_open()) return 0;
  int result = flush_record();
  int r = update_header();
  if (!result) result = r;
  // Flushed after both writes so that the record and the header go out together; an earlier error
  // does not stop it.
  r = slots_->flush(slot_);
  if (!result) result = r;
  if (memo_) {
    r = slots_->flush(memo_->slot);
    if (!result) result = r;
  }
  return result;
}

int TableFile::truncate_records(uint32_t count) {
  if (!is_open()) return kErrInvalidHandle;
  // A pending append is written here and counts as a record before the limit is applied.
  if (int r = flush_record()) return r;
  if (count > record_count_) count = record_count_;
  int64_t end = header_length_ + int64_t(count) * record_length();
  if (int r = slots_->truncate(slot_, end)) return r;
  record_count_ = count;
  header_changed_ = true;
  // No record is current afterwards, even if some remain, so the caller must position the table
  // again.
  record_number_ = previous_record_ = 0;
  bof_ = eof_ = true;
  record_changed_ = append_pending_ = false;
  blank_buffer();
  return update_header();
}

// The list has the form create() takes, so a table of the same structure can be made from it.
std::vector<FieldSpec> TableFile::field_specs() const {
  std::vector<FieldSpec> specs;
  for (const FieldInfo& f : fields_) specs.push_back({f.name, f.type, f.width, f.decimals});
  return specs;
}

int TableFile::find_field(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (same_name(fields_[i].name, name)) return static_cast<int>(i);
  return -1;
}

// This and the next two getters decode the bytes in the buffer, so they see changes not yet saved.
double TableFile::numeric_value(int i) const {
  return read_numeric(field_bytes(i));
}

int32_t TableFile::date_value(int i) const {
  return read_date(field_bytes(i));
}

bool TableFile::logical_value(int i) const {
  return read_logical(field_bytes(i));
}

// This and the setters below change only the buffer; the file gets the value with the next
// flush_record().
void TableFile::set_character(int i, std::string_view text) {
  store_character(field_place(i), fields_[i].width, text);
  mark_changed();
}

void TableFile::set_numeric(int i, double value) {
  store_numeric(field_place(i), fields_[i].width, fields_[i].decimals, value);
  mark_changed();
}

void TableFile::set_date(int i, int32_t day) {
  store_date(field_place(i), fields_[i].width, day);
  mark_changed();
}

void TableFile::set_logical(int i, bool value) {
  store_logical(field_place(i), fields_[i].width, value);
  mark_changed();
}

int TableFile::read_memo(int i, std::string& text) {
  // Cleared first, so a field that is not a memo or has no memo file leaves no old text behind.
  text.clear();
  const FieldInfo& f = fields_[i];
  if (f.type != 'M' && f.type != 'P') return kErrMemoUnreadable;
  if (!memo_) return f.type == 'P' ? kErrNoMemoFile : kErrMemoUnreadable;
  return f.type == 'P' ? memos_->read_picture(memo_, field_bytes(i), text)
                       : memos_->read_text(memo_, field_bytes(i), text);
}

int TableFile::write_memo(int i, std::string_view text, int64_t old_length) {
  const FieldInfo& f = fields_[i];
  if (f.type != 'M' && f.type != 'P') return kErrMemoUnreadable;
  if (!memo_) return f.type == 'P' ? kErrNoMemoFile : kErrMemoUnreadable;
  // Shared: the blocks are chosen under the header lock, after what the
  // other processes wrote.
  if (shared_)
    if (int r = lock_header()) return r;
  int r = f.type == 'P' ? memos_->write_picture(memo_, text, field_place(i), f.width, old_length)
                        : memos_->write_text(memo_, text, field_place(i), f.width, old_length);
  // The memo file and the record are saved separately: field_place(i) lies in the record buffer,
  // so the record still has to be flushed after this call.
  mark_changed();
  return shared_ ? unlock_header(r) : r;
}

}  // namespace kor::db
