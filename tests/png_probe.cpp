// Checks the pixels of a screen image: a PNG (read with Cairo's loader) or
// an X window dump (XWD, 24-bit true colour), against a list of checks.
//
//   png_probe IMAGE CHECK...
//     size W H                     the image is W x H pixels
//     pixel X Y RRGGBB             one pixel has the colour
//     only X0 Y0 X1 Y1 RRGGBB      every pixel of the rectangle has it
//     some X0 Y0 X1 Y1 RRGGBB      at least one pixel of the rectangle has it
//     same OTHER X0 Y0 X1 Y1 OX OY the rectangle equals OTHER's rectangle at
//                                  (X0 + OX, Y0 + OY)
// Rectangles hold their left and top edges, not their right and bottom
// ones.  Exit status 0 when every check holds, 1 otherwise (each failure
// is named), 2 when an image cannot be read.
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB
  uint32_t at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
    return pixels[static_cast<size_t>(y) * width + x];
  }
};

uint32_t be32(const std::string& d, size_t off) {
  return (uint32_t(uint8_t(d[off])) << 24) | (uint32_t(uint8_t(d[off + 1])) << 16) |
         (uint32_t(uint8_t(d[off + 2])) << 8) | uint32_t(uint8_t(d[off + 3]));
}

bool load_xwd(const std::string& path, Image& img) {
  std::ifstream in(path, std::ios::binary);
  std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (d.size() < 100) return false;
  const uint32_t header = be32(d, 0), format = be32(d, 8), width = be32(d, 16), height = be32(d, 20);
  const uint32_t byte_order = be32(d, 28), bpp = be32(d, 44), line = be32(d, 48), ncolors = be32(d, 76);
  if (format != 2 || bpp != 32 || width > 10000 || height > 10000) return false;
  const size_t data = size_t(header) + size_t(ncolors) * 12;
  if (d.size() < data + size_t(line) * height) return false;
  img.width = int(width);
  img.height = int(height);
  img.pixels.resize(size_t(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const size_t o = data + size_t(y) * line + size_t(x) * 4;
      uint32_t v = byte_order == 0 ? (uint32_t(uint8_t(d[o])) | (uint32_t(uint8_t(d[o + 1])) << 8) |
                                      (uint32_t(uint8_t(d[o + 2])) << 16))
                                   : be32(d, o) & 0xFFFFFF;
      img.pixels[size_t(y) * width + x] = v & 0xFFFFFF;
    }
  }
  return true;
}

bool load(const std::string& path, Image& img) {
  if (path.size() > 4 && path.substr(path.size() - 4) == ".xwd") return load_xwd(path, img);
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return false;
  }
  cairo_surface_flush(s);
  img.width = cairo_image_surface_get_width(s);
  img.height = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  img.pixels.resize(size_t(img.width) * img.height);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      img.pixels[size_t(y) * img.width + x] =
          reinterpret_cast<const uint32_t*>(data + size_t(y) * stride)[x] & 0xFFFFFF;
  cairo_surface_destroy(s);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: png_probe IMAGE CHECK...\n";
    return 2;
  }
  Image img;
  if (!load(argv[1], img)) {
    std::cerr << "png_probe: cannot read " << argv[1] << "\n";
    return 2;
  }
  int failures = 0;
  auto num = [&](int& i) { return i < argc ? std::strtol(argv[i++], nullptr, 0) : 0; };
  auto colour = [&](int& i) { return i < argc ? uint32_t(std::strtoul(argv[i++], nullptr, 16)) : 0u; };
  for (int i = 2; i < argc;) {
    const std::string what = argv[i++];
    char msg[200];
    if (what == "size") {
      const int w = int(num(i)), h = int(num(i));
      if (img.width != w || img.height != h) {
        std::snprintf(msg, sizeof msg, "size is %dx%d, not %dx%d", img.width, img.height, w, h);
        std::cerr << msg << "\n";
        ++failures;
      }
    } else if (what == "pixel") {
      const int x = int(num(i)), y = int(num(i));
      const uint32_t c = colour(i);
      if (img.at(x, y) != c) {
        std::snprintf(msg, sizeof msg, "pixel %d,%d is %06X, not %06X", x, y, img.at(x, y), c);
        std::cerr << msg << "\n";
        ++failures;
      }
    } else if (what == "only" || what == "some") {
      const int x0 = int(num(i)), y0 = int(num(i)), x1 = int(num(i)), y1 = int(num(i));
      const uint32_t c = colour(i);
      int hits = 0, total = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++total) hits += img.at(x, y) == c;
      const bool ok = what == "only" ? hits == total && total > 0 : hits > 0;
      if (!ok) {
        std::snprintf(msg, sizeof msg, "%s %d,%d-%d,%d %06X: %d of %d pixels", what.c_str(), x0, y0, x1, y1,
                      c, hits, total);
        std::cerr << msg << "\n";
        ++failures;
      }
    } else if (what == "same") {
      Image other;
      const std::string path = i < argc ? argv[i++] : "";
      const int x0 = int(num(i)), y0 = int(num(i)), x1 = int(num(i)), y1 = int(num(i));
      const int ox = int(num(i)), oy = int(num(i));
      if (!load(path, other)) {
        std::cerr << "png_probe: cannot read " << path << "\n";
        return 2;
      }
      int differ = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) differ += img.at(x, y) != other.at(x + ox, y + oy);
      if (differ) {
        std::snprintf(msg, sizeof msg, "same %d,%d-%d,%d: %d pixels differ", x0, y0, x1, y1, differ);
        std::cerr << msg << "\n";
        ++failures;
      }
    } else {
      std::cerr << "png_probe: unknown check " << what << "\n";
      return 2;
    }
  }
  return failures ? 1 : 0;
}
