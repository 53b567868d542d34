// An image that device contexts draw on: 24-bit pixels (0x00RRGGBB, rows of
// width pixels), with the rectangle changed since the presenter last looked.
// The pixels are allocated when something first reads or draws one pixel
// rather than filling the whole image; until then the image is one colour.
// Text in created fonts and PNG files go through a Cairo image surface on
// the same pixels, made when first needed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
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
  // The Cairo surface on the pixels; null when Cairo cannot be loaded.
  cairo_surface_t* cairo();

  // Direct pixel access (0x00RRGGBB); positions outside are ignored or read
  // as black.
  Colour pixel(int x, int y) const;
  void set_pixel(int x, int y, Colour c);
  void fill(const Rect& r, Colour c);
  void invert(const Rect& r);
  // Copies a rectangle of another surface (or this one) to (x, y).
  void copy_from(const Surface& source, const Rect& from, int x, int y);
  uint32_t* row(int y) { return pixels() + static_cast<ptrdiff_t>(y) * width_; }
  const uint32_t* row(int y) const { return pixels() + static_cast<ptrdiff_t>(y) * width_; }
  int stride() const { return width_ * 4; }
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
  bool write_png(const std::string& path);

 private:
  struct Free {
    void operator()(uint32_t* p) const { std::free(p); }
  };
  uint32_t* pixels() const {
    if (!data_) allocate();
    return data_.get();
  }
  void allocate() const;
  int width_, height_;
  mutable std::unique_ptr<uint32_t, Free> data_;
  uint32_t colour_ = 0;  // of every pixel while none is allocated
  cairo_surface_t* surface_ = nullptr;
  Rect damaged_;
};

inline uint32_t pack(Colour c) {
  return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
}
inline Colour unpack(uint32_t v) {
  return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

}  // namespace kor::win
