// The stock fixed fonts: fonts whose every character is one cell of fixed
// width and height, drawn pixel by pixel (no smoothing), so that a screen of
// text looks the same wherever it is drawn.
//
//   font                     cell (w x h)  ascent  character set
//   kSystemFixed ("System")     8 x 16       13    ANSI (code page 1252)
//   kOemFixed ("Terminal")      8 x 12       10    OEM (code page 437)
//
// External leading is 0 for both, so the console's line height (height +
// external leading + 1) is 17 and 13 pixels.  Letters, digits and symbols
// are rendered once from DejaVu Sans Mono through FreeType in monochrome
// mode; the box-drawing characters and block elements of the OEM set are
// drawn by rule so that they join from cell to cell.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kor::win {

enum class StockFont { kSystemFixed, kOemFixed };

inline constexpr int kAnsiCharset = 0;
inline constexpr int kOemCharset = 255;

struct TextMetrics {
  int height = 0;              // tmHeight
  int ascent = 0;              // tmAscent
  int descent = 0;             // tmDescent
  int ave_char_width = 0;      // tmAveCharWidth
  int max_char_width = 0;      // tmMaxCharWidth
  int external_leading = 0;    // tmExternalLeading
  int charset = kAnsiCharset;  // tmCharSet
};

class CellFont {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  const TextMetrics& metrics() const { return metrics_; }
  const std::string& face() const { return face_; }
  // Coverage of the character's cell, row after row, 1 where ink is.
  // (Rendered on first use.)
  const uint8_t* glyph(uint8_t ch) const {
    if (pixels_.empty()) render();
    return &pixels_[static_cast<size_t>(ch) * width_ * height_];
  }
  // False when the font file could not be loaded: the cells then draw
  // nothing but their background.
  bool rendered() const {
    if (pixels_.empty()) render();
    return rendered_;
  }

  static const CellFont& stock(StockFont which);

 private:
  CellFont(StockFont which);
  void render() const;
  int width_ = 8, height_ = 16;
  int pixel_size_ = 14;  // of the outline face the letters come from
  TextMetrics metrics_;
  std::string face_;
  mutable bool rendered_ = false;
  mutable std::vector<uint8_t> pixels_;
};

// The Unicode character of a byte in the ANSI (1252) or OEM (437) set.
uint32_t charset_to_unicode(uint8_t ch, int charset);

// Draws a box-drawing or block character (U+2500 .. U+259F) into a w x h
// coverage cell; false when the character is not one of them.
bool draw_box_character(uint32_t code, int w, int h, uint8_t* cell);

// The host path of the font file that fontconfig picks for a pattern such
// as "DejaVu Sans Mono" or "serif:bold"; empty when none.
std::string find_font_file(const std::string& pattern);

}  // namespace kor::win
