// Little-endian fields of file records.  A record of a file format is a
// struct of these (and of plain bytes): they have no alignment and no padding,
// so the struct is the record byte for byte, its size can be asserted, and
// it reads the same on any host.  A record is filled from the file with
// memcpy (or a read into it) and its fields are taken with get().
#pragma once
#include <cstdint>

namespace kor::win {

struct Le16 {
  uint8_t bytes[2];

  constexpr uint16_t get() const { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }
  constexpr void set(uint16_t v) {
    bytes[0] = static_cast<uint8_t>(v);
    bytes[1] = static_cast<uint8_t>(v >> 8);
  }
};

struct Le32 {
  uint8_t bytes[4];

  constexpr uint32_t get() const {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  }
  constexpr void set(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
  }
};

static_assert(sizeof(Le16) == 2 && alignof(Le16) == 1);
static_assert(sizeof(Le32) == 4 && alignof(Le32) == 1);

}  // namespace kor::win
