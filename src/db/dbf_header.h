// The DBF table file layout: a 32-byte file header, one 32-byte descriptor
// per field, the byte 0x0D, then the records without gaps.  Integers are
// little-endian; the records below are the bytes of the file as they are.
//
// Record n (from 1) starts at header_length + (n - 1) * record_length: one
// deletion flag byte ('*' deleted, ' ' not) and the fields in descriptor
// order, each exactly its width.
#pragma once
#include <cstddef>
#include <cstdint>

#include "win/byte_order.h"

namespace kor::db {

inline constexpr uint8_t kDbfVersionPlain = 0x03;  // no memo or picture field
inline constexpr uint8_t kDbfVersionMemo = 0x83;   // a memo file belongs to the table
inline constexpr uint8_t kDbfHeaderEnd = 0x0D;     // after the last descriptor
inline constexpr uint8_t kDbfFileEnd = 0x1A;       // left by other programs after the last record
inline constexpr char kRecordDeleted = '*';
inline constexpr char kRecordLive = ' ';

inline constexpr int kMaxFields = 128;
inline constexpr int kMaxFieldWidth = 254;
inline constexpr int kMaxFieldName = 10;
// The sum of the field widths stays below this.
inline constexpr int kMaxDataWidth = 4000;

struct DbfFileHeader {
  uint8_t version;               // 0x03 or 0x83
  uint8_t year;                  // last update: year - 1900
  uint8_t month;                 // 1..12
  uint8_t day;                   // 1..31
  kor::win::Le32 record_count;   // records in the file
  kor::win::Le16 header_length;  // 32 + 32 * fields + 1: where record 1 starts
  kor::win::Le16 record_length;  // 1 + the sum of the field widths
  uint8_t reserved[20];          // zero
};

struct DbfFieldDescriptor {
  char name[11];          // NUL-terminated and NUL-padded, at most 10 characters
  char type;              // C, N, L, D, M or P
  uint8_t reserved1[4];   // zero
  uint8_t width;          // 1..254
  uint8_t decimals;       // numeric fields
  uint8_t reserved2[14];  // zero
};

static_assert(sizeof(DbfFileHeader) == 32);
static_assert(sizeof(DbfFieldDescriptor) == 32);
static_assert(offsetof(DbfFileHeader, record_count) == 4);
static_assert(offsetof(DbfFileHeader, header_length) == 8);
static_assert(offsetof(DbfFileHeader, record_length) == 10);
static_assert(offsetof(DbfFieldDescriptor, type) == 11);
static_assert(offsetof(DbfFieldDescriptor, width) == 16);
static_assert(offsetof(DbfFieldDescriptor, decimals) == 17);

// The part of the header that the header update rewrites (date and count).
inline constexpr size_t kDbfUpdatedBytes = 20;

inline constexpr int dbf_header_length(int fields) {
  return 32 + 32 * fields + 1;
}

}  // namespace kor::db
