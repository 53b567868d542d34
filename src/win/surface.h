// An image that device contexts draw on: 24-bit pixels in a Cairo image
// surface, with the rectangle changed since the presenter last looked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "win/colour.h"
#include "win/geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace kor::win {

class Surface {
 public:
  Surface(int width, int height);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  Rect bounds() const { return {0, 0, width_, height_}; }
  cairo_surface_t* cairo() const { return surface_; }

  // Direct pixel access (0x00RRGGBB); positions outside are ignored or read
  // as black.
  Colour pixel(int x, int y) const;
  void set_pixel(int x, int y, Colour c);
  void fill(const Rect& r, Colour c);
  void invert(const Rect& r);
  // Copies a rectangle of another surface (or this one) to (x, y).
  void copy_from(const Surface& source, const Rect& from, int x, int y);
  uint32_t* row(int y) { return reinterpret_cast<uint32_t*>(data_ + static_cast<ptrdiff_t>(y) * stride_); }
  const uint32_t* row(int y) const {
    return reinterpret_cast<const uint32_t*>(data_ + static_cast<ptrdiff_t>(y) * stride_);
  }
  // Before and after drawing through Cairo.
  void begin_cairo();
  void end_cairo();

  void damage(const Rect& r) { damaged_ = unite(damaged_, intersect(r, bounds())); }
  Rect damaged() const { return damaged_; }
  Rect take_damage() {
    Rect r = damaged_;
    damaged_ = {};
    return r;
  }

  // Writes the surface as a PNG file; false when it cannot be written.
  bool write_png(const std::string& path) const;

 private:
  int width_, height_;
  cairo_surface_t* surface_;
  unsigned char* data_;
  int stride_;
  Rect damaged_;
};

inline uint32_t pack(Colour c) {
  return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
}
inline Colour unpack(uint32_t v) {
  return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

}  // namespace kor::win
