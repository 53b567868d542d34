// Files by DOS name or host path over the POSIX calls, with the fault hook.
#include "win/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace kor::win {

namespace {

// State of the fault hook: the plan a test has set and the operations counted since then. An
// operation raises its count first and compares it with the plan afterwards, so with fail_read = 1
// the first read after set_file_faults fails. One call of File::read counts once, however many
// system calls its loop makes.
struct FaultState {
  FileFaults plan;
  FileOperationCounts counts;
};
// Shared by every File of the process, so the n-th operation is counted across all of them and not
// per file.
FaultState g_faults;
// Numbers the temporary files of replacements.
unsigned g_temporary_serial = 0;

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Why a DOS name that does not resolve cannot be opened.
int missing_file_code(std::string_view dos_name) {
  // The drive is checked before the path is built, because host_path_for_create answers with an
  // empty string both for an unmapped drive and for a name without a file part.
  if (dos_name.size() >= 2 && dos_name[1] == ':' && is_letter(dos_name[0]) && !drive_root(dos_name[0]))
    return kDosInvalidDrive;
  std::string host = host_path_for_create(dos_name);
  if (host.empty()) return kDosFileNotFound;
  std::error_code ec;
  // A missing directory stays in the host path as spelled, so testing the parent tells code 3 from
  // code 2. The error_code overload keeps the test from throwing; a parent that cannot be examined
  // counts as missing.
  if (!std::filesystem::is_directory(std::filesystem::path(host).parent_path(), ec)) return kDosPathNotFound;
  return kDosFileNotFound;
}

// The code an injected fault reports for an operation of this kind.
int fault_code(int usual) {
  // A non-zero error in the plan replaces the usual code for opens, reads and writes alike.
  return g_faults.plan.error ? g_faults.plan.error : usual;
}

int access_flags(FileAccess access) {
  switch (access) {
    case FileAccess::Read: return O_RDONLY;
    case FileAccess::Write: return O_WRONLY;
    case FileAccess::ReadWrite: return O_RDWR;
  }
  return O_RDONLY;
}

}  // namespace

// The operation matters only for errno values the first switch does not list: EIO becomes 30 after
// a read, 29 after a write and 5 after an open.
int dos_error_from_errno(int err, FileOperation op) {
  switch (err) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return kDosAccessDenied;
    case EBADF: return kDosInvalidHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDosDiskFull;
    case EAGAIN:
    case EDEADLK: return kDosLockViolation;
    case ESPIPE:
    case EOVERFLOW: return kDosSeekError;
    default: break;
  }
  switch (op) {
    case FileOperation::Read: return kDosReadFault;
    case FileOperation::Write: return kDosWriteFault;
    default: return kDosAccessDenied;
  }
}

// The result of this close is lost; a caller that must learn of a failure calls close() first.
File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so that exactly one of the two objects closes the descriptor.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      error_(other.error_),
      size_at_open_(other.size_at_open_),
      path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  // Without this test a self-move would close the descriptor the object is meant to keep.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
    size_at_open_ = other.size_at_open_;
    path_ = std::move(other.path_);
  }
  return *this;
}

// The descriptor was opened elsewhere, so this is not counted as an open and no fault can hit it.
File File::adopt_host(int fd, const std::string& host_path, int64_t size) {
  File f;
  f.fd_ = fd;
  f.path_ = host_path;
  f.size_at_open_ = size;
  return f;
}

File File::open_host(const std::string& host_path, FileAccess access, int& error) {
  File f;
  // An empty path leaves error as the caller set it and is not counted; read_whole_host_file
  // supplies a code for this case.
  if (host_path.empty()) return f;
  ++g_faults.counts.opens;
  if (g_faults.plan.fail_open && g_faults.counts.opens == g_faults.plan.fail_open) {
    error = fault_code(kDosAccessDenied);
    return f;
  }
  // O_CLOEXEC keeps the descriptor from being inherited by a program started through exec.
  int fd = ::open(host_path.c_str(), access_flags(access) | O_CLOEXEC);
  if (fd < 0) {
    error = dos_error_from_errno(errno, FileOperation::Open);
    return f;
  }
  // The host lets a directory be opened for reading, so the kind of the entry has to be asked for
  // after the open. If fstat itself fails, the file stays open and its size is simply not known.
  struct stat st;
  const bool known = ::fstat(fd, &st) == 0;
  if (known && S_ISDIR(st.st_mode)) {
    ::close(fd);
    error = kDosAccessDenied;
    return f;
  }
  // Pipes and devices keep -1, as their st_size says nothing about the data to come.
  if (known && S_ISREG(st.st_mode)) f.size_at_open_ = static_cast<int64_t>(st.st_size);
  f.fd_ = fd;
  f.path_ = host_path;
  error = 0;
  return f;
}

File File::create_host(const std::string& host_path, int& error) {
  File f;
  if (host_path.empty()) {
    error = kDosPathNotFound;
    return f;
  }
  ++g_faults.counts.opens;
  if (g_faults.plan.fail_open && g_faults.counts.opens == g_faults.plan.fail_open) {
    error = fault_code(kDosAccessDenied);
    return f;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(host_path, ec)) {
    error = kDosAccessDenied;
    return f;
  }
  // An existing file loses its contents right here, before anything is written. The process's
  // umask narrows the 0666 permissions.
  int fd = ::open(host_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = dos_error_from_errno(errno, FileOperation::Open);
    return f;
  }
  f.fd_ = fd;
  f.path_ = host_path;
  error = 0;
  return f;
}

File File::open(std::string_view dos_name, FileAccess access, int& error) {
  // A directory is deliberately let through this lookup: open_host then reports 5 for it, where a
  // file-only lookup would end in "not found". A name that is not found never reaches the open
  // counter.
  std::optional<std::string> host = resolve_existing(dos_name);
  if (!host) {
    error = missing_file_code(dos_name);
    return File();
  }
  return open_host(*host, access, error);
}

namespace {

// The host path under which a file of this DOS name is created: 0, or the
// code (15 unmapped drive, 3 missing directory or no file part).
int creation_path(std::string_view dos_name, std::string& host) {
  if (dos_name.size() >= 2 && dos_name[1] == ':' && is_letter(dos_name[0]) && !drive_root(dos_name[0]))
    return kDosInvalidDrive;
  host = host_path_for_create(dos_name);
  // A name without a file part gives 3 here, whereas missing_file_code gives 2 for it when
  // opening.
  if (host.empty()) return kDosPathNotFound;
  std::error_code ec;
  if (!std::filesystem::is_directory(std::filesystem::path(host).parent_path(), ec)) return kDosPathNotFound;
  return 0;
}

}  // namespace

File File::create(std::string_view dos_name, int& error) {
  std::string host;
  if ((error = creation_path(dos_name, host)) != 0) return File();
  return create_host(host, error);
}

File File::create_new_host(const std::string& host_path, int& error) {
  File f;
  if (host_path.empty()) {
    error = kDosPathNotFound;
    return f;
  }
  ++g_faults.counts.opens;
  if (g_faults.plan.fail_open && g_faults.counts.opens == g_faults.plan.fail_open) {
    error = fault_code(kDosAccessDenied);
    return f;
  }
  // O_EXCL makes the test for an existing file and the creation one step, so two processes cannot
  // both obtain the same name.
  int fd = ::open(host_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    // EEXIST is handled here because dos_error_from_errno has no case for it and would return 5.
    error = errno == EEXIST ? kDosFileExists : dos_error_from_errno(errno, FileOperation::Open);
    return f;
  }
  f.fd_ = fd;
  f.path_ = host_path;
  error = 0;
  return f;
}

// Records the code and hands it back, so int methods can return it directly, while int64_t methods
// write "fail(code), -1". A later success does not reset error_, so it is meaningful only after a
// call has reported failure.
int File::fail(int code) {
  error_ = code;
  return code;
}

// Reads at offset, or at the current position when offset is negative.
int64_t File::read_from(int64_t offset, void* buffer, size_t count) {
  if (fd_ < 0) return fail(kDosInvalidHandle), -1;
  ++g_faults.counts.reads;
  if (g_faults.plan.fail_read && g_faults.counts.reads == g_faults.plan.fail_read)
    return fail(fault_code(kDosReadFault)), -1;
  // Asking for 10 bytes then transfers 5, and asking for 1 transfers 0, which looks like the end
  // of the file to the caller.
  if (g_faults.plan.short_read && g_faults.counts.reads == g_faults.plan.short_read && count > 0)
    count = std::min(count / 2, count - 1);
  char* p = static_cast<char*>(buffer);
  size_t done = 0;
  // The host may deliver fewer bytes than asked for, so the loop goes on until count is reached or
  // the file ends. With offset 100 and 30 of 50 bytes done, the next pread asks for 20 bytes at
  // 130.
  while (done < count) {
    ssize_t n = offset < 0 ? ::read(fd_, p + done, count - done)
                           : ::pread(fd_, p + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      // An error after some bytes have arrived is not recorded: those bytes are returned as a
      // short read. write_to differs and sets error() in that case.
      if (done == 0) return fail(dos_error_from_errno(errno, FileOperation::Read)), -1;
      break;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int64_t File::read(void* buffer, size_t count) {
  return read_from(-1, buffer, count);
}

int64_t File::read_at(int64_t offset, void* buffer, size_t count) {
  // read_from takes a negative offset to mean the current position, so one from a caller must be
  // stopped here. A File that is not open passes on, to be reported as 6 there.
  if (fd_ >= 0 && offset < 0) return fail(kDosSeekError), -1;
  return read_from(offset, buffer, count);
}

// Writes at offset, or at the current position when offset is negative.
int64_t File::write_to(int64_t offset, const void* buffer, size_t count) {
  if (fd_ < 0) return fail(kDosInvalidHandle), -1;
  ++g_faults.counts.writes;
  if (g_faults.plan.fail_write && g_faults.counts.writes == g_faults.plan.fail_write)
    return fail(fault_code(kDosDiskFull)), -1;
  bool cut = false;
  // The shortened write really reaches the file; cut makes the disk-full code follow after the
  // loop. Of 10 bytes, 5 are written, 5 is returned and error() is 39.
  if (g_faults.plan.short_write && g_faults.counts.writes == g_faults.plan.short_write && count > 0) {
    count = std::min(count / 2, count - 1);
    cut = true;
  }
  const char* p = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t n = offset < 0 ? ::write(fd_, p + done, count - done)
                           : ::pwrite(fd_, p + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      // The code is set even when part of the data was written, so a caller compares the result
      // with count and then asks error() for the cause.
      fail(dos_error_from_errno(errno, FileOperation::Write));
      return done == 0 ? -1 : static_cast<int64_t>(done);
    }
    done += static_cast<size_t>(n);
  }
  if (cut) fail(fault_code(kDosDiskFull));
  return static_cast<int64_t>(done);
}

int64_t File::write(const void* buffer, size_t count) {
  return write_to(-1, buffer, count);
}

int64_t File::write_at(int64_t offset, const void* buffer, size_t count) {
  if (fd_ >= 0 && offset < 0) return fail(kDosSeekError), -1;
  return write_to(offset, buffer, count);
}

int64_t File::seek(int64_t offset, SeekOrigin origin) {
  if (fd_ < 0) return fail(kDosInvalidHandle), -1;
  int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
  // Whatever the reason lseek gives, the code is 25; errno is not consulted.
  if (r < 0) return fail(kDosSeekError), -1;
  return static_cast<int64_t>(r);
}

// Unlike the other calls, this one leaves error() untouched when it fails.
int64_t File::tell() {
  if (fd_ < 0) return -1;
  return static_cast<int64_t>(::lseek(fd_, 0, SEEK_CUR));
}

// Asks the host each time and so follows growth and truncation, which size_at_open() does not.
int64_t File::size() {
  if (fd_ < 0) return fail(kDosInvalidHandle), -1;
  struct stat st;
  if (::fstat(fd_, &st) != 0) return fail(dos_error_from_errno(errno, FileOperation::Other)), -1;
  return static_cast<int64_t>(st.st_size);
}

// The file position does not move, even if it now lies beyond the end. Bytes added by extending
// read as zero.
int File::truncate(int64_t size) {
  if (fd_ < 0) return fail(kDosInvalidHandle);
  if (size < 0) return fail(kDosSeekError);
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
    return fail(dos_error_from_errno(errno, FileOperation::Write));
  return 0;
}

int File::sync() {
  if (fd_ < 0) return fail(kDosInvalidHandle);
  if (::fsync(fd_) != 0) return fail(dos_error_from_errno(errno, FileOperation::Write));
  return 0;
}

namespace {

// Offsets count from the start of the file, and a length of 0 reaches to its end, however far it
// grows. These POSIX locks belong to the process: they do not conflict within it, and closing any
// descriptor of the same file drops them all.
struct flock lock_request(int64_t offset, int64_t length, LockKind kind) {
  struct flock fl {};
  fl.l_type = kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  return fl;
}

}  // namespace

int File::lock(int64_t offset, int64_t length, LockKind kind) {
  if (fd_ < 0) return fail(kDosInvalidHandle);
  struct flock fl = lock_request(offset, length, kind);
  if (::fcntl(fd_, F_SETLK, &fl) != 0) {
    int e = errno;
    // POSIX allows either errno for a range held by another process. EACCES has to be caught here,
    // since the general table would turn it into 5.
    return fail(e == EACCES || e == EAGAIN ? kDosLockViolation
                                           : dos_error_from_errno(e, FileOperation::Other));
  }
  return 0;
}

int File::lock_wait(int64_t offset, int64_t length, LockKind kind) {
  if (fd_ < 0) return fail(kDosInvalidHandle);
  struct flock fl = lock_request(offset, length, kind);
  while (::fcntl(fd_, F_SETLKW, &fl) != 0) {
    int e = errno;
    // A signal only interrupts the wait, so it is started again. A wait that would deadlock is
    // refused by the host and ends with 33.
    if (e == EINTR) continue;
    return fail(e == EDEADLK ? kDosLockViolation : dos_error_from_errno(e, FileOperation::Other));
  }
  return 0;
}

int File::unlock(int64_t offset, int64_t length) {
  if (fd_ < 0) return fail(kDosInvalidHandle);
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  if (::fcntl(fd_, F_SETLK, &fl) != 0) return fail(dos_error_from_errno(errno, FileOperation::Other));
  return 0;
}

int File::close() {
  if (fd_ < 0) return fail(kDosInvalidHandle);
  // fd_ becomes -1 before the result is known, so a failed close is not repeated on a number the
  // host may have given to another file. Delayed write errors can surface here, hence the Write
  // kind below.
  int r = ::close(std::exchange(fd_, -1));
  if (r != 0) return fail(dos_error_from_errno(errno, FileOperation::Write));
  return 0;
}

ReplacementFile::~ReplacementFile() {
  discard();
}

// temporary_ is exchanged for an empty string because a moved-from string may keep its text, and
// the source's destructor would then delete the file now owned by this object.
ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : file_(std::move(other.file_)),
      temporary_(std::exchange(other.temporary_, std::string())),
      target_(std::move(other.target_)) {}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this != &other) {
    // A replacement still pending in this object is given up before the other one is taken over.
    discard();
    file_ = std::move(other.file_);
    temporary_ = std::exchange(other.temporary_, std::string());
    target_ = std::move(other.target_);
  }
  return *this;
}

ReplacementFile ReplacementFile::create(std::string_view dos_name, int& error) {
  ReplacementFile r;
  std::string target;
  if ((error = creation_path(dos_name, target)) != 0) return r;
  std::error_code ec;
  // Found out now rather than at commit(), where the rename would fail after all the data had been
  // written.
  if (std::filesystem::is_directory(target, ec)) {
    error = kDosAccessDenied;
    return r;
  }
  // A name of the target's directory that no other file has: the process id
  // and a count, tried until one is free.
  const std::string directory = std::filesystem::path(target).parent_path().string();
  // The temporary file must share the target's directory because rename cannot cross file systems.
  // Process 4711 would try "~kor4711_1.tmp" first. Only a name already taken leads to another
  // attempt; after 100 of them the caller gets 80.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = directory + "/~kor" + std::to_string(::getpid()) + "_" +
                            std::to_string(++g_temporary_serial) + ".tmp";
    r.file_ = File::create_new_host(temporary, error);
    if (r.file_.is_open()) {
      r.temporary_ = std::move(temporary);
      r.target_ = std::move(target);
      return r;
    }
    if (error != kDosFileExists) return r;
  }
  return r;
}

int ReplacementFile::commit() {
  if (!file_.is_open()) return kDosInvalidHandle;
  int error = file_.close();
  // The rename waits for a successful close, so that a write error reported by close leaves the
  // old target in place.
  if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0)
    error = dos_error_from_errno(errno, FileOperation::Other);
  if (error != 0) {
    discard();
    return error;
  }
  // With the name forgotten, the destructor's discard() has nothing to remove.
  temporary_.clear();
  return 0;
}

// May be called repeatedly, and after a commit, since an empty temporary_ means there is no file
// to delete.
void ReplacementFile::discard() {
  if (file_.is_open()) file_.close();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

namespace {
// The error argument is the code of the open and is returned only when f is not open. If a read
// fails midway, out keeps what was read before it.
int read_all(File& f, int error, std::string& out) {
  out.clear();
  if (!f.is_open()) return error;
  char buf[16384];
  for (;;) {
    int64_t n = f.read(buf, sizeof buf);
    if (n < 0) return f.error();
    // Only a read of 0 bytes ends the loop, so a file of 20000 bytes takes three reads: 16384,
    // 3616 and 0. A short read of at least one byte merely leaves more for the next round.
    if (n == 0) return 0;
    out.append(buf, static_cast<size_t>(n));
  }
}
}  // namespace

int read_whole_file(std::string_view dos_name, std::string& out) {
  int error = 0;
  File f = File::open(dos_name, FileAccess::Read, error);
  return read_all(f, error, out);
}

int read_whole_host_file(const std::string& host_path, std::string& out) {
  int error = 0;
  File f = File::open_host(host_path, FileAccess::Read, error);
  // open_host leaves error at 0 for an empty path, and without the substitute the failure would be
  // returned as success.
  return read_all(f, error ? error : kDosFileNotFound, out);
}

void set_file_faults(const FileFaults& faults) {
  g_faults.plan = faults;
  // Counting restarts with each new plan, so its numbers are relative to this call.
  g_faults.counts = {};
}

void clear_file_faults() {
  g_faults = {};
}

FileOperationCounts file_operation_counts() {
  return g_faults.counts;
}

}  // namespace kor::win
