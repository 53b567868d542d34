// Fonts selected into device contexts: the stock cell fonts, and fonts
// created from a description (face, height, weight, ...) through fontconfig,
// drawn with Cairo's FreeType back end.
//
// A description's face name picks the face when fontconfig knows it; the
// family of its pitch-and-family value stands in otherwise: Roman for a
// serif face, Swiss (and the default) for a sans-serif face, Modern and
// fixed pitch for a monospaced one.  The Debian package fonts-dejavu-core
// provides all three.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "win/cell_font.h"

typedef struct _cairo_font_face cairo_font_face_t;

namespace kor::win {

// Pitch and family bits.
inline constexpr int kFixedPitch = 1;
inline constexpr int kVariablePitch = 2;
inline constexpr int kFamilyRoman = 0x10;
inline constexpr int kFamilySwiss = 0x20;
inline constexpr int kFamilyModern = 0x30;

struct LogFont {
  int height = 0;  // negative: character height in pixels; positive: cell height
  int weight = 400;
  bool italic = false;
  int charset = kAnsiCharset;
  int pitch_and_family = 0;
  int quality = 0;
  std::string face;
};

class Font {
 public:
  // A stock cell font.
  static std::shared_ptr<Font> stock(StockFont which);
  static std::shared_ptr<Font> create(const LogFont& description);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Set for a cell font, null for a created one.
  const CellFont* cell_font() const { return cell_; }
  cairo_font_face_t* face() const { return face_; }
  double pixel_size() const { return pixel_size_; }
  const TextMetrics& metrics() const { return metrics_; }
  // The fontconfig pattern the created font was matched with.
  const std::string& pattern() const { return pattern_; }
  // Width of a text in pixels.
  int text_width(std::string_view text) const;

 private:
  Font() = default;
  const CellFont* cell_ = nullptr;
  cairo_font_face_t* face_ = nullptr;
  double pixel_size_ = 0;
  TextMetrics metrics_;
  std::string pattern_;
};

// The fontconfig pattern for a description ("sans-serif:bold", "serif", ...).
std::string font_pattern(const LogFont& description);

// A byte text of the ANSI or OEM set as UTF-8.
std::string text_to_utf8(std::string_view text, int charset);

}  // namespace kor::win
