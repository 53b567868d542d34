/*
 * Gives stock cell fonts and fonts made through fontconfig one common form with metrics and text
 * widths. For a created font, the description becomes a fontconfig pattern, the best match becomes
 * a Cairo face, and that face is measured on a throwaway surface. Text in the ANSI or OEM set is
 * turned into UTF-8 before Cairo measures it. When a library or a match is not available, the font
 * still exists but has no face, and its text width is 0.
 */
#include "win/font.h"

#include <cctype>
#include <cmath>

#include "win/graphics_libraries.h"

namespace kor::win {

namespace {

std::string lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // accented letters give where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Face names of the old display fonts and what stands in for them.
std::string face_family(const LogFont& d) {
  // Known names are compared in lower case and map to a generic family; another name is passed on
  // as written, whatever the family bits say. Only an empty name falls back to the bits: 0x12 has
  // family 0x10 and gives "serif", while 0x21 has the Swiss family but fixed pitch and gives
  // "monospace".
  const std::string name = lower(d.face);
  if (name == "helv" || name == "helvetica" || name == "arial" || name == "swiss" || name == "ms sans serif")
    return "sans-serif";
  if (name == "tms rmn" || name == "times" || name == "times new roman" || name == "roman" ||
      name == "ms serif")
    return "serif";
  if (name == "courier" || name == "courier new" || name == "modern" || name == "system" ||
      name == "terminal" || name == "fixedsys")
    return "monospace";
  if (!name.empty()) return d.face;
  switch (d.pitch_and_family & 0xF0) {
    case kFamilyRoman: return "serif";
    case kFamilyModern: return "monospace";
    default: break;
  }
  if ((d.pitch_and_family & 3) == kFixedPitch) return "monospace";
  return "sans-serif";
}

}  // namespace

std::string font_pattern(const LogFont& d) {
  std::string p = face_family(d);
  // Weight has just two levels here: 600 and above is bold, anything less adds nothing. Arial with
  // weight 700 gives "sans-serif:bold".
  if (d.weight >= 600) p += ":bold";
  if (d.italic) p += ":italic";
  return p;
}

std::string text_to_utf8(std::string_view text, int charset) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    uint32_t u = charset_to_unicode(static_cast<uint8_t>(c), charset);
    // A byte without a Unicode value shows as a question mark, which also keeps zero bytes out of
    // the result.
    if (u == 0) u = '?';
    // One to three bytes reach up to U+FFFF. For example U+00E9 gives C3 A9, and U+20AC gives E2
    // 82 AC.
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// Each stock font is made on first request and then shared by all callers until the end of the
// run. Any value other than kOemFixed uses the first entry.
std::shared_ptr<Font> Font::stock(StockFont which) {
  static std::shared_ptr<Font> fonts[2];
  auto& slot = fonts[which == StockFont::kOemFixed ? 1 : 0];
  if (!slot) {
    // The constructor is private, so std::make_shared cannot be used.
    slot.reset(new Font);
    slot->cell_ = &CellFont::stock(which);
    slot->metrics_ = slot->cell_->metrics();
  }
  return slot;
}

// The result is never null. If any step of the match fails, face() is null and callers have to
// allow for that.
std::shared_ptr<Font> Font::create(const LogFont& d) {
  std::shared_ptr<Font> f(new Font);
  f->pattern_ = font_pattern(d);
  const FontconfigFunctions* fc = fontconfig_library();
  const CairoFunctions* c = cairo_library();
  if (fc && c && fc->FcInit()) {
    FcPattern* pattern = fc->FcNameParse(reinterpret_cast<const FcChar8*>(f->pattern_.c_str()));
    if (pattern) {
      // FcFontMatch expects a pattern that has been through both substitutions, the
      // configuration's first and the defaults after it.
      fc->FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
      fc->FcDefaultSubstitute(pattern);
      FcResult result = FcResultNoMatch;
      FcPattern* match = fc->FcFontMatch(nullptr, pattern, &result);
      if (match) {
        f->face_ = c->cairo_ft_font_face_create_for_pattern(match);
        fc->FcPatternDestroy(match);
      }
      fc->FcPatternDestroy(pattern);
    }
  }
  // The height: negative is the character height (the em), positive the
  // cell height, which holds the em and the internal leading.
  double size = d.height == 0 ? 16 : std::abs(d.height);
  f->pixel_size_ = size;
  if (f->face_) {
    // Cairo measures only through a context, and a context needs a surface; one pixel is enough as
    // nothing is drawn.
    cairo_surface_t* s = c->cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = c->cairo_create(s);
    c->cairo_set_font_face(cr, f->face_);
    c->cairo_set_font_size(cr, size);
    cairo_font_extents_t fe;
    c->cairo_font_extents(cr, &fe);
    // Scales the em so that ascent and descent together fill the requested cell. With height 16
    // and extents adding up to 20, the size becomes 16 * 16 / 20 = 12.8. The extents are then read
    // again, because the metrics below must belong to the final size.
    if (d.height > 0 && fe.ascent + fe.descent > 0) {
      f->pixel_size_ = size * size / (fe.ascent + fe.descent);
      c->cairo_set_font_size(cr, f->pixel_size_);
      c->cairo_font_extents(cr, &fe);
    }
    cairo_text_extents_t te;
    c->cairo_text_extents(cr, "x", &te);
    // Rounded up separately and then added, so that height equals ascent plus descent: 11.2 and
    // 3.1 give 12 + 4 = 16.
    f->metrics_.ascent = static_cast<int>(std::ceil(fe.ascent));
    f->metrics_.descent = static_cast<int>(std::ceil(fe.descent));
    f->metrics_.height = f->metrics_.ascent + f->metrics_.descent;
    f->metrics_.ave_char_width = static_cast<int>(std::lround(te.x_advance));
    f->metrics_.max_char_width = static_cast<int>(std::ceil(fe.max_x_advance));
    f->metrics_.external_leading = 0;
    c->cairo_destroy(cr);
    c->cairo_surface_destroy(s);
  }
  f->metrics_.charset = d.charset == kOemCharset ? kOemCharset : kAnsiCharset;
  return f;
}

Font::~Font() {
  // A face can only come from a loaded Cairo library, and that stays loaded, so the accessor is
  // not null here.
  if (face_) cairo_library()->cairo_font_face_destroy(face_);
}

int Font::text_width(std::string_view text) const {
  if (cell_) return static_cast<int>(text.size()) * cell_->width();
  if (!face_) return 0;
  const CairoFunctions* c = cairo_library();  // loaded: the face came from it
  cairo_surface_t* s = c->cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = c->cairo_create(s);
  c->cairo_set_font_face(cr, face_);
  c->cairo_set_font_size(cr, pixel_size_);
  cairo_text_extents_t te;
  const std::string utf8 = text_to_utf8(text, metrics_.charset);
  c->cairo_text_extents(cr, utf8.c_str(), &te);
  c->cairo_destroy(cr);
  c->cairo_surface_destroy(s);
  // The advance, unlike the ink width, includes blanks at the end of the text.
  return static_cast<int>(std::lround(te.x_advance));
}

}  // namespace kor::win
