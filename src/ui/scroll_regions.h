// Scrolling text regions: a rectangle of cells of a text window through
// which a text of items moves by one pixel each time the event wait is
// idle.
//
// The text holds items separated by ";"; an item may start with "\" and a
// font slot number (1 to 15) and is then drawn in that slot's font,
// otherwise in the window's font.  A region of one row (r1 = r2) scrolls
// horizontally, right to left, any other vertically, bottom to top; corners
// given in reverse order (c1 > c2 for one row, r1 > r2 otherwise) reverse
// the direction.  Each step moves the region's pixels (ScrollDC), paints
// the uncovered edge with the window attribute's background and draws the
// current item at its moving place (centred across the direction of
// movement).  The next item starts once the current one has moved its
// whole length and a gap into the region: 10 pixels for horizontal
// regions, 2 for vertical ones (whose items are one line high); after the
// last item the first comes again.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "win/cell_grid.h"
#include "win/device_context.h"
#include "win/font.h"

namespace kor::ui {

struct ScrollItem {
  int slot = 0;  // 0: the window's font
  std::string text;
};

struct ScrollRegion {
  const kor::win::TextWindow* window = nullptr;
  kor::win::Rect rect;  // client pixels
  bool horizontal = false;
  bool reversed = false;
  std::vector<ScrollItem> items;
  size_t current = 0;  // the item moving in
  int moved = 0;       // pixels it has moved so far
  int16_t attribute = 240;
};

// Splits a region's text into items: 0, or 104 for a font slot outside 1 to
// 15, 101 when an item is missing (an empty text or an empty item).
int parse_scroll_items(const std::string& text, std::vector<ScrollItem>& items);

// The client rectangle of the cells (r1, c1) .. (r2, c2), in either order,
// with the grid margin.
kor::win::Rect region_rect(const kor::win::TextWindow& w, int r1, int c1, int r2, int c2);

void add_scrolling_region(const kor::win::TextWindow& w, int r1, int c1, int r2, int c2,
                          std::vector<ScrollItem> items, int16_t attribute);
// Removes every region; the host repaints their rectangles from the
// window's cells (g_region_erased).
void remove_scrolling_regions();
// The regions of a window (removed with the window's release).
void remove_scrolling_regions_of(const kor::win::TextWindow& w);
const std::vector<ScrollRegion>& scrolling_regions();
bool scrolling_regions_active();

// One step of one region on its window's device context.
void advance_region(ScrollRegion& r, kor::win::DeviceContext& dc,
                    const std::shared_ptr<kor::win::Font>& window_font, bool colour_display);
// One step of every region of a window.
void advance_scrolling_regions(const kor::win::TextWindow& w, kor::win::DeviceContext& dc,
                               const std::shared_ptr<kor::win::Font>& window_font, bool colour_display);

// Called with each rectangle of a removed region (the host invalidates it).
extern void (*g_region_erased)(const kor::win::TextWindow& w, const kor::win::Rect& rect);

}  // namespace kor::ui
