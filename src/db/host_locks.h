// Locks shared with other run-time systems on the same host.  They are off
// unless the installation asks for them (the HOSTLOCKS keyword of
// config.dat, or KOR_HOSTLOCKS in the environment); then the record and
// file locks of the programs become advisory byte-range locks (fcntl) of
// the table file, and every change of the record count takes the header
// lock.
//
// The ranges lie beyond any offset a table can reach (4 GiB on), so that
// they never touch the bytes themselves:
//   base + 0          the header lock: held while the record count and the
//                     records and index keys that follow it change
//   base + n          record n (1 .. 2^32 - 1)
//   base + 1 ..       the file lock: every record at once
// Locks belong to the process (they are POSIX record locks): two areas of
// one run-time system never see each other's, and the table's descriptor
// holds them until it is closed.
#pragma once
#include <cstdint>

namespace kor::db {

inline constexpr int64_t kLockBase = int64_t{1} << 32;
inline constexpr int64_t kHeaderLockOffset = kLockBase;
inline constexpr int64_t kFileLockOffset = kLockBase + 1;
inline constexpr int64_t kFileLockLength = int64_t{0xFFFFFFFF};
inline constexpr int64_t record_lock_offset(uint32_t record) {
  return kLockBase + record;
}

// The setting (off at start).
bool host_locks();
void set_host_locks(bool on);

}  // namespace kor::db
