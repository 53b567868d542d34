/*
 * Moves item texts through rectangles of a text window, one pixel per step. The text is parsed
 * into items first, then a region holding them joins one shared list, which a window's painting
 * code walks to advance the regions of that window. Each region carries its own progress, so a
 * step shifts the pixels already on the device context, clears the uncovered strip and draws the
 * current item again one pixel further on. Regions keep a bare pointer to their window and must be
 * removed before it goes away.
 */
#include "ui/scroll_regions.h"

#include <algorithm>
#include <cstdlib>

#include "interp/error_numbers.h"
#include "win/colour.h"
#include "win/font_slots.h"
#include "win/grid_paint.h"

namespace kor::ui {

namespace {

using kor::win::Rect;

std::vector<ScrollRegion> g_regions;

inline constexpr int kHorizontalGap = 10;
inline constexpr int kVerticalGap = 2;

struct Extent {
  int width = 0, height = 0;
};

// Without a font object the size comes from the window's cells: 5 characters at a char_width of 8
// count as 40 pixels.
Extent item_extent(const ScrollItem& item, const kor::win::Font* font, const kor::win::TextWindow& w) {
  if (!font) return {static_cast<int>(item.text.size()) * w.char_width, w.line_height};
  return {font->text_width(item.text), font->metrics().height};
}

}  // namespace

void (*g_region_erased)(const kor::win::TextWindow& w, const Rect& rect) = nullptr;

// "\3News;Hello" gives News in slot 3 and Hello in slot 0. After an error, items still holds the
// pieces accepted before it.
int parse_scroll_items(const std::string& text, std::vector<ScrollItem>& items) {
  items.clear();
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(';', start);
    std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    ScrollItem item;
    if (!piece.empty() && piece[0] == '\\') {
      size_t k = 1;
      int slot = 0;
      // At most three digits are read, so slot cannot overflow: "\1234" stops at 123 and fails the
      // range check.
      while (k < piece.size() && k < 4 && piece[k] >= '0' && piece[k] <= '9')
        slot = slot * 10 + (piece[k++] - '0');
      if (k == 1 || slot < 1 || slot > 15) return kor::interp::kBadArgument;
      item.slot = slot;
      piece.erase(0, k);
    }
    if (piece.empty()) return kor::interp::kFileOperationFailed;  // 101: a missing item
    item.text = std::move(piece);
    items.push_back(std::move(item));
    if (end == std::string::npos) break;
    // After a final ";" start equals the text's length; substr then yields an empty piece,
    // reported as a missing item.
    start = end + 1;
  }
  return 0;
}

Rect region_rect(const kor::win::TextWindow& w, int r1, int c1, int r2, int c2) {
  if (r1 > r2) std::swap(r1, r2);
  if (c1 > c2) std::swap(c1, c2);
  const int m = kor::win::kGridMargin, off = w.horizontal_offset;
  // Both corner cells belong to the region, hence the + 1: columns 2 to 4 at a char_width of 8 are
  // 24 pixels wide.
  return {(c1 - off) * w.char_width + m, r1 * w.line_height + m, (c2 + 1 - off) * w.char_width + m,
          (r2 + 1) * w.line_height + m};
}

void add_scrolling_region(const kor::win::TextWindow& w, int r1, int c1, int r2, int c2,
                          std::vector<ScrollItem> items, int16_t attribute) {
  ScrollRegion r;
  r.window = &w;
  r.rect = region_rect(w, r1, c1, r2, c2);
  r.horizontal = r1 == r2;
  // Taken from the corners as given; region_rect sorts only its own copies.
  r.reversed = r.horizontal ? c1 > c2 : r1 > r2;
  r.items = std::move(items);
  r.attribute = attribute;
  g_regions.push_back(std::move(r));
}

void remove_scrolling_regions() {
  std::vector<ScrollRegion> gone;
  // The list is emptied before the callbacks run, so they already find no active region.
  gone.swap(g_regions);
  if (g_region_erased)
    for (const ScrollRegion& r : gone) g_region_erased(*r.window, r.rect);
}

void remove_scrolling_regions_of(const kor::win::TextWindow& w) {
  std::erase_if(g_regions, [&](const ScrollRegion& r) { return r.window == &w; });
}

const std::vector<ScrollRegion>& scrolling_regions() {
  return g_regions;
}

bool scrolling_regions_active() {
  return !g_regions.empty();
}

void advance_region(ScrollRegion& r, kor::win::DeviceContext& dc,
                    const std::shared_ptr<kor::win::Font>& window_font, bool colour) {
  if (r.items.empty() || r.rect.empty()) return;
  const Rect& box = r.rect;
  const int step = r.reversed ? 1 : -1;
  dc.save();
  dc.intersect_clip_rect(box);
  const Rect uncovered = r.horizontal ? dc.scroll_dc(step, 0, &box, &box) : dc.scroll_dc(0, step, &box, &box);
  dc.fill_rect(uncovered,
               kor::win::Brush{false, kor::win::background_colour(r.window->window_attribute, colour)});
  const ScrollItem& item = r.items[r.current];
  std::shared_ptr<kor::win::Font> font = item.slot ? kor::win::slot_font(item.slot) : window_font;
  const Extent e = item_extent(item, font.get(), *r.window);
  // Counted before drawing, so the first step already brings in one pixel of the item.
  ++r.moved;
  int x, y;
  if (r.horizontal) {
    // The item's leading edge has come r.moved pixels into the region.
    x = r.reversed ? box.left + r.moved - e.width : box.right - r.moved;
    y = box.top + (box.height() - e.height) / 2;
  } else {
    x = box.left + (box.width() - e.width) / 2;
    y = r.reversed ? box.top + r.moved - e.height : box.bottom - r.moved;
  }
  if (font) dc.select_font(font);
  dc.set_text_colour(kor::win::foreground_colour(r.attribute, colour));
  dc.set_background_mode(kor::win::BackgroundMode::kTransparent);
  dc.text_out(x, y, item.text);
  dc.restore();
  const int length = r.horizontal ? e.width + kHorizontalGap : r.window->line_height + kVerticalGap;
  // A horizontal item 40 pixels wide gives way to the next after 50 steps, a single item to
  // itself.
  if (r.moved >= length) {
    r.moved = 0;
    r.current = (r.current + 1) % r.items.size();
  }
}

void advance_scrolling_regions(const kor::win::TextWindow& w, kor::win::DeviceContext& dc,
                               const std::shared_ptr<kor::win::Font>& window_font, bool colour) {
  for (ScrollRegion& r : g_regions)
    if (r.window == &w) advance_region(r, dc, window_font, colour);
}

}  // namespace kor::ui
