// Drawing primitives checked pixel by pixel.
#include "win/device_context.h"

#include <gtest/gtest.h>

#include <string>

namespace kor::win {
namespace {

constexpr Colour kRed{255, 0, 0};
constexpr Colour kBlue{0, 0, 255};

// A 40 x 30 surface, white, with a context whose origin is (5, 4).
struct Canvas {
  Surface surface{40, 30};
  DeviceContext dc{surface, {5, 4}, surface.bounds()};
  Canvas() { surface.fill(surface.bounds(), kWhite); }
  // The pixel at window coordinates.
  Colour at(int x, int y) const { return surface.pixel(x + 5, y + 4); }
  // The window-coordinate pixels of a colour, as "x,y" text.
  std::string pixels_of(Colour c, int w = 35, int h = 26) const {
    std::string out;
    for (int y = -4; y < h; ++y)
      for (int x = -5; x < w; ++x)
        if (at(x, y) == c) out += std::to_string(x) + "," + std::to_string(y) + " ";
    return out;
  }
};

// An image is of one colour until something draws on part of it; every
// way of reading it sees that colour.
TEST(Surface, OneColourUntilPartOfItIsDrawn) {
  Surface s(6, 4);
  EXPECT_EQ(s.pixel(5, 3), kBlack);
  EXPECT_TRUE(s.damaged().empty());
  s.fill(s.bounds(), kRed);
  EXPECT_EQ(s.damaged(), s.bounds());
  EXPECT_EQ(s.pixel(0, 0), kRed);
  EXPECT_EQ(unpack(s.row(3)[5]), kRed);
  s.fill({1, 1, 3, 2}, kBlue);
  EXPECT_EQ(s.pixel(1, 1), kBlue);
  EXPECT_EQ(s.pixel(2, 1), kBlue);
  EXPECT_EQ(s.pixel(3, 1), kRed);
  EXPECT_EQ(s.pixel(0, 0), kRed);
  EXPECT_EQ(s.pixel(5, 3), kRed);
  s.fill(s.bounds(), kWhite);  // drawn on already: every pixel written
  EXPECT_EQ(s.pixel(1, 1), kWhite);

  // A part filled in the image's one colour, then a part in another.
  Surface same(6, 4);
  same.fill({1, 1, 3, 2}, kBlack);
  EXPECT_EQ(same.damaged(), (Rect{1, 1, 3, 2}));
  same.fill(same.bounds(), kRed);
  same.fill({0, 0, 2, 2}, kRed);
  same.fill({2, 2, 4, 3}, kBlue);
  EXPECT_EQ(same.pixel(1, 1), kRed);
  EXPECT_EQ(same.pixel(2, 2), kBlue);
  EXPECT_EQ(same.pixel(3, 2), kBlue);
  EXPECT_EQ(same.pixel(4, 2), kRed);
  EXPECT_EQ(same.pixel(5, 3), kRed);

  Surface plain(3, 3);
  plain.fill(plain.bounds(), kBlue);
  Surface target(5, 5);
  target.copy_from(plain, plain.bounds(), 1, 1);
  EXPECT_EQ(target.pixel(0, 0), kBlack);
  EXPECT_EQ(target.pixel(1, 1), kBlue);
  EXPECT_EQ(target.pixel(3, 3), kBlue);
  EXPECT_EQ(target.pixel(4, 4), kBlack);
  target.invert({0, 0, 1, 1});
  EXPECT_EQ(target.pixel(0, 0), kWhite);
}

TEST(DeviceContext, FillRectHoldsLeftAndTopButNotRightAndBottom) {
  Canvas c;
  c.dc.fill_rect({2, 3, 4, 5}, Brush{false, kRed});
  EXPECT_EQ(c.pixels_of(kRed), "2,3 3,3 2,4 3,4 ");
}

TEST(DeviceContext, FrameRectIsOnePixelInsideItsRectangle) {
  Canvas c;
  c.dc.frame_rect({1, 1, 5, 4}, Brush{false, kRed});
  // x 1..4, y 1..3: the border of that block; (2,2) and (3,2) stay inside.
  EXPECT_EQ(c.pixels_of(kRed), "1,1 2,1 3,1 4,1 1,2 4,2 1,3 2,3 3,3 4,3 ");
  EXPECT_EQ(c.at(5, 2), kWhite);
  EXPECT_EQ(c.at(2, 4), kWhite);
}

TEST(DeviceContext, LinesStopBeforeTheirEndPointAndDotsRunThreeOnThreeOff) {
  Canvas c;
  c.dc.select_pen(Pen{PenStyle::kSolid, 1, kRed});
  c.dc.move_to(0, 0);
  c.dc.line_to(4, 0);
  EXPECT_EQ(c.pixels_of(kRed), "0,0 1,0 2,0 3,0 ");
  EXPECT_EQ(c.dc.position(), (Point{4, 0}));

  Canvas d;
  d.dc.select_pen(Pen{PenStyle::kDot, 1, kBlue});
  d.dc.move_to(0, 2);
  d.dc.line_to(0, 16);  // downward: 14 pixels, 0..13
  EXPECT_EQ(d.pixels_of(kBlue), "0,2 0,3 0,4 0,8 0,9 0,10 0,14 0,15 ");
}

TEST(DeviceContext, DiagonalAndWideLines) {
  Canvas c;
  c.dc.select_pen(Pen{PenStyle::kSolid, 1, kRed});
  c.dc.move_to(0, 0);
  c.dc.line_to(3, 3);
  EXPECT_EQ(c.pixels_of(kRed), "0,0 1,1 2,2 ");
  Canvas w;
  w.dc.select_pen(Pen{PenStyle::kSolid, 3, kRed});
  w.dc.move_to(1, 5);
  w.dc.line_to(3, 5);
  EXPECT_EQ(w.pixels_of(kRed), "1,4 2,4 1,5 2,5 1,6 2,6 ");
}

TEST(DeviceContext, LinesFarOutsideAreClippedNotWalked) {
  Canvas c;
  c.dc.select_pen(Pen{PenStyle::kSolid, 1, kRed});
  c.dc.move_to(-2000000000, 3);
  c.dc.line_to(2000000000, 3);  // clamped to the 16-bit range, drawn where visible
  EXPECT_EQ(c.at(0, 3), kRed);
  EXPECT_EQ(c.at(34, 3), kRed);
  c.dc.move_to(0, 100000);
  c.dc.line_to(30, 100000);  // below the surface: nothing
  EXPECT_EQ(c.dc.position(), (Point{30, 100000}));
}

TEST(DeviceContext, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  Canvas c;
  c.dc.select_pen(Pen{PenStyle::kSolid, 1, kRed});
  c.dc.select_brush(Brush{false, kBlue});
  c.dc.rectangle({0, 0, 4, 4});
  EXPECT_EQ(c.pixels_of(kBlue), "1,1 2,1 1,2 2,2 ");
  EXPECT_EQ(c.pixels_of(kRed), "0,0 1,0 2,0 3,0 0,1 3,1 0,2 3,2 0,3 1,3 2,3 3,3 ");
}

TEST(DeviceContext, ClippingAndTheStateStack) {
  Canvas c;
  const int depth = c.dc.save();
  c.dc.intersect_clip_rect({2, 2, 4, 3});
  EXPECT_EQ(c.dc.clip_box(), (Rect{2, 2, 4, 3}));
  c.dc.set_text_colour(kRed);
  c.dc.fill_rect({0, 0, 10, 10}, Brush{false, kRed});
  EXPECT_EQ(c.pixels_of(kRed), "2,2 3,2 ");
  EXPECT_TRUE(c.dc.restore(depth));
  EXPECT_EQ(c.dc.text_colour(), kBlack);
  EXPECT_EQ(c.dc.clip_box(), (Rect{-5, -4, 35, 26}));
  EXPECT_FALSE(c.dc.restore(depth));  // that level is gone
  // A context never draws outside its bounds.
  Surface s(10, 10);
  DeviceContext bounded(s, {2, 2}, {2, 2, 5, 5});
  bounded.fill_rect({-10, -10, 100, 100}, Brush{false, kRed});
  int red = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) red += s.pixel(x, y) == kRed;
  EXPECT_EQ(red, 9);
}

TEST(DeviceContext, ScrollDcMovesPixelsAndReturnsWhatWasUncovered) {
  Canvas c;
  // Rows 0..5 of column 0 get colours 10, 20, ... in their red component.
  for (int y = 0; y < 6; ++y)
    c.dc.fill_rect({0, y, 3, y + 1}, Brush{false, Colour{uint8_t(10 * (y + 1)), 0, 0}});
  const Rect area{0, 0, 3, 6};
  const Rect uncovered = c.dc.scroll_dc(0, -2, &area, &area);
  EXPECT_EQ(uncovered, (Rect{0, 4, 3, 6}));
  for (int y = 0; y < 4; ++y) EXPECT_EQ(c.at(1, y).red, 10 * (y + 3)) << y;
  // Pixels outside the clip rectangle did not move into it.
  EXPECT_EQ(c.at(3, 0), kWhite);
  // Downward and sideways.
  Canvas d;
  d.dc.fill_rect({0, 0, 1, 1}, Brush{false, kRed});
  const Rect box{0, 0, 5, 5};
  EXPECT_EQ(d.dc.scroll_dc(2, 1, &box, &box), (Rect{0, 0, 5, 5}));  // both edges: the bounding part
  EXPECT_EQ(d.at(2, 1), kRed);
}

TEST(DeviceContext, CellTextIsOpaqueUnlessTransparent) {
  Canvas c;
  c.dc.set_text_colour(kRed);
  c.dc.set_background_colour(kBlue);
  c.dc.text_out(0, 0, "  ");  // blanks: the background of two cells
  int blue = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) blue += c.at(x, y) == kBlue;
  EXPECT_EQ(blue, 16 * 16);
  EXPECT_EQ(c.at(16, 0), kWhite);
  EXPECT_EQ(c.at(0, 16), kWhite);

  Canvas t;
  t.dc.set_background_mode(BackgroundMode::kTransparent);
  t.dc.set_background_colour(kBlue);
  t.dc.text_out(0, 0, "  ");
  EXPECT_EQ(t.pixels_of(kBlue), "");
}

TEST(DeviceContext, ExtTextOutOpaqueRectangleAndClipping) {
  Canvas c;
  c.dc.set_text_colour(kRed);
  c.dc.set_background_colour(kBlue);
  const Rect cell{0, 0, 8, 17};
  // The opaque rectangle is filled whole, the 17th line included.
  c.dc.ext_text_out(0, 0, kEtoOpaque | kEtoClipped, &cell, "\xDB\xDB");  // two full blocks? ANSI: U+00DB
  EXPECT_EQ(c.at(0, 16), kBlue);
  EXPECT_EQ(c.at(8, 0), kWhite);  // the second character is clipped away
  // A full block of the OEM font inks its whole cell.
  Canvas o;
  o.dc.select_font(Font::stock(StockFont::kOemFixed));
  o.dc.set_text_colour(kRed);
  o.dc.text_out(0, 0, "\xDB");
  int red = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 8; ++x) red += o.at(x, y) == kRed;
  EXPECT_EQ(red, 96);
  EXPECT_EQ(o.at(8, 0), kWhite);
}

TEST(DeviceContext, DeviceCapsAndMetrics) {
  Canvas c;
  EXPECT_EQ(c.dc.device_caps(kHorzRes), 40);
  EXPECT_GE(c.dc.device_caps(kNumColors), 3);
  const TextMetrics m = c.dc.text_metrics();
  EXPECT_EQ(m.ave_char_width, 8);
  EXPECT_EQ(c.dc.text_extent("abc"), (Size{24, 16}));
}

TEST(Colours, NibblesOnColourAndMonochromeDisplays) {
  struct Case {
    int nibble;
    Colour colour, mono;
  } cases[] = {
      {0, {0, 0, 0}, kBlack},        {1, {0, 0, 128}, kBlack},   {7, {128, 128, 128}, kWhite},
      {8, {0, 0, 0}, kBlack},        {9, {0, 0, 255}, kBlack},   {14, {255, 255, 0}, kWhite},
      {15, {255, 255, 255}, kWhite}, {6, {128, 128, 0}, kBlack}, {12, {255, 0, 0}, kBlack},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(nibble_colour(k.nibble, true), k.colour) << k.nibble;
    EXPECT_EQ(nibble_colour(k.nibble, false), k.mono) << k.nibble;
  }
  EXPECT_EQ(background_colour(0x1E, true), (Colour{0, 0, 128}));
  EXPECT_EQ(foreground_colour(0x1E, true), (Colour{255, 255, 0}));
}

}  // namespace
}  // namespace kor::win
