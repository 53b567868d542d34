// Times painting the 80 x 25 console: the whole grid, and the one cell
// that changed (the rectangle PaintedGrid reports, painted as the main
// window paints it).  Prints microseconds per paint.
#include <chrono>
#include <cstdio>
#include <string>

#include "win/cell_grid.h"
#include "win/device_context.h"
#include "win/font.h"
#include "win/grid_paint.h"
#include "win/surface.h"

using namespace kor::win;

namespace {

// Calls f with 0 to times - 1 and divides the elapsed wall time by times, so whatever f does
// beside painting counts in the mean; times must not be 0.
template <typename F>
double microseconds_each(int times, F f) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) f(i);
  const std::chrono::duration<double, std::micro> d = std::chrono::steady_clock::now() - start;
  return d.count() / times;
}

}  // namespace

int main() {
  TextWindow w = make_text_window(25, 80, 25, 80, 0x07);
  w.char_width = 8;
  w.line_height = 16;
  for (int r = 0; r < 25; ++r) {
    place_cursor(w, r, 0);
    std::string row;
    // The characters run through 90 codes from '!' to 'z' and carry on across rows: row 1 starts
    // at 80 % 90, which is 'q', so neighbouring rows differ.
    for (int c = 0; c < 80; ++c) row += static_cast<char>('!' + (r * 80 + c) % 90);
    write_cells(w, row.data(), row.size(), static_cast<int16_t>(r % 2 ? 0x1E : 0x07));
  }
  // The 640 x 400 pixels of cells get 4 more on each side, giving 648 x 408.
  Surface surface(4 + 80 * 8 + 4, 4 + 25 * 16 + 4);
  const auto font = Font::stock(StockFont::kSystemFixed);
  DeviceContext warm(surface, {0, 0}, surface.bounds());
  paint_text_window(warm, w, surface.bounds(), font, true);  // glyphs rendered once

  const double whole = microseconds_each(200, [&](int) {
    DeviceContext dc(surface, {0, 0}, surface.bounds());
    paint_text_window(dc, w, surface.bounds(), font, true);
  });

  PaintedGrid painted;
  // The result is dropped: this call only takes the filled grid as the baseline, so that the first
  // timed pass finds one changed cell.
  painted.changed_since_last(w);
  const double one = microseconds_each(20000, [&](int i) {
    place_cursor(w, 12, 40);
    // Successive passes must write different letters, or there would be no change to find.
    const char ch = static_cast<char>('A' + i % 26);
    write_cells(w, &ch, 1, 0x4F);
    const Rect changed = painted.changed_since_last(w);
    DeviceContext dc(surface, {0, 0}, changed);
    paint_text_window(dc, w, changed, font, true);
  });
  std::printf("whole 80 x 25 console: %.1f us per paint\n", whole);
  std::printf("one changed cell (the change found and the rectangle reported painted): %.1f us per paint\n",
              one);
  return 0;
}
