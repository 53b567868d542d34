/*
 * Builds two fixed-width bitmap fonts in memory, one byte per pixel, for the 256 characters of a
 * code page. The constructor sets only sizes and metrics; render() fills the pixels. It turns each
 * byte into a Unicode code, draws lines, blocks and shades by calculation, and takes the other
 * characters from a font file found through Fontconfig and rasterised by FreeType. If either
 * library or the file is unavailable, the calculated characters are still drawn and the rest stay
 * blank.
 */
#include "win/cell_font.h"

#include <cstring>

#include "win/graphics_libraries.h"

namespace kor::win {

namespace {

// Code page 437 from 0x80, and the symbols it shows for 0x01 .. 0x1F, 0x7F.
constexpr uint16_t kOemHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
constexpr uint16_t kOemLow[32] = {0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                  0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                  0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                  0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
// Code page 1252 from 0x80 to 0x9F (0 where the page has no character).
constexpr uint16_t kAnsi80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The arms of a box-drawing character: up, down, left, right; 1 single,
// 2 double.
struct Arms {
  uint16_t code;
  uint8_t up, down, left, right;
};
// Each row reads code, up, down, left, right: 0x2552 has a single arm down and a double arm to the
// right.
constexpr Arms kBoxArms[] = {
    {0x2500, 0, 0, 1, 1}, {0x2502, 1, 1, 0, 0}, {0x250C, 0, 1, 0, 1}, {0x2510, 0, 1, 1, 0},
    {0x2514, 1, 0, 0, 1}, {0x2518, 1, 0, 1, 0}, {0x251C, 1, 1, 0, 1}, {0x2524, 1, 1, 1, 0},
    {0x252C, 0, 1, 1, 1}, {0x2534, 1, 0, 1, 1}, {0x253C, 1, 1, 1, 1}, {0x2550, 0, 0, 2, 2},
    {0x2551, 2, 2, 0, 0}, {0x2552, 0, 1, 0, 2}, {0x2553, 0, 2, 0, 1}, {0x2554, 0, 2, 0, 2},
    {0x2555, 0, 1, 2, 0}, {0x2556, 0, 2, 1, 0}, {0x2557, 0, 2, 2, 0}, {0x2558, 1, 0, 0, 2},
    {0x2559, 2, 0, 0, 1}, {0x255A, 2, 0, 0, 2}, {0x255B, 1, 0, 2, 0}, {0x255C, 2, 0, 1, 0},
    {0x255D, 2, 0, 2, 0}, {0x255E, 1, 1, 0, 2}, {0x255F, 2, 2, 0, 1}, {0x2560, 2, 2, 0, 2},
    {0x2561, 1, 1, 2, 0}, {0x2562, 2, 2, 1, 0}, {0x2563, 2, 2, 2, 0}, {0x2564, 0, 1, 2, 2},
    {0x2565, 0, 2, 1, 1}, {0x2566, 0, 2, 2, 2}, {0x2567, 1, 0, 2, 2}, {0x2568, 2, 0, 1, 1},
    {0x2569, 2, 0, 2, 2}, {0x256A, 1, 1, 2, 2}, {0x256B, 2, 2, 1, 1}, {0x256C, 2, 2, 2, 2},
};

// Where a line of an arm starts, measured from the centre toward the arm
// (-1 one pixel behind the centre, +1 one pixel past it).  `same_side` is
// the perpendicular arm on the side of this line, `other_side` the one on
// the other side.
int arm_start(int same_side, int other_side, bool single_line) {
  // A single line meeting a double one on both sides starts at its nearer line (+1). If only one
  // perpendicular arm is double, the line reaches back to -1 to close off both of its lines;
  // otherwise it starts at the centre.
  if (single_line) {
    if (same_side == 2 && other_side == 2) return 1;
    return (same_side == 2 || other_side == 2) ? -1 : 0;
  }
  // A double line stops short at +1 where a double arm leaves on its own side, which keeps the
  // channel between the lines open. It ends on the centre of a single arm, and otherwise reaches
  // back to -1 to form the outer corner or run straight through.
  if (same_side == 2) return 1;
  if (same_side == 1 || other_side == 1) return 0;
  return -1;
}

// Borrows the caller's cell of w * h bytes, row by row. set() drops points outside it, so the line
// helpers need no clipping, and a range whose start exceeds its end draws nothing.
struct CellCanvas {
  int w, h;
  uint8_t* px;
  void set(int x, int y) {
    if (x >= 0 && x < w && y >= 0 && y < h) px[y * w + x] = 1;
  }
  void hline(int y, int x0, int x1) {
    for (int x = x0; x <= x1; ++x) set(x, y);
  }
  void vline(int x, int y0, int y1) {
    for (int y = y0; y <= y1; ++y) set(x, y);
  }
};

// Draws each arm from near the centre to the cell's edge, so that neighbouring cells join. In an 8
// pixel wide cell (cx = 4), the right arm of 0x2554 has its upper line from x = 3 and its lower
// line from x = 5, giving an outer and an inner corner.
void draw_arms(const Arms& a, CellCanvas& c) {
  const int cx = c.w / 2, cy = c.h / 2;
  // Right and left arms.  The line above the centre meets the up arm, the
  // one below the down arm.
  auto horizontal = [&](int weight, int dir) {
    if (weight == 1) {
      int s = arm_start(a.up, a.down, true);
      // With an opposite arm present the single line crosses the double one, as in 0x256B, so it
      // must also fill the gap between the two lines. Without one, as in 0x255F, it stays outside.
      if (a.up == 2 && a.down == 2 && (dir > 0 ? a.left : a.right) != 0) s = -1;
      dir > 0 ? c.hline(cy, cx + s, c.w - 1) : c.hline(cy, 0, cx - s);
    } else if (weight == 2) {
      int s_top = arm_start(a.up, a.down, false), s_bottom = arm_start(a.down, a.up, false);
      dir > 0 ? c.hline(cy - 1, cx + s_top, c.w - 1) : c.hline(cy - 1, 0, cx - s_top);
      dir > 0 ? c.hline(cy + 1, cx + s_bottom, c.w - 1) : c.hline(cy + 1, 0, cx - s_bottom);
    }
  };
  // The same rules turned by a quarter: the left line of a double arm meets the left arm, the
  // right line the right arm.
  auto vertical = [&](int weight, int dir) {
    if (weight == 1) {
      int s = arm_start(a.left, a.right, true);
      if (a.left == 2 && a.right == 2 && (dir > 0 ? a.up : a.down) != 0) s = -1;
      dir > 0 ? c.vline(cx, cy + s, c.h - 1) : c.vline(cx, 0, cy - s);
    } else if (weight == 2) {
      int s_left = arm_start(a.left, a.right, false), s_right = arm_start(a.right, a.left, false);
      dir > 0 ? c.vline(cx - 1, cy + s_left, c.h - 1) : c.vline(cx - 1, 0, cy - s_left);
      dir > 0 ? c.vline(cx + 1, cy + s_right, c.h - 1) : c.vline(cx + 1, 0, cy - s_right);
    }
  };
  horizontal(a.right, 1);
  horizontal(a.left, -1);
  vertical(a.down, 1);
  vertical(a.up, -1);
}

// Owns the FreeType instance. get() is null if the library could not be loaded or initialised, and
// only a successful start is undone.
class FreeTypeLibrary {
 public:
  FreeTypeLibrary() : ft_(freetype_library()) { ok_ = ft_ && ft_->FT_Init_FreeType(&lib_) == 0; }
  ~FreeTypeLibrary() {
    if (ok_) ft_->FT_Done_FreeType(lib_);
  }
  FT_Library get() const { return ok_ ? lib_ : nullptr; }

 private:
  const FreeTypeFunctions* ft_;
  FT_Library lib_ = nullptr;
  bool ok_ = false;
};

// Renders one character in monochrome into the cell at the baseline.
void render_glyph(const FreeTypeFunctions& ft, FT_Face face, uint32_t code, int w, int h, int ascent,
                  uint8_t* cell) {
  if (ft.FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) return;
  const FT_GlyphSlot g = face->glyph;
  // Index 0 is the font's missing-glyph picture; the cell stays blank instead.
  if (ft.FT_Get_Char_Index(face, code) == 0) return;
  const FT_Bitmap& bm = g->bitmap;
  // FreeType gives the advance in 1/64 pixel, hence the shift by 6.
  const int advance = static_cast<int>(g->advance.x >> 6);
  // The advance width, not the ink, is centred, so the glyph keeps its own side bearings.
  const int x0 = (w - advance) / 2 + g->bitmap_left;
  // bitmap_top counts upward from the baseline: with an ascent of 13 and a top of 10 the bitmap
  // starts at row 3.
  const int y0 = ascent - g->bitmap_top;
  for (unsigned row = 0; row < bm.rows; ++row) {
    for (unsigned col = 0; col < bm.width; ++col) {
      // The pitch is signed; without the cast, the unsigned row would turn a negative product into
      // a huge offset.
      const uint8_t* line = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
      // Monochrome rows are packed eight pixels to a byte, leftmost in the highest bit; other
      // bitmaps are read as one byte per pixel and cut at half intensity.
      const bool ink =
          bm.pixel_mode == FT_PIXEL_MODE_MONO ? (line[col / 8] >> (7 - col % 8)) & 1 : line[col] >= 128;
      const int x = x0 + static_cast<int>(col), y = y0 + static_cast<int>(row);
      if (ink && x >= 0 && x < w && y >= 0 && y < h) cell[y * w + x] = 1;
    }
  }
}

}  // namespace

uint32_t charset_to_unicode(uint8_t ch, int charset) {
  if (charset == kOemCharset) {
    if (ch < 0x20) return kOemLow[ch];
    if (ch == 0x7F) return 0x2302;
    if (ch >= 0x80) return kOemHigh[ch - 0x80];
    return ch;
  }
  if (ch >= 0x80 && ch < 0xA0) return kAnsi80[ch - 0x80];
  return ch;
}

// Returns false with the cell untouched when the code is neither a line, a block nor a shade,
// which tells the caller to use a font glyph.
bool draw_box_character(uint32_t code, int w, int h, uint8_t* cell) {
  CellCanvas c{w, h, cell};
  for (const Arms& a : kBoxArms) {
    if (a.code == code) {
      draw_arms(a, c);
      return true;
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bool ink;
      switch (code) {
        case 0x2588: ink = true; break;                                                      // full block
        case 0x2584: ink = y >= h / 2; break;                                                // lower half
        case 0x2580: ink = y < h / 2; break;                                                 // upper half
        case 0x258C: ink = x < w / 2; break;                                                 // left half
        case 0x2590: ink = x >= w / 2; break;                                                // right half
        // Inks one pixel in four, shifted by two columns on odd rows; the dark shade is its exact
        // complement, three in four.
        case 0x2591: ink = (x % 4 == 0 && y % 2 == 0) || (x % 4 == 2 && y % 2 == 1); break;  // light shade
        case 0x2592: ink = (x + y) % 2 == 0; break;                                          // medium shade
        case 0x2593: ink = !((x % 4 == 0 && y % 2 == 0) || (x % 4 == 2 && y % 2 == 1)); break;  // dark shade
        default: return false;
      }
      if (ink) c.set(x, y);
    }
  }
  return true;
}

// Returns an empty path on failure. Fontconfig picks the closest font it has, so the file found
// may be of another family than the one asked for.
std::string find_font_file(const std::string& pattern_text) {
  const FontconfigFunctions* fc = fontconfig_library();
  if (!fc || !fc->FcInit()) return {};
  FcPattern* pattern = fc->FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text.c_str()));
  if (!pattern) return {};
  // Both substitutions must come before the match, which expects a completed pattern.
  fc->FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  fc->FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = fc->FcFontMatch(nullptr, pattern, &result);
  std::string path;
  FcChar8* file = nullptr;
  // The file name belongs to the match, so it is copied before the pattern is destroyed.
  if (match && fc->FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
    path = reinterpret_cast<char*>(file);
  if (match) fc->FcPatternDestroy(match);
  fc->FcPatternDestroy(pattern);
  return path;
}

CellFont::CellFont(StockFont which) {
  const bool oem = which == StockFont::kOemFixed;
  width_ = 8;
  height_ = oem ? 12 : 16;
  const int ascent = oem ? 10 : 13;
  pixel_size_ = oem ? 11 : 14;
  face_ = oem ? "Terminal" : "System";
  metrics_.height = height_;
  metrics_.ascent = ascent;
  metrics_.descent = height_ - ascent;
  metrics_.ave_char_width = width_;
  metrics_.max_char_width = width_;
  metrics_.external_leading = 0;
  metrics_.charset = oem ? kOemCharset : kAnsiCharset;
}

// Cell ch starts at ch * width_ * height_: in the 8 by 16 font, character 65 begins at byte 8320.
void CellFont::render() const {
  const int ascent = metrics_.ascent;
  pixels_.assign(static_cast<size_t>(256) * width_ * height_, 0);

  // Being static, the library is started once and serves both fonts.
  static FreeTypeLibrary library;
  const std::string path = find_font_file("DejaVu Sans Mono");
  const FreeTypeFunctions* ft = freetype_library();
  FT_Face face = nullptr;
  // A non-null library.get() also shows that the function table ft was loaded, so it is tested
  // before ft is used.
  if (library.get() && !path.empty() && ft->FT_New_Face(library.get(), path.c_str(), 0, &face) == 0) {
    ft->FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size_));
    rendered_ = true;
  }
  for (int ch = 1; ch < 256; ++ch) {
    uint8_t* cell = &pixels_[static_cast<size_t>(ch) * width_ * height_];
    const uint32_t code = charset_to_unicode(static_cast<uint8_t>(ch), metrics_.charset);
    // Bytes without a character and the two spaces keep their zeroed cells.
    if (code == 0 || code == 0x20 || code == 0xA0) continue;
    // Calculated shapes come first because they fill the cell to its edges, which a font's own
    // glyph need not do.
    if (draw_box_character(code, width_, height_, cell)) continue;
    if (face) render_glyph(*ft, face, code, width_, height_, ascent, cell);
  }
  if (face) ft->FT_Done_Face(face);
}

// Both fonts are built on the first call, whichever is asked for, and the references stay valid
// until the program ends.
const CellFont& CellFont::stock(StockFont which) {
  static const CellFont system(StockFont::kSystemFixed);
  static const CellFont oem(StockFont::kOemFixed);
  return which == StockFont::kOemFixed ? oem : system;
}

}  // namespace kor::win
