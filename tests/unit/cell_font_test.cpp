// The stock cell fonts: their measurements and the characters drawn by
// rule.
#include "win/cell_font.h"

#include <gtest/gtest.h>

#include <string>

#include "win/font.h"

namespace kor::win {
namespace {

// A glyph as text rows, '#' for ink.
std::string picture(const CellFont& f, uint8_t ch) {
  std::string out;
  // The glyph is one byte per pixel, row after row without padding, so pixel (x, y) is at y *
  // width + x and a non-zero byte is ink.
  const uint8_t* g = f.glyph(ch);
  for (int y = 0; y < f.height(); ++y) {
    for (int x = 0; x < f.width(); ++x) out += g[y * f.width() + x] ? '#' : '.';
    // Every row, the last included, ends in a newline, so a row takes width + 1 characters of the
    // text; offsets into a picture must count it.
    out += '\n';
  }
  return out;
}

// Ends each row as picture() does, so the two texts compare equal directly.
std::string rows(int n, const std::string& line) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line + "\n";
  return s;
}

TEST(CellFont, StockFontsMeasureAsTheConsoleExpects) {
  const CellFont& sys = CellFont::stock(StockFont::kSystemFixed);
  const CellFont& oem = CellFont::stock(StockFont::kOemFixed);
  EXPECT_EQ(sys.metrics().ave_char_width, 8);
  EXPECT_EQ(sys.metrics().height, 16);
  EXPECT_EQ(sys.metrics().external_leading, 0);
  EXPECT_EQ(sys.metrics().ascent + sys.metrics().descent, 16);
  EXPECT_EQ(sys.metrics().charset, kAnsiCharset);
  EXPECT_EQ(oem.metrics().ave_char_width, 8);
  EXPECT_EQ(oem.metrics().height, 12);
  EXPECT_EQ(oem.metrics().charset, kOemCharset);
  // The console's line height: height + external leading + 1.
  EXPECT_EQ(sys.metrics().height + sys.metrics().external_leading + 1, 17);
}

TEST(CellFont, LettersAreRenderedAndBlanksAreEmpty) {
  const CellFont& sys = CellFont::stock(StockFont::kSystemFixed);
  // Without a font file the letters have no ink to measure, so the test stops here with the
  // package to install.
  ASSERT_TRUE(sys.rendered()) << "DejaVu Sans Mono not found (fonts-dejavu-core)";
  auto ink = [&](uint8_t ch) {
    int n = 0;
    // Adds up the bytes themselves, which counts pixels as long as ink is stored as 1.
    for (int i = 0; i < sys.width() * sys.height(); ++i) n += sys.glyph(ch)[i];
    return n;
  };
  EXPECT_EQ(ink(' '), 0);
  EXPECT_EQ(ink(0), 0);
  EXPECT_GT(ink('A'), 10);
  EXPECT_GT(ink('W'), ink('.'));
  // 'A' and 'B' differ; '_' lies below the middle.
  EXPECT_NE(picture(sys, 'A'), picture(sys, 'B'));
  const std::string underscore = picture(sys, '_');
  // A row is 8 pixels and a newline, 9 characters, so the first 9 * 8 = 72 characters are rows 0
  // to 7, the upper half of the 16-row cell.
  EXPECT_EQ(underscore.substr(0, 9 * 8).find('#'), std::string::npos);
}

TEST(CellFont, OemBoxCharactersJoinAtTheCellEdges) {
  const CellFont& oem = CellFont::stock(StockFont::kOemFixed);
  // 0xC4 single horizontal, 0xB3 single vertical, 0xC9 double down-right,
  // 0xCD double horizontal: 8 x 12 cells, centre (4, 6).
  EXPECT_EQ(picture(oem, 0xC4),
            "........\n........\n........\n........\n........\n........\n"
            "########\n........\n........\n........\n........\n........\n");
  EXPECT_EQ(picture(oem, 0xB3), rows(12, "....#..."));
  // Double lines run one pixel either side of the centre: rows 5 and 7, columns 3 and 5. The outer
  // corner is at (3, 5), the inner at (5, 7), and both arms reach the right edge on the rows that
  // 0xCD fills, so the two join.
  EXPECT_EQ(picture(oem, 0xC9),
            "........\n........\n........\n........\n........\n...#####\n"
            "...#....\n...#.###\n...#.#..\n...#.#..\n...#.#..\n...#.#..\n");
  EXPECT_EQ(picture(oem, 0xCD),
            "........\n........\n........\n........\n........\n########\n"
            "........\n########\n........\n........\n........\n........\n");
  // Full block and the upper half.
  EXPECT_EQ(picture(oem, 0xDB), rows(12, "########"));
  EXPECT_EQ(picture(oem, 0xDF), rows(6, "########") + rows(6, "........"));
}

TEST(CellFont, CharacterSets) {
  EXPECT_EQ(charset_to_unicode('A', kOemCharset), 0x41u);
  EXPECT_EQ(charset_to_unicode(0x81, kOemCharset), 0xFCu);  // ü
  EXPECT_EQ(charset_to_unicode(0xC9, kOemCharset), 0x2554u);
  EXPECT_EQ(charset_to_unicode(0xFC, kAnsiCharset), 0xFCu);
  // 0x80 tells the Windows ANSI set from Latin-1, where that byte is a control character and not
  // the euro sign.
  EXPECT_EQ(charset_to_unicode(0x80, kAnsiCharset), 0x20ACu);
  EXPECT_EQ(text_to_utf8("\x81", kOemCharset), "\xC3\xBC");
}

TEST(Fonts, SlotFamiliesPickSansSerifAndSerifFaces) {
  LogFont swiss;
  swiss.pitch_and_family = kVariablePitch | kFamilySwiss;
  swiss.weight = 700;
  EXPECT_EQ(font_pattern(swiss), "sans-serif:bold");
  LogFont roman;
  roman.pitch_and_family = kVariablePitch | kFamilyRoman;
  EXPECT_EQ(font_pattern(roman), "serif");
  // Only part of the file name is compared, as directories differ between systems; the DejaVu
  // fonts must be installed.
  EXPECT_NE(find_font_file("sans-serif").find("DejaVuSans"), std::string::npos);
  EXPECT_NE(find_font_file("serif").find("DejaVuSerif"), std::string::npos);
  // A negative height asks for the character height without internal leading: 10 * 96 / 72 = 13.3,
  // taken as 13.
  roman.height = -13;  // 10 points at 96 dots per inch
  const auto f = Font::create(roman);
  ASSERT_NE(f->face(), nullptr);
  EXPECT_GT(f->metrics().height, 12);
  // In a fixed-pitch face both texts would be equally wide, so this shows that a proportional one
  // was chosen.
  EXPECT_GT(f->text_width("WWW"), f->text_width("iii"));
}

}  // namespace
}  // namespace kor::win
