// Scrolling text regions: the items of their text, and the motion of the
// items through the region one pixel per step, checked against the item
// painted once where the rules put it after that many steps.
#include "ui/scroll_regions.h"

#include <gtest/gtest.h>

#include "win/grid_paint.h"

namespace kor::ui {
namespace {

using kor::win::Rect;

TEST(ScrollRegionItems, SlotsAndFaults) {
  struct Case {
    const char* text;
    int error;
    std::vector<std::pair<int, std::string>> items;
  };
  const Case cases[] = {
      {"Eins;Zwei", 0, {{0, "Eins"}, {0, "Zwei"}}},
      {"\\3Gross;klein;\\15x", 0, {{3, "Gross"}, {0, "klein"}, {15, "x"}}},
      {"\\16zu gross", 104, {}},
      {"\\0null", 104, {}},
      {"\\ohne Nummer", 104, {}},
      {"", 101, {}},
      {"a;;b", 101, {}},
      {"a;", 101, {}},
      {"\\12", 101, {}},
  };
  for (const Case& c : cases) {
    std::vector<ScrollItem> items;
    EXPECT_EQ(parse_scroll_items(c.text, items), c.error) << c.text;
    if (c.error) continue;
    ASSERT_EQ(items.size(), c.items.size()) << c.text;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].slot, c.items[i].first) << c.text;
      EXPECT_EQ(items[i].text, c.items[i].second) << c.text;
    }
  }
}

struct Screen {
  kor::win::TextWindow w = kor::win::make_text_window(3, 10, 4, 10, 0xF0);
  kor::win::Surface moving{88, 60};
  kor::win::Surface expected{88, 60};
  std::shared_ptr<kor::win::Font> font = kor::win::Font::stock(kor::win::StockFont::kSystemFixed);
  Screen() {
    w.line_height = 17;
    w.char_width = 8;
    moving.fill(moving.bounds(), kor::win::kWhite);
    expected.fill(expected.bounds(), kor::win::kWhite);
  }
  ~Screen() { remove_scrolling_regions(); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) {
      kor::win::DeviceContext dc(moving, {0, 0}, moving.bounds());
      advance_scrolling_regions(w, dc, font, false);
    }
  }
  // The text painted once at (x, y), inside the region only.
  void expect_text(const Rect& region, int x, int y, const char* text) {
    kor::win::DeviceContext dc(expected, {0, 0}, expected.bounds());
    dc.intersect_clip_rect(region);
    dc.select_font(font);
    dc.set_background_mode(kor::win::BackgroundMode::kTransparent);
    dc.set_text_colour(kor::win::kBlack);
    dc.text_out(x, y, text);
  }
  int differences() const {
    int n = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 88; ++x) n += !(moving.pixel(x, y) == expected.pixel(x, y));
    return n;
  }
};

// Rows 0..2, columns 0..9 of a grid of 8 x 17 cells: client 4, 4 to 84, 55.
// An item moves up from the bottom edge, horizontally centred (x = 4 + (80
// - 16) / 2 = 36 for two letters); after 19 steps (a line and 2 pixels) the
// next item starts at the bottom while the first goes on moving.
TEST(ScrollRegionMotion, VerticalItemsFollowOneAnother) {
  Screen s;
  add_scrolling_region(s.w, 0, 0, 2, 9, {{0, "AB"}, {0, "CD"}}, 0xF0);
  EXPECT_EQ(scrolling_regions().front().rect, (Rect{4, 4, 84, 55}));
  const Rect region{4, 4, 84, 55};
  s.steps(17);
  s.expect_text(region, 36, 55 - 17, "AB");
  EXPECT_EQ(s.differences(), 0);
  s.steps(7);
  s.expected.fill(s.expected.bounds(), kor::win::kWhite);
  s.expect_text(region, 36, 55 - 24, "AB");
  s.expect_text(region, 36, 55 - 5, "CD");
  EXPECT_EQ(s.differences(), 0);
  // Nothing outside the region was touched.
  for (int x = 0; x < 88; ++x) EXPECT_EQ(s.moving.pixel(x, 2), kor::win::kWhite);
}

// One row given right to left (c1 > c2) moves left to right: the item's
// right edge comes in from the left edge, vertically centred in the row.
TEST(ScrollRegionMotion, ReversedCornersReverseTheDirection) {
  Screen s;
  add_scrolling_region(s.w, 1, 9, 1, 0, {{0, "Hi"}}, 0xF0);
  const Rect region{4, 21, 84, 38};
  EXPECT_TRUE(scrolling_regions().front().horizontal);
  EXPECT_TRUE(scrolling_regions().front().reversed);
  s.steps(10);
  s.expect_text(region, 4 + 10 - 16, 21, "Hi");
  EXPECT_EQ(s.differences(), 0);
  // After the item's width and a gap of 10 pixels it starts again.
  s.steps(16);
  EXPECT_EQ(scrolling_regions().front().moved, 0);
  s.steps(3);
  s.expected.fill(s.expected.bounds(), kor::win::kWhite);
  s.expect_text(region, 4 + 29 - 16, 21, "Hi");
  s.expect_text(region, 4 + 3 - 16, 21, "Hi");
  EXPECT_EQ(s.differences(), 0);
}

TEST(ScrollRegionList, RemovingAllErasesTheirRectangles) {
  static std::vector<Rect> erased;
  erased.clear();
  g_region_erased = [](const kor::win::TextWindow&, const Rect& r) { erased.push_back(r); };
  kor::win::TextWindow w = kor::win::make_text_window(25, 80, 26, 80, 0xF0);
  w.line_height = 17;
  w.char_width = 8;
  add_scrolling_region(w, 2, 10, 2, 20, {{0, "x"}}, 0xF0);
  add_scrolling_region(w, 5, 0, 8, 3, {{0, "y"}}, 0xF0);
  EXPECT_TRUE(scrolling_regions_active());
  remove_scrolling_regions();
  g_region_erased = nullptr;
  EXPECT_FALSE(scrolling_regions_active());
  ASSERT_EQ(erased.size(), 2u);
  EXPECT_EQ(erased[0], (Rect{84, 38, 172, 55}));
  EXPECT_EQ(erased[1], (Rect{4, 89, 36, 157}));
}

}  // namespace
}  // namespace kor::ui
