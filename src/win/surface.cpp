/*
 * Stores an image as 32-bit pixels that are allocated late and shared in place with Cairo. Until
 * then colour_ alone describes the image, and row() or cairo() brings the pixels into being
 * through pixels(). The drawing methods here clip to the image and add what they touched to
 * damaged_; writes through row() or Cairo do not, so whoever makes them has to call damage().
 */
#include "win/surface.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "win/graphics_libraries.h"

namespace kor::win {

Surface::Surface(int width, int height) : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1) {}

Surface::~Surface() {
  // Members are freed after the destructor's body, so the Cairo surface goes before the pixels it
  // points to.
  if (surface_) cairo_library()->cairo_surface_destroy(surface_);
}

void Surface::allocate() const {
  const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  // Zeroed memory is black already (and comes from the system untouched).
  data_.reset(static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t))));
  if (!data_) throw std::bad_alloc();
  if (colour_ != 0) std::fill_n(data_.get(), count, colour_);
}

cairo_surface_t* Surface::cairo() {
  if (!surface_) {
    const CairoFunctions* c = cairo_library();
    if (!c) return nullptr;
    // Cairo gets the address of our own buffer, which stays put once allocated, so both sides draw
    // on the same memory.
    cairo_surface_t* s = c->cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels()), CAIRO_FORMAT_RGB24, width_, height_, stride());
    if (c->cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      c->cairo_surface_destroy(s);
      return nullptr;
    }
    surface_ = s;
  }
  return surface_;
}

Colour Surface::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kBlack;
  return unpack(row(y)[x]);
}

void Surface::set_pixel(int x, int y, Colour c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  row(y)[x] = pack(c);
  damage({x, y, x + 1, y + 1});
}

void Surface::fill(const Rect& area, Colour c) {
  const Rect r = intersect(area, bounds());
  if (r.empty()) return;
  const uint32_t v = pack(c);
  // Every pixel of an image without pixels has one colour: a fill of the
  // whole image, or of any part in that colour, keeps it so.
  if (!data_ && (r == bounds() || v == colour_)) {
    colour_ = v;
    damage(r);
    return;
  }
  for (int y = r.top; y < r.bottom; ++y) {
    uint32_t* p = row(y);
    for (int x = r.left; x < r.right; ++x) p[x] = v;
  }
  damage(r);
}

void Surface::invert(const Rect& area) {
  const Rect r = intersect(area, bounds());
  for (int y = r.top; y < r.bottom; ++y) {
    uint32_t* p = row(y);
    // The mask keeps the unused top byte 0; 0x00000080 becomes 0x00FFFF7F, and inverting again
    // restores it.
    for (int x = r.left; x < r.right; ++x) p[x] = ~p[x] & 0x00FFFFFF;
  }
  damage(r);
}

void Surface::copy_from(const Surface& source, const Rect& from, int x, int y) {
  Rect src = intersect(from, source.bounds());
  if (src.empty()) return;
  // Shift the destination by what clipping the source removed.
  x += src.left - from.left;
  y += src.top - from.top;
  Rect dst = intersect({x, y, x + src.width(), y + src.height()}, bounds());
  if (dst.empty()) return;
  // Clipping at the destination moves the source as well: a copy to x = -3 starts 3 pixels further
  // right in the source.
  src.left += dst.left - x;
  src.top += dst.top - y;
  const int w = dst.width(), h = dst.height();
  // Rows go through a buffer because source and target may overlap when a surface is copied onto
  // itself.
  std::vector<uint32_t> line(static_cast<size_t>(w));
  // Moving down within one surface, the last row goes first; otherwise row 0 copied to row 1 would
  // be read again as the source of row 2.
  const bool upward = &source == this && dst.top > src.top;
  for (int i = 0; i < h; ++i) {
    const int k = upward ? h - 1 - i : i;
    std::memcpy(line.data(), source.row(src.top + k) + src.left, line.size() * 4);
    std::memcpy(row(dst.top + k) + dst.left, line.data(), line.size() * 4);
  }
  damage(dst);
}

void Surface::begin_cairo() {
  if (cairo_surface_t* s = cairo()) cairo_library()->cairo_surface_flush(s);
}

void Surface::end_cairo() {
  if (cairo_surface_t* s = cairo()) cairo_library()->cairo_surface_mark_dirty(s);
}

bool Surface::write_png(const std::string& path) {
  cairo_surface_t* s = cairo();
  if (!s) return false;
  cairo_library()->cairo_surface_flush(s);
  return cairo_library()->cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace kor::win
