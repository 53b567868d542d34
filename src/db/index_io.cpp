#include "db/index_io.h"

#include "db/ndx_layout.h"
#include "interp/file_errors.h"
#include "win/dos_path.h"

namespace kor::db {

using kor::win::FileOperation;

int engine_error_from_dos(int dos, FileOperation op) {
  return kor::interp::file_error_number(dos, op);
}

namespace {

int64_t page_offset(uint32_t n) {
  return int64_t(n) * kNdxPageSize;
}

}  // namespace

int IndexPageFile::open(std::string_view dos_name, bool read_only) {
  int err = 0;
  file_ = kor::win::File::open(dos_name,
                               read_only ? kor::win::FileAccess::Read : kor::win::FileAccess::ReadWrite, err);
  if (!file_.is_open()) return engine_error_from_dos(err, FileOperation::Open);
  return remeasure();
}

int IndexPageFile::remeasure() {
  int64_t size = file_.size();
  if (size < 0) return engine_error_from_dos(file_.error(), FileOperation::Other);
  pages_ = uint32_t((size + kNdxPageSize - 1) / kNdxPageSize);
  whole_header_ = size >= kNdxPageSize;
  return 0;
}

int IndexPageFile::create(std::string_view dos_name) {
  int err = 0;
  file_ = kor::win::File::create(dos_name, err);
  if (!file_.is_open()) return engine_error_from_dos(err, FileOperation::Open);
  pages_ = 0;
  return 0;
}

int IndexPageFile::read_page(uint32_t n, uint8_t* buf) {
  if (n >= pages_) return 31;
  if (file_.seek(page_offset(n), kor::win::SeekOrigin::Begin) < 0) return 31;
  int64_t got = 0;
  while (got < kNdxPageSize) {
    int64_t n = file_.read(buf + got, size_t(kNdxPageSize - got));
    if (n < 0) return 43;
    if (n == 0) break;
    got += n;
  }
  if (got < kNdxPageSize) {
    if (got == 0) return 31;
    // The last page of a file cut short: what is missing reads as zero.
    std::memset(buf + got, 0, size_t(kNdxPageSize - got));
  }
  return 0;
}

int IndexPageFile::write_page(uint32_t n, const uint8_t* buf) {
  return write_pages(n, buf, 1);
}

int IndexPageFile::write_pages(uint32_t n, const uint8_t* buf, uint32_t count) {
  if (file_.seek(page_offset(n), kor::win::SeekOrigin::Begin) < 0) return 83;
  int64_t bytes = int64_t(count) * kNdxPageSize;
  int64_t put = file_.write(buf, size_t(bytes));
  if (put != bytes) return engine_error_from_dos(file_.error(), FileOperation::Write);
  if (n + count > pages_) pages_ = n + count;
  if (n == 0) whole_header_ = true;
  return 0;
}

int IndexPageFile::write_header_bytes(uint32_t offset, const void* data, size_t count) {
  if (file_.seek(offset, kor::win::SeekOrigin::Begin) < 0) return 83;
  int64_t put = file_.write(data, count);
  if (put != int64_t(count)) return engine_error_from_dos(file_.error(), FileOperation::Write);
  int64_t end = int64_t(offset) + int64_t(count);
  if (end >= kNdxPageSize) whole_header_ = true;
  if (uint32_t((end + kNdxPageSize - 1) / kNdxPageSize) > pages_)
    pages_ = uint32_t((end + kNdxPageSize - 1) / kNdxPageSize);
  return 0;
}

int IndexPageFile::close() {
  if (!file_.is_open()) return 0;
  return file_.close() == 0 ? 0 : 101;
}

int RunFile::create(const std::string& dos_name) {
  int err = 0;
  file_ = kor::win::File::create(dos_name, err);
  return file_.is_open() ? 0 : engine_error_from_dos(err, FileOperation::Open);
}

int RunFile::open(const std::string& dos_name) {
  int err = 0;
  file_ = kor::win::File::open(dos_name, kor::win::FileAccess::Read, err);
  return file_.is_open() ? 0 : 101;
}

int RunFile::write(const void* data, size_t count) {
  int64_t put = file_.write(data, count);
  if (put != int64_t(count)) return engine_error_from_dos(file_.error(), FileOperation::Write);
  return 0;
}

int RunFile::read(void* data, size_t count, size_t& got) {
  got = 0;
  auto* out = static_cast<uint8_t*>(data);
  while (got < count) {
    int64_t n = file_.read(out + got, count - got);
    if (n < 0) return 43;
    if (n == 0) break;
    got += size_t(n);
  }
  return 0;
}

int RunFile::rewind() {
  return file_.seek(0, kor::win::SeekOrigin::Begin) < 0 ? 83 : 0;
}

int RunFile::close() {
  if (!file_.is_open()) return 0;
  return file_.close() == 0 ? 0 : 101;
}

}  // namespace kor::db
